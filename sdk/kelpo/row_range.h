// The selected columns of one row, from either form in which a host passes
// the selection. Every answer is one span, `start` to `end` inclusive; a
// span whose start lies beyond its end selects nothing. Both values are
// always written. The x values are passed on as they stand: clipping a span
// to the row is the caller's job.
//
// The two forms differ on purpose, and callers rely on the difference:
//
//                               array form     list form
//   no selection at all         (0, width-1)   (0, width-1)
//   selection, row has none     (1, 0)         (-1, -2)
//   selection present but empty whole row      nothing (-1, -2)
#pragma once

#include "kelpo/kelpo_plugin.h"

// Array form (`points`, `pointCount`), for one pass over an image. The caller
// sets `cursor` to 0 before the first row and then asks for rows in strictly
// increasing order, each at most once, always with the same cursor; rows
// may be skipped. The points must stand grouped by row in rising row order,
// the first and last point of a group giving the first and last column.
void GetRowRange(const kelFilterContext *context, int32_t width, int32_t row, uint32_t &cursor, int32_t &start,
                 int32_t &end);

// List form (`pointList`): the whole row when there is no list, otherwise
// GetRowRangeFromList. Keeps nothing between calls; rows in any order.
void GetListRowRange(const kelFilterContext *context, int32_t width, int32_t row, int32_t &start, int32_t &end);

// Searches the list from its first item for the row's first run of points;
// the first and last item of that run give the span. The row order in the
// list is free; a row's later runs are not looked at.
void GetRowRangeFromList(const TList *list, int32_t row, int32_t &start, int32_t &end);

// The run of items that begins at `index`, a valid index: its first and last
// item give the span, and the answer is the index just past the run.
int32_t ReadListRun(const TList *list, int32_t index, int32_t &start, int32_t &end);
