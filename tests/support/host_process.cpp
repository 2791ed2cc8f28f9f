#include "host_process.h"

#include "child_process.h"
#include "plugin_under_test.h"
#include "wide_text.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

std::string TempFolder()
{
    char path[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, path);
    return path;
}

std::string UniqueName(const char *prefix)
{
    static LONG counter = 0;
    return TempFolder() + prefix + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(InterlockedIncrement(&counter));
}

} // namespace

ProcessResult RunHost(const std::vector<std::string> &args, unsigned long timeoutMs)
{
    return RunProgramIn(std::string(), BuildOutputDir() + "kelhost.exe", args, timeoutMs);
}

ProcessResult RunProgramIn(const std::string &workingFolder, const std::string &program,
                           const std::vector<std::string> &args, unsigned long timeoutMs)
{
    const ChildResult child = RunChildProcess(BuildCommandLine(program, args), timeoutMs, workingFolder);
    ProcessResult result;
    result.exitCode = child.started ? child.exitCode : ~0ul;
    result.timedOut = child.timedOut;
    result.out = child.out;
    result.err = child.started ? child.err : child.error;
    return result;
}

std::string TestPluginPath(const std::string &name)
{
    return BuildOutputDir() + name + ".dll";
}

ProcessResult RunFilterInHost(const std::string &filter, const std::string &input, const std::string &output,
                              const std::vector<std::string> &options, unsigned long timeoutMs)
{
    std::vector<std::string> args = {"run", PluginPath(), filter, input, "-o", output};
    args.insert(args.end(), options.begin(), options.end());
    return RunHost(args, timeoutMs);
}

ScratchDir::ScratchDir() : dir_(UniqueName("kelpo-test-") + "\\")
{
    CreateDirectoryA(dir_.c_str(), nullptr);
}

ScratchDir::~ScratchDir()
{
    for (const std::string &name : files())
        DeleteFileW(WideText(dir_ + name).c_str());
    RemoveDirectoryA(dir_.c_str());
}

std::vector<std::string> ScratchDir::files() const
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE first = FindFirstFileW(WideText(dir_ + "*").c_str(), &found);
    if (first == INVALID_HANDLE_VALUE)
        return names;
    // A search is closed with FindClose, not CloseHandle as KernelHandle does.
    const std::unique_ptr<void, BOOL(WINAPI *)(HANDLE)> search(first, FindClose);
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(Utf8Text(found.cFileName));
    } while (FindNextFileW(search.get(), &found));
    std::sort(names.begin(), names.end());
    return names;
}

bool FileExists(const std::string &path)
{
    return GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteTextFile(const std::string &path, const std::string &text)
{
    std::ofstream(std::filesystem::path(WideText(path)), std::ios::binary) << text;
}

std::string FileBytes(const std::string &path)
{
    std::ifstream file(std::filesystem::path(WideText(path)), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}
