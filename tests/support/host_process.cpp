#include "host_process.h"

#include "plugin_under_test.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// Quotes an argument so that the child's command-line parser gives it back whole.
std::string Quote(const std::string &arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
        return arg;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

class InheritableFile {
public:
    explicit InheritableFile(const std::string &path) : path_(path)
    {
        SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, TRUE};
        handle_ = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &security, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY, nullptr);
    }
    ~InheritableFile()
    {
        Close();
        DeleteFileA(path_.c_str());
    }
    HANDLE get() const { return handle_; }
    void Close()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    std::string Contents() const
    {
        std::ifstream file(path_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
    HANDLE handle_;
};

// The host writes its console text in text mode; tests compare plain lines.
std::string WithoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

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
    std::string commandLine = Quote(BuildOutputDir() + "kelhost.exe");
    for (const std::string &arg : args)
        commandLine += " " + Quote(arg);

    const std::string base = UniqueName("kelhost-");
    InheritableFile out(base + ".out");
    InheritableFile err(base + ".err");
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    PROCESS_INFORMATION process = {};

    ProcessResult result;
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        result.exitCode = ~0ul;
        result.err = "cannot start " + commandLine;
        return result;
    }
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_TIMEOUT) {
        result.timedOut = true;
        TerminateProcess(process.hProcess, 255);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    out.Close();
    err.Close();
    result.out = WithoutCarriageReturns(out.Contents());
    result.err = WithoutCarriageReturns(err.Contents());
    return result;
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
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir_ + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            DeleteFileA((dir_ + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(dir_.c_str());
}

bool FileExists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteTextFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}
