// One of a batch's places for a worker (see batch_worker.h): it starts a
// worker when it has none, hands it files and collects what each gave. A
// worker that ends, crashes or does not answer in time is gone with the
// file it was on alone, which fails with the status a one-file run would
// have given; the next file gets a fresh worker.
//
// Files are handed over several lines at a time, ahead of the one that
// runs, so that the worker goes on to the next at once rather than waiting
// for the batch to hear the last one's status and answer, and so that
// neither side pays the Wine server for a pipe transfer each file: a write
// of four lines costs what a write of one does, and the worker's read then
// finds them all waiting. Files handed to a worker that is gone before it
// takes them go to the fresh worker.
#pragma once

#include "cli/batch_plan.h"
#include "cli/batch_report.h"
#include "cli/host_request.h"
#include "cli/worker_progress.h"
#include "win32/child_process.h"

#include <atomic>
#include <deque>
#include <string>
#include <vector>

// The batch's files, which the slots take in order as they need them.
struct BatchQueue {
    const std::vector<BatchItem> &items;
    unsigned slots;
    std::atomic<size_t> next{0};
};

class WorkerSlot {
public:
    // `limitMs`: how long a file may take before its worker is ended
    // (INFINITE for no limit); it only catches a worker that could not keep
    // its own --timeout.
    WorkerSlot(const HostRequest &request, const std::string &program, DWORD limitMs, BatchQueue &queue);
    // Runs the next of this slot's files: false when the batch has none left.
    bool RunNext(size_t &index, FileOutcome &outcome);

private:
    bool StartWorker(std::string &error);
    // Takes more of the batch's files, when the worker holds no more than
    // half of what it may.
    void TakeFiles();
    // Hands the worker the files taken that it does not hold yet, as many
    // as fit ahead.
    void HandOver();
    // Reads the file's lines up to the worker's end line, or to its end.
    FileOutcome Collect();
    // The front file's outcome once the worker has gone, ended by the batch
    // or by itself, with `ending`'s status and after `lines`: the worker may
    // have finished files whose status it held back, and the ones after
    // the front up to the one it was on are then settled too.
    FileOutcome AfterWorkerGone(std::vector<std::string> lines, FileOutcome ending);

    const std::string runRequest_; // each worker's first line
    const std::string program_;
    const DWORD limitMs_;
    BatchQueue &queue_;
    std::string token_;
    LiveChild worker_;
    WorkerProgress progress_;
    unsigned heard_ = 0; // status lines the worker has sent
    struct Taken {
        size_t index;
        ULONGLONG handedAt; // when the worker was handed it, for its time
    };
    std::deque<Taken> taken_;  // this slot's files not yet run, in order
    size_t handed_ = 0;        // how many of them the worker has been handed
    std::deque<FileOutcome> settled_; // outcomes of the files after the front, known already
    ULONGLONG lastEnd_ = 0;    // when the file before ended
};
