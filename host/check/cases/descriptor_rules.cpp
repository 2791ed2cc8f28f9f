/*
 * Holds a plug-in's export table and filter descriptors to the interface's rules, reporting each
 * breach as a finding and returning nothing, so one breach does not keep the caller from going on.
 * The id and address checks compare a filter with those before it through maps the caller owns;
 * they find clashes only if the same map is passed for every filter of the plug-in.
 */
#include "check/cases/descriptor_rules.h"

#include "win32/lower_case.h"

namespace {

bool IsIdCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Upper-case letters and digits in words, each joined to the next by one underscore.
bool IsUpperCaseWords(const std::string &id)
{
    if (id.empty() || id.front() == '_' || id.back() == '_')
        return false;
    for (size_t i = 0; i < id.size(); ++i) {
        // Looking back at id[i - 1] stays in range at i = 0, because a leading underscore was
        // refused above. In "A__B" the second underscore follows another, is no joint, and fails
        // the id.
        const bool joint = id[i] == '_' && id[i - 1] != '_';
        if (!IsIdCharacter(id[i]) && !joint)
            return false;
    }
    return true;
}

} // namespace

void CheckExportCount(HMODULE module, CaseReporter &reporter)
{
    // A loaded module's handle is its base address, so the table's relative addresses can be added
    // to it directly. The 32-bit header type fixes where the data directory is looked for, so this
    // fits 32-bit modules only.
    const auto *base = reinterpret_cast<const BYTE *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS32 *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (directory.VirtualAddress == 0)
        return;
    const auto *exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + directory.VirtualAddress);
    // Both counts are tested because they can differ: an export by ordinal alone has no name, and
    // two names may lead to one function.
    if (exports->NumberOfFunctions > 3 || exports->NumberOfNames > 3)
        reporter.Report(FindingCode::BadExports, "the library exports " + std::to_string(exports->NumberOfFunctions) +
                                                     " functions, " + std::to_string(exports->NumberOfNames) +
                                                     " of them by name; expected exactly the three entry points");
}

void CheckIdForm(const std::string &id, const std::string &which, std::map<std::string, std::string> &seen,
                 CaseReporter &reporter)
{
    if (id.empty())
        reporter.Report(FindingCode::BadDescriptor, which + "'s id is empty; expected upper-case words joined by "
                                                            "underscores");
    else if (!IsUpperCaseWords(id))
        reporter.Report(FindingCode::BadDescriptor,
                        which + "'s id \"" + id + "\" is not upper-case words joined by underscores");
    // Comparing the stored spelling keeps the message true: "BLUR" after "Blur" is reported, while
    // an identical id does not differ in case and passes this test.
    const auto twin = seen.find(Lower(id));
    if (twin != seen.end() && twin->second != id)
        reporter.Report(FindingCode::BadDescriptor,
                        which + "'s id \"" + id + "\" differs from \"" + twin->second +
                            "\" only in case; hosts match ids in any case, so one of the two cannot be reached");
    // emplace leaves an existing entry alone, so later ids are compared with the first spelling
    // seen.
    seen.emplace(Lower(id), id);
}

void CheckAboutHook(const kelFilterHeader &header, const std::string &which, CaseReporter &reporter)
{
    if (header.aboutProc == nullptr)
        reporter.Report(FindingCode::BadDescriptor, which + "'s About hook is null; expected a procedure, which the "
                                                            "interface says is never null");
}

void CheckRecordApart(const kelFilterHeader *header, uint32_t index, std::map<const void *, uint32_t> &seen,
                      CaseReporter &reporter)
{
    // When the address is already known, emplace inserts nothing and returns the existing entry,
    // so the message names the first filter that used it.
    const auto earlier = seen.emplace(header, index);
    if (!earlier.second)
        reporter.Report(FindingCode::BadDescriptor, "kelGetFilterHeader(" + std::to_string(index) +
                                                        ") gave the same address as for filter " +
                                                        std::to_string(earlier.first->second) +
                                                        "; expected each descriptor constant at an address of its own");
}
