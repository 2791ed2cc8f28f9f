// Runs a program as a child process and collects what it printed. Command
// lines and paths are UTF-8, so that any file name reaches the child whole.
//
// Standard output and standard error are read by threads of their own while
// the child runs, so a child that fills one pipe never blocks on it. The
// child and every process it starts sit in one job object: on a time-out the
// whole job is ended, not just the first process. Several children may be
// run at once from different threads.
#pragma once

#include <windows.h>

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
