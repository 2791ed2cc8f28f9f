// A DLL that is not a plug-in: it only gives a colour, as a plug-in's own
// helper library would. Two builds of it share one file name, the real one
// beside dependent_plugin.dll and an impostor elsewhere, so a test can tell
// which of them a host let the plug-in load.
#include <windows.h>

extern "C" __declspec(dllexport) COLORREF WINAPI ColourFromDependency()
{
    return KELPO_DEPENDENCY_COLOUR;
}
