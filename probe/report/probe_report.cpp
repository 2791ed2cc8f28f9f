#include "probe_report.h"

#include "report_file.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <mutex>
#include <vector>

namespace {

struct Finding {
    Severity severity;
    ProbeCode code;
    std::string filter;
    std::string message;
};

struct ReportState {
    std::mutex lock;
    std::vector<Finding> findings;
    uint32_t calls = 0;
};

ReportState &State()
{
    static ReportState state;
    return state;
}

bool SameFinding(const Finding &a, const Finding &b)
{
    return a.code == b.code && a.severity == b.severity && a.filter == b.filter && a.message == b.message;
}

std::string ToJson(const ReportState &state)
{
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const Finding &finding : state.findings)
        findings.push_back({{"severity", SeverityName(finding.severity)},
                            {"code", InfoOf(finding.code).name},
                            {"filter", finding.filter.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(finding.filter)},
                            {"message", finding.message}});
    const nlohmann::ordered_json report = {{"findings", findings}, {"calls", state.calls}};
    // Texts from the host (a file name) need not be UTF-8: replace what is not.
    return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

size_t CountOf(const std::vector<Finding> &findings, Severity severity)
{
    size_t count = 0;
    for (const Finding &finding : findings)
        count += finding.severity == severity;
    return count;
}

} // namespace

void AddFinding(Severity severity, ProbeCode code, const std::string &filter, const std::string &message)
{
    ReportState &state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    const Finding finding = {severity, code, filter, message};
    // A host that repeats a fault on every call is told once.
    for (const Finding &known : state.findings)
        if (SameFinding(known, finding))
            return;
    state.findings.push_back(finding);
}

void CountCallAndWrite() noexcept
{
    try {
        ReportState &state = State();
        const std::lock_guard<std::mutex> hold(state.lock);
        ++state.calls;
        ReplaceFileWith(ReportPath(), ToJson(state));
    } catch (...) {
        // No memory for the text: the report on disk stays the last one written.
    }
}

std::string ReportSummary(size_t firstFindings)
{
    ReportState &state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    std::string text = std::to_string(CountOf(state.findings, Severity::Error)) + " errors, " +
                       std::to_string(CountOf(state.findings, Severity::Warning)) + " warnings in " +
                       std::to_string(state.calls) + " calls";
    for (size_t i = 0; i < state.findings.size() && i < firstFindings; ++i) {
        const Finding &finding = state.findings[i];
        text += std::string("\n") + SeverityName(finding.severity) + " " + InfoOf(finding.code).name +
                (finding.filter.empty() ? "" : " (" + finding.filter + ")") + ": " + finding.message;
    }
    return text;
}

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(value));
    return text;
}

std::string Hex(const void *address)
{
    return Hex(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)));
}
