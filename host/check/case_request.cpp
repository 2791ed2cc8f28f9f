/*
 * Carries a case request across a process boundary as text: the parser reads the fields back in
 * the order the list was built, so a field added, dropped or moved must change in both.
 */
#include "check/case_request.h"

#include <cstdlib>

const char kLibraryCase[] = "library";
const char kHooksCase[] = "hooks";
const char kEnduranceCase[] = "endurance";

std::vector<std::string> CaseArguments(const CaseRequest &request)
{
    return {kCaseVerb,
            request.plugin,
            request.caseName,
            std::to_string(request.filterIndex),
            std::to_string(request.seed),
            std::to_string(request.runs),
            std::to_string(request.timeoutMs)};
}

namespace {

bool ParseNumber(const char *text, uint32_t &value)
{
    char *end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0')
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

} // namespace

bool ParseCaseArguments(int argc, char **argv, CaseRequest &request)
{
    // Seven is the verb at argv[0] plus the six fields.
    if (argc != 7)
        return false;
    request.plugin = argv[1];
    request.caseName = argv[2];
    uint32_t timeout = 0;
    // Parsing stops at the first bad number, so on false the request may be half filled.
    const bool parsed = ParseNumber(argv[3], request.filterIndex) && ParseNumber(argv[4], request.seed) &&
                        ParseNumber(argv[5], request.runs) && ParseNumber(argv[6], timeout);
    request.timeoutMs = timeout;
    return parsed;
}
