// The three forms of a check's report: text for people (one line a finding,
// the summary last), JSON for programs, JUnit XML for CI systems (one test
// case per case run, failed by its errors).
#pragma once

#include "check/runner/checker.h"

#include <string>

std::string ReportText(const CheckReport &report);
std::string ReportJson(const CheckReport &report);
std::string ReportJunit(const CheckReport &report);

// "N errors, M warnings, K info"
std::string SummaryLine(const std::vector<Finding> &findings);
