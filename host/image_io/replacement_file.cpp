#include "replacement_file.h"

#include "kernel_handle.h"
#include "system_error_text.h"
#include "wide_text.h"

#include <windows.h>

namespace {

bool Exists(const std::string &path)
{
    return GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Until the system has written them, new contents renamed over old ones
// could be lost together with them if it stopped: so the new file goes to
// the disk first. A new target has nothing to lose, and leaving the flush
// out there saves most of a large picture's write.
bool FlushToDisk(const std::string &path)
{
    const KernelHandle file(
        CreateFileW(WideText(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && FlushFileBuffers(file.get());
}

} // namespace

ReplacementFile::ReplacementFile(const std::string &target)
    : target_(target), temporary_(target + ".kelhost-" + std::to_string(GetCurrentProcessId()) + ".tmp")
{
}

ReplacementFile::~ReplacementFile()
{
    if (!committed_)
        DeleteFileW(WideText(temporary_).c_str());
}

bool ReplacementFile::Commit(std::string &error)
{
    const bool replaced = (!Exists(target_) || FlushToDisk(temporary_)) &&
                          MoveFileExW(WideText(temporary_).c_str(), WideText(target_).c_str(),
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) {
        error = "cannot write '" + target_ + "': " + SystemErrorText(GetLastError()) + "; it was left as it was";
        return false;
    }
    committed_ = true;
    return true;
}
