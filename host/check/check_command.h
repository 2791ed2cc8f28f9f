// The `check` verb of kelhost: its options, and the run that writes the
// reports and answers the exit status (0: no error, and with --strict no
// warning either; 1: findings that fail; 2: a usage error).
#pragma once

#include "checker.h"

#include <CLI/CLI.hpp>

constexpr int kCheckPassed = 0;
constexpr int kCheckFailed = 1;
constexpr int kCheckUsageError = 2;

// Declares the verb's options on `command`, to be filled into `options`.
void AddCheckOptions(CLI::App &command, CheckOptions &options);

int RunCheckCommand(const CheckOptions &options);

// `kelhost check ...` on its own: argv[0] is "check".
int CheckMain(int argc, char **argv);
