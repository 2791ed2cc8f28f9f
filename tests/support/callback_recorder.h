// Records every call a filter makes to the host callbacks, in order, and
// answers cancel queries as a test scripts them. Host callbacks carry no user
// data, so one recorder at a time is the active one (the newest alive).
#pragma once

#include "kelpo/kelpo_plugin.h"

#include <string>
#include <vector>

struct CallbackEvent {
    enum Kind { Progress, Cancel } kind;
    int32_t position; // progress only
    int32_t total;    // progress only
    std::string text; // progress only
};

class CallbackRecorder {
public:
    CallbackRecorder();
    ~CallbackRecorder();
    CallbackRecorder(const CallbackRecorder &) = delete;
    CallbackRecorder &operator=(const CallbackRecorder &) = delete;

    // Queries before `fromQuery` (counted from 1) answer 0, the rest `answer`.
    void AnswerCancel(int32_t answer, int fromQuery = 1);

    const std::vector<CallbackEvent> &events() const { return events_; }
    int progressCount() const;
    int cancelCount() const;
    // The calls as one line, "P0/3:text C P1/3:text C ...", for comparing sequences.
    std::string Sequence() const;

    static void KEL_API Progress(int32_t position, int32_t total, const char *text);
    static int32_t KEL_API Cancel(void);

private:
    std::vector<CallbackEvent> events_;
    int32_t answer_ = 0;
    int answerFrom_ = 1;
    CallbackRecorder *previous_;
};

// The same line for an expected run: `rows` reports of `text`, each followed
// by a query, for a filter that reports per row.
std::string ExpectedRowSequence(int rows, const std::string &text);
