// Clipping a selected span to the row it belongs to. The selection services
// pass the host's column numbers on as they stand, and the interface leaves
// what a filter makes of a span that reaches past the row to the filter.
// Two readings are in use, and each filter keeps the one its hosts have
// always seen:
//
//   span          ClipSigned          ClipUnsigned (a negative number reads huge)
//   -4 .. 3       0 .. 3              nothing
//   w-2 .. w+10   w-2 .. w-1          w-2 .. w-1
//   9 .. 4        nothing             nothing
#pragma once

#include <cstddef>
#include <cstdint>

// Columns `first` to `last` inclusive, both inside the row; nothing when
// first lies beyond last.
struct ColumnSpan {
    int64_t first;
    int64_t last;
    bool IsEmpty() const { return first > last; }
    size_t Count() const { return IsEmpty() ? 0 : size_t(last - first + 1); }
};

// Raises the start to column 0 and lowers the end to the row's last column.
ColumnSpan ClipSigned(int32_t start, int32_t end, int32_t width);
// Compares start, end and column numbers as unsigned numbers, so a negative
// start lies beyond every end and selects nothing.
ColumnSpan ClipUnsigned(int32_t start, int32_t end, int32_t width);
