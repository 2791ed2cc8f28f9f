// The hooks that descriptors name besides the filter: each About hook once,
// and each pair of dialog hooks on real dialog windows, all through the
// stack-checking thunk. Message boxes are answered and recorded. The dialog
// must survive both hooks and still get its messages, and what the hooks
// make must not pile up from one round to the next.
#include "cases.h"

#include "box_recorder.h"
#include "dialog_template.h"
#include "readable_memory.h"
#include "resource_ledger.h"
#include "window_closer.h"

#include <map>
#include <set>
#include <vector>

namespace {

// The dialog hooks run three times on fresh dialogs: what the plug-in holds
// growing from each to the next is a leak, a constant count its cache.
constexpr int kDialogRounds = 3;

// A message the host's dialog procedure must still get once the plug-in
// has subclassed the dialog: a subclass passes every message on.
constexpr UINT kPassedOnMessage = WM_APP + 0x4B;
bool g_passedOn = false;

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == kPassedOnMessage)
        g_passedOn = true;
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void ReportWindows(CaseReporter &reporter)
{
    for (const RecordedBox &box : TakeRecordedBoxes())
        reporter.Report(FindingCode::MessageBoxShown, "showed the message box [" + box.title + "] " + box.text);
    for (const std::string &title : TakeClosedWindows())
        reporter.Report(FindingCode::WindowClosed, "opened " + WindowName(title) + ", which the checker closed");
}

void CallDialogHooks(CheckedPlugin &plugin, const kelParamBlock &block, CaseReporter &reporter)
{
    DialogTemplate layout(WS_POPUP | WS_CAPTION | DS_SETFONT, "Parameters", 200, 120, 8, "MS Shell Dlg");
    HWND dialog = CreateDialogIndirectParamA(nullptr, layout.get(), nullptr, PlainDialogProc, 0);
    if (dialog == nullptr) {
        reporter.Report(FindingCode::CheckerLimit, "no dialog window could be made to call the dialog hooks on");
        return;
    }
    ExemptFromClosing(dialog);
    const uint32_t openArgs[2] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dialog)), 0};
    plugin.Call(reinterpret_cast<const void *>(block.dialogOpenProc), openArgs, 2, "the dialog-open hook");
    PumpMessages();
    if (!IsWindow(dialog)) {
        reporter.ReportOnce(FindingCode::DialogDamaged, "the dialog-open hook destroyed the host's dialog; expected "
                                                        "it to add controls to the dialog, not end it");
        return;
    }
    g_passedOn = false;
    SendMessageA(dialog, kPassedOnMessage, 0, 0);
    if (!g_passedOn)
        reporter.ReportOnce(FindingCode::DialogDamaged,
                            "after the dialog-open hook a message sent to the dialog no longer reached the host's "
                            "dialog procedure; expected a subclass to pass every message on");
    const uint32_t closeArgs[2] = {0, 0};
    plugin.Call(reinterpret_cast<const void *>(block.dialogCloseProc), closeArgs, 2, "the dialog-close hook");
    PumpMessages();
    if (!IsWindow(dialog)) {
        reporter.ReportOnce(FindingCode::DialogDamaged, "the dialog-close hook destroyed the host's dialog; expected "
                                                        "it to remove what it added and leave the dialog to the host");
        return;
    }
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
            for (int round = 0; round < kDialogRounds; ++round) {
                CallDialogHooks(*plugin, *block, reporter);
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
