/*
 * Names a temporary file beside the target and, on Commit, moves it over the target; an object
 * destroyed without a successful Commit deletes the temporary file.
 */
#include "replacement_file.h"

#include <windows.h>

// In process 1234, "out.bmp" gets the temporary name "out.bmp.kelhost-1234.tmp".
ReplacementFile::ReplacementFile(const std::string &target)
    : target_(target), temporary_(target + ".kelhost-" + std::to_string(GetCurrentProcessId()) + ".tmp")
{
}

ReplacementFile::~ReplacementFile()
{
    if (!committed_)
        DeleteFileA(temporary_.c_str());
}

bool ReplacementFile::Commit(std::string &error)
{
    if (!MoveFileExA(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = "cannot write '" + target_ + "' (Windows error " + std::to_string(GetLastError()) +
                "); it was left as it was";
        return false;
    }
    // Set only after the move has worked, so the destructor still removes the file after a failed
    // one.
    committed_ = true;
    return true;
}
