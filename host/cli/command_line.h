// kelhost's command line: the verbs, their options and their help, parsed
// into a HostRequest.
#pragma once

#include "cli/host_request.h"

// True when the request should be carried out. False when the command line
// was fully handled here (help or version printed on stdout: `exitCode` 0)
// or is wrong (one line naming the option and a hint on stderr: `exitCode` 2).
bool ParseCommandLine(int argc, char **argv, HostRequest &request, int &exitCode);

