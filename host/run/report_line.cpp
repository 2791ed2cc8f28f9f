#include "run/report_line.h"

#include <cstdio>

void ReportLine(const std::string &text)
{
    std::fprintf(stderr, "kelhost: %s\n", text.c_str());
    std::fflush(stderr);
}
