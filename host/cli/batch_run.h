// `kelhost run PLUGIN FILTER IN... -O OUTDIR`: the filter on every input,
// each in a kelhost process of its own, so that one file's crash or hang
// ends only that file. Up to `jobs` run at a time; a line per file as it
// ends, then the summary; the status is the worst file's.
#pragma once

#include "exit_status.h"
#include "host_request.h"

ExitStatus RunBatch(const HostRequest &request);
