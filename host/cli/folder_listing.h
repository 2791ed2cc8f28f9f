// `kelhost list FOLDER`: every plug-in in a folder (its *.dll files, in
// name order), each listed as `kelhost list FILE` lists it. Each file is
// listed by a child kelhost of its own with a time limit, so that a DLL that
// crashes or hangs as it loads (or is not a plug-in at all) is one line in
// the listing, not the end of it.
//
// Text: for each file, a line with its name, then its listing or one line
// "not listed: REASON", files apart by a blank line. JSON: one array, an
// entry per file: {"file": ..., "plugin": ..., "filters": [...]} as the
// listing of one file has them, or {"file": ..., "error": REASON}.
#pragma once

#include "cli/host_request.h"
#include "run/exit_status.h"

// Done even where some files are not plug-ins; BadInput for a folder with no
// DLL in it at all.
ExitStatus ListFolder(const HostRequest &request);
