// Wall-clock timing for the benchmark: the performance counter, and the
// median of repeated runs, which one slow run (a page fault storm, another
// process) does not move.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

class Stopwatch {
public:
    Stopwatch() { QueryPerformanceCounter(&start_); }
    double ElapsedMs() const
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return MsUntil(now);
    }
    // From the start to a moment read from the same counter.
    double MsUntil(LARGE_INTEGER moment) const
    {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return double(moment.QuadPart - start_.QuadPart) * 1000.0 / double(frequency.QuadPart);
    }

private:
    LARGE_INTEGER start_;
};

inline double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    return samples.size() % 2 != 0 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}
