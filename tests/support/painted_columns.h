// The columns a test expects painted in each picture row, for filters that
// paint a selection, and the pictures they start from.
#pragma once

#include <vector>

class TestSection;

// The columns painted in one picture row, inclusive; first > last: none.
struct Columns {
    int first;
    int last;
};
constexpr Columns kNone = {1, 0};

inline std::vector<Columns> AllRows(int height, Columns columns)
{
    return std::vector<Columns>(height, columns);
}

// Every pixel of an 8- or 24-bit picture gets a value of its own (at 8 bits
// an index below 200, at 24 bits a colour), so that a painted, shifted or
// skipped pixel shows.
void FillDistinct(TestSection &image);
