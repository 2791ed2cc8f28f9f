// What every KELPO plug-in has once: its name, its About box and its
// library entry. The header, the table of filters and the three entry
// points come from kelpo/kelpo_plugin_table.h, built from filter_list.h;
// nothing here needs to change for a new filter.
#define KELPO_PLUGIN_NAME "kelpo_template plug-in"
#include "filter_list.h"
#include "kelpo/kelpo_plugin_table.h"

#include "kelpo/filter_descriptor.h"

#include <windows.h>

int32_t KEL_API AboutPlugin(int32_t, int32_t)
{
    return MessageBoxA(GetFocus(), "kelpo_template plug-in", "About Plug-in", MB_ICONINFORMATION);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
