/*
 * Logs the progress and cancel calls made through two static functions. They find their object
 * through a file-wide pointer, which the constructor sets and the destructor puts back, so
 * recorders can be nested. Tests read the log as counts or as one line to set against
 * ExpectedRowSequence.
 */
#include "tests/support/callback_recorder.h"

#include <gtest/gtest.h>

namespace {

CallbackRecorder *g_activeRecorder = nullptr;

} // namespace

CallbackRecorder::CallbackRecorder() : previous_(g_activeRecorder)
{
    g_activeRecorder = this;
}

CallbackRecorder::~CallbackRecorder()
{
    // Recorders must be destroyed in reverse order of creation, or the pointer could be left on a
    // dead one.
    g_activeRecorder = previous_;
}

void CallbackRecorder::AnswerCancel(int32_t answer, int fromQuery)
{
    answer_ = answer;
    answerFrom_ = fromQuery;
}

int CallbackRecorder::progressCount() const
{
    int count = 0;
    for (const CallbackEvent &event : events_)
        count += event.kind == CallbackEvent::Progress;
    return count;
}

int CallbackRecorder::cancelCount() const
{
    return static_cast<int>(events_.size()) - progressCount();
}

std::string CallbackRecorder::Sequence() const
{
    std::string line;
    for (const CallbackEvent &event : events_) {
        if (!line.empty())
            line += ' ';
        if (event.kind == CallbackEvent::Cancel)
            line += 'C';
        else
            line += "P" + std::to_string(event.position) + "/" + std::to_string(event.total) + ":" + event.text;
    }
    return line;
}

void KEL_API CallbackRecorder::Progress(int32_t position, int32_t total, const char *text)
{
    // Nothing may be thrown back through the plug-in: fail the test instead.
    if (g_activeRecorder == nullptr) {
        ADD_FAILURE() << "progress callback called with no recorder";
        return;
    }
    g_activeRecorder->events_.push_back({CallbackEvent::Progress, position, total, text ? text : "(null)"});
}

int32_t KEL_API CallbackRecorder::Cancel(void)
{
    CallbackRecorder *recorder = g_activeRecorder;
    if (recorder == nullptr) {
        ADD_FAILURE() << "cancel callback called with no recorder";
        return 0;
    }
    // Logged before counting, so the query counts itself: with answerFrom_ 3, two queries get 0
    // and the third gets the scripted answer.
    recorder->events_.push_back({CallbackEvent::Cancel, 0, 0, ""});
    return recorder->cancelCount() >= recorder->answerFrom_ ? recorder->answer_ : 0;
}

std::string ExpectedRowSequence(int rows, const std::string &text)
{
    // Must match Sequence() character for character: 2 rows of "x" give "P0/2:x C P1/2:x C", and 0
    // rows an empty line.
    std::string line;
    for (int row = 0; row < rows; ++row) {
        if (!line.empty())
            line += ' ';
        line += "P" + std::to_string(row) + "/" + std::to_string(rows) + ":" + text + " C";
    }
    return line;
}
