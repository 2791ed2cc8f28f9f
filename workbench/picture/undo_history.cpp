#include "undo_history.h"

#include "picture_copy.h"

#include <utility>

void UndoHistory::Record(LoadedImage before)
{
    redo_.clear();
    const uint64_t size = PictureBytes(before);
    undo_.push_back({std::move(before), size});
    KeepWithinBudget();
}

bool UndoHistory::Undo(LoadedImage &current)
{
    if (undo_.empty())
        return false;
    const uint64_t size = PictureBytes(current);
    redo_.push_back({std::move(current), size});
    current = std::move(undo_.back().picture);
    undo_.pop_back();
    KeepWithinBudget();
    return true;
}

bool UndoHistory::Redo(LoadedImage &current)
{
    if (redo_.empty())
        return false;
    const uint64_t size = PictureBytes(current);
    undo_.push_back({std::move(current), size});
    current = std::move(redo_.back().picture);
    redo_.pop_back();
    KeepWithinBudget();
    return true;
}

void UndoHistory::Clear()
{
    undo_.clear();
    redo_.clear();
}

uint64_t UndoHistory::bytes() const
{
    uint64_t total = 0;
    for (const Step &step : undo_)
        total += step.bytes;
    for (const Step &step : redo_)
        total += step.bytes;
    return total;
}

// The oldest undo steps go first; only then the redo steps farthest away.
void UndoHistory::KeepWithinBudget()
{
    while (bytes() > budget_ && !undo_.empty())
        undo_.pop_front();
    while (bytes() > budget_ && !redo_.empty())
        redo_.pop_front();
}
