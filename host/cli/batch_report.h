// What a batch prints as its files end: in text, a line per file (done, or
// why not), each message box the file gave on a line of its own that starts
// with the file's name; with --json one object per file on a line; then the
// notes, each once (see batch_notes.h), and the summary. --quiet leaves out
// the files that were done, and their notes. On a terminal a count "12/50
// done" on stderr is redrawn in place. Lines may come from several threads:
// each file's lines stay together.
#pragma once

#include "cli/batch_notes.h"
#include "cli/batch_plan.h"
#include "run/exit_status.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

struct FileOutcome {
    ExitStatus status = ExitStatus::Done;
    std::vector<std::string> messages; // the message boxes as "[TITLE] TEXT"
    std::vector<std::string> notes;    // the host's "note: ..." lines: metadata not kept, a picture unchanged
    std::string reason;                // why nothing was written; empty when done
    double seconds = 0;
};

struct BatchReportStyle {
    bool json = false;
    bool quiet = false;
};

class BatchReport {
public:
    BatchReport(BatchReportStyle style, size_t files);
    // `order`: the item's place in the batch.
    void Add(size_t order, const BatchItem &item, const FileOutcome &outcome);
    // The summary; the batch's status, its worst file's.
    ExitStatus Finish(double seconds);

private:
    void PrintText(const BatchItem &item, const FileOutcome &outcome);
    void PrintJson(const BatchItem &item, const FileOutcome &outcome);
    void DrawCount(bool last);
    void PrintNotes();

    const BatchReportStyle style_;
    const size_t files_;
    const bool terminal_;
    std::mutex lock_;
    unsigned done_ = 0;
    unsigned refused_ = 0;
    unsigned failed_ = 0;
    ExitStatus worst_ = ExitStatus::Done;
    BatchNotes notes_;
};

// A status by name, as --json prints it: "done", "crashed"...
const char *StatusName(ExitStatus status);

// A dry run: each file's line "INPUT -> OUTPUT" (or its object), then the count.
void PrintDryRun(const std::vector<BatchItem> &items, bool json);
