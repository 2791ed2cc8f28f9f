#include "kelpo/row_range.h"

void GetRowRange(const kelFilterContext *context, int32_t width, int32_t row, uint32_t &cursor, int32_t &start,
                 int32_t &end)
{
    start = 0;
    end = width - 1;
    if (context == nullptr || context->pointCount == 0 || context->points == nullptr)
        return;

    const kelPoint *points = context->points;
    const uint32_t count = context->pointCount;
    start = 1;
    end = 0;
    if (cursor >= count)
        return;

    while (cursor < count && points[cursor].y < row)
        ++cursor;
    if (cursor < count && points[cursor].y == row)
        start = points[cursor].x;
    while (cursor < count && points[cursor].y == row)
        ++cursor;
    // The group's last point decides the end; only the points in between are
    // passed over unread.
    if (cursor > 0 && points[cursor - 1].y == row)
        end = points[cursor - 1].x;
}

void GetListRowRange(const kelFilterContext *context, int32_t width, int32_t row, int32_t &start, int32_t &end)
{
    start = 0;
    end = width - 1;
    if (context == nullptr || context->pointList == nullptr)
        return;
    GetRowRangeFromList(context->pointList, row, start, end);
}

void GetRowRangeFromList(const TList *list, int32_t row, int32_t &start, int32_t &end)
{
    start = -1;
    end = -2;
    // Signed, as the list object keeps its count: a negative count holds nothing.
    const int32_t count = list->count;
    int32_t index = 0;
    while (index < count && list->items[index]->y != row)
        ++index;
    if (index < count)
        ReadListRun(list, index, start, end);
}

int32_t ReadListRun(const TList *list, int32_t index, int32_t &start, int32_t &end)
{
    const int32_t row = list->items[index]->y;
    start = list->items[index]->x;
    for (; index < list->count && list->items[index]->y == row; ++index)
        end = list->items[index]->x;
    return index;
}
