/*
 * Makes findings from table codes and carries them to JSON and back. Names and severities come
 * from the code table, so both directions share one spelling.
 */
#include "check/finding.h"

std::optional<FindingSeverity> SeverityFromName(const std::string &name)
{
    // Trying SeverityName on each value keeps the two in step; a severity missing from this list
    // could be written but not read back.
    for (FindingSeverity severity : {FindingSeverity::Error, FindingSeverity::Warning, FindingSeverity::Info}) {
        if (name == SeverityName(severity))
            return severity;
    }
    return std::nullopt;
}

Finding MakeFinding(FindingCode code, std::optional<std::string> filter, std::string caseName, std::string message)
{
    return {CodeSeverity(code), CodeName(code), std::move(filter), std::move(caseName), std::move(message)};
}

nlohmann::json FindingToJson(const Finding &finding)
{
    return {{"severity", SeverityName(finding.severity)},
            {"code", finding.code},
            {"filter", finding.filter ? nlohmann::json(*finding.filter) : nlohmann::json(nullptr)},
            {"case", finding.caseName},
            {"message", finding.message}};
}

bool FindingFromJson(const nlohmann::json &line, Finding &finding)
{
    // Only severity and code are required; a missing filter, case or message gets an empty value.
    if (!line.is_object() || !line.contains("severity") || !line.contains("code") || !line["severity"].is_string() ||
        !line["code"].is_string())
        return false;
    const std::optional<FindingSeverity> severity = SeverityFromName(line["severity"].get<std::string>());
    // Nothing has been stored yet, so a refused line leaves the caller's finding as it was.
    if (!severity)
        return false;
    finding.severity = *severity;
    finding.code = line["code"].get<std::string>();
    const nlohmann::json filter = line.value("filter", nlohmann::json(nullptr));
    finding.filter = filter.is_string() ? std::optional<std::string>(filter.get<std::string>()) : std::nullopt;
    finding.caseName = line.value("case", std::string());
    finding.message = line.value("message", std::string());
    return true;
}
