#include "checked_plugin.h"

#include "box_recorder.h"

#include <clocale>
#include "fault_handlers.h"
#include "resource_ledger.h"
#include "window_closer.h"

const char *const kEntryPointNames[3] = {"kelGetPluginHeader", "kelGetFilterHeader", "kelGetFilter"};

std::unique_ptr<CheckedPlugin> CheckedPlugin::Load(const std::string &path, CaseReporter &reporter,
                                                   std::string &error)
{
    ArmWatchdog();
    HMODULE module = LoadLibraryA(path.c_str());
    DisarmWatchdog();
    if (module == nullptr) {
        error = "cannot load the library (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    std::unique_ptr<CheckedPlugin> plugin(new CheckedPlugin(module, reporter));
    const void **entries[3] = {&plugin->getPluginHeader_, &plugin->getFilterHeader_, &plugin->getFilter_};
    for (int i = 0; i < 3; ++i) {
        *entries[i] = reinterpret_cast<const void *>(GetProcAddress(module, kEntryPointNames[i]));
        if (*entries[i] == nullptr) {
            error = std::string("the library does not export ") + kEntryPointNames[i];
            return nullptr;
        }
    }
    InstallResourceWrappers(module);
    InstallRuntimeHeapWrappers(module);
    InterceptMessageBoxes(module);
    InterceptProcessExit(module);
    return plugin;
}

CheckedPlugin::~CheckedPlugin()
{
    ArmWatchdog();
    FreeLibrary(module_);
    DisarmWatchdog();
}

uint32_t CheckedPlugin::Call(const void *function, const uint32_t *args, uint32_t count, const std::string &what)
{
    // A plug-in built with mingw shares the system's C runtime, and its
    // locale, with a host built the same way.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    ArmWatchdog();
    CloseWindowsDuringCall(true);
    const CheckedCall call = CallStdcall(function, args, count);
    CloseWindowsDuringCall(false);
    DisarmWatchdog();
    const std::string localeAfter = std::setlocale(LC_ALL, nullptr);
    if (localeAfter != locale) {
        reporter_.ReportOnce(FindingCode::RuntimeStateChanged,
                             what + " changed the C runtime's locale, which it shares with the host, from \"" +
                                 locale + "\" to \"" + localeAfter +
                                 "\"; expected it left as it was: the host's numbers and texts follow it");
        std::setlocale(LC_ALL, locale.c_str());
    }
    if (call.stackDelta != 0) {
        reporter_.ReportOnce(FindingCode::StackImbalance, what + " left the stack pointer " + std::to_string(call.stackDelta) +
                                 " bytes off after a call with " + std::to_string(count * 4) +
                                 " bytes of arguments; expected the standard calling convention, in which it "
                                 "removes exactly its arguments" +
                                 (call.stackDelta == -int32_t(count * 4) ? " (it removed none: the C convention?)"
                                                                         : ""));
    }
    if (call.clobbered != 0)
        reporter_.ReportOnce(FindingCode::RegisterClobbered, what + " did not give back " + SavedRegisterNames(call.clobbered) +
                                 "; expected the standard calling convention, in which EBX, ESI, EDI and EBP "
                                 "are the caller's, the direction flag is clear on return, and the x87 control "
                                 "word and MXCSR's control bits are left as they were");
    return call.result;
}

const kelPluginHeader *CheckedPlugin::PluginHeader()
{
    return reinterpret_cast<const kelPluginHeader *>(Call(getPluginHeader_, nullptr, 0, "kelGetPluginHeader"));
}

const kelFilterHeader *CheckedPlugin::FilterHeader(uint32_t index)
{
    return reinterpret_cast<const kelFilterHeader *>(Call(getFilterHeader_, &index, 1, "kelGetFilterHeader"));
}

const void *CheckedPlugin::Filter(uint32_t index)
{
    return reinterpret_cast<const void *>(Call(getFilter_, &index, 1, "kelGetFilter"));
}

void ReportLeftAfterUnload(CaseReporter &reporter)
{
    std::string left;
    for (const auto &kind : ResourceLedger::Instance().LiveCounts()) {
        if (IsCountedPerRun(kind.first))
            left += (left.empty() ? "" : ", ") + std::to_string(kind.second) + " " + KindName(kind.first) +
                    (kind.second == 1 ? "" : "s");
    }
    if (!left.empty())
        reporter.Report(FindingCode::HandleLeak, "after the library unloaded, what it made was still alive: " + left +
                                                     "; expected everything it made deleted by the time it unloads");
}
