// kelworkbench: a window in which to try a plug-in as its users meet it:
// open a picture, pick a filter from the menus, work its dialog, watch its
// progress, cancel, undo and save. The same host core as kelhost, with a
// window around it; `--script FILE` drives the same commands for tests and
// macros.
#include "commands/workbench.h"
#include "plugins/crash_guard.h"
#include "plugins/plugin_shelf.h"
#include "run/crash_report.h"
#include "script/script_runner.h"
#include "win32/com_ptr.h"
#include "win32/plugin_loader.h"
#include "win32/utf8_arguments.h"
#include "window/main_window.h"

#include <CLI/CLI.hpp>

#include <commctrl.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

struct Options {
    std::string image;
    std::string pluginFolder;
    std::string script;
};

// False, with the exit code in `exitCode`, when the program is not to go on.
bool ParseOptions(int argc, char **argv, Options &options, int &exitCode)
{
    CLI::App app("kelworkbench: open a picture and try a plug-in's filters on it in a window", "kelworkbench");
    app.add_option("IMAGE", options.image, "the picture to open");
    app.add_option("--plugins", options.pluginFolder, "a folder of plug-ins, besides KELPO_PLUGIN_PATH and the program's plugins folder");
    app.add_option("--script", options.script, "run the commands of this file in the window, then end");
    app.set_version_flag("--version", "kelworkbench " KELWORKBENCH_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        exitCode = app.exit(error);
        return false;
    }
    return true;
}

void PrintError(const std::string &text)
{
    std::fputs(("kelworkbench: " + text + "\n").c_str(), stderr);
    std::fflush(stderr);
}

} // namespace

int main()
{
    // Before anything is loaded: no DLL of ours or of a plug-in's may come
    // from the current folder or PATH.
    RestrictDllSearch();
    InstallCrashReport();
    InstallCrashGuard();
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> arguments = Utf8Arguments();
    std::vector<char *> pointers = ArgumentPointers(arguments);
    Options options;
    int exitCode = 0;
    if (!ParseOptions(static_cast<int>(arguments.size()), pointers.data(), options, exitCode))
        return exitCode;

    const ComLibrary com; // the imaging component and the file dialogs
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    PluginShelf shelf;
    std::vector<std::string> problems;
    for (const std::string &folder : PluginFolders(options.pluginFolder))
        shelf.AddFolder(folder, problems);
    for (const std::string &problem : problems)
        PrintError(problem);

    Workbench workbench(shelf);
    MainWindow window(workbench);
    std::string error;
    if (!window.Create(error)) {
        PrintError(error);
        return ToExitCode(ExitStatus::BadInput);
    }
    if (!options.image.empty()) {
        const StepResult opened = window.OpenFile(options.image);
        window.ShowLine(opened.line);
        if (opened.status != ExitStatus::Done)
            PrintError(opened.line);
    }
    if (!options.script.empty())
        return RunScript(options.script, workbench, window);
    return window.RunMessageLoop();
}
