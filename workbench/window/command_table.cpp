/*
 * Holds the fixed table of commands that ties a menu item, its keys and a script verb to what they
 * do, with two ways to read it: the whole list, or one row by its command id. A caller takes a row
 * and calls its function pointers; the lambdas capture nothing and work only on the Workbench or
 * MainWindow passed in. A script verb that covers several menu items has its words on one row at
 * most: "zoom" stands on the Fit row, and the other three zoom rows have null there, so the verb
 * is listed and found once.
 */
#include "window/command_table.h"

#include "window/main_window.h"

#include <climits>

namespace {

// Fills the unused places in a row's two shortcuts; a reader of the keys must skip it, as 0 is no
// key.
constexpr Shortcut kNoKey = {0, 0};

// A step that only scripts have.
CommandRow ScriptOnly(const char *words, ScriptVerb verb)
{
    // The row carries only its words and verb. Its texts and functions for menus are null and its
    // id is kNoCommand, which several rows share, so neither an id nor a menu leads to it.
    return {kNoCommand, MenuName::None, Above::Nothing, nullptr, {kNoKey, kNoKey}, nullptr, nullptr, nullptr, words, verb};
}

// A plain function, because a row holds function pointers of this type and a member function
// doesn't fit one. Select All, Save and Save As share it.
bool HasPicture(const Workbench &workbench)
{
    return workbench.hasPicture();
}

// Script verbs and menus are listed in different orders; the rows follow
// the script's, each menu's items keeping theirs.
const std::vector<CommandRow> kRows = {
    {kOpen, MenuName::File, Above::Nothing, L"&Open...\tCtrl+O", {{FCONTROL, 'O'}, kNoKey}, nullptr, nullptr,
     [](MainWindow &window) { window.AskAndOpen(); }, "open", ScriptVerb::Open},
    ScriptOnly("select", ScriptVerb::Select),
    ScriptOnly("filter", ScriptVerb::Filter),
    ScriptOnly("choose", ScriptVerb::Choose),
    {kRepeatLast, MenuName::Filters, Above::Nothing, L"&Repeat Last\tCtrl+F", {{FCONTROL, 'F'}, kNoKey},
     [](const Workbench &workbench) { return workbench.hasPicture() && workbench.canRepeat(); }, nullptr,
     [](MainWindow &window) { window.ShowResult(window.workbench().RepeatLast(DialogAnswers())); }, "repeat",
     ScriptVerb::Repeat},
    ScriptOnly("about", ScriptVerb::About),
    {kUndo, MenuName::Edit, Above::Nothing, L"&Undo\tCtrl+Z", {{FCONTROL, 'Z'}, kNoKey},
     [](const Workbench &workbench) { return workbench.history().undoSteps() > 0; }, nullptr,
     [](MainWindow &window) { window.ShowResult(window.workbench().Undo()); }, "undo", ScriptVerb::Undo},
    {kRedo, MenuName::Edit, Above::Nothing, L"&Redo\tCtrl+Y", {{FCONTROL, 'Y'}, kNoKey},
     [](const Workbench &workbench) { return workbench.history().redoSteps() > 0; }, nullptr,
     [](MainWindow &window) { window.ShowResult(window.workbench().Redo()); }, "redo", ScriptVerb::Redo},
    {kSelectAll, MenuName::Edit, Above::Separator, L"Select &All\tCtrl+A", {{FCONTROL, 'A'}, kNoKey}, HasPicture,
     nullptr, [](MainWindow &window) { window.ShowResult(window.workbench().Select({0, 0, LONG_MAX, LONG_MAX})); },
     nullptr, ScriptVerb::SelectAll},
    {kSelectNone, MenuName::Edit, Above::Nothing, L"Select &None\tCtrl+D", {{FCONTROL, 'D'}, kNoKey},
     [](const Workbench &workbench) { return workbench.selection().has_value(); }, nullptr,
     [](MainWindow &window) { window.workbench().SelectNone(); }, nullptr, ScriptVerb::SelectNone},
    {kSave, MenuName::File, Above::Nothing, L"&Save\tCtrl+S", {{FCONTROL, 'S'}, kNoKey}, HasPicture, nullptr,
     [](MainWindow &window) { window.Save(); }, "save", ScriptVerb::Save},
    {kSaveAs, MenuName::File, Above::Nothing, L"Save &As...\tCtrl+Shift+S", {{FCONTROL | FSHIFT, 'S'}, kNoKey},
     HasPicture, nullptr, [](MainWindow &window) { window.SaveAs(); }, nullptr, ScriptVerb::Save},
    {kZoomFit, MenuName::View, Above::Nothing, L"&Fit\tCtrl+0", {{FCONTROL, '0'}, kNoKey}, nullptr, nullptr,
     [](MainWindow &window) { window.Zoom(kZoomFit); }, "zoom", ScriptVerb::Zoom},
    {kZoomActual, MenuName::View, Above::Nothing, L"&100%\tCtrl+1", {{FCONTROL, '1'}, kNoKey}, nullptr, nullptr,
     [](MainWindow &window) { window.Zoom(kZoomActual); }, nullptr, ScriptVerb::Zoom},
    {kZoomIn, MenuName::View, Above::Nothing, L"Zoom &In\tCtrl++", {{FCONTROL, VK_OEM_PLUS}, {FCONTROL, VK_ADD}},
     nullptr, nullptr, [](MainWindow &window) { window.Zoom(kZoomIn); }, nullptr, ScriptVerb::Zoom},
    {kZoomOut, MenuName::View, Above::Nothing, L"Zoom &Out\tCtrl+-",
     {{FCONTROL, VK_OEM_MINUS}, {FCONTROL, VK_SUBTRACT}}, nullptr, nullptr,
     [](MainWindow &window) { window.Zoom(kZoomOut); }, nullptr, ScriptVerb::Zoom},
    {kShowBefore, MenuName::View, Above::Separator, L"&Before the Last Step\tCtrl+B", {{FCONTROL, 'B'}, kNoKey},
     [](const Workbench &workbench) { return workbench.history().before() != nullptr; },
     [](const Workbench &workbench) { return workbench.showingBefore(); },
     [](MainWindow &window) { window.workbench().ShowBefore(!window.workbench().showingBefore()); }, "view",
     ScriptVerb::View},
    ScriptOnly("linger", ScriptVerb::Linger),
    ScriptOnly("cancel at", ScriptVerb::CancelAt),
    ScriptOnly("wait", ScriptVerb::Wait),
    {kExit, MenuName::File, Above::RecentFiles, L"E&xit", {kNoKey, kNoKey}, nullptr, nullptr,
     [](MainWindow &window) { PostMessageW(window.owner(), WM_CLOSE, 0, 0); }, "quit", ScriptVerb::Quit},
};

} // namespace

// The row order is part of the behaviour: it is the order of the commands in the script's error
// message, and of the items within a menu. A row put in the middle moves both.
const std::vector<CommandRow> &CommandRows()
{
    // The table is constant and lives until the program ends, so pointers to its rows may be kept.
    // It is built during start-up, before main, so another file's global initialisers can't count
    // on it being filled.
    return kRows;
}

// A search from the top: 101, which is kSave, gives the row of "save". Ids counted up from
// kRecentFirst, kAboutFirst and kFilterFirst have no row, nor has kCancelRun, so callers must be
// ready for null.
const CommandRow *FindCommandRow(WORD id)
{
    // Without the test for kNoCommand, id 0 would find the first row that only scripts have, whose
    // action is null.
    for (const CommandRow &row : kRows)
        if (row.id != kNoCommand && row.id == id)
            return &row;
    return nullptr;
}
