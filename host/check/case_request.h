// One case as the checker asks a child process to run it, and the names of
// the cases. The child is kelhost itself, started with the internal verb
// kCaseVerb and the request's fields in order.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr char kCaseVerb[] = "check-case";

struct CaseRequest {
    std::string plugin;
    std::string caseName;
    uint32_t filterIndex = 0; // for the cases of one filter
    uint32_t seed = 1;
    uint32_t runs = 200;      // the endurance case's number of random contexts
    DWORD timeoutMs = 10000;  // for each call into the plug-in
};

// The cases of the plug-in as a whole, then those run for every filter.
extern const char kLibraryCase[];
extern const char kHooksCase[];
extern const char kEnduranceCase[];
const std::vector<std::string> &FilterCaseNames();

std::vector<std::string> CaseArguments(const CaseRequest &request);
// False when the arguments after the verb are not a request.
bool ParseCaseArguments(int argc, char **argv, CaseRequest &request);

// Runs the case in this process, writing its report lines; answers the exit status.
int RunCase(const CaseRequest &request);
