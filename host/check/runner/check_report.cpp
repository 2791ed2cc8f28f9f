/*
 * Renders a finished CheckReport as text, JSON or JUnit XML, each built in memory and returned as
 * one string. The text and JSON forms walk report.findings, the merged and ranked list. The JUnit
 * form walks report.cases and the findings each case holds, so an error met in three cases is one
 * line in the text but fails three test cases.
 */
#include "check/runner/check_report.h"

#include <cstdio>

namespace {

std::string FilterLabel(const Finding &finding)
{
    return finding.filter ? *finding.filter : std::string("(library)");
}

// Works byte by byte into a new string, so the `&` of an entity it adds is not escaped again:
// `a<b` becomes `a&lt;b`. Single quotes pass unchanged, so attributes filled with the result must
// use double quotes. The cast to unsigned char keeps the bytes of UTF-8 characters, which are
// negative where char is signed.
std::string XmlEscaped(const std::string &text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        default:
            // XML 1.0 has no place for other control characters.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t')
                escaped += c;
        }
    }
    return escaped;
}

// The library and hooks cases are the whole plug-in's; a filter's case
// names the filter by its index.
std::string CaseLabel(const CaseRequest &request)
{
    // The hooks case carries UINT32_MAX as its filter index, which would otherwise show as
    // "#4294967295".
    const bool wholePlugin = request.caseName == kLibraryCase || request.caseName == kHooksCase;
    return wholePlugin ? request.caseName : request.caseName + " #" + std::to_string(request.filterIndex);
}

std::string Seconds(double seconds)
{
    char text[32];
    // Three decimals, so 1.5 gives "1.500"; snprintf cuts off what does not fit the buffer.
    std::snprintf(text, sizeof(text), "%.3f", seconds);
    return text;
}

} // namespace

std::string SummaryLine(const std::vector<Finding> &findings)
{
    return std::to_string(CountSeverity(findings, FindingSeverity::Error)) + " errors, " +
           std::to_string(CountSeverity(findings, FindingSeverity::Warning)) + " warnings, " +
           std::to_string(CountSeverity(findings, FindingSeverity::Info)) + " info";
}

std::string ReportText(const CheckReport &report)
{
    std::string text = "kelhost check " + report.plugin + " (seed " + std::to_string(report.seed) + ")\n";
    for (const Finding &finding : report.findings) {
        text += std::string(SeverityName(finding.severity)) + " " + finding.code + " " + FilterLabel(finding) +
                " [" + finding.caseName + "]: " + finding.message + "\n";
    }
    return text + SummaryLine(report.findings) + "\n";
}

std::string ReportJson(const CheckReport &report)
{
    nlohmann::json findings = nlohmann::json::array();
    for (const Finding &finding : report.findings) {
        nlohmann::json line = FindingToJson(finding);
        line["seed"] = report.seed;
        findings.push_back(line);
    }
    // A braced list made only of pairs that start with a string becomes a JSON object, hence the
    // extra braces around the summary's three counts.
    const nlohmann::json document = {
        {"plugin", report.plugin},
        {"findings", findings},
        {"summary",
         {{"errors", CountSeverity(report.findings, FindingSeverity::Error)},
          {"warnings", CountSeverity(report.findings, FindingSeverity::Warning)},
          {"info", CountSeverity(report.findings, FindingSeverity::Info)}}}};
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default would throw.
    // Such bytes can occur: a crash message quotes the child's error output cut at 300 bytes,
    // which may split a character.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string ReportJunit(const CheckReport &report)
{
    std::string cases;
    size_t failures = 0;
    for (const CaseResult &result : report.cases) {
        std::string errors;
        std::string notes;
        for (const Finding &finding : result.findings) {
            // Warnings and info findings go to the notes, which do not fail the test case.
            const std::string line = finding.code + " [" + finding.caseName + "]: " + finding.message + "\n";
            (finding.severity == FindingSeverity::Error ? errors : notes) += line;
        }
        std::string testCase = "    <testcase classname=\"" + XmlEscaped(report.plugin) + "\" name=\"" +
                               XmlEscaped(CaseLabel(result.request)) + "\" time=\"" + Seconds(result.seconds) +
                               "\">\n";
        if (!errors.empty()) {
            ++failures;
            // The attribute holds the first line and the element's text all of them. `failures`
            // counts test cases, so one with three errors adds 1.
            testCase += "      <failure message=\"" + XmlEscaped(errors.substr(0, errors.find('\n'))) + "\">" +
                        XmlEscaped(errors) + "</failure>\n";
        }
        if (!notes.empty())
            testCase += "      <system-out>" + XmlEscaped(notes) + "</system-out>\n";
        cases += testCase + "    </testcase>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n  <testsuite name=\"kelhost check " +
           XmlEscaped(report.plugin) + "\" tests=\"" + std::to_string(report.cases.size()) + "\" failures=\"" +
           std::to_string(failures) + "\">\n" + cases + "  </testsuite>\n</testsuites>\n";
}
