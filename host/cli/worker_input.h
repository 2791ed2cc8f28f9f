// A batch worker's standard input, a line at a time, read in whatever
// pieces the batch wrote, so that the worker can tell whether the next
// line is already here or it would wait for one.
#pragma once

#include <windows.h>

#include <string>

class WorkerInput {
public:
    WorkerInput();
    // False at the end of the input. A line's "\r\n" or "\n" is taken off.
    bool ReadLine(std::string &line);
    // Whether a whole line is here already, so ReadLine will not wait.
    bool LineWaiting() const;

private:
    HANDLE input_;
    std::string pending_;
    bool ended_ = false;
};
