// One thing the checker found, and how it travels: from a case's child
// process to the checker as one JSON line, and out in the report.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

enum class FindingSeverity { Error, Warning, Info };

const char *SeverityName(FindingSeverity severity);
std::optional<FindingSeverity> SeverityFromName(const std::string &name);

struct Finding {
    FindingSeverity severity = FindingSeverity::Error;
    std::string code;                  // "out-of-bounds-write", ...
    std::optional<std::string> filter; // the filter's id; none for the library as a whole
    std::string caseName;              // "depths/24 bits 9 x 7, no-access page after the pixels"
    std::string message;               // what was expected and what happened
};

nlohmann::json FindingToJson(const Finding &finding);
// False for a line that is not a finding.
bool FindingFromJson(const nlohmann::json &line, Finding &finding);
