/*
 * Words the outcome of each step of a replacement write, while a temporary file object does the
 * work itself. A constructor returns no result, so the Windows error from making the file is kept
 * until Opened is asked; the order is Opened, writing through the handle, then Commit.
 */
#include "replacement_file.h"

#include "wide_text.h"

namespace {

constexpr wchar_t kProgram[] = L"kelhost";

std::string FolderOf(const std::string &path)
{
    const size_t slash = path.find_last_of("\\/");
    // A bare name such as "out.png" has no separator and lies in the current folder, hence ".".
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

// createError_ is declared before temporary_ and so is zeroed first; in the other order its
// initialiser would wipe the code stored while the temporary file is made.
ReplacementFile::ReplacementFile(const std::string &target)
    : target_(target), temporary_(WideText(target), kProgram, createError_)
{
}

bool ReplacementFile::Opened(std::string &error) const
{
    if (temporary_.open())
        return true;
    if (createError_ == ERROR_PATH_NOT_FOUND)
        error = "cannot write '" + target_ + "': the folder '" + FolderOf(target_) + "' does not exist";
    else
        error = "cannot write '" + target_ + "': no new file can be made beside it (Windows error " +
                std::to_string(createError_) + ")";
    return false;
}

bool ReplacementFile::Commit(std::string &error)
{
    DWORD windowsError = 0;
    if (temporary_.ReplaceTarget(windowsError))
        return true;
    error = "cannot write '" + target_ + "' (Windows error " + std::to_string(windowsError) +
            "); it was left as it was";
    return false;
}
