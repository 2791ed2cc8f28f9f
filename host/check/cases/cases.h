// The cases, each run in a child process of its own (case_request.h says
// how it is asked for). Each reports through the reporter and answers the
// child's exit status.
#pragma once

#include "check/case_request.h"
#include "check/harness/case_reporter.h"
#include "check/harness/checked_plugin.h"
#include "check/harness/filter_run_probe.h"

int RunLibraryCase(const CaseRequest &request, CaseReporter &reporter);
int RunHooksCase(const CaseRequest &request, CaseReporter &reporter);

// What every case of one filter works with.
struct FilterCase {
    const CaseRequest &request;
    CaseReporter &reporter;
    FilterRunProbe &probe;
};

void RunShortContextCase(FilterCase &check);
void RunContextSizesCase(FilterCase &check);
void RunNullImageCase(FilterCase &check);
void RunDepthCase(FilterCase &check, uint16_t bitsPerPixel);
void RunSelectionsCase(FilterCase &check);
void RunSelectionUseCase(FilterCase &check);
void RunAllowedNullsCase(FilterCase &check);
void RunLargePictureCase(FilterCase &check);
void RunCancelCase(FilterCase &check);
void RunFailuresCase(FilterCase &check);
void RunEnduranceCase(FilterCase &check);
