// One of a batch's places for a worker (see batch_worker.h): it starts a
// worker when it has none, hands it a file and collects what the file gave.
// A worker that ends, crashes or does not answer in time is gone with that
// file alone, which fails with the status a one-file run would have given;
// the next file gets a fresh worker.
//
// The file after the one that runs is handed over with it, so that the
// worker goes on to it at once rather than waiting for the batch to hear
// the last one's status and answer (under Wine a read that finds its line
// waiting costs the worker one request to the server, not four). When the
// worker is gone before taking it, the fresh worker is handed it again.
#pragma once

#include "cli/batch_plan.h"
#include "cli/batch_report.h"
#include "cli/host_request.h"
#include "win32/child_process.h"

#include <string>

class WorkerSlot {
public:
    // `limitMs`: how long a file may take before its worker is ended
    // (INFINITE for no limit); it only catches a worker that could not keep
    // its own --timeout.
    WorkerSlot(const HostRequest &request, const std::string &program, DWORD limitMs);
    // `following`: the file this slot runs next, or null.
    FileOutcome Run(const BatchItem &item, const BatchItem *following);

private:
    bool StartWorker(std::string &error);
    // Reads the file's lines up to the worker's end line, or to its end.
    FileOutcome Collect();

    const std::string runRequest_; // each worker's first line
    const std::string program_;
    const DWORD limitMs_;
    std::string token_;
    LiveChild worker_;
    bool handedAhead_ = false; // this worker has the next file's line already
};
