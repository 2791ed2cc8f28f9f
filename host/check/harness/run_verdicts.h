// The verdicts on one finished run that need nothing but what it left: the
// context's handles and bytes, the pixel memory's padding, the callbacks.
#pragma once

#include "check/harness/callback_log.h"
#include "check/harness/case_reporter.h"
#include "check/harness/guarded_section.h"
#include "check/harness/resource_ledger.h"
#include "kelpo/kelpo_plugin.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// "3 more times"
std::string Plural(size_t count, const std::string &one);

void JudgeImage(CaseReporter &reporter, HBITMAP hostImage, const kelFilterContext &returned);
void JudgePalette(CaseReporter &reporter, HPALETTE hostPalette, const kelFilterContext &returned);
// Only `image` and `palette` are the filter's to replace.
void JudgeContextBytes(CaseReporter &reporter, const std::vector<BYTE> &before, const BYTE *after);
// The bytes at the end of each row past its last pixel are no pixel's.
void JudgePadding(CaseReporter &reporter, const GuardedSection &section);
void JudgeCancel(CaseReporter &reporter, const CallbackLog &log);
void JudgeProgress(CaseReporter &reporter, const CallbackLog &log);

// What this run made, is still alive and is not in the context, by kind
// ("a palette from CreatePalette, ...").
std::map<ResourceKind, std::string> LeftOvers(const kelFilterContext &returned);
