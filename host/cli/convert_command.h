// `kelhost convert`: image files from one format to another, through the
// same readers and writers as a filter run, with no plug-in. One input goes
// to `-o OUTPUT`; any number go to `-O OUTDIR`, each as OUTDIR/NAME.EXT in
// the --format asked for, or in its own format when none is, named as a
// batch names its outputs. --auto-orient,
// --strip and --quality act as they do for `run`. Each file that cannot be
// converted is one line; the status is the worst file's.
#pragma once

#include "exit_status.h"
#include "host_request.h"

ExitStatus ConvertFiles(const HostRequest &request);
