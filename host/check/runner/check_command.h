// The `check` verb of kelhost once its command line is parsed: the run that
// writes the reports and answers the exit status (0: no error, and with
// --strict no warning either; 1: findings that fail; 2: a usage error).
#pragma once

#include "check/runner/checker.h"

constexpr int kCheckPassed = 0;
constexpr int kCheckFailed = 1;
constexpr int kCheckUsageError = 2;

int RunCheckCommand(const CheckRequest &request);
