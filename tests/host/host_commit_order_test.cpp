// The order in which the host puts an output over an existing file, seen
// through its own file calls: the new contents written in full beside the
// target, flushed to the disk, and only then renamed over it; when the flush
// fails, nothing is renamed and the old file stays. The files come out the
// same in either order: only a stop of the system in between would show it.
#include "image_io/image_files.h"
#include "tests/support/host_process.h"
#include "tests/support/pixel_access.h"
#include "tests/support/test_section.h"
#include "win32/import_redirect.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

struct FileCall {
    std::string what; // "write", "flush" or "rename"
    std::string path; // the file written or flushed; what is renamed
    std::string to;   // where it is renamed to
    LONGLONG size;    // the file's size when it was flushed
};

std::string Utf8(const wchar_t *text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], bytes, nullptr, nullptr);
    return utf8;
}

// What this program's own calls of the file functions did (the host's code
// is linked into it), with the handles it saw opened and their files.
class FileCallLog {
public:
    explicit FileCallLog(bool failFlush) : failFlush_(failFlush) {}

    bool failFlush() const { return failFlush_; }
    std::vector<FileCall> calls() const
    {
        const std::lock_guard<std::mutex> lock(lock_);
        return calls_;
    }

    void Opened(HANDLE handle, const std::string &path)
    {
        if (handle == INVALID_HANDLE_VALUE)
            return;
        const std::lock_guard<std::mutex> lock(lock_);
        paths_.emplace_back(handle, path);
    }
    void Closed(HANDLE handle)
    {
        const std::lock_guard<std::mutex> lock(lock_);
        for (auto open = paths_.begin(); open != paths_.end(); ++open)
            if (open->first == handle) {
                paths_.erase(open);
                return;
            }
    }
    // Calls on handles this log saw opened: the console's are left out.
    void Add(const char *what, HANDLE handle, LONGLONG size)
    {
        const std::lock_guard<std::mutex> lock(lock_);
        for (const auto &open : paths_)
            if (open.first == handle) {
                calls_.push_back({what, open.second, "", size});
                return;
            }
    }
    // A rename through an open handle: what is renamed is its file.
    void AddRenameOf(HANDLE handle, const std::string &to)
    {
        const std::lock_guard<std::mutex> lock(lock_);
        for (const auto &open : paths_)
            if (open.first == handle) {
                calls_.push_back({"rename", open.second, to, 0});
                return;
            }
    }
    void AddRename(const std::string &from, const std::string &to)
    {
        const std::lock_guard<std::mutex> lock(lock_);
        calls_.push_back({"rename", from, to, 0});
    }

private:
    const bool failFlush_;
    mutable std::mutex lock_;
    std::vector<std::pair<HANDLE, std::string>> paths_;
    std::vector<FileCall> calls_;
};

FileCallLog *g_log = nullptr;

// The wrappers call the real functions through their addresses: a plain call
// would go through the redirected entry again.
template <typename Function>
Function *Real(const char *function)
{
    const FARPROC real = GetProcAddress(GetModuleHandleA("kernel32.dll"), function);
    return reinterpret_cast<Function *>(reinterpret_cast<void (*)()>(real));
}

HANDLE WINAPI LoggedCreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE pattern)
{
    const HANDLE file = Real<decltype(CreateFileA)>("CreateFileA")(path, access, share, security, disposition, flags,
                                                                   pattern);
    g_log->Opened(file, path);
    return file;
}

HANDLE WINAPI LoggedCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE pattern)
{
    const HANDLE file = Real<decltype(CreateFileW)>("CreateFileW")(path, access, share, security, disposition, flags,
                                                                   pattern);
    g_log->Opened(file, Utf8(path));
    return file;
}

BOOL WINAPI LoggedCloseHandle(HANDLE handle)
{
    g_log->Closed(handle);
    return Real<decltype(CloseHandle)>("CloseHandle")(handle);
}

BOOL WINAPI LoggedWriteFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written, LPOVERLAPPED overlapped)
{
    g_log->Add("write", file, 0);
    return Real<decltype(WriteFile)>("WriteFile")(file, bytes, count, written, overlapped);
}

// A failed flush fails as on a full disk.
BOOL WINAPI LoggedFlushFileBuffers(HANDLE file)
{
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    g_log->Add("flush", file, size.QuadPart);
    if (g_log->failFlush()) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return Real<decltype(FlushFileBuffers)>("FlushFileBuffers")(file);
}

BOOL WINAPI LoggedMoveFileExA(LPCSTR from, LPCSTR to, DWORD flags)
{
    g_log->AddRename(from, to != nullptr ? to : "");
    return Real<decltype(MoveFileExA)>("MoveFileExA")(from, to, flags);
}

BOOL WINAPI LoggedMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    g_log->AddRename(Utf8(from), to != nullptr ? Utf8(to) : "");
    return Real<decltype(MoveFileExW)>("MoveFileExW")(from, to, flags);
}

BOOL WINAPI LoggedSetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information,
                                             DWORD size)
{
    if (kind == FileRenameInfo) {
        const auto *rename = static_cast<const FILE_RENAME_INFO *>(information);
        const std::wstring to(rename->FileName, rename->FileNameLength / sizeof(wchar_t));
        g_log->AddRenameOf(file, Utf8(to.c_str()));
    }
    return Real<decltype(SetFileInformationByHandle)>("SetFileInformationByHandle")(file, kind, information, size);
}

const struct {
    const char *function;
    const void *wrapper;
} kWrappers[] = {
    {"CreateFileA", reinterpret_cast<const void *>(LoggedCreateFileA)},
    {"CreateFileW", reinterpret_cast<const void *>(LoggedCreateFileW)},
    {"CloseHandle", reinterpret_cast<const void *>(LoggedCloseHandle)},
    {"WriteFile", reinterpret_cast<const void *>(LoggedWriteFile)},
    {"FlushFileBuffers", reinterpret_cast<const void *>(LoggedFlushFileBuffers)},
    {"MoveFileExA", reinterpret_cast<const void *>(LoggedMoveFileExA)},
    {"MoveFileExW", reinterpret_cast<const void *>(LoggedMoveFileExW)},
    {"SetFileInformationByHandle", reinterpret_cast<const void *>(LoggedSetFileInformationByHandle)},
};

// While it lives, this program's imports of the file functions go to the
// wrappers, which record each call in the log and pass it on.
class LoggedFileCalls {
public:
    explicit LoggedFileCalls(FileCallLog &log)
    {
        g_log = &log;
        for (const auto &entry : kWrappers)
            RedirectImport(GetModuleHandleA(nullptr), "kernel32.dll", entry.function, entry.wrapper);
    }
    ~LoggedFileCalls()
    {
        for (const auto &entry : kWrappers)
            RedirectImport(GetModuleHandleA(nullptr), "kernel32.dll", entry.function,
                           reinterpret_cast<const void *>(Real<void()>(entry.function)));
        g_log = nullptr;
    }
    LoggedFileCalls(const LoggedFileCalls &) = delete;
    LoggedFileCalls &operator=(const LoggedFileCalls &) = delete;
};

std::string Describe(const std::vector<FileCall> &calls)
{
    std::string text;
    for (const FileCall &call : calls)
        text += call.what + " " + call.path + (call.to.empty() ? "" : " -> " + call.to) + "\n";
    return text;
}

const struct {
    const char *name;
    const char *file;
    ImageFormat format;
} kFormats[] = {
    {"BMP, written by the host", "out.bmp", ImageFormat::Bmp},
    {"PNG, written through the imaging component", "out.png", ImageFormat::Png},
};

const char kOldContents[] = "the old contents";

struct LoggedSave {
    bool saved;
    std::string error;
    std::vector<FileCall> calls;
};

// A small picture saved over a file of other contents, its file calls logged.
LoggedSave SaveOverOldFile(const std::string &target, ImageFormat format, bool failFlush)
{
    WriteTextFile(target, kOldContents);
    TestSection image(5, 3, 24);
    FillCoded(image);
    SaveOptions options;
    options.format = format;
    FileCallLog log(failFlush);
    LoggedSave save;
    {
        const LoggedFileCalls logged(log);
        std::vector<std::string> notes;
        save.saved = SaveImageFile(target, image.handle(), options, save.error, notes);
    }
    save.calls = log.calls();
    return save;
}

TEST(HostCommitOrder, OverAnExistingFileTheOutputIsWrittenThenFlushedThenRenamed)
{
    for (const auto &format : kFormats) {
        SCOPED_TRACE(format.name);
        ScratchDir scratch;
        const std::string target = scratch.path(format.file);
        const LoggedSave save = SaveOverOldFile(target, format.format, false);
        ASSERT_TRUE(save.saved) << save.error;
        const std::vector<FileCall> &calls = save.calls;
        const std::string described = Describe(calls);

        ASSERT_FALSE(calls.empty()) << "no file call was seen";
        const FileCall &rename = calls.back();
        ASSERT_EQ(rename.what, "rename") << described;
        EXPECT_EQ(rename.to, target) << described;
        const std::string &written = rename.path;
        EXPECT_NE(written, target) << "the target was written in place";
        EXPECT_EQ(written.substr(0, scratch.path("").size()), scratch.path("")) << "not written beside the target";

        size_t flush = calls.size();
        for (size_t i = 0; i + 1 < calls.size(); ++i) {
            if (calls[i].what == "rename")
                ADD_FAILURE() << "renamed more than once:\n" << described;
            if (calls[i].what == "flush" && calls[i].path == written && flush == calls.size())
                flush = i;
        }
        ASSERT_LT(flush, calls.size()) << "renamed without a flush of the written file:\n" << described;
        const std::string finalBytes = FileBytes(target);
        EXPECT_EQ(calls[flush].size, LONGLONG(finalBytes.size())) << "flushed before it was written in full";
        size_t writes = 0;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].what == "write" && calls[i].path == written) {
                ++writes;
                EXPECT_LT(i, flush) << "written after the flush:\n" << described;
            }
        EXPECT_NE(writes, 0u) << "the codec wrote past the host's handle:\n" << described;
        EXPECT_NE(finalBytes, kOldContents);
        EXPECT_EQ(scratch.files(), std::vector<std::string>{format.file});
    }
}

TEST(HostCommitOrder, AFailedFlushRenamesNothingAndLeavesTheOldFile)
{
    for (const auto &format : kFormats) {
        SCOPED_TRACE(format.name);
        ScratchDir scratch;
        const std::string target = scratch.path(format.file);
        const LoggedSave save = SaveOverOldFile(target, format.format, true);
        EXPECT_FALSE(save.saved);
        const std::string described = Describe(save.calls);

        size_t flushes = 0;
        for (const FileCall &call : save.calls) {
            EXPECT_NE(call.what, "rename") << described;
            flushes += call.what == "flush";
        }
        EXPECT_EQ(flushes, 1u) << described;
        EXPECT_NE(save.error.find("cannot write '" + target + "'"), std::string::npos) << save.error;
        EXPECT_EQ(FileBytes(target), kOldContents);
        EXPECT_EQ(scratch.files(), std::vector<std::string>{format.file}) << "the new file was left beside it";
    }
}

} // namespace
