// The progress bar kelhost draws on a terminal. Filters report every row;
// drawing each report costs more than the filter's own work on a terminal,
// so the bar is redrawn at most every 100 ms, and once more at the end,
// where a run that finished shows its full count. It first appears only
// once a run has lasted a second: a shorter run needs no bar, and the first
// write to a console costs a fixed amount (some 50 ms under Wine) that
// would make a short run on a terminal markedly slower than a redirected one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class ProgressBar {
public:
    using Output = std::function<void(const std::string &)>;
    using Clock = std::function<unsigned long()>; // milliseconds, any origin

    static constexpr unsigned long kRedrawInterval = 100;
    static constexpr unsigned long kFirstDrawDelay = 1000;

    ProgressBar(Output output, Clock clock);

    void Report(int32_t position, int32_t total, const char *text);
    // Draws the final state (total of total when `completed`) and ends the
    // line; nothing when no report came.
    void Finish(bool completed);

private:
    void Draw(int32_t position, int32_t total);

    Output output_;
    Clock clock_;
    bool started_ = false;
    bool shown_ = false;
    unsigned long start_ = 0;
    unsigned long lastDraw_ = 0;
    int32_t position_ = 0;
    int32_t total_ = 0;
    std::string text_;
};
