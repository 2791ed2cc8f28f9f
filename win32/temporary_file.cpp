#include "win32/temporary_file.h"

#include "win32/folder_files.h"
#include "win32/path_parts.h"

#include <bcrypt.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <set>
#include <vector>

namespace {

// More clashes in a row than this is not chance: something is creating
// our names on purpose, or the folder refuses new files.
constexpr int kMaxAttempts = 16;

std::wstring RandomPart()
{
    UINT32 value = 0;
    if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof(value), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
        value = GetTickCount() ^ (GetCurrentThreadId() << 16);
    wchar_t text[9];
    std::swprintf(text, 9, L"%08x", value);
    return text;
}

// The process id in a name of the form NAME.PROGRAM-PID-RANDOM.tmp, or of
// the older NAME.PROGRAM-PID.tmp; 0 for any other name.
DWORD OwnerOf(const std::wstring &name, const std::wstring &program)
{
    const std::wstring marker = L"." + program + L"-";
    const size_t at = name.rfind(marker);
    const std::wstring suffix = L".tmp";
    if (at == std::wstring::npos || name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::wstring middle = name.substr(at + marker.size(), name.size() - suffix.size() - at - marker.size());
    const size_t dash = middle.find(L'-');
    const std::wstring pid = middle.substr(0, dash);
    const bool pidIsNumber = !pid.empty() && pid.size() <= 10 && std::all_of(pid.begin(), pid.end(), iswdigit);
    const bool randomIsHex = dash == std::wstring::npos ||
                             (middle.size() - dash - 1 == 8 &&
                              std::all_of(middle.begin() + dash + 1, middle.end(), iswxdigit));
    return pidIsNumber && randomIsHex ? static_cast<DWORD>(std::wcstoul(pid.c_str(), nullptr, 10)) : 0;
}

// Only a process that is certainly gone: one that cannot be opened for
// another reason (another user's, say) may still be writing.
bool ProcessHasEnded(DWORD pid)
{
    const KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

// Whether this process has swept `folder` already. Listing a folder costs a
// batch worker, which writes many files into one folder, four requests to
// the Wine server a file; the leftovers it looks for are those of killed runs,
// nearly always ended before this one began, so once a process is enough.
bool SweptBefore(const std::wstring &folder)
{
    static std::mutex guard;
    static std::set<std::wstring> swept;
    const std::lock_guard<std::mutex> lock(guard);
    return !swept.insert(folder).second;
}

bool RenameThroughHandle(HANDLE file, const std::wstring &target, DWORD &error)
{
    const size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto *rename = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::copy(target.begin(), target.end(), rename->FileName);
    if (SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
        return true;
    error = GetLastError();
    return false;
}

bool DeleteThroughHandle(HANDLE file)
{
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition)) != 0;
}

} // namespace

TemporaryFile::TemporaryFile(const std::wstring &target, const wchar_t *program, DWORD &error) : target_(target)
{
    const std::wstring folder = FolderOf(target);
    if (!SweptBefore(folder))
        RemoveStaleTemporaries(folder, program);
    const std::wstring stem = target + L"." + program + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        path_ = stem + RandomPart() + L".tmp";
        // No sharing: nobody else reads a half-written picture or deletes
        // the file under us. DELETE access is what the rename needs.
        file_.reset(CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file_)
            return;
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    path_.clear();
}

TemporaryFile::~TemporaryFile()
{
    if (!file_ || replaced_)
        return;
    if (!DeleteThroughHandle(file_.get())) {
        file_.reset();
        DeleteFileW(path_.c_str());
    }
}

bool TemporaryFile::ReplaceTarget(DWORD &error)
{
    // Until the system has written them, new contents renamed over old ones
    // could be lost together with them if it stopped: so the new file goes to
    // the disk first. A new target has nothing to lose, and leaving the flush
    // out there saves most of a large picture's write.
    const bool targetExists = GetFileAttributesW(target_.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (targetExists && !FlushFileBuffers(file_.get())) {
        error = GetLastError();
        return false;
    }
    if (!RenameThroughHandle(file_.get(), target_, error))
        return false;
    replaced_ = true;
    file_.reset();
    return true;
}

bool WriteWholeFile(const std::wstring &target, const std::string &bytes, const wchar_t *program, DWORD &error)
{
    TemporaryFile file(target, program, error);
    if (!file.open())
        return false;
    const char *next = bytes.data();
    size_t left = bytes.size();
    while (left != 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(left, 1u << 26));
        DWORD written = 0;
        const BOOL wrote = WriteFile(file.handle(), next, chunk, &written, nullptr);
        if (!wrote || written != chunk) {
            // A short write without an error is a full disk.
            error = wrote ? ERROR_DISK_FULL : GetLastError();
            return false;
        }
        next += chunk;
        left -= chunk;
    }
    return file.ReplaceTarget(error);
}

void RemoveStaleTemporaries(const std::wstring &folder, const wchar_t *program)
{
    for (const FoundFile &file : FilesMatching(folder + L"*." + program + L"-*.tmp")) {
        if (file.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            continue;
        const DWORD owner = OwnerOf(file.name, program);
        if (owner != 0 && owner != GetCurrentProcessId() && ProcessHasEnded(owner))
            DeleteFileW((folder + file.name).c_str());
    }
}
