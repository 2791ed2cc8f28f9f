// The one owner of a system resource: a handle, a GDI object, a COM
// interface, whatever one close function gives back. Move-only; the
// resource is closed once, when its owner goes, is reset, or is assigned
// another; release() hands it on unclosed.
//
// `Close` is a function of ours (an address the compiler can take as a
// constant, which an imported system function is not everywhere).
// `Emptiness` says what an owner holds when it owns nothing and which
// values it owns: by default the value-initialised one (null) is nothing.
#pragma once

#include <utility>

template <typename T, T Empty = T{}>
struct EmptyValue {
    static constexpr T empty() { return Empty; }
    static bool owns(T value) { return value != Empty; }
};

template <typename T, auto Close, typename Emptiness = EmptyValue<T>>
class UniqueAny {
public:
    UniqueAny() = default;
    explicit UniqueAny(T value) : value_(value) {}
    ~UniqueAny() { reset(); }

    UniqueAny(UniqueAny &&other) noexcept : value_(other.release()) {}
    UniqueAny &operator=(UniqueAny &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueAny(const UniqueAny &) = delete;
    UniqueAny &operator=(const UniqueAny &) = delete;

    T get() const { return value_; }
    // For an owned interface pointer.
    T operator->() const { return value_; }
    explicit operator bool() const { return Emptiness::owns(value_); }

    // For the out-parameter of a call that makes the resource: what was
    // owned is closed first.
    T *put()
    {
        reset();
        return &value_;
    }
    // The resource, still open, handed to the caller.
    T release() { return std::exchange(value_, Emptiness::empty()); }
    void reset(T value = Emptiness::empty())
    {
        if (Emptiness::owns(value_))
            Close(value_);
        value_ = value;
    }

private:
    T value_ = Emptiness::empty();
};
