/*
 * Calls the host's callbacks through CallStdcall and turns what it measured into findings.
 * ReportProgressChecked and AskCancelChecked first leave on a null pointer, then have
 * CheckCallbackAddress test the page behind it, and CheckBalanced judges the finished call. An
 * unbalanced progress call returns false, but an unbalanced cancel call still returns its answer.
 */
#include "probe/checks/checked_callbacks.h"

#include "probe/report/probe_report.h"
#include "win32/checked_call.h"

#include <windows.h>

namespace {

bool IsExecutable(const void *address)
{
    MEMORY_BASIC_INFORMATION region = {};
    // The state is tested before the protection, because Protect has no meaning for pages that are
    // free or only reserved.
    if (VirtualQuery(address, &region, sizeof(region)) == 0 || region.State != MEM_COMMIT)
        return false;
    const DWORD executable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    // A guard page raises an exception when first touched, so it does not count as callable even
    // with an execute bit set.
    return (region.Protect & PAGE_GUARD) == 0 && (region.Protect & executable) != 0;
}

bool CheckBalanced(const CheckedCall &call, const char *name, uint32_t argumentBytes, const std::string &filter)
{
    // A progress callback in the C convention leaves its 12 bytes of arguments behind, so the
    // delta is not 0. Registers are judged separately, and one call can give both findings.
    if (call.stackDelta != 0)
        AddFinding(Severity::Error, ProbeCode::CallbackImbalance, filter,
                   std::string(name) + " left the stack pointer " + std::to_string(call.stackDelta) +
                       " bytes off (it takes " + std::to_string(argumentBytes) +
                       " bytes of arguments): it does not use the standard calling convention");
    if (call.clobbered != 0)
        AddFinding(Severity::Error, ProbeCode::CallbackImbalance, filter,
                   std::string(name) + " did not give back " + SavedRegisterNames(call.clobbered) +
                       ", which the standard calling convention leaves to the caller");
    return call.stackDelta == 0 && call.clobbered == 0;
}

} // namespace

bool CheckCallbackAddress(const void *callback, const char *name, const std::string &filter)
{
    // Null passes as a legal value, so a caller that means to call the address must test for null
    // itself.
    if (callback == nullptr || IsExecutable(callback))
        return true;
    AddFinding(Severity::Error, ProbeCode::CallbackImbalance, filter,
               std::string(name) + " " + Hex(callback) + " is neither null nor executable code");
    return false;
}

bool ReportProgressChecked(const kelFilterContext &context, int32_t position, int32_t total, const char *text,
                           const std::string &filter)
{
    const void *callback = reinterpret_cast<const void *>(context.progressProc);
    if (callback == nullptr || !CheckCallbackAddress(callback, "progressProc", filter))
        return false;
    // Three 32-bit words, 12 bytes in all, which is the size the finding quotes. Narrowing the
    // text pointer keeps its value only in a 32-bit process.
    const uint32_t args[] = {static_cast<uint32_t>(position), static_cast<uint32_t>(total),
                             static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text))};
    return CheckBalanced(CallStdcall(callback, args, 3), "progressProc", sizeof(args), filter);
}

std::optional<int32_t> AskCancelChecked(const kelFilterContext &context, const std::string &filter)
{
    const void *callback = reinterpret_cast<const void *>(context.cancelProc);
    if (callback == nullptr || !CheckCallbackAddress(callback, "cancelProc", filter))
        return std::nullopt;
    const CheckedCall call = CallStdcall(callback, nullptr, 0);
    CheckBalanced(call, "cancelProc", 0, filter);
    const int32_t answer = static_cast<int32_t>(call.result);
    // An answer such as 2 is reported and still returned, so the caller decides what it means.
    if (answer != 0 && answer != 1)
        AddFinding(Severity::Error, ProbeCode::BadCancelAnswer, filter,
                   "cancelProc answered " + std::to_string(answer) + "; a host answers 0 or 1 only");
    return answer;
}
