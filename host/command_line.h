// What the user asked kelhost to do, parsed from its arguments.
#pragma once

#include <string>
#include <vector>

enum class HostAction { List, About, Run };

struct ParamValue {
    unsigned index;
    int value;
};

struct HostCommand {
    HostAction action = HostAction::List;
    std::string pluginPath;
    std::string filter;        // run: an id or an index
    std::string inputPath;     // run
    std::string outputPath;    // run: -o
    bool interactive = false;  // leave message boxes to the user
    long cancelAfter = 0;      // answer 1 at this cancel query; 0: only Ctrl+C cancels
    std::vector<ParamValue> params;
};

// False, with a one-line reason in `error`, for arguments that make no command.
bool ParseCommandLine(int argc, char **argv, HostCommand &command, std::string &error);

extern const char kUsage[];
