// The steps that Undo and Redo walk: each filter run that changed the
// picture leaves the picture from before it. The steps together hold at most
// a budget of memory (kUndoBudgetBytes, 256 MB: a dozen steps of a
// 5000 x 5000 colour picture); when a new step would pass it, the oldest
// steps are dropped first, and a single picture larger than the budget
// cannot be undone at all.
#pragma once

#include "image_io/image_files.h"

#include <cstdint>
#include <deque>

constexpr uint64_t kUndoBudgetBytes = 256ull << 20;

class UndoHistory {
public:
    explicit UndoHistory(uint64_t budgetBytes = kUndoBudgetBytes) : budget_(budgetBytes) {}

    // `before` is what Undo gives back next; the steps that Redo would have
    // replayed are gone.
    void Record(LoadedImage before);
    // Swap `current` with the picture of the step before (Undo) or after
    // (Redo); false when there is none.
    bool Undo(LoadedImage &current);
    bool Redo(LoadedImage &current);
    void Clear();

    size_t undoSteps() const { return undo_.size(); }
    size_t redoSteps() const { return redo_.size(); }
    uint64_t bytes() const;
    // The picture Undo would give back, for comparing before and after; null when none.
    const LoadedImage *before() const { return undo_.empty() ? nullptr : &undo_.back().picture; }

private:
    struct Step {
        LoadedImage picture;
        uint64_t bytes;
    };
    static bool Move(std::deque<Step> &from, std::deque<Step> &to, LoadedImage &current);
    void KeepWithinBudget();

    uint64_t budget_;
    std::deque<Step> undo_; // oldest first
    std::deque<Step> redo_; // next to replay last
};
