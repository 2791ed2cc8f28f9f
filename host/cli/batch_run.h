// `kelhost run PLUGIN FILTER IN... -O OUTDIR`: the filter on every input,
// in up to `jobs` worker processes that each load the plug-in once and take
// one file after another (see batch_worker.h), so that one file's crash or
// hang ends only that file. A line per file as it ends, then the summary;
// the status is the worst file's. `kelhost convert IN... -O OUTDIR` is the
// same batch with no filter: its workers load no plug-in.
#pragma once

#include "cli/host_request.h"
#include "run/exit_status.h"

ExitStatus RunBatch(const HostRequest &request);
