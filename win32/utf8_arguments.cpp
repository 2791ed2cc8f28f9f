/*
 * Converts the system's wide command line into UTF-8 strings and offers them as an argv-like
 * array; if the split fails, the list is empty.
 */
#include "win32/utf8_arguments.h"

#include "win32/wide_text.h"

#include <windows.h>

#include <shellapi.h>

std::vector<std::string> Utf8Arguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8Text(wide[i]));
    // The pointers and their texts are one block, so one call frees both.
    LocalFree(wide);
    return arguments;
}

std::vector<char *> ArgumentPointers(std::vector<std::string> &arguments)
{
    std::vector<char *> pointers;
    // The pointers hold only while the vector and its strings stay unchanged. An empty argument
    // yields a pointer to its terminating zero.
    for (std::string &argument : arguments)
        pointers.push_back(&argument[0]);
    pointers.push_back(nullptr);
    return pointers;
}
