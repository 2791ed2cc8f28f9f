// kelhost's command line: the verbs, their options and their help, parsed
// into a HostRequest.
#pragma once

#include "host_request.h"

#include <string>
#include <vector>

// True when the request should be carried out. False when the command line
// was fully handled here (help or version printed on stdout: `exitCode` 0)
// or is wrong (one line naming the option and a hint on stderr: `exitCode` 2).
bool ParseCommandLine(int argc, char **argv, HostRequest &request, int &exitCode);

// The arguments of `kelhost run` that make one file of a batch request: the
// same plug-in, filter and options, one input and one output; those of
// `kelhost convert` for a batch with no filter.
std::vector<std::string> SingleRunArguments(const HostRequest &batch, const std::string &input,
                                            const std::string &output);
