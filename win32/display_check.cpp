#include "win32/display_check.h"

#include <windows.h>

#include <cwchar>

namespace {

bool WindowStationIsVisible()
{
    USEROBJECTFLAGS flags = {};
    if (!GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof(flags), nullptr))
        return true; // nothing known against it
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

// The driver Wine's user interface goes through, as its prefix names it
// (scripts/setup.sh sets "null"); empty when the prefix names none, and
// Wine picks its default, a real display's.
std::wstring WineGraphicsDriver()
{
    wchar_t driver[64] = {};
    DWORD size = sizeof(driver);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", L"Graphics", RRF_RT_REG_SZ, nullptr, driver,
                     &size) != ERROR_SUCCESS)
        return std::wstring();
    return driver;
}

} // namespace

bool RunsUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string MissingDisplay()
{
    if (!WindowStationIsVisible())
        return "this process's window station is not visible (a service or a session with no user at a display)";
    // The null driver reports a visible window station all the same.
    if (RunsUnderWine() && _wcsicmp(WineGraphicsDriver().c_str(), L"null") == 0)
        return "this Wine prefix uses the null graphics driver, which shows windows to no one";
    return std::string();
}
