// What the user asked kelhost to do, parsed from its arguments.
#pragma once

#include <string>
#include <vector>

enum class HostAction { List, About, Run };

struct ParamValue {
    unsigned index;
    int value;
};

// The selection the user asked for; built into points once the image is read.
enum class SelectionKind { None, Rectangle, Mask, Points };

struct SelectionRequest {
    SelectionKind kind = SelectionKind::None;
    long x = 0, y = 0, width = 0, height = 0; // --select: top left, then size
    std::string path;                         // --mask, --points
};

struct HostCommand {
    HostAction action = HostAction::List;
    std::string pluginPath;
    std::string filter;        // run: an id or an index
    std::string inputPath;     // run
    std::string outputPath;    // run: -o
    bool interactive = false;  // leave message boxes (and the parameter dialog) to the user
    bool dialog = false;       // run: show the filter's parameter dialog first
    std::string chooseWord;    // run: the entry to select in a plug-in's drop-down list; empty: none
    long cancelAfter = 0;      // answer 1 at this cancel query; 0: only Ctrl+C cancels
    std::vector<ParamValue> params;
    SelectionRequest selection;
};

// False, with a one-line reason in `error`, for arguments that make no command.
bool ParseCommandLine(int argc, char **argv, HostCommand &command, std::string &error);

extern const char kUsage[];
