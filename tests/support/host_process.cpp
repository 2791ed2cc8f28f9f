/*
 * Each run of a program ends in one of two child-process calls, with or without input, whose
 * outcome ResultOf turns into a ProcessResult. RunHost and RunFilterInHost only put together
 * arguments on the way to RunProgramIn. ScratchDir makes a folder with a name of its own under the
 * temporary folder and removes the whole tree when it is destroyed, so programs that use its files
 * should have ended by then.
 */
#include "tests/support/host_process.h"

#include "tests/support/plugin_under_test.h"
#include "win32/child_process.h"
#include "win32/folder_files.h"
#include "win32/kernel_handle.h"
#include "win32/whole_file_read.h"
#include "win32/wide_text.h"

#include <windows.h>

#include <algorithm>
#include <sstream>

namespace {

// `folder` (ending in a separator) with everything in it, folders too, in
// one pass that gives up on what cannot go: std::filesystem::remove_all of
// this runtime once spun for minutes on a file the console still held.
void RemoveFolderTree(const std::wstring &folder)
{
    // Files go first, since RemoveDirectoryW takes only an empty folder, and their attributes are
    // reset because a read-only file cannot be deleted.
    for (const FoundFile &file : FilesMatching(folder + L"*")) {
        const std::wstring path = folder + file.name;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }
    for (const FoundFile &inner : FoldersMatching(folder + L"*")) {
        // A link to a folder goes, not what it points at.
        if (inner.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            RemoveDirectoryW((folder + inner.name).c_str());
        else
            RemoveFolderTree(folder + inner.name + L"\\");
    }
    RemoveDirectoryW(folder.c_str());
}

std::string TempFolder()
{
    char path[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, path);
    return path;
}

std::string UniqueName(const char *prefix)
{
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // names within one apart, even across threads: the first name in process 4120 ends in
    // "4120-1", the next in "4120-2".
    static LONG counter = 0;
    return TempFolder() + prefix + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(InterlockedIncrement(&counter));
}

} // namespace

ProcessResult RunHost(const std::vector<std::string> &args, unsigned long timeoutMs)
{
    return RunProgramIn(std::string(), BuildOutputDir() + "kelhost.exe", args, timeoutMs);
}

namespace {

ProcessResult ResultOf(const ChildResult &child)
{
    ProcessResult result;
    // A child that never started has no exit code or output of its own: it reports ~0ul, with the
    // reason in `err`, so that a failing test can show it.
    result.exitCode = child.started ? child.exitCode : ~0ul;
    result.timedOut = child.timedOut;
    result.out = child.out;
    result.err = child.started ? child.err : child.error;
    return result;
}

} // namespace

ProcessResult RunProgramIn(const std::string &workingFolder, const std::string &program,
                           const std::vector<std::string> &args, unsigned long timeoutMs)
{
    return ResultOf(RunChildProcess(BuildCommandLine(program, args), timeoutMs, workingFolder));
}

ProcessResult RunHostWithInput(const std::vector<std::string> &args, const std::string &input,
                               unsigned long timeoutMs)
{
    return ResultOf(RunChildProcessWithInput(BuildCommandLine(BuildOutputDir() + "kelhost.exe", args), input, timeoutMs));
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

// The name keeps its closing backslash, which path() relies on to append a file name and
// RemoveFolderTree to append its wildcard.
ScratchDir::ScratchDir() : dir_(UniqueName("kelpo-test-") + "\\")
{
    CreateDirectoryA(dir_.c_str(), nullptr);
}

ScratchDir::~ScratchDir()
{
    RemoveFolderTree(WideText(dir_));
}

void ScratchDir::removeFolder(const std::string &name) const
{
    RemoveFolderTree(WideText(dir_ + name + "\\"));
}

std::vector<std::string> ScratchDir::files() const
{
    std::vector<std::string> names;
    for (const FoundFile &file : FilesMatching(WideText(dir_ + "*")))
        names.push_back(Utf8Text(file.name));
    // In the order of the UTF-8 bytes, as the tests compare them.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> OutputLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A line end at the very end adds no empty line: "a\nb\n" and "a\nb" both give two lines, and
    // empty text gives none.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool FileExists(const std::string &path)
{
    // True for a folder as well, since folders have attributes too.
    return GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WriteFileBytes(const std::string &path, const std::string &bytes)
{
    // An existing file is replaced whole. The null security attributes are what keep the handle
    // from being inherited.
    const KernelHandle file(
        CreateFileW(WideText(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

void WriteTextFile(const std::string &path, const std::string &text)
{
    WriteFileBytes(path, text);
}

std::string FileBytes(const std::string &path)
{
    std::string bytes;
    DWORD error = 0;
    // A failed read looks the same as an empty file; FileExists tells a missing one apart.
    return ReadWholeFile(WideText(path), bytes, error) ? bytes : std::string();
}
