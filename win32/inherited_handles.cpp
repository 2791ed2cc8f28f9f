#include "win32/inherited_handles.h"

#include <algorithm>

namespace {

using InitializeListProc = BOOL(WINAPI *)(LPPROC_THREAD_ATTRIBUTE_LIST, DWORD, DWORD, PSIZE_T);
using UpdateListProc = BOOL(WINAPI *)(LPPROC_THREAD_ATTRIBUTE_LIST, DWORD, DWORD_PTR, PVOID, SIZE_T, PVOID, PSIZE_T);
using DeleteListProc = VOID(WINAPI *)(LPPROC_THREAD_ATTRIBUTE_LIST);

// Looked up rather than imported, so that the programs still start on a
// system that lacks them.
struct ListCalls {
    InitializeListProc initialize;
    UpdateListProc update;
    DeleteListProc remove;
};

template <typename Proc>
Proc Find(HMODULE module, const char *name)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

const ListCalls &Calls()
{
    static const ListCalls calls = [] {
        const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        return ListCalls{Find<InitializeListProc>(kernel, "InitializeProcThreadAttributeList"),
                         Find<UpdateListProc>(kernel, "UpdateProcThreadAttribute"),
                         Find<DeleteListProc>(kernel, "DeleteProcThreadAttributeList")};
    }();
    return calls;
}

} // namespace

InheritedHandles::InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles))
{
    std::sort(handles_.begin(), handles_.end());
    handles_.erase(std::unique(handles_.begin(), handles_.end()), handles_.end());
    const ListCalls &calls = Calls();
    if (calls.initialize == nullptr || calls.update == nullptr || calls.remove == nullptr || handles_.empty())
        return;
    SIZE_T size = 0;
    calls.initialize(nullptr, 1, 0, &size); // fails, giving the size it needs
    storage_.resize(size);
    const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (size == 0 || !calls.initialize(list, 1, 0, &size))
        return;
    if (!calls.update(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(), handles_.size() * sizeof(HANDLE),
                      nullptr, nullptr)) {
        calls.remove(list);
        return;
    }
    list_ = list;
}

InheritedHandles::~InheritedHandles()
{
    if (list_ != nullptr)
        Calls().remove(list_);
}

STARTUPINFOEXW InheritedHandles::Startup() const
{
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = listed() ? sizeof(STARTUPINFOEXW) : sizeof(STARTUPINFOW);
    startup.lpAttributeList = list_;
    return startup;
}
