// A batch's worker: a kelhost process that loads the plug-in once and runs
// the filter on one file after another as the batch hands them over, so
// that a batch pays for a process and a load per worker, not per file.
//
// The batch starts it as `kelhost __batch-worker TOKEN run PLUGIN FILTER -
// -o worker.bmp OPTIONS...` (the options of the batch's one-file runs), or
// for a conversion `kelhost __batch-worker TOKEN convert - -o worker.bmp
// OPTIONS...`, which loads no plug-in, and
// writes a line "INPUT<TAB>OUTPUT" for each file to its standard input. The
// worker prints what a one-file run prints (message boxes, "kelhost: ..."
// lines), on stdout and stderr alike, then "TOKEN STATUS", or "TOKEN STATUS
// last" when it ends after that file to be replaced by a fresh one. A file
// whose plug-in crashes, hangs or ends the process ends the worker with the
// status a one-file run would have had, and the batch starts another.
//
// A worker is recycled (ends after a file, for a fresh one to take its
// place) after kFilesPerWorker files, or once its GDI objects have grown by
// kGdiGrowthLimit or its private memory by kMemoryGrowthLimit since its
// first file, so that a plug-in that leaks cannot make a later file fail.
// (Wine counts no GDI objects: there only memory and files recycle.)
#pragma once

#include "host_request.h"

#include <string>
#include <vector>

constexpr char kBatchWorkerVerb[] = "__batch-worker";
constexpr unsigned kFilesPerWorker = 100;
constexpr unsigned kGdiGrowthLimit = 200;
constexpr unsigned long long kMemoryGrowthLimit = 256ull << 20;

// The arguments after the program that start a worker for this batch.
std::vector<std::string> BatchWorkerArguments(const HostRequest &batch, const std::string &token);

// The worker's main: argv[1] is kBatchWorkerVerb. Its exit status is that
// of the last file when that file ended it, else 0.
int RunBatchWorker(int argc, char **argv);
