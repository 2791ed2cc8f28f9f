// What kelbench was asked to measure, from its command line.
#pragma once

#include <string>
#include <vector>

struct BenchOptions {
    std::string pluginPath;            // empty: kelexample.dll beside kelbench
    std::vector<long> sizes = {2048, 8192, 8100};
    int repeat = 7;                    // runs per case; the median counts
    std::string only;                  // run only the cases whose names contain this
    bool json = false;
    bool help = false;
    bool version = false;
};

// False, with a one-line reason in `error`, for arguments that make no run.
bool ParseBenchOptions(int argc, char **argv, BenchOptions &options, std::string &error);

extern const char kBenchUsage[];
