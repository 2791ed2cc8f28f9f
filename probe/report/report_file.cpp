#include "report_file.h"

#include "kernel_handle.h"

#include <windows.h>

namespace {

std::wstring EnvironmentValue(const wchar_t *name)
{
    const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    if (length == 0)
        return {};
    std::wstring value(length, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), length));
    return value;
}

bool WriteWhole(const std::wstring &path, const std::string &text)
{
    const KernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                        nullptr));
    if (!file)
        return false;
    DWORD written = 0;
    return WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

} // namespace

std::wstring ReportPath()
{
    const std::wstring path = EnvironmentValue(L"KELPROBE_REPORT");
    if (!path.empty())
        return path;
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return std::wstring(folder, length) + L"kelprobe-report.json";
}

bool ReplaceFileWith(const std::wstring &path, const std::string &text)
{
    const std::wstring temporary = path + L".kelprobe-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    if (!WriteWhole(temporary, text) ||
        !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}
