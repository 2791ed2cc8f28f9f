// kelbench's output: a table for people, or one JSON document for programs.
//
// The JSON shape: {"plugin": path, "repeat": n, "cases": [{"case": name,
// "size": side, "filterMs": t, "coldMs": t, "reference": name,
// "referenceMs": t, "ratio": r, "goal": g, "met": bool}, ...],
// "scaling": [{"case": name,
// "from": side, "to": side, "ratio": r, "goal": 1.3, "met": bool}, ...]}
#pragma once

#include "bench/bench_cases.h"

#include <string>
#include <vector>

void PrintTable(const std::vector<CaseResult> &results);
void PrintJson(const std::string &pluginPath, int repeat, const std::vector<CaseResult> &results);
