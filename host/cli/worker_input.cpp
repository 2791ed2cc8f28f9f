/*
 * Splits standard input into lines through one buffer, which ReadLine fills and drains and
 * LineWaiting only searches.
 */
#include "cli/worker_input.h"

WorkerInput::WorkerInput() : input_(GetStdHandle(STD_INPUT_HANDLE)) {}

bool WorkerInput::LineWaiting() const
{
    return pending_.find('\n') != std::string::npos;
}

bool WorkerInput::ReadLine(std::string &line)
{
    size_t end = pending_.find('\n');
    while (end == std::string::npos && !ended_) {
        char buffer[4096];
        DWORD got = 0;
        if (!ReadFile(input_, buffer, sizeof(buffer), &got, nullptr) || got == 0)
            ended_ = true;
        pending_.append(buffer, got);
        end = pending_.find('\n');
    }
    if (end == std::string::npos && pending_.empty())
        return false;
    // Input that ends without a line end still gives its last piece as a line; the call after that
    // returns false.
    line = pending_.substr(0, end);
    pending_.erase(0, end == std::string::npos ? pending_.size() : end + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}
