// What kelhost does while a filter runs. Progress is drawn as a bar on
// stderr when it is a terminal; the cancel query answers 1 after Ctrl+C, or
// at the Nth query when the user asked for that.
//
// A filter that has not returned 2 s after Ctrl+C, or a second Ctrl+C, ends
// kelhost there with status 5: nothing has been written by then, since the
// output is written only once the filter has returned.
#pragma once

#include "run/filter_call.h"
#include "run/progress_bar.h"

#include <memory>

class ConsoleWatcher : public RunWatcher {
public:
    explicit ConsoleWatcher(long cancelAfter);
    ConsoleWatcher(const ConsoleWatcher &) = delete;
    ConsoleWatcher &operator=(const ConsoleWatcher &) = delete;

    // The filter has returned: Ctrl+C no longer ends the process, and the
    // bar ends (at 100% unless the run was cancelled).
    void Finish(bool cancelled);

    void Progress(int32_t position, int32_t total, const char *text) override;
    bool StopRequested(long query) override;

private:
    long cancelAfter_;
    std::unique_ptr<ProgressBar> bar_; // only when stderr is a terminal
};
