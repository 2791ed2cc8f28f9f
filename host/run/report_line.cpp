#include "run/report_line.h"

#include <cstdio>

void ReportLine(const std::string &text)
{
    // What is waiting on stdout was printed first: where both streams go
    // into one pipe, as a batch worker's do, it goes first there too.
    std::fflush(stdout);
    std::fprintf(stderr, "kelhost: %s\n", text.c_str());
    std::fflush(stderr);
}
