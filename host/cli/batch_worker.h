// A batch's worker: a kelhost process that loads the plug-in once and runs
// the filter on one file after another as the batch hands them over, so
// that a batch pays for a process and a load per worker, not per file.
//
// The batch starts it as `kelhost __batch-worker TOKEN` and writes to its
// standard input first the request of a one-file run, as one line of JSON
// (see request_json.h): the batch's own request, with every option the user
// gave, its filter or none (a conversion, which loads no plug-in), and no
// inputs. Then it writes a line "INPUT<TAB>OUTPUT" for each file. The
// worker prints what a one-file run prints (message boxes, "kelhost: ..."
// lines), on stdout and stderr alike, then "TOKEN STATUS", or "TOKEN STATUS
// last" when it ends after that file to be replaced by a fresh one. A file
// whose plug-in crashes, hangs or ends the process ends the worker with the
// status a one-file run would have had, and the batch starts another.
//
// The status lines of files that ended well and printed nothing are held
// back and written kStatusesHeld at a time, or as soon as the worker has no
// next line waiting: under Wine each write to the pipe, and the batch's
// wait for it, are requests to the one server every process shares. The
// worker notes each file it begins in memory shared with the batch (see
// worker_progress.h), so a worker that ends without a word still tells
// which file it was on.
//
// A worker is recycled (ends after a file, for a fresh one to take its
// place) after kFilesPerWorker files, or once its GDI objects have grown by
// kGdiGrowthLimit or its private memory by kMemoryGrowthLimit since its
// first file, so that a plug-in that leaks cannot make a later file fail.
// (Wine counts no GDI objects: there only memory and files recycle.)
#pragma once

#include "cli/host_request.h"

#include <string>
#include <vector>

constexpr char kBatchWorkerVerb[] = "__batch-worker";
constexpr unsigned kFilesPerWorker = 100;
constexpr unsigned kGdiGrowthLimit = 200;
constexpr unsigned long long kMemoryGrowthLimit = 256ull << 20;
constexpr unsigned kStatusesHeld = 4;

// The arguments after the program that start a worker.
std::vector<std::string> BatchWorkerArguments(const std::string &token);

// The first line a worker of `batch` reads: the request of one file's run.
std::string BatchWorkerRequest(const HostRequest &batch);

// The worker's main: argv[1] is kBatchWorkerVerb, argv[2] its token. Its
// exit status is that of the last file when that file ended it, else 0.
int RunBatchWorker(int argc, char **argv);
