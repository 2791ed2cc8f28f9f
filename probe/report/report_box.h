// The summary of the findings so far in a box, for the About hook and
// PROBE_REPORT: "N errors, M warnings in K calls", then the first findings.
#pragma once

int ShowReportBox();
