/*
 * Turns progress reports into a one-line text bar, rewritten in place through the output function
 * and paced by the clock it is given. Report keeps the values of reports it does not draw, so that
 * Finish can still draw the latest state.
 */
#include "run/progress_bar.h"

namespace {

constexpr int kBarWidth = 30;

} // namespace

ProgressBar::ProgressBar(Output output, Clock clock) : output_(std::move(output)), clock_(std::move(clock)) {}

void ProgressBar::Report(int32_t position, int32_t total, const char *text)
{
    position_ = position;
    total_ = total;
    if (text != nullptr)
        text_ = text;
    const unsigned long now = clock_();
    if (!started_) {
        started_ = true;
        start_ = now;
    }
    // Unsigned subtraction keeps both intervals right when a 32-bit clock wraps: from 4294967290
    // to 994 is 1000 ms.
    if (now - start_ < kFirstDrawDelay || (shown_ && now - lastDraw_ < kRedrawInterval))
        return;
    lastDraw_ = now;
    Draw(position, total);
}

void ProgressBar::Finish(bool completed)
{
    if (!shown_)
        return;
    Draw(completed ? total_ : position_, total_);
    output_("\n");
    shown_ = false;
}

void ProgressBar::Draw(int32_t position, int32_t total)
{
    // Multiplied in 64 bits before dividing, rounding down: 50 of 200 fills 7 cells. A total of 0
    // draws an empty bar.
    const int filled = total > 0 ? static_cast<int>(static_cast<long long>(position) * kBarWidth / total) : 0;
    std::string line = "\r[";
    for (int i = 0; i < kBarWidth; ++i)
        line += i < filled ? '#' : '.';
    line += "] " + std::to_string(position) + "/" + std::to_string(total) + " " + text_;
    output_(line);
    shown_ = true;
}
