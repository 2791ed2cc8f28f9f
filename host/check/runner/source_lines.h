// Turns the places in findings into code a plug-in author can open: each
// "myfilter.dll+0x14d7" of the plug-in gets its function and source line
// from the library's debug information, read through DbgHelp (DWARF of mingw
// builds, which Wine's DbgHelp reads up to version 4; PDBs on Windows).
// Without debug information a message stays as it is.
#pragma once

#include <string>

class SourceLines {
public:
    explicit SourceLines(const std::string &plugin);
    ~SourceLines();
    SourceLines(const SourceLines &) = delete;
    SourceLines &operator=(const SourceLines &) = delete;

    // The message with " (Function at file:line)" after each place in the plug-in.
    std::string Annotate(const std::string &message) const;

private:
    std::string module_;        // the library's file name, as places name it
    unsigned long long base_ = 0;
    bool ready_ = false;
};
