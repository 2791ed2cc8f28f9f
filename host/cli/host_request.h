// What the user asked kelhost to do, as one record: the verb, the run it
// asks for (run/run_request.h) and what only the command line and the batch
// know of. The command line fills it; the host core takes its run.
#pragma once

#include "check/check_request.h"
#include "run/run_request.h"

#include <string>

enum class HostAction { List, About, Run, Batch, Check, Convert };

// The time limit of each file of a batch when --timeout is not given.
constexpr unsigned kBatchTimeoutSeconds = 300;

struct HostRequest : RunRequest {
    HostAction action = HostAction::List;
    bool json = false;               // list and batch: print JSON

    std::string outputDir;           // batch: -O
    unsigned jobs = 0;               // batch: children at a time; 0: one per processor
    bool recursive = false;          // batch: -r, folders named are walked
    bool quiet = false;              // batch: only failures and the summary
    bool dryRun = false;             // batch: print what would be written, run nothing
    unsigned shardIndex = 1;         // batch: --shard K/N, every Nth file from the Kth
    unsigned shardCount = 1;

    CheckRequest check;
};
