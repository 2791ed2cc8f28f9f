// One thing the checker found, and how it travels: from a case's child
// process to the checker as one JSON line, and out in the report.
#pragma once

#include "check/finding_codes.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

std::optional<FindingSeverity> SeverityFromName(const std::string &name);

struct Finding {
    FindingSeverity severity = FindingSeverity::Error;
    std::string code;                  // "out-of-bounds-write", ...
    std::optional<std::string> filter; // the filter's id; none for the library as a whole
    std::string caseName;              // "depths/24 bits 9 x 7, no-access page after the pixels"
    std::string message;               // what was expected and what happened
};

// A finding with the code's name and severity from the table.
Finding MakeFinding(FindingCode code, std::optional<std::string> filter, std::string caseName, std::string message);

nlohmann::json FindingToJson(const Finding &finding);
// False for a line that is not a finding.
bool FindingFromJson(const nlohmann::json &line, Finding &finding);
