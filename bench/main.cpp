// kelbench: measures a filter plug-in's filters the way a host runs them,
// each against the plain memory operation that bounds it in this process.
#include "bench/bench_cases.h"
#include "bench/bench_options.h"
#include "bench/bench_report.h"
#include "run/plugin_library.h"
#include "win32/message_box_watcher.h"
#include "win32/plugin_loader.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kRunFailed = 1;
constexpr int kUsageError = 2;
constexpr int kCrashed = 3;

// Last stop for a crash nothing else handles, such as an access violation inside a filter: it
// reports the code and address, flushes, and ends the process with an exit code of its own, so
// that a caller can tell a crash from a failed run.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS *exception)
{
    std::fprintf(stderr, "kelbench: crashed with exception 0x%08lx at %p\n",
                 exception->ExceptionRecord->ExceptionCode, exception->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    ExitProcess(kCrashed);
}

std::string DefaultPluginPath()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + "kelexample.dll";
}

} // namespace

int main(int argc, char **argv)
{
    RestrictDllSearch();
    // Installed before the plug-in is opened, so that a crash while it loads is reported too.
    SetUnhandledExceptionFilter(OnUnhandledException);
    BenchOptions options;
    std::string error;
    if (!ParseBenchOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "kelbench: %s\n", error.c_str());
        return kUsageError;
    }
    if (options.help) {
        std::fputs(kBenchUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::puts("kelbench 1.0");
        return 0;
    }
    if (options.pluginPath.empty())
        options.pluginPath = DefaultPluginPath();

    const std::unique_ptr<PluginLibrary> plugin = PluginLibrary::Open(options.pluginPath, error);
    if (!plugin) {
        std::fprintf(stderr, "kelbench: %s\n", error.c_str());
        return kRunFailed;
    }
    // The bitmap-object filter shows a box before its rows; it is answered at once.
    const MessageBoxWatcher boxes(IDOK);
    std::vector<CaseResult> results;
    // A failure in one case ends the whole run, and the results gathered so far are not printed.
    try {
        for (long size : options.sizes) {
            for (CaseResult &result : RunCases(*plugin, size, options.repeat, options.only)) {
                if (!options.json)
                    std::fprintf(stderr, "kelbench: %s at %ld done\n", result.name.c_str(), size);
                results.push_back(std::move(result));
            }
        }
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "kelbench: %s\n", failure.what());
        return kRunFailed;
    }
    if (options.json)
        PrintJson(options.pluginPath, options.repeat, results);
    else
        PrintTable(results);
    // Missed goals show in the output only; the exit code is still 0.
    return 0;
}
