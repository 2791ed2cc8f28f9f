/*
 * Turns each file's outcome into printed lines and running totals, and the totals into a closing
 * summary. Add counts an outcome, stores its notes, prints its lines and redraws the count, all
 * under one lock, so several threads may call it. Finish takes the same lock, but it must come
 * after the last Add, or the summary misses files. Results go to stdout; the count and, in text,
 * the gathered notes go to stderr. PrintDryRun stands apart and uses none of this state.
 */
#include "cli/batch_report.h"

#include <nlohmann/json.hpp>

#include <io.h>

namespace {

// Written by length, so a NUL inside the line does not cut it short. Flushing is left to the
// callers, which do it once per group of lines.
void WriteLine(const std::string &line, FILE *stream = stdout)
{
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
}

} // namespace

const char *StatusName(ExitStatus status)
{
    switch (status) {
    case ExitStatus::Done:
        return "done";
    case ExitStatus::Refused:
        return "refused";
    case ExitStatus::BadInput:
        return "error";
    case ExitStatus::PluginCrashed:
        return "crashed";
    case ExitStatus::DialogCancelled:
        return "dialogCancelled";
    case ExitStatus::Cancelled:
        return "cancelled";
    case ExitStatus::TimedOut:
        return "timedOut";
    }
    // Reached only by a value outside the cases above, which then reads like BadInput.
    return "error";
}

// Tests stderr, where the count goes, so sending stdout to a file or pipe does not turn the count
// off.
BatchReport::BatchReport(BatchReportStyle style, size_t files)
    : style_(style), files_(files), terminal_(_isatty(_fileno(stderr)) != 0)
{
}

void BatchReport::Add(size_t order, const BatchItem &item, const FileOutcome &outcome)
{
    // Guards the totals and the notes as well as the printing. The private print methods take no
    // lock themselves: they count on the caller's, and locking a std::mutex twice in one thread is
    // undefined.
    const std::lock_guard<std::mutex> lock(lock_);
    // Whatever is neither done nor refused counts as failed, a cancelled or timed out file
    // included.
    if (outcome.status == ExitStatus::Done)
        ++done_;
    else
        ++(outcome.status == ExitStatus::Refused ? refused_ : failed_);
    if (Severity(outcome.status) > Severity(worst_))
        worst_ = outcome.status;
    // Quiet skips only the lines and notes of a done file; it is already in the totals and still
    // moves the count on.
    if (!style_.quiet || outcome.status != ExitStatus::Done) {
        for (const std::string &note : outcome.notes)
            notes_.Add(order, item.input, item.output, note);
        if (terminal_) // the count's line gives way to the file's lines
            std::fputs("\r               \r", stderr);
        if (style_.json)
            PrintJson(item, outcome);
        else
            PrintText(item, outcome);
        // Flushed before the count is redrawn, so that on a terminal the file's lines come out
        // ahead of the new count.
        std::fflush(stdout);
    }
    DrawCount(false);
}

ExitStatus BatchReport::Finish(double seconds)
{
    const std::lock_guard<std::mutex> lock(lock_);
    // Ends the count's line with a newline, so that the summary starts on a line of its own.
    DrawCount(true);
    if (style_.json) {
        // Made an array explicitly: with no notes the summary then holds [] rather than null.
        nlohmann::json notes = nlohmann::json::array();
        for (const BatchNote &note : notes_.Gathered())
            notes.push_back({{"note", note.text}, {"files", note.files}, {"first", note.first}});
        // Here "files" is the number of outcomes added, not the total given to the constructor.
        const nlohmann::json summary = {{"summary",
                                         {{"files", done_ + refused_ + failed_},
                                          {"done", done_},
                                          {"refused", refused_},
                                          {"failed", failed_},
                                          {"status", ToExitCode(worst_)},
                                          {"statusName", StatusName(worst_)},
                                          {"notes", notes},
                                          {"seconds", seconds}}}};
        WriteLine(summary.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    } else {
        PrintNotes();
        WriteLine(std::to_string(done_) + " done, " + std::to_string(refused_) + " refused, " +
                  std::to_string(failed_) + " failed");
    }
    std::fflush(stdout);
    return worst_;
}

void BatchReport::PrintText(const BatchItem &item, const FileOutcome &outcome)
{
    for (const std::string &message : outcome.messages)
        WriteLine(item.input + ": " + message);
    if (outcome.status == ExitStatus::Done)
        WriteLine(item.input + " -> " + item.output + ": done");
    else
        WriteLine(item.input + ": " + (outcome.status == ExitStatus::Refused ? "refused" : "failed") + " (status " +
                  std::to_string(ToExitCode(outcome.status)) + "): " + outcome.reason);
}

void BatchReport::PrintJson(const BatchItem &item, const FileOutcome &outcome)
{
    // An empty vector still becomes an array, so the reason can be appended; two message boxes and
    // a reason give three entries, the reason last.
    nlohmann::json messages = outcome.messages;
    if (!outcome.reason.empty())
        messages.push_back(outcome.reason);
    const nlohmann::json line = {{"input", item.input},
                                 {"output", outcome.status == ExitStatus::Done ? nlohmann::json(item.output) : nullptr},
                                 {"status", ToExitCode(outcome.status)},
                                 {"statusName", StatusName(outcome.status)},
                                 {"messages", messages},
                                 {"seconds", outcome.seconds}};
    // Names that are not UTF-8 (a plug-in's code page slipping through) are
    // replaced, not thrown over.
    WriteLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Notes are diagnostics, as in a single run: standard error, once the last
// file has told its own. One file's note starts with its name, as every
// line that comes from a file; a note that several files gave says how many.
void BatchReport::PrintNotes()
{
    for (const BatchNote &note : notes_.Gathered()) {
        if (note.files == 1)
            WriteLine(note.first + ": note: " + note.text, stderr);
        else
            WriteLine("note (in " + std::to_string(note.files) + " files, first " + note.first + "): " + note.text,
                      stderr);
    }
    std::fflush(stderr);
}

void BatchReport::DrawCount(bool last)
{
    if (!terminal_)
        return;
    // The word "done" here means ended, however it went: 9 done, 2 refused and 1 failed of 50 show
    // as "12/50 done".
    const std::string count = std::to_string(done_ + refused_ + failed_) + "/" + std::to_string(files_) + " done";
    std::fputs(("\r" + count + (last ? "\n" : "")).c_str(), stderr);
    std::fflush(stderr);
}

void PrintDryRun(const std::vector<BatchItem> &items, bool json)
{
    for (const BatchItem &item : items) {
        if (json)
            WriteLine(nlohmann::json{{"input", item.input}, {"output", item.output}}.dump(
                -1, ' ', false, nlohmann::json::error_handler_t::replace));
        else
            WriteLine(item.input + " -> " + item.output);
    }
    // This object holds just a number and a flag, so the plain dump meets no text that is not
    // UTF-8 and cannot throw over it.
    if (json)
        WriteLine(nlohmann::json{{"summary", {{"files", items.size()}, {"dryRun", true}}}}.dump());
    else
        WriteLine(std::to_string(items.size()) + " files would be written; nothing ran");
    std::fflush(stdout);
}
