// "PROBE_PARAMS": a parameter block of three integer parameters with ranges
// and dialog hooks. The open hook places a control in the dialog's band and
// notes where; the close hook checks that it is still there, that the
// hooks came in order on the dialog's thread, and removes it. The filter
// checks the values the host passes against the ranges. Changes nothing.
#include "kelpo/filter_descriptor.h"
#include "probe/calls/call_scope.h"
#include "probe/probe_entry.h"
#include "win32/readable_memory.h"

#include <windows.h>

#include <iterator>

namespace {

// A named array because it is passed to ProbeEntry as a template argument, which a string literal
// cannot be.
const char kId[] = "PROBE_PARAMS";

// CheckValues compares the host's values with these same records, by index. The third range leaves
// out 0, so a host that passes zeros for every parameter is reported for that one.
const kelParam kParams[] = {
    IntParamDescriptor().Id(1).Label("First:").Default(10).Range(0, 100).Build(),
    IntParamDescriptor().Id(2).Label("Second:").Default(0).Range(-50, 50).Build(),
    IntParamDescriptor().Id(3).Label("Third:").Default(-5).Range(-10, -1).Build(),
};
constexpr uint32_t kParamCount = static_cast<uint32_t>(std::size(kParams));

// The probe's own control in the band at the top of the dialog.
constexpr RECT kControlPlace = {10, 8, 10 + 150, 8 + 20};

// One dialog at a time; written only by the hooks, on the dialog's thread.
struct OpenDialog {
    HWND dialog = nullptr;
    // The thread the open hook ran on, even when the dialog belongs to another; the close hook is
    // compared with it.
    DWORD thread = 0;
    HWND control = nullptr;
    RECT placed = {};
};
OpenDialog g_open;
// Says whether g_open describes a dialog that is open now. The fields keep their old values after
// the close hook, so this flag has to be tested before they are used.
bool g_isOpen = false;

void HookFinding(ProbeCode code, const std::string &message)
{
    AddFinding(Severity::Error, code, kId, message);
}

// Where `control` lies in its dialog's client area.
RECT PlaceInDialog(HWND control, HWND dialog)
{
    RECT place = {};
    GetWindowRect(control, &place);
    // The two points are the rectangle's opposite corners. In client coordinates the place stays
    // the same when the user drags the whole dialog.
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT *>(&place), 2);
    return place;
}

HWND PlaceControl(HWND dialog)
{
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongA(dialog, GWL_HINSTANCE));
    // The last two measures are width and height, 150 and 20 here, not the right and bottom edges.
    // On failure the null handle goes into g_open, where it turns the control checks off.
    return CreateWindowExA(0, "STATIC", "kelprobe", WS_CHILD | WS_VISIBLE, kControlPlace.left, kControlPlace.top,
                           kControlPlace.right - kControlPlace.left, kControlPlace.bottom - kControlPlace.top, dialog,
                           nullptr, instance, nullptr);
}

void DialogOpened(HWND dialog)
{
    // Declared first so that it is destroyed last: the call is counted on each path out, after its
    // findings were added.
    const CallScope call(CallKind::Hook, kId);
    // A repeated open is reported and then handled as a new dialog that takes the place of the old
    // one.
    if (g_isOpen)
        HookFinding(ProbeCode::DialogHooksOrder, "the open hook came again before the close hook");
    if (!IsWindow(dialog)) {
        HookFinding(ProbeCode::DialogHooksOrder, "the open hook came with " + Hex(dialog) + ", not a live window");
        // The state stays as it was, so if no dialog was open, a close hook that follows is
        // reported too.
        return;
    }
    const DWORD owner = GetWindowThreadProcessId(dialog, nullptr);
    if (owner != GetCurrentThreadId())
        HookFinding(ProbeCode::WrongThread, "the open hook came on thread " + std::to_string(GetCurrentThreadId()) +
                                                ", the dialog belongs to thread " + std::to_string(owner));
    // The old control has to go before its handle is overwritten, or nothing could remove it
    // later. It may already have gone with its dialog, hence the IsWindow test.
    if (g_isOpen && IsWindow(g_open.control))
        DestroyWindow(g_open.control);
    g_open = {dialog, GetCurrentThreadId(), PlaceControl(dialog), {}};
    if (g_open.control != nullptr)
        g_open.placed = PlaceInDialog(g_open.control, dialog);
    // Set even when no control could be created, since the order and thread checks do not depend
    // on it.
    g_isOpen = true;
}

void CheckControl()
{
    if (g_open.control == nullptr)
        return;
    // The parent is compared as well, because a control moved into another window is still a live
    // window.
    if (!IsWindow(g_open.control) || GetParent(g_open.control) != g_open.dialog) {
        HookFinding(ProbeCode::ControlMoved, "the probe's control was gone from the dialog before the close hook");
        return;
    }
    const RECT now = PlaceInDialog(g_open.control, g_open.dialog);
    // All four edges count, so a control that was resized in place is reported like one that was
    // moved.
    if (!EqualRect(&now, &g_open.placed))
        HookFinding(ProbeCode::ControlMoved,
                    "the probe's control, placed at " + std::to_string(g_open.placed.left) + "," +
                        std::to_string(g_open.placed.top) + " (" +
                        std::to_string(g_open.placed.right - g_open.placed.left) + " x " +
                        std::to_string(g_open.placed.bottom - g_open.placed.top) + "), was at " +
                        std::to_string(now.left) + "," + std::to_string(now.top) + " (" +
                        std::to_string(now.right - now.left) + " x " + std::to_string(now.bottom - now.top) +
                        ") at the close hook");
    // Reached for a moved control as well, so it is removed after the finding.
    DestroyWindow(g_open.control);
}

void DialogClosing()
{
    const CallScope call(CallKind::Hook, kId);
    if (!g_isOpen) {
        HookFinding(ProbeCode::DialogHooksOrder, "the close hook came without an open hook before it");
        return;
    }
    // Cleared before the checks that can return or throw, or the next open hook would be reported
    // as a repeated one.
    g_isOpen = false;
    if (GetCurrentThreadId() != g_open.thread)
        HookFinding(ProbeCode::WrongThread, "the close hook came on thread " + std::to_string(GetCurrentThreadId()) +
                                                ", the open hook on thread " + std::to_string(g_open.thread));
    // Destroying a dialog destroys its child windows too, so there is no control left to compare
    // or remove.
    if (!IsWindow(g_open.dialog)) {
        HookFinding(ProbeCode::DialogHooksOrder, "the close hook came after the dialog window was destroyed");
        return;
    }
    CheckControl();
}

// Nothing the checks throw (they build texts) may cross into the host.
int32_t KEL_API OnDialogOpen(HWND dialog, int32_t)
{
    try {
        DialogOpened(dialog);
    } catch (...) {
    }
    return 0;
}

int32_t KEL_API OnDialogClose(int32_t, int32_t)
{
    try {
        DialogClosing();
    } catch (...) {
    }
    return 0;
}

void BadParameters(const std::string &message)
{
    AddFinding(Severity::Error, ProbeCode::BadParameters, kId, message);
}

// A null block means the defaults; a block with null records passes none.
void CheckValues(const kelParamBlock *block)
{
    if (block == nullptr)
        return;
    if (!IsReadable(block, sizeof(*block)))
        return BadParameters("the parameter block " + Hex(block) + " cannot be read");
    // The count must match before the records are read, since the loop below pairs them with
    // kParams by index. It is also tested before the null records, so a wrong count is reported
    // even when none are passed.
    if (block->count != kParamCount)
        return BadParameters("the parameter block's count is " + std::to_string(block->count) + ", the filter has " +
                             std::to_string(kParamCount));
    if (block->params == nullptr)
        return;
    if (!IsReadable(block->params, sizeof(kelParam) * kParamCount))
        return BadParameters("the parameter records at " + Hex(block->params) + " cannot be read");
    // The loop goes on after a bad value, so each faulty parameter gets its own finding.
    for (uint32_t i = 0; i < kParamCount; ++i) {
        const kelParam &value = block->params[i];
        const kelParam &own = kParams[i];
        // The type is tested before the value, which can be compared with the range only as an
        // integer. Both ends belong to the range: for the first parameter 100 passes and 101 is
        // reported.
        if (value.type != KEL_PARAM_TYPE_INT32 || value.count == 0)
            BadParameters("parameter " + std::to_string(i) + " has type " + std::to_string(value.type) +
                          " and count " + std::to_string(value.count) + ", not one 32-bit integer");
        else if (value.value < own.minimum || value.value > own.maximum)
            BadParameters("parameter " + std::to_string(i) + " is " + std::to_string(value.value) +
                          ", outside its range " + std::to_string(own.minimum) + " to " +
                          std::to_string(own.maximum));
    }
}

int32_t ParamsProbe(kelFilterContext &context, const char *)
{
    // Only a warning, and the values are checked all the same.
    if (g_isOpen)
        AddFinding(Severity::Warning, ProbeCode::DialogHooksOrder, kId,
                   "the filter ran while its dialog was open, before the close hook");
    CheckValues(context.paramBlock);
    return KEL_RESULT_DONE;
}

const kelParamBlock kBlock =
    ParamBlockDescriptor().Params(kParams).DialogHooks(OnDialogOpen, OnDialogClose).Build();

} // namespace

// A const object at namespace scope is private to its file by default; `extern` lets the filter
// table refer to it from another one.
extern const kelFilterHeader g_paramsProbe = FilterDescriptor()
    .Id(kId)
    .Name("Probe: parameters and dialog hooks")
    .Procedure(ProbeEntry<kId, ParamsProbe>)
    .Params(&kBlock)
    .Build();
