// A run's request as one line of JSON: how a batch hands its request to each
// of its worker processes. Every field of the request travels, checked
// against the record when kelhost is built, so an option the command line
// gains reaches the workers with no code of its own.
#pragma once

#include "cli/host_request.h"

#include <string>

// One line with no line end in it, ASCII alone (any other character of a
// file name as its \u escape), so that nothing on the way can alter it.
std::string RequestToJson(const HostRequest &request);

// False, with `error` set, when `text` is not a request as RequestToJson
// writes one: not JSON, or a field missing or of the wrong type.
bool RequestFromJson(const std::string &text, HostRequest &request, std::string &error);
