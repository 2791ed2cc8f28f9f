/*
 * Chooses the report's path and leaves the writing to WriteWholeFile, whose error code is dropped.
 */
#include "probe/report/report_file.h"

#include "win32/temporary_file.h"

#include <windows.h>

namespace {

std::wstring EnvironmentValue(const wchar_t *name)
{
    // Without a buffer the answer includes the terminating null, with one it does not: "abc" gives
    // 4, then 3, and the second resize trims the null.
    const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    if (length == 0)
        return {};
    std::wstring value(length, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), length));
    return value;
}

} // namespace

std::wstring ReportPath()
{
    const std::wstring path = EnvironmentValue(L"KELPROBE_REPORT");
    if (!path.empty())
        return path;
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // The folder ends in a backslash, so the name follows directly.
    return std::wstring(folder, length) + L"kelprobe-report.json";
}

bool ReplaceFileWith(const std::wstring &path, const std::string &text)
{
    DWORD error = 0;
    return WriteWholeFile(path, text, L"kelprobe", error);
}
