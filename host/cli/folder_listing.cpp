/*
 * Lists the DLLs of a folder by running this same program once for each, one after another, so a
 * DLL that crashes or hangs while loading spoils only its own entry. Text is printed as each child
 * ends, while JSON entries are gathered into one array and printed last. Once a DLL is found the
 * result is Done, even if some could not be listed.
 */
#include "cli/folder_listing.h"

#include "cli/folders.h"
#include "run/report_line.h"
#include "win32/child_process.h"
#include "win32/folder_files.h"
#include "win32/wide_text.h"

#include <nlohmann/json.hpp>

#include <windows.h>

#include <iostream>
#include <vector>

namespace {

// A DLL's library entry that does not return in this long is given up.
constexpr DWORD kDefaultLimitMs = 30000;

std::vector<std::string> DllsIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const FoundFile &file : FilesMatching(WideText(folder + "\\*.dll")))
        names.push_back(Utf8Text(file.name));
    return names;
}

// With the separator the folder is written with, so that a path prints with one.
std::string JoinPath(const std::string &folder, const std::string &name)
{
    const bool separated = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
    // "C:/plugins" is joined with '/', while a bare "plugins" or a path with any backslash gets a
    // backslash.
    const char separator = folder.find('\\') == std::string::npos && folder.find('/') != std::string::npos ? '/' : '\\';
    return separated ? folder + name : folder + separator + name;
}

// The reason a child gave on its one line of standard error, without the
// program's name, or what ended it.
std::string ReasonOf(const ChildResult &child, DWORD limitMs)
{
    // Tested first, because a child that never started has neither output nor an exit code to
    // explain.
    if (!child.started)
        return child.error;
    if (child.timedOut)
        return "it did not load within " + std::to_string(limitMs / 1000) + " s";
    std::string line = child.err.substr(0, child.err.find('\n'));
    const std::string prefix = "kelhost: ";
    if (line.compare(0, prefix.size(), prefix) == 0)
        line.erase(0, prefix.size());
    return line.empty() ? "kelhost ended with status " + std::to_string(child.exitCode) : line;
}

ChildResult ListOne(const std::string &path, bool json, DWORD limitMs)
{
    std::vector<std::string> args = {"list", path};
    if (json)
        args.push_back("--json");
    return RunChildProcess(BuildCommandLine(CurrentProgramPath(), args), limitMs);
}

} // namespace

ExitStatus ListFolder(const HostRequest &request)
{
    const std::vector<std::string> names = DllsIn(request.pluginPath);
    if (names.empty()) {
        ReportLine("the folder '" + request.pluginPath + "' holds no DLL");
        return ExitStatus::BadInput;
    }
    // A timeout of 0 becomes 30 s here, so each child has a limit.
    const DWORD limitMs = request.timeoutSeconds != 0 ? request.timeoutSeconds * 1000 : kDefaultLimitMs;
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (size_t i = 0; i < names.size(); ++i) {
        const ChildResult child = ListOne(JoinPath(request.pluginPath, names[i]), request.json, limitMs);
        const bool listed = child.started && !child.timedOut && child.exitCode == 0;
        if (request.json) {
            nlohmann::ordered_json entry = {{"file", names[i]}};
            if (listed)
                entry.update(nlohmann::ordered_json::parse(child.out));
            else
                entry["error"] = ReasonOf(child, limitMs);
            entries.push_back(entry);
            continue;
        }
        std::cout << (i == 0 ? "" : "\n") << names[i] << "\n";
        std::cout << (listed ? child.out : "not listed: " + ReasonOf(child, limitMs) + "\n");
    }
    if (request.json)
        std::cout << entries.dump(2) << "\n";
    std::cout.flush();
    return ExitStatus::Done;
}
