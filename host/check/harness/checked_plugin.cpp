#include "check/harness/checked_plugin.h"

#include "check/harness/box_recorder.h"
#include "check/harness/callback_log.h"
#include "check/harness/plugin_heap.h"
#include "check/harness/plugin_threads.h"

#include "check/harness/fault_handlers.h"
#include "check/harness/left_open_windows.h"
#include "check/harness/resource_ledger.h"
#include "check/harness/run_setup.h"
#include "run/plugin_library.h"
#include "win32/wide_text.h"
#include "win32/window_closer.h"
#include <clocale>

const char *const kEntryPointNames[3] = {"kelGetPluginHeader", "kelGetFilterHeader", "kelGetFilter"};

std::unique_ptr<CheckedPlugin> CheckedPlugin::Load(const std::string &path, CaseReporter &reporter, std::string &error)
{
    // Taken before the load, so that an id found only in the second list belongs to a thread that
    // appeared while the library was loading.
    const std::set<DWORD> threads = ProcessThreads();
    ArmWatchdog();
    const PluginModule loaded = LoadPluginModule(WideText(path));
    DisarmWatchdog();
    const std::set<DWORD> threadsAfterLoad = ProcessThreads();
    if (loaded.module == nullptr) {
        error = DescribeLoadFailure(loaded, path);
        return nullptr;
    }
    HMODULE module = loaded.module;
    // Owned from here on: when an entry point is missing, the early return below unloads the
    // library through the destructor.
    std::unique_ptr<CheckedPlugin> plugin(new CheckedPlugin(module, reporter));
    // Threads the library entry started, before the imports could be redirected.
    for (DWORD id : threadsAfterLoad) {
        if (threads.count(id) == 0)
            plugin->loadThreads_.insert(id);
    }
    // In the same order as kEntryPointNames, since one index serves both arrays.
    const void **entries[3] = {&plugin->getPluginHeader_, &plugin->getFilterHeader_, &plugin->getFilter_};
    for (int i = 0; i < 3; ++i) {
        *entries[i] = reinterpret_cast<const void *>(GetProcAddress(module, kEntryPointNames[i]));
        if (*entries[i] == nullptr) {
            error = std::string("the library does not export ") + kEntryPointNames[i];
            return nullptr;
        }
    }
    InstallResourceWrappers(module);
    InstallRuntimeHeapWrappers(module);
    InstallRuntimeThreadWrappers(module);
    InterceptMessageBoxes(module);
    // This also tells the watchdog which module to look for on the stack of a thread that hangs.
    InterceptProcessExit(module);
    return plugin;
}

CheckedPlugin::~CheckedPlugin()
{
    // A thread still running at the unload would run on into code that is no
    // longer there: it is stopped first, and ended after.
    std::vector<DWORD> running = NewThreadsStillRunning({}, loadThreads_, 0);
    // Two sources: threads from the load, known by the difference of the two lists, and those
    // started later. Neither gets any grace time here.
    for (DWORD id : PluginThreadsStillRunning(0))
        running.push_back(id);
    SuspendThreads(running);
    // The library's entry runs inside FreeLibrary and may hang, for instance on a lock that one of
    // the suspended threads holds. The watchdog puts an end to that wait.
    ArmWatchdog();
    FreeLibrary(module_);
    DisarmWatchdog();
    if (running.empty())
        return;
    // Dropped when a call in this case has already reported the same code.
    reporter_.ReportOnce(FindingCode::ThreadLeftRunning,
                         "a thread of the plug-in was still running when the library unloaded, and would have run "
                         "on into code that is no longer there; the checker ended it; expected no thread of its own");
    EndThreads(running);
}

namespace {

#ifdef _MSC_VER
#define KEL_NOINLINE __declspec(noinline)
#else
#define KEL_NOINLINE __attribute__((noinline))
#endif

// The callee's frames lie where this one's did: a local it reads before
// setting it, a result it never set, takes the pattern, which differs from
// call to call and is never 0 or 1, where leftovers of earlier calls often
// are.
KEL_NOINLINE void FillStackBelow()
{
    static uint32_t calls = 0;
    const uint32_t pattern = 0xC0DE0000u | ((++calls * 0x9E37u) & 0xFFFEu);
    volatile uint32_t area[4096];
    for (uint32_t i = 0; i < 4096; ++i)
        area[i] = pattern + i * 0x10000u;
    static_cast<void>(area[0]);
}

} // namespace

uint32_t CheckedPlugin::Call(const void *function, const uint32_t *args, uint32_t count, const std::string &what,
                             HBITMAP picture)
{
    // A plug-in built with mingw shares the system's C runtime, and its
    // locale, with a host built the same way.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    const uint32_t earlierStrays = TakeStrayCallbacks();
    const std::set<HWND> windowsBefore = ThreadWindows();
    ArmWatchdog();
    CloseWindowsDuringCall(true);
    AcceptCallbacks(true);
    const ULONGLONG started = GetTickCount64();
    FillStackBelow();
    const CheckedCall call = CallStdcall(function, args, count);
    lastCallSeconds_ = (GetTickCount64() - started) / 1000.0;
    AcceptCallbacks(false);
    CloseWindowsDuringCall(false);
    DisarmWatchdog();
    // Empty when the filter deleted the picture: its pixel memory is gone.
    const std::vector<BYTE> pixelsAtReturn = PixelsOf(picture);
    JudgeThreads(what, earlierStrays, picture, pixelsAtReturn);
    JudgeHeap(what);
    JudgeWindowsLeftOpen(what, windowsBefore);
    const std::string localeAfter = std::setlocale(LC_ALL, nullptr);
    if (localeAfter != locale) {
        reporter_.ReportOnce(FindingCode::RuntimeStateChanged,
                             what + " changed the C runtime's locale, which it shares with the host, from \"" + locale +
                                 "\" to \"" + localeAfter +
                                 "\"; expected it left as it was: the host's numbers and texts follow it");
        std::setlocale(LC_ALL, locale.c_str());
    }
    if (call.stackDelta != 0) {
        reporter_.ReportOnce(
            FindingCode::StackImbalance,
            what + " left the stack pointer " + std::to_string(call.stackDelta) + " bytes off after a call with " +
                std::to_string(count * 4) +
                " bytes of arguments; expected the standard calling convention, in which it "
                "removes exactly its arguments" +
                (call.stackDelta == -int32_t(count * 4) ? " (it removed none: the C convention?)" : ""));
    }
    if (call.clobbered != 0)
        reporter_.ReportOnce(FindingCode::RegisterClobbered,
                             what + " did not give back " + SavedRegisterNames(call.clobbered) +
                                 "; expected the standard calling convention, in which EBX, ESI, EDI and EBP "
                                 "are the caller's, the direction flag is clear on return, and the x87 control "
                                 "word and MXCSR's control bits are left as they were");
    return call.result;
}

namespace {

// How many bytes differ between two copies of one pixel memory; none when
// either copy could not be taken.
size_t ChangedBytes(const std::vector<BYTE> &before, const std::vector<BYTE> &after)
{
    if (before.size() != after.size())
        return 0;
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    return changed;
}

} // namespace

// Threads that the call started and left running, the pixels they changed
// once it had returned, and callbacks that came from another thread or after
// a call had returned, here or earlier.
void CheckedPlugin::JudgeThreads(const std::string &what, uint32_t earlierStrays, HBITMAP picture,
                                 const std::vector<BYTE> &pixelsAtReturn)
{
    // The order matters. Threads first get the grace time to end by themselves, and those left are
    // ended. Only then are the pixels copied again and the strays counted, so that what a thread
    // did during the wait is included in both.
    const std::vector<DWORD> running = PluginThreadsStillRunning(kThreadGraceMs);
    EndThreads(running);
    const size_t lateBytes = ChangedBytes(pixelsAtReturn, PixelsOf(picture));
    const uint32_t strays = earlierStrays + TakeStrayCallbacks();
    if (strays != 0)
        reporter_.ReportOnce(FindingCode::CallbackAfterReturn,
                             std::to_string(strays) + " call" + (strays == 1 ? "" : "s") +
                                 " of the host's progress or cancel callback came from a thread of the plug-in "
                                 "other than the calling one, or after " +
                                 what +
                                 " had returned; expected them only during the call, on the thread that made it");
    // A thread that ended within the grace time is not reported for having run, unless the host's
    // pixels changed after the call had returned.
    if (running.empty() && lateBytes == 0)
        return;
    std::string found;
    if (!running.empty()) {
        // Set for a thread that outlived the grace time, not for late pixel changes alone, and not
        // cleared again while this object lives.
        threadsLeft_ = true;
        found = what + " returned with " + std::to_string(running.size()) + " thread" +
                (running.size() == 1 ? "" : "s") + " of the plug-in still running " +
                std::to_string(kThreadGraceMs) +
                " ms later, which the checker ended (the filter's other runs in this case are skipped)";
    }
    if (lateBytes != 0)
        found += std::string(found.empty() ? "" : "; ") + std::to_string(lateBytes) + " byte" +
                 (lateBytes == 1 ? "" : "s") + " of the host's pixels changed after " + what +
                 " had returned, written by a thread of the plug-in into a picture that is the host's again";
    reporter_.ReportOnce(FindingCode::ThreadLeftRunning,
                         found + "; expected no thread of its own, and the pixels left alone once the filter "
                                 "has returned");
}

// A modal window ends inside the call; one still open after it is the
// plug-in's code running on after the call, and after the unload.
void CheckedPlugin::JudgeWindowsLeftOpen(const std::string &what, const std::set<HWND> &before)
{
    const std::vector<std::string> left = DestroyLeftOpen(before, module_);
    if (!left.empty())
        reporter_.ReportOnce(FindingCode::HandleLeak,
                             what + " returned with " + WindowName(left.front()) +
                                 " of the plug-in still open, a modeless window whose procedure runs on after the "
                                 "call and after the unload; the checker destroyed it; expected the call's windows "
                                 "closed before it returns, as a modal box is");
}

// A write past a block of the plug-in's heap, or a second free, during the
// call or by a thread of the plug-in since the last one.
void CheckedPlugin::JudgeHeap(const std::string &what)
{
    for (const HeapMisuse &misuse : TakeHeapMisuse())
        reporter_.ReportOnce(misuse.overrun ? FindingCode::OutOfBoundsWrite : FindingCode::Crash,
                             "during " + what + " the plug-in " + misuse.message);
}

const kelPluginHeader *CheckedPlugin::PluginHeader()
{
    return reinterpret_cast<const kelPluginHeader *>(Call(getPluginHeader_, nullptr, 0, "kelGetPluginHeader"));
}

const kelFilterHeader *CheckedPlugin::FilterHeader(uint32_t index)
{
    // Arguments travel as an array of 32-bit words, so the index is passed by its address with a
    // count of 1, which makes 4 bytes for the stack check.
    return reinterpret_cast<const kelFilterHeader *>(Call(getFilterHeader_, &index, 1, "kelGetFilterHeader"));
}

const void *CheckedPlugin::Filter(uint32_t index)
{
    return reinterpret_cast<const void *>(Call(getFilter_, &index, 1, "kelGetFilter"));
}

void ReportLeftAfterUnload(CaseReporter &reporter)
{
    std::string left;
    for (const auto &kind : ResourceLedger::Instance().LiveCounts()) {
        if (IsCountedPerRun(kind.first))
            left += (left.empty() ? "" : ", ") + std::to_string(kind.second) + " " +
                    (kind.second == 1 ? std::string(KindName(kind.first)) : KindNames(kind.first));
    }
    const bool calling = !RemoveCallingIntoPlugin().empty();
    if (!left.empty())
        reporter.Report(FindingCode::HandleLeak,
                        "after the library unloaded, what it made was still alive: " + left +
                            (calling ? " (the checker removed its timers, hooks and window classes, which would "
                                       "have called into code that is no longer loaded)"
                                     : "") +
                            "; expected everything it made deleted by the time it unloads");
}
