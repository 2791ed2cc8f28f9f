// `kelhost convert INPUT -o OUTPUT`: one image file to another format,
// through the same readers and writers as a filter run, with no plug-in.
// --auto-orient, --strip and --quality act as they do for `run`. With -O
// a conversion is a batch with no filter (see batch_run.h), whose workers
// convert each file here.
#pragma once

#include "cli/host_request.h"
#include "run/exit_status.h"

ExitStatus ConvertFile(const HostRequest &request);
