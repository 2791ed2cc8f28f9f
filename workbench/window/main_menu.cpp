#include "main_menu.h"

#include "plugin_label.h"
#include "wide_text.h"

namespace {

enum TopMenu { kFileMenu, kEditMenu, kFiltersMenu, kViewMenu, kHelpMenu };
constexpr int kRecentPosition = 4; // in File: Open, Save, Save As, separator, Recent Files

void Add(HMENU menu, WORD command, const wchar_t *text)
{
    AppendMenuW(menu, MF_STRING, command, text);
}

HMENU FileMenu()
{
    HMENU menu = CreatePopupMenu();
    Add(menu, kOpen, L"&Open...\tCtrl+O");
    Add(menu, kSave, L"&Save\tCtrl+S");
    Add(menu, kSaveAs, L"Save &As...\tCtrl+Shift+S");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"&Recent Files");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    Add(menu, kExit, L"E&xit");
    return menu;
}

HMENU EditMenu()
{
    HMENU menu = CreatePopupMenu();
    Add(menu, kUndo, L"&Undo\tCtrl+Z");
    Add(menu, kRedo, L"&Redo\tCtrl+Y");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    Add(menu, kSelectAll, L"Select &All\tCtrl+A");
    Add(menu, kSelectNone, L"Select &None\tCtrl+D");
    return menu;
}

std::wstring PluginLabel(const ShelfPlugin &plugin, const std::string &before)
{
    return PluginMenuLabel(before, Utf8FromCodePage(plugin.library->header().name), plugin.name + ".dll");
}

HMENU FiltersMenu(PluginShelf &shelf)
{
    HMENU menu = CreatePopupMenu();
    Add(menu, kRepeatLast, L"&Repeat Last\tCtrl+F");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (size_t p = 0; p < shelf.plugins().size() && p < kMaxPlugins; ++p) {
        const PluginLibrary &library = *shelf.plugins()[p].library;
        HMENU filters = CreatePopupMenu();
        for (uint32_t f = 0; f < library.filterCount() && f < kFiltersPerPlugin; ++f)
            Add(filters, static_cast<WORD>(kFilterFirst + p * kFiltersPerPlugin + f),
                WideText(Utf8FromCodePage(library.filterHeader(f).name)).c_str());
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(filters), PluginLabel(shelf.plugins()[p], "").c_str());
    }
    if (shelf.plugins().empty())
        AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, L"(no plug-ins found)");
    return menu;
}

HMENU ViewMenu()
{
    HMENU menu = CreatePopupMenu();
    Add(menu, kZoomFit, L"&Fit\tCtrl+0");
    Add(menu, kZoomActual, L"&100%\tCtrl+1");
    Add(menu, kZoomIn, L"Zoom &In\tCtrl++");
    Add(menu, kZoomOut, L"Zoom &Out\tCtrl+-");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    Add(menu, kShowBefore, L"&Before the Last Step\tCtrl+B");
    return menu;
}

HMENU HelpMenu(PluginShelf &shelf)
{
    HMENU menu = CreatePopupMenu();
    for (size_t p = 0; p < shelf.plugins().size() && p < kMaxPlugins; ++p)
        Add(menu, static_cast<WORD>(kAboutFirst + p), PluginLabel(shelf.plugins()[p], "About ").c_str());
    if (shelf.plugins().empty())
        AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, L"(no plug-ins found)");
    return menu;
}

} // namespace

HMENU CreateMainMenu(PluginShelf &shelf)
{
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(FileMenu()), L"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(EditMenu()), L"&Edit");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(FiltersMenu(shelf)), L"F&ilters");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(ViewMenu()), L"&View");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(HelpMenu(shelf)), L"&Help");
    return bar;
}

HACCEL CreateShortcuts()
{
    ACCEL keys[] = {
        {FCONTROL | FVIRTKEY, 'O', kOpen},
        {FCONTROL | FVIRTKEY, 'S', kSave},
        {FCONTROL | FSHIFT | FVIRTKEY, 'S', kSaveAs},
        {FCONTROL | FVIRTKEY, 'Z', kUndo},
        {FCONTROL | FVIRTKEY, 'Y', kRedo},
        {FCONTROL | FVIRTKEY, 'A', kSelectAll},
        {FCONTROL | FVIRTKEY, 'D', kSelectNone},
        {FCONTROL | FVIRTKEY, 'F', kRepeatLast},
        {FCONTROL | FVIRTKEY, '0', kZoomFit},
        {FCONTROL | FVIRTKEY, '1', kZoomActual},
        {FCONTROL | FVIRTKEY, VK_OEM_PLUS, kZoomIn},
        {FCONTROL | FVIRTKEY, VK_ADD, kZoomIn},
        {FCONTROL | FVIRTKEY, VK_OEM_MINUS, kZoomOut},
        {FCONTROL | FVIRTKEY, VK_SUBTRACT, kZoomOut},
        {FCONTROL | FVIRTKEY, 'B', kShowBefore},
    };
    return CreateAcceleratorTableW(keys, static_cast<int>(sizeof(keys) / sizeof(keys[0])));
}

void SetRecentFiles(HMENU menu, const std::vector<std::string> &paths)
{
    HMENU recent = GetSubMenu(GetSubMenu(menu, kFileMenu), kRecentPosition);
    while (GetMenuItemCount(recent) > 0)
        DeleteMenu(recent, 0, MF_BYPOSITION);
    for (size_t i = 0; i < paths.size() && i < kRecentCount; ++i)
        Add(recent, static_cast<WORD>(kRecentFirst + i), WideText("&" + std::to_string(i + 1) + " " + paths[i]).c_str());
    if (paths.empty())
        AppendMenuW(recent, MF_STRING | MF_GRAYED, 0, L"(none)");
}

// The plug-in's submenu under Filters (after Repeat Last and a separator)
// and its About item.
void DisablePluginMenus(HMENU menu, size_t plugin)
{
    EnableMenuItem(GetSubMenu(menu, kFiltersMenu), static_cast<UINT>(plugin + 2), MF_BYPOSITION | MF_GRAYED);
    EnableMenuItem(GetSubMenu(menu, kHelpMenu), static_cast<UINT>(kAboutFirst + plugin), MF_BYCOMMAND | MF_GRAYED);
}
