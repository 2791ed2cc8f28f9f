/*
 * Holds the temporary file and words each Windows error code as a one-line reason naming the
 * target. Opened comes first, Commit last.
 */
#include "image_io/replacement_file.h"

#include "win32/system_error_text.h"
#include "win32/wide_text.h"

namespace {

constexpr wchar_t kProgram[] = L"kelhost";

} // namespace

// `createError_` is declared before `temporary_`, so its zero is in place before the temporary
// file's constructor takes it.
ReplacementFile::ReplacementFile(const std::string &target)
    : target_(target), temporary_(WideText(target), kProgram, createError_)
{
}

bool ReplacementFile::Opened(std::string &error) const
{
    if (temporary_.open())
        return true;
    error = "cannot write '" + target_ + "': no new file can be made beside it: " + SystemErrorText(createError_);
    return false;
}

bool ReplacementFile::Commit(std::string &error)
{
    DWORD windowsError = 0;
    if (temporary_.ReplaceTarget(windowsError))
        return true;
    error = "cannot write '" + target_ + "': " + SystemErrorText(windowsError) + "; it was left as it was";
    return false;
}
