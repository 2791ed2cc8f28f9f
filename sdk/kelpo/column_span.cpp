/*
 * Clips a column span to its row, in 64 bits so that width - 1 cannot overflow.
 */
#include "kelpo/column_span.h"

#include <algorithm>

ColumnSpan ClipSigned(int32_t start, int32_t end, int32_t width)
{
    return {std::max<int64_t>(start, 0), std::min<int64_t>(end, int64_t(width) - 1)};
}

ColumnSpan ClipUnsigned(int32_t start, int32_t end, int32_t width)
{
    // A start of -4 reads as 4294967292, past the row's last column.
    const int64_t first = static_cast<uint32_t>(start);
    const int64_t last = std::min<int64_t>(static_cast<uint32_t>(end), int64_t(static_cast<uint32_t>(width)) - 1);
    return {first, last};
}
