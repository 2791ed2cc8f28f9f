/*
 * Keeps the findings and the number of calls in one shared state behind a mutex, and turns them
 * into text in two forms: JSON for the report file and plain lines for the box. AddFinding changes
 * memory only, so a finding reaches the disk when CountCallAndWrite next runs. The helpers that
 * read the state take no lock themselves; the public functions hold it around them, and the mutex
 * is not recursive, so a helper must not call back into those.
 */
#include "probe/report/probe_report.h"

#include "probe/report/report_file.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <mutex>
#include <vector>

namespace {

struct Finding {
    Severity severity;
    ProbeCode code;
    std::string filter;
    std::string message; // the first time it was seen
    uint32_t repeats = 0; // times seen again since
};

struct ReportState {
    std::mutex lock;
    std::vector<Finding> findings;
    uint32_t calls = 0;
};

// Built on first use, so it does not depend on the order in which static objects are set up; C++
// runs the construction once even when threads arrive together.
ReportState &State()
{
    static ReportState state;
    return state;
}

// The message takes no part: texts that differ only in a handle value fold into one finding, which
// keeps the first text.
bool SameFinding(const Finding &a, const Finding &b)
{
    return a.code == b.code && a.severity == b.severity && a.filter == b.filter;
}

// A finding seen three times has repeats 2 and ends in "(and 2 more like it)".
std::string MessageOf(const Finding &finding)
{
    return finding.repeats == 0 ? finding.message
                                : finding.message + " (and " + std::to_string(finding.repeats) + " more like it)";
}

std::string ToJson(const ReportState &state)
{
    nlohmann::ordered_json findings = nlohmann::ordered_json::array();
    for (const Finding &finding : state.findings)
        findings.push_back({{"severity", SeverityName(finding.severity)},
                            {"code", InfoOf(finding.code).name},
                            {"filter", finding.filter.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(finding.filter)},
                            {"message", MessageOf(finding)}});
    const nlohmann::ordered_json report = {{"findings", findings}, {"calls", state.calls}};
    // Texts from the host (a file name) need not be UTF-8: replace what is not.
    return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Counts distinct findings, not occurrences: one error seen five times adds 1.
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
    // A code is told once per filter and severity, however often the host
    // repeats it, with the number of times it came again.
    for (Finding &known : state.findings)
        if (SameFinding(known, finding)) {
            ++known.repeats;
            return;
        }
    state.findings.push_back(finding);
}

void CountCallAndWrite() noexcept
{
    try {
        ReportState &state = State();
        // Held until the file is written, so that of two calls ending together the older text
        // cannot land on top of the newer.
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
    // Info findings are in neither count, though they can appear among the lines below.
    std::string text = std::to_string(CountOf(state.findings, Severity::Error)) + " errors, " +
                       std::to_string(CountOf(state.findings, Severity::Warning)) + " warnings in " +
                       std::to_string(state.calls) + " calls";
    for (size_t i = 0; i < state.findings.size() && i < firstFindings; ++i) {
        const Finding &finding = state.findings[i];
        text += std::string("\n") + SeverityName(finding.severity) + " " + InfoOf(finding.code).name +
                (finding.filter.empty() ? "" : " (" + finding.filter + ")") + ": " + MessageOf(finding);
    }
    return text;
}

std::string Hex(uint32_t value)
{
    char text[16];
    // Ten characters and the terminating null, so 16 bytes are enough for every 32-bit value.
    std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(value));
    return text;
}

std::string Hex(const void *address)
{
    return Hex(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)));
}
