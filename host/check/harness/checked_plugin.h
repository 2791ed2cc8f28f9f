// The plug-in as one case's child process holds it: loaded with the
// checker's wrappers in its imports, and every call into it made through the
// stack-checking thunk under the watchdog. A call that leaves the stack off
// is reported as it happens.
#pragma once

#include "check/harness/case_reporter.h"
#include "kelpo/kelpo_plugin.h"
#include "win32/checked_call.h"

#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

class CheckedPlugin {
public:
    // Null when the file does not load or lacks an entry point; the reason is in `error`.
    static std::unique_ptr<CheckedPlugin> Load(const std::string &path, CaseReporter &reporter, std::string &error);
    ~CheckedPlugin();
    CheckedPlugin(const CheckedPlugin &) = delete;
    CheckedPlugin &operator=(const CheckedPlugin &) = delete;

    HMODULE module() const { return module_; }

    const kelPluginHeader *PluginHeader();
    const kelFilterHeader *FilterHeader(uint32_t index);
    const void *Filter(uint32_t index);

    // Calls `function` with the given arguments; `what` names it in a finding.
    // The pixels of `picture`, when given, are watched for a thread of the
    // plug-in that goes on writing them after the call has returned.
    uint32_t Call(const void *function, const uint32_t *args, uint32_t count, const std::string &what,
                  HBITMAP picture = nullptr);
    // How long the last call took, the plug-in's own code alone.
    double lastCallSeconds() const { return lastCallSeconds_; }
    // A call has left a thread of the plug-in running: more calls would each
    // wait for theirs, and ending threads that have only just started is not
    // safe, so the filter's cases stop calling.
    bool leftThreads() const { return threadsLeft_; }

  private:
    // How long a thread the plug-in started may take to end after a call:
    // the wait ends as soon as the threads do, and a thread that ends at once
    // on a quiet machine can take some hundred milliseconds on a busy one.
    static constexpr DWORD kThreadGraceMs = 1000;

    CheckedPlugin(HMODULE module, CaseReporter &reporter) : module_(module), reporter_(reporter) {}
    void JudgeHeap(const std::string &what);
    void JudgeWindowsLeftOpen(const std::string &what, const std::set<HWND> &before);
    void JudgeThreads(const std::string &what, uint32_t earlierStrays, HBITMAP picture,
                      const std::vector<BYTE> &pixelsAtReturn);

    HMODULE module_;
    CaseReporter &reporter_;
    const void *getPluginHeader_ = nullptr;
    const void *getFilterHeader_ = nullptr;
    const void *getFilter_ = nullptr;
    std::set<DWORD> loadThreads_;
    double lastCallSeconds_ = 0;
    bool threadsLeft_ = false;
};

// Once the plug-in is unloaded: whatever it made of the kinds counted per run
// and never deleted, not even at unload, is a leak that stays with the host.
void ReportLeftAfterUnload(CaseReporter &reporter);

// The three entry points by name, in ordinal order.
extern const char *const kEntryPointNames[3];

// The most parameter descriptors the checker reads from one block: the
// library case reports a larger count, and the runs copy none of them.
constexpr uint32_t kMaxCheckedParams = 256;
