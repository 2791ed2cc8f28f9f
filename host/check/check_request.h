// `check`: what to check and how to report it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct CheckRequest {
    std::string plugin;
    std::optional<std::string> jsonPath;  // "-" for standard output
    std::optional<std::string> junitPath;
    uint32_t seed = 1;
    uint32_t runs = 200;                  // random contexts per filter
    double timeoutSeconds = 10;           // for each call into the plug-in
    std::optional<std::string> filter;    // an id (any case) or an index; none: every filter
    bool strict = false;                  // warnings fail too
    bool listCodes = false;               // print the table of finding codes instead of checking
};
