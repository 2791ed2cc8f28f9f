// The list form of the selection for one pass over an image, rows asked in
// increasing order: the same answers as GetListRowRange, at a lower cost.
//
//   ListRowCursor selection(context);
//   for (int32_t row = 0; row < height; ++row)
//       selection.RowRange(width, row, start, end);
//
// A host builds its list row by row, so its rows usually stand in rising
// order; then a cursor moves forward through it, and a pass over h rows and
// n points reads each item a bounded number of times instead of up to h x n.
// A list in any other order is searched from its first item for every row,
// as the list form itself does, so the answers never differ.
#pragma once

#include "kelpo/kelpo_plugin.h"

class ListRowCursor {
public:
    explicit ListRowCursor(const kelFilterContext *context);

    // `row` must be above the row asked for before.
    void RowRange(int32_t width, int32_t row, int32_t &start, int32_t &end);

private:
    const kelFilterContext *context_;
    const TList *list_;
    bool rising_;       // no item has a lower row than the item before it
    int32_t next_ = 0;  // the first item not yet passed over
};
