// The hooks that descriptors name besides the filter: each About hook once,
// and each pair of dialog hooks on a real dialog window, all through the
// stack-checking thunk. Message boxes are answered and recorded.
#include "cases.h"

#include "box_recorder.h"
#include "dialog_template.h"
#include "readable_memory.h"
#include "window_closer.h"

#include <set>

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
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
    const uint32_t closeArgs[2] = {0, 0};
    plugin.Call(reinterpret_cast<const void *>(block.dialogCloseProc), closeArgs, 2, "the dialog-close hook");
    PumpMessages();
    DestroyWindow(dialog);
    PumpMessages();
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
            CallDialogHooks(*plugin, *block, reporter);
            ReportWindows(reporter);
        }
    }
    reporter.SetFilter(std::nullopt);
    reporter.BeginRun("unload");
    plugin.reset();
    ReportLeftAfterUnload(reporter);
    return 0;
}
