// kelprobe: a plug-in that checks the host that loads it. Its header, table
// of filters and entry points come from the glue every plug-in shares, each
// entry point counted as a call; its About box shows what it has found.
#include "probe/calls/call_scope.h"

#define KELPO_PLUGIN_NAME "KELPO host probe"
#define KELPO_ON_ENTRY_POINT(name) const CallScope call(CallKind::EntryPoint, std::string())
#include "probe/filter_list.h"
#include "kelpo/kelpo_plugin_table.h"

#include "kelpo/filter_descriptor.h"
#include "probe/report/probe_report.h"
#include "probe/report/report_box.h"

#include <windows.h>

// The interface reads neither argument, but hosts pass their main window or
// null as the first; anything else is worth a word.
int32_t KEL_API AboutPlugin(int32_t owner, int32_t)
{
    try {
        const CallScope call(CallKind::Hook, std::string());
        const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(owner));
        if (window != nullptr && !IsWindow(window))
            AddFinding(Severity::Warning, ProbeCode::BadParameters, std::string(),
                       "the About hook's first argument " + Hex(uint32_t(owner)) + " is neither null nor a window");
        return ShowReportBox();
    } catch (...) {
        return 0;
    }
}
