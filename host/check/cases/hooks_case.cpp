// The hooks that descriptors name besides the filter: each About hook once,
// and each pair of dialog hooks on real dialog windows, one for each way a
// user ends a dialog, all through the stack-checking thunk. Message boxes
// are answered and recorded. The dialog must survive both hooks, still get
// its messages and its buttons through the plug-in's subclass, keep the
// host's own subclass after the close hook, and what the hooks make must not
// pile up from one round to the next.
#include "check/cases/cases.h"

#include "check/harness/box_recorder.h"
#include "check/harness/resource_ledger.h"
#include "run/dialog_template.h"
#include "win32/readable_memory.h"
#include "win32/window_closer.h"

#include <map>
#include <set>
#include <vector>

namespace {

// A message the host's dialog procedure, and the host's own subclass of the
// dialog under the plug-in's, must still get once the plug-in has
// subclassed the dialog: a subclass passes every message on.
constexpr UINT kPassedOnMessage = WM_APP + 0x4B;
bool g_passedOn = false;
bool g_hostSubclassPassedOn = false;
// The button the host's dialog procedure was told of last, as the dialog
// manager reports a click, Enter or Esc; 0 for none.
WORD g_answer = 0;

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == kPassedOnMessage)
        g_passedOn = true;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        g_answer = LOWORD(wParam);
        return TRUE;
    }
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A host may subclass its own dialog before the plug-in's open hook runs:
// the plug-in's subclass sits over this one and passes messages on to it.
WNDPROC g_dialogClassProc = nullptr;

LRESULT CALLBACK HostSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kPassedOnMessage)
        g_hostSubclassPassedOn = true;
    return CallWindowProcA(g_dialogClassProc, window, message, wParam, lParam);
}

void SubclassAsHost(HWND dialog)
{
    g_dialogClassProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HostSubclassProc)));
}

// Whether a message sent to the dialog reached the host's subclass and the
// host's dialog procedure.
bool ReachesHost(HWND dialog)
{
    g_passedOn = false;
    g_hostSubclassPassedOn = false;
    SendMessageA(dialog, kPassedOnMessage, 0, 0);
    return g_passedOn && g_hostSubclassPassedOn;
}

void PumpMessages(HWND dialog = nullptr)
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (dialog != nullptr && IsWindow(dialog) && IsDialogMessageA(dialog, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// What a user does to end the dialog, each on a dialog of its own: the
// command a button sends when clicked, or a key that the dialog manager
// turns into one, through whatever subclass the plug-in put in place.
struct UserAction {
    const char *name;
    WORD button; // the button clicked, or the one the key stands for
    WPARAM key;  // 0: a click
};

const UserAction kUserActions[] = {
    {"a click on OK", IDOK, 0},
    {"a click on Cancel", IDCANCEL, 0},
    {"Enter", IDOK, VK_RETURN},
    {"Esc", IDCANCEL, VK_ESCAPE},
};

const char *ButtonName(WORD button)
{
    return button == IDOK ? "OK" : button == IDCANCEL ? "Cancel" : "no button";
}

void Perform(const UserAction &action, HWND dialog)
{
    g_answer = 0;
    if (action.key == 0) {
        HWND button = GetDlgItem(dialog, action.button);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(action.button, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    } else {
        PostMessageA(dialog, WM_KEYDOWN, action.key, 1);
        PostMessageA(dialog, WM_KEYUP, action.key, 0xC0000001);
    }
    PumpMessages(dialog);
}

// The host's parameter dialog as a host lays it out: the band at the top
// left to the plug-in, OK (the default button) and Cancel below it.
DialogTemplate HostDialogLayout()
{
    DialogTemplate layout(WS_POPUP | WS_CAPTION | DS_SETFONT, "Parameters", 200, 120, 8, "MS Shell Dlg");
    layout.AddItem(DialogTemplate::Button, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 100, 50, 14);
    layout.AddItem(DialogTemplate::Button, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 145, 100, 50, 14);
    return layout;
}

void ReportWindows(CaseReporter &reporter)
{
    for (const RecordedBox &box : TakeRecordedBoxes())
        reporter.Report(FindingCode::MessageBoxShown, "showed the message box [" + box.title + "] " + box.text);
    for (const std::string &title : TakeClosedWindows())
        reporter.Report(FindingCode::WindowClosed, "opened " + WindowName(title) + ", which the checker closed");
}

void CallDialogHooks(CheckedPlugin &plugin, const kelParamBlock &block, const UserAction &action,
                     CaseReporter &reporter)
{
    const DialogTemplate layout = HostDialogLayout();
    HWND dialog = CreateDialogIndirectParamA(nullptr, layout.get(), nullptr, PlainDialogProc, 0);
    if (dialog == nullptr) {
        reporter.Report(FindingCode::CheckerLimit, "no dialog window could be made to call the dialog hooks on");
        return;
    }
    ExemptFromClosing(dialog);
    SubclassAsHost(dialog);
    const uint32_t openArgs[2] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dialog)), 0};
    plugin.Call(reinterpret_cast<const void *>(block.dialogOpenProc), openArgs, 2, "the dialog-open hook");
    PumpMessages();
    if (!IsWindow(dialog)) {
        reporter.ReportOnce(FindingCode::DialogDamaged, "the dialog-open hook destroyed the host's dialog; expected "
                                                        "it to add controls to the dialog, not end it");
        return;
    }
    if (!ReachesHost(dialog))
        reporter.ReportOnce(FindingCode::DialogDamaged,
                            "after the dialog-open hook a message sent to the dialog no longer reached the host's "
                            "dialog procedure; expected a subclass to pass every message on");
    Perform(action, dialog);
    if (IsWindow(dialog) && g_answer != action.button)
        reporter.ReportOnce(FindingCode::DialogDamaged,
                            std::string("after ") + action.name + " the host's dialog procedure was told of " +
                                ButtonName(g_answer) + "; expected " + ButtonName(action.button) +
                                ", passed on by the plug-in's subclass");
    if (!IsWindow(dialog)) {
        reporter.ReportOnce(FindingCode::DialogDamaged, std::string("after ") + action.name +
                                                            " the plug-in destroyed the host's dialog; expected "
                                                            "the host to end it");
        return;
    }
    const uint32_t closeArgs[2] = {0, 0};
    plugin.Call(reinterpret_cast<const void *>(block.dialogCloseProc), closeArgs, 2, "the dialog-close hook");
    PumpMessages();
    if (!IsWindow(dialog)) {
        reporter.ReportOnce(FindingCode::DialogDamaged, "the dialog-close hook destroyed the host's dialog; expected "
                                                        "it to remove what it added and leave the dialog to the host");
        return;
    }
    if (!ReachesHost(dialog))
        reporter.ReportOnce(FindingCode::DialogDamaged,
                            "after the dialog-close hook a message sent to the dialog no longer reached the host's "
                            "own subclass of it; expected the plug-in's procedure left in place, or the one it "
                            "replaced put back");
    DestroyWindow(dialog);
    PumpMessages();
}

// What the plug-in holds of each kind after every round of the dialog hooks.
void JudgeDialogGrowth(const std::vector<std::map<ResourceKind, uint32_t>> &rounds, CaseReporter &reporter)
{
    for (const auto &kind : rounds.back()) {
        bool grew = true;
        for (size_t round = 1; round < rounds.size(); ++round) {
            const auto before = rounds[round - 1].find(kind.first);
            const auto after = rounds[round].find(kind.first);
            const uint32_t was = before == rounds[round - 1].end() ? 0 : before->second;
            grew = grew && after != rounds[round].end() && after->second > was;
        }
        if (grew && IsCountedPerRun(kind.first))
            reporter.ReportOnce(FindingCode::HandleLeak,
                                "the plug-in held more " + KindNames(kind.first) + " after each of " +
                                    std::to_string(rounds.size()) + " rounds of its dialog hooks, " +
                                    std::to_string(kind.second) +
                                    " in the end; expected what the open hook makes deleted by the close hook");
    }
}

} // namespace

int RunHooksCase(const CaseRequest &request, CaseReporter &reporter)
{
    std::string error;
    std::unique_ptr<CheckedPlugin> plugin = CheckedPlugin::Load(request.plugin, reporter, error);
    if (!plugin)
        return 0;
    const kelPluginHeader *header = plugin->PluginHeader();
    std::set<const void *> aboutsCalled;
    for (uint32_t i = 0; i < header->filterCount; ++i) {
        const kelFilterHeader *filter = plugin->FilterHeader(i);
        // The library case has reported what is wrong with an unreadable descriptor.
        if (!IsReadable(filter, sizeof(kelFilterHeader)))
            continue;
        reporter.SetFilter(filter->id != nullptr ? std::optional<std::string>(filter->id) : std::nullopt);
        const void *about = reinterpret_cast<const void *>(filter->aboutProc);
        if (about != nullptr && aboutsCalled.insert(about).second) {
            reporter.BeginRun("About hook");
            const uint32_t args[2] = {0, 0};
            plugin->Call(about, args, 2, "the About hook");
            ReportWindows(reporter);
        }
        const kelParamBlock *block = filter->paramBlock;
        if (block != nullptr && block->dialogOpenProc != nullptr && block->dialogCloseProc != nullptr) {
            reporter.BeginRun("dialog hooks");
            std::vector<std::map<ResourceKind, uint32_t>> rounds;
            for (const UserAction &action : kUserActions) {
                CallDialogHooks(*plugin, *block, action, reporter);
                rounds.push_back(ResourceLedger::Instance().LiveCounts());
            }
            JudgeDialogGrowth(rounds, reporter);
            ReportWindows(reporter);
        }
    }
    reporter.SetFilter(std::nullopt);
    reporter.BeginRun("unload");
    plugin.reset();
    ReportLeftAfterUnload(reporter);
    return 0;
}
