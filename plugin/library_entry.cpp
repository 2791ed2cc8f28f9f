// Loading sets up nothing: the tables are constant data and the dialog hooks'
// state starts from its static initial values.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
