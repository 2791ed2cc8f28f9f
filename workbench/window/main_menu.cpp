/*
 * Builds the menu bar and the accelerator table from the command table and the plug-in shelf, and
 * later changes the bar in place. Command ids tie it together: table rows carry their own id,
 * while recent files, About items and filters get a base plus an index, which the window's command
 * handler turns back into that index. The functions that change the bar reach its submenus by
 * position, so they depend on the order in which the builders append.
 */
#include "window/main_menu.h"

#include "win32/wide_text.h"
#include "window/plugin_label.h"

namespace {

void Add(HMENU menu, WORD command, const wchar_t *text)
{
    AppendMenuW(menu, MF_STRING, command, text);
}

// The table's items of `name`, in their order.
HMENU MenuOfRows(MenuName name)
{
    HMENU menu = CreatePopupMenu();
    for (const CommandRow &row : CommandRows()) {
        if (row.menu != name)
            continue;
        // The submenu starts empty and is filled by SetRecentFiles. This branch adds the separator
        // before it, the next test the one after it.
        if (row.above == Above::RecentFiles) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"&Recent Files");
        }
        if (row.above != Above::Nothing)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        Add(menu, row.id, row.menuText);
    }
    return menu;
}

std::wstring PluginLabel(const ShelfPlugin &plugin, const std::string &before)
{
    return PluginMenuLabel(before, Utf8FromCodePage(plugin.library->header().name), plugin.name + ".dll");
}

// After the table's items of Filters and a separator, a submenu per plug-in.
HMENU FiltersMenu(PluginShelf &shelf)
{
    HMENU menu = MenuOfRows(MenuName::Filters);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (size_t p = 0; p < shelf.plugins().size() && p < kMaxPlugins; ++p) {
        const PluginLibrary &library = *shelf.plugins()[p].library;
        HMENU filters = CreatePopupMenu();
        // Each plug-in owns a block of 256 ids: filter 3 of plug-in 2 gets kFilterFirst + 2 * 256
        // + 3, or kFilterFirst + 515. The bound on f keeps it out of the next plug-in's block.
        for (uint32_t f = 0; f < library.filterCount() && f < kFiltersPerPlugin; ++f)
            Add(filters, static_cast<WORD>(kFilterFirst + p * kFiltersPerPlugin + f),
                WideText(Utf8FromCodePage(library.filterHeader(f).name)).c_str());
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(filters), PluginLabel(shelf.plugins()[p], "").c_str());
    }
    if (shelf.plugins().empty())
        AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, L"(no plug-ins found)");
    return menu;
}

// The position of the first plug-in's submenu in Filters.
UINT FirstPluginPosition()
{
    // Counts what MenuOfRows puts before the submenus: a row with a plain separator above it takes
    // two positions. A change to how Filters is built must be matched here, or the wrong submenu
    // is greyed out.
    UINT items = 0;
    for (const CommandRow &row : CommandRows())
        if (row.menu == MenuName::Filters)
            items += row.above == Above::Nothing ? 1 : row.above == Above::Separator ? 2 : 3;
    return items + 1; // past the separator
}

HMENU HelpMenu(PluginShelf &shelf)
{
    HMENU menu = MenuOfRows(MenuName::Help);
    for (size_t p = 0; p < shelf.plugins().size() && p < kMaxPlugins; ++p)
        Add(menu, static_cast<WORD>(kAboutFirst + p), PluginLabel(shelf.plugins()[p], "About ").c_str());
    if (shelf.plugins().empty())
        AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, L"(no plug-ins found)");
    return menu;
}

// The enumerator's value serves as the index, so CreateMainMenu must append the menus in the order
// of MenuName.
HMENU TopMenu(HMENU bar, MenuName name)
{
    return GetSubMenu(bar, static_cast<int>(name));
}

// Takes the first item of File that opens a submenu, so another submenu placed above Recent Files
// would be mistaken for it.
HMENU RecentFilesMenu(HMENU bar)
{
    const HMENU file = TopMenu(bar, MenuName::File);
    for (int position = 0; position < GetMenuItemCount(file); ++position)
        if (const HMENU submenu = GetSubMenu(file, position))
            return submenu;
    return nullptr;
}

} // namespace

HMENU CreateMainMenu(PluginShelf &shelf)
{
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(MenuOfRows(MenuName::File)), L"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(MenuOfRows(MenuName::Edit)), L"&Edit");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(FiltersMenu(shelf)), L"F&ilters");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(MenuOfRows(MenuName::View)), L"&View");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(HelpMenu(shelf)), L"&Help");
    return bar;
}

HACCEL CreateShortcuts()
{
    // Shortcuts send the same ids as the menu items, so both end in the same handler. A key of 0
    // marks an unused slot.
    std::vector<ACCEL> keys;
    for (const CommandRow &row : CommandRows())
        for (const Shortcut &key : row.keys)
            if (key.key != 0)
                keys.push_back({static_cast<BYTE>(key.modifiers | FVIRTKEY), key.key, row.id});
    return CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

void UpdateMenuItems(HMENU menu, const Workbench &workbench)
{
    for (const CommandRow &row : CommandRows()) {
        if (row.enabled != nullptr)
            EnableMenuItem(menu, row.id, MF_BYCOMMAND | (row.enabled(workbench) ? MF_ENABLED : MF_GRAYED));
        if (row.checked != nullptr)
            CheckMenuItem(menu, row.id, MF_BYCOMMAND | (row.checked(workbench) ? MF_CHECKED : MF_UNCHECKED));
    }
}

void SetRecentFiles(HMENU menu, const std::vector<std::string> &paths)
{
    HMENU recent = RecentFilesMenu(menu);
    // Deleting shifts the rest up, so position 0 is the next item each time.
    while (GetMenuItemCount(recent) > 0)
        DeleteMenu(recent, 0, MF_BYPOSITION);
    for (size_t i = 0; i < paths.size() && i < kRecentCount; ++i)
        Add(recent, static_cast<WORD>(kRecentFirst + i), WideText("&" + std::to_string(i + 1) + " " + paths[i]).c_str());
    if (paths.empty())
        AppendMenuW(recent, MF_STRING | MF_GRAYED, 0, L"(none)");
}

// The plug-in's submenu under Filters and its About item.
void DisablePluginMenus(HMENU menu, size_t plugin)
{
    // A submenu has no command id, so it is found by position; the About item is found by its id.
    EnableMenuItem(TopMenu(menu, MenuName::Filters), static_cast<UINT>(FirstPluginPosition() + plugin),
                   MF_BYPOSITION | MF_GRAYED);
    EnableMenuItem(TopMenu(menu, MenuName::Help), static_cast<UINT>(kAboutFirst + plugin), MF_BYCOMMAND | MF_GRAYED);
}
