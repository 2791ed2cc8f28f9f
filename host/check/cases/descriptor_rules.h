// The rules of the plug-in's exports and descriptors beyond their layout:
// what the interface says of ids, the About hook, the export table, and
// records that stay constant at their own addresses.
#pragma once

#include "check/harness/case_reporter.h"
#include "kelpo/kelpo_plugin.h"

#include <windows.h>

#include <map>
#include <string>

// Exactly the three entry points: a fourth export is no part of the interface.
void CheckExportCount(HMODULE module, CaseReporter &reporter);

// Upper-case words joined by underscores, and unique in any case: hosts
// match ids without regard to case, so two that differ only in case leave
// one filter out of reach. `seen` maps each id so far, lower-cased, to itself.
void CheckIdForm(const std::string &id, const std::string &which, std::map<std::string, std::string> &seen,
                 CaseReporter &reporter);

// The About hook is never null.
void CheckAboutHook(const kelFilterHeader &header, const std::string &which, CaseReporter &reporter);

// Each filter's descriptor at an address of its own: one record refilled
// for every index changes under a host that keeps the first.
void CheckRecordApart(const kelFilterHeader *header, uint32_t index, std::map<const void *, uint32_t> &seen,
                      CaseReporter &reporter);
