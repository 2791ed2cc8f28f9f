/*
 * Turns the progress and findings of a case into JSON objects, one to a line, on standard output.
 * BeginRun sets the name of the current run, which later findings carry and which also goes to the
 * fault context, so it has to be called before the run it names.
 */
#include "case_reporter.h"

#include "fault_handlers.h"

#include <windows.h>

#include <algorithm>

// Goes straight to the handle without a C runtime buffer, so lines already written survive a crash
// of the process.
void WriteOutputLine(const char *text, size_t length)
{
    DWORD written = 0;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    WriteFile(out, text, static_cast<DWORD>(length), &written, nullptr);
    WriteFile(out, "\n", 1, &written, nullptr);
}

CaseReporter::CaseReporter(std::optional<std::string> filter, std::string caseName)
    : filter_(std::move(filter)), caseName_(std::move(caseName)), current_(caseName_)
{
    SetFaultContext(filter_, current_);
}

void CaseReporter::BeginRun(const std::string &label)
{
    // Label "unload" in case "hooks" gives "hooks/unload".
    current_ = label.empty() ? caseName_ : caseName_ + "/" + label;
    SetFaultContext(filter_, current_);
    Send({{"type", "run"}, {"case", current_}});
}

void CaseReporter::Report(FindingSeverity severity, const std::string &code, const std::string &message)
{
    Finding finding{severity, code, filter_, current_, message};
    nlohmann::json line = FindingToJson(finding);
    line["type"] = "finding";
    Send(line);
}

void CaseReporter::ReportOnce(FindingSeverity severity, const std::string &code, const std::string &message)
{
    // Only the code is compared, so a later finding with another message or from another run is
    // dropped too.
    if (std::find(reported_.begin(), reported_.end(), code) != reported_.end())
        return;
    reported_.push_back(code);
    Report(severity, code, message);
}

void CaseReporter::Send(const nlohmann::json &line)
{
    // Bytes that are not valid UTF-8 are replaced; by default dump would throw on them.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    WriteOutputLine(text.data(), text.size());
}

void CaseReporter::Done()
{
    Send({{"type", "done"}});
}
