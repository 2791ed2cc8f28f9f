// Runs one case in a child process (kelhost itself, with the internal case
// verb) and reads back what it reported. A child that ends without saying
// it is done, or that runs past its time, becomes a finding of its own, so
// that every case ends with an answer.
#pragma once

#include "check/case_request.h"
#include "check/finding.h"

#include <nlohmann/json.hpp>

#include <vector>

struct CaseResult {
    CaseRequest request;
    std::vector<Finding> findings;
    nlohmann::json filters;  // what the library case listed; null otherwise
    double seconds = 0;
    bool timedOut = false;   // the plug-in hung: its filter's other cases are not worth running
};

// `budgetMs` is the backstop for the whole child; each call into the
// plug-in has the request's own, shorter limit inside the child.
CaseResult RunCaseInChild(const CaseRequest &request, const std::optional<std::string> &filterId, DWORD budgetMs);
