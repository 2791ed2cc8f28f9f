// `kelhost check`: judges a plug-in by the interface's contract. The
// library case runs first and lists the filters; then every case of every
// filter runs in a child process of its own, several at a time, and the
// findings are merged and ranked.
#pragma once

#include "check/check_request.h"
#include "check/finding.h"
#include "check/runner/case_process.h"

#include <optional>
#include <string>
#include <vector>

struct CheckReport {
    std::string plugin;
    uint32_t seed = 1;
    std::vector<Finding> findings;        // ranked: errors first, each code once per filter
    std::vector<CaseResult> cases;        // in the order they were planned
};

// False, with a one-line reason, when --filter names no filter of the plug-in.
bool RunCheck(const CheckRequest &options, CheckReport &report, std::string &error);

size_t CountSeverity(const std::vector<Finding> &findings, FindingSeverity severity);
