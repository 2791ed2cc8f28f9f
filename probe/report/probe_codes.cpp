/*
 * Gives each severity its word in the report; a value without a case reads "error".
 */
#include "probe/report/probe_codes.h"

const char *SeverityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Info:
        return "info";
    }
    return "error";
}
