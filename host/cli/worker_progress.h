// How far a batch worker has gone, in memory the batch and the worker share:
// the number of files the worker has begun. A worker holds back the "TOKEN
// STATUS" lines of files that printed nothing and ended well, a few at a
// time (see batch_worker.h), so a worker that is ended, or ends itself,
// without a word may have finished files the batch has not heard of. The
// batch then reads here which file it was on: the ones before it were done.
//
// The memory has a name made from the worker's token, which the worker
// opens; a worker that cannot open it holds nothing back.
#pragma once

#include "win32/kernel_handle.h"

#include <windows.h>

#include <string>

class WorkerProgress {
public:
    // The batch's side, made before the worker starts; empty when it cannot be.
    static WorkerProgress Create(const std::string &token);
    // The worker's side; empty when the batch made none.
    static WorkerProgress Open(const std::string &token);

    WorkerProgress() = default;
    WorkerProgress(WorkerProgress &&) noexcept = default;
    WorkerProgress &operator=(WorkerProgress &&) noexcept = default;

    explicit operator bool() const { return static_cast<bool>(view_); }
    // The worker, as it begins its `count`th file (from 1).
    void Began(unsigned count);
    // The batch: how many files the worker has begun; 0 when empty.
    unsigned began() const;

private:
    static void Unmap(volatile LONG *view) { UnmapViewOfFile(const_cast<LONG *>(view)); }
    static WorkerProgress Mapped(HANDLE mapping);

    KernelHandle mapping_;
    UniqueAny<volatile LONG *, Unmap> view_;
};
