#include "picture/undo_history.h"

#include "picture/picture_copy.h"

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
    if (!Move(undo_, redo_, current))
        return false;
    KeepWithinBudget();
    return true;
}

bool UndoHistory::Redo(LoadedImage &current)
{
    if (!Move(redo_, undo_, current))
        return false;
    KeepWithinBudget();
    return true;
}

// `current` goes to the end of `to`, the last step of `from` takes its place.
bool UndoHistory::Move(std::deque<Step> &from, std::deque<Step> &to, LoadedImage &current)
{
    if (from.empty())
        return false;
    const uint64_t size = PictureBytes(current);
    to.push_back({std::move(current), size});
    current = std::move(from.back().picture);
    from.pop_back();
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
