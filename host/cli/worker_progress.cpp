/*
 * Shares one LONG between two processes through named memory. Create and Open differ only in how
 * they get the mapping, and Mapped turns either into a view; without a view, Began does nothing
 * and began returns 0.
 */
#include "cli/worker_progress.h"

#include "win32/wide_text.h"

namespace {

// Create and Open must both use this, since the worker finds the memory by name alone.
std::wstring MappingName(const std::string &token)
{
    return L"Local\\" + WideText(token) + L"-progress";
}

} // namespace

WorkerProgress WorkerProgress::Mapped(HANDLE mapping)
{
    WorkerProgress progress;
    progress.mapping_.reset(mapping);
    if (!progress.mapping_)
        return progress;
    progress.view_.reset(static_cast<volatile LONG *>(
        MapViewOfFile(progress.mapping_.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(LONG))));
    return progress;
}

WorkerProgress WorkerProgress::Create(const std::string &token)
{
    // The memory is new, so it reads 0 until the worker begins a file.
    return Mapped(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG),
                                     MappingName(token).c_str()));
}

WorkerProgress WorkerProgress::Open(const std::string &token)
{
    return Mapped(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, MappingName(token).c_str()));
}

void WorkerProgress::Began(unsigned count)
{
    if (view_)
        InterlockedExchange(view_.get(), static_cast<LONG>(count));
}

unsigned WorkerProgress::began() const
{
    // Swapping 0 for 0 changes nothing, so this is an atomic read.
    return view_ ? static_cast<unsigned>(InterlockedCompareExchange(view_.get(), 0, 0)) : 0;
}
