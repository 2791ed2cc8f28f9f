// `kelhost list`: the plug-in's filters, each with its parameters (label,
// default, range) and whether it has dialog hooks, as text for people or as
// JSON for programs:
//   {"plugin": {"name": ...}, "filters": [{"index": 0, "id": ..., "name": ...,
//    "parameters": [{"label": ..., "default": ..., "min": ..., "max": ...}],
//    "dialogHooks": false}]}
#pragma once

#include "cli/host_request.h"
#include "run/exit_status.h"

ExitStatus ListFilters(const HostRequest &request);
