#include "kernels/list_row_cursor.h"

#include "kelpo/row_range.h"

namespace {

bool RowsRise(const TList *list)
{
    for (int32_t index = 1; index < list->count; ++index)
        if (list->items[index]->y < list->items[index - 1]->y)
            return false;
    return true;
}

} // namespace

ListRowCursor::ListRowCursor(const kelFilterContext *context)
    : context_(context), list_(context != nullptr ? context->pointList : nullptr),
      rising_(list_ != nullptr && RowsRise(list_))
{
}

void ListRowCursor::RowRange(int32_t width, int32_t row, int32_t &start, int32_t &end)
{
    if (!rising_) {
        GetListRowRange(context_, width, row, start, end);
        return;
    }
    // In a rising list the row's first run is its only one, and every item
    // before the cursor belongs to an earlier row.
    start = -1;
    end = -2;
    const int32_t count = list_->count;
    while (next_ < count && list_->items[next_]->y < row)
        ++next_;
    if (next_ < count && list_->items[next_]->y == row)
        next_ = ReadListRun(list_, next_, start, end);
}
