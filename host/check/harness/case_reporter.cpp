/*
 * Each event of a case becomes one JSON line, written unbuffered to a private duplicate of
 * standard output. ReserveOutputForReports has to run before the plug-in prints anything. The
 * reporter also hands the fault handlers the current filter and run, so that a crash is reported
 * under the right name.
 */
#include "check/harness/case_reporter.h"

#include "check/harness/fault_handlers.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>

namespace {

HANDLE g_reportOutput = nullptr;

} // namespace

void ReserveOutputForReports()
{
    const HANDLE process = GetCurrentProcess();
    // Without a duplicate nothing is redirected, and the lines still go to the ordinary standard
    // output.
    if (!DuplicateHandle(process, GetStdHandle(STD_OUTPUT_HANDLE), process, &g_reportOutput, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return;
    // The C runtime's descriptor 1 and the system's standard handle both.
    const int nowhere = _open("NUL", _O_WRONLY);
    if (nowhere >= 0) {
        _dup2(nowhere, 1);
        _close(nowhere);
    }
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
}

void WriteOutputLine(const char *text, size_t length)
{
    DWORD written = 0;
    HANDLE out = g_reportOutput != nullptr ? g_reportOutput : GetStdHandle(STD_OUTPUT_HANDLE);
    WriteFile(out, text, static_cast<DWORD>(length), &written, nullptr);
    WriteFile(out, "\n", 1, &written, nullptr);
}

// current_ copies the member, because the parameter has already been moved from.
CaseReporter::CaseReporter(std::optional<std::string> filter, std::string caseName)
    : filter_(std::move(filter)), caseName_(std::move(caseName)), current_(caseName_)
{
    SetFaultContext(filter_, current_);
}

void CaseReporter::BeginRun(const std::string &label)
{
    // Case "sizes" with label "1x1" becomes "sizes/1x1".
    current_ = label.empty() ? caseName_ : caseName_ + "/" + label;
    SetFaultContext(filter_, current_);
    Send({{"type", "run"}, {"case", current_}});
}

void CaseReporter::Report(FindingCode code, const std::string &message)
{
    nlohmann::json line = FindingToJson(MakeFinding(code, filter_, current_, message));
    line["type"] = "finding";
    Send(line);
}

void CaseReporter::ReportOnce(FindingCode code, const std::string &message)
{
    if (std::find(reported_.begin(), reported_.end(), code) != reported_.end())
        return;
    // BeginRun does not clear this list, and a later message under the same code is dropped even
    // if it differs.
    reported_.push_back(code);
    Report(code, message);
}

void CaseReporter::Send(const nlohmann::json &line)
{
    // Invalid UTF-8 in a plug-in's text is replaced, where the default handler would throw.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    WriteOutputLine(text.data(), text.size());
}

void CaseReporter::Done()
{
    Send({{"type", "done"}});
}
