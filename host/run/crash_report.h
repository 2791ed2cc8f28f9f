// Turns an unhandled exception into one line on stderr and exit status 3:
// "the plug-in crashed: access violation writing 0x00000000 at
// kelexample.dll+0x14d0", naming the module that holds the faulting
// address. While no plug-in code is running the line says kelhost crashed,
// except while an input is being decoded: a codec that falls on a damaged
// file says that file cannot be read, with the status of any unreadable
// input (2), "the decoder failed on 'a.tif': access violation ...".
#pragma once

#include <windows.h>

#include <string>

void InstallCrashReport();

// Marks the time the host spends inside the plug-in's code. With a filter's
// id, a crash meanwhile names that filter: in a chain the plug-in alone
// does not say which one fell.
class PluginCall {
public:
    explicit PluginCall(const char *filterId = nullptr);
    ~PluginCall();
    PluginCall(const PluginCall &) = delete;
    PluginCall &operator=(const PluginCall &) = delete;

private:
    const char *outerFilterId_;
};

// Marks the time the host spends decoding an input (`name`, as the user
// named it), outside any plug-in call.
class InputDecoding {
public:
    explicit InputDecoding(const std::string &name);
    ~InputDecoding();
    InputDecoding(const InputDecoding &) = delete;
    InputDecoding &operator=(const InputDecoding &) = delete;

private:
    const std::string *outerName_;
};

// The line for an exception, without the "kelhost: " prefix.
std::string DescribeCrash(const EXCEPTION_RECORD &record, bool inPlugin);
