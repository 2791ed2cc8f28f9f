// The one error type of the bitmap object: every operation that cannot do
// what it was asked throws it, with a line that says what went wrong.
#pragma once

#include <stdexcept>

class BitmapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
