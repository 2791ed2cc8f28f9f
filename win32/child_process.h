// Runs a program as a child process and collects what it printed. Command
// lines and paths are UTF-8, so that any file name reaches the child whole.
//
// Standard output and standard error are read by threads of their own while
// the child runs, so a child that fills one pipe never blocks on it. The
// child and every process it starts sit in one job object: on a time-out the
// whole job is ended, not just the first process. Several children may be
// run at once from different threads; each inherits its own pipe ends and
// nothing else the parent has open (see inherited_handles.h).
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

struct ChildResult {
    bool started = false;      // false: `error` says why nothing ran
    bool timedOut = false;     // the time limit ended it; `exitCode` is then meaningless
    DWORD exitCode = 0;
    std::string out;           // everything written to standard output
    std::string err;           // everything written to standard error
    std::string error;         // why the child could not be started
};

// Quotes one argument so that the child's command-line parser gives it back whole.
std::string QuoteArgument(const std::string &argument);

// The path of the running program, for starting another copy of it.
std::string CurrentProgramPath();

// The program followed by its arguments, each quoted as needed.
std::string BuildCommandLine(const std::string &program, const std::vector<std::string> &arguments);

// Starts `commandLine` (program first, as BuildCommandLine makes it) with no
// standard input and waits at most `timeoutMs` (INFINITE for no limit), in
// `workingFolder`, or in this process's current folder when it is empty.
ChildResult RunChildProcess(const std::string &commandLine, DWORD timeoutMs,
                            const std::string &workingFolder = std::string());

// The same with `input` on its standard input, through a pipe that is
// closed once all of it is written.
ChildResult RunChildProcessWithInput(const std::string &commandLine, const std::string &input, DWORD timeoutMs,
                                     const std::string &workingFolder = std::string());

// A child that lives on while the parent talks to it: lines to its standard
// input, lines back from its standard output and standard error together
// (in the order it wrote them). It sits in a job of its own, like the
// children above, and ending it ends everything it started.
class LiveChild {
public:
    static constexpr ULONGLONG kNoDeadline = ~0ULL;
    enum class Read { Line, Ended, TimedOut };

    LiveChild();
    ~LiveChild(); // ends the child if it still runs
    LiveChild(const LiveChild &) = delete;
    LiveChild &operator=(const LiveChild &) = delete;

    bool Start(const std::string &commandLine, std::string &error);
    bool running() const { return state_ != nullptr; }
    // False when the child no longer reads.
    bool WriteLine(const std::string &line);
    // The next line it wrote, without its line end; Ended once it has gone
    // and every line was taken; TimedOut at `deadline` (GetTickCount64).
    Read ReadLine(std::string &line, ULONGLONG deadline);
    // Ends it now and gives its exit code.
    DWORD End();
    // Waits until it ends by itself (its output has ended), and gives its exit code.
    DWORD WaitAndEnd();

private:
    struct State;
    std::unique_ptr<State> state_;
};
