// The number of fields of a plain record (an aggregate: no constructors, no
// bases), found by the compiler: the most values it can be braced from.
// Code that must name every field of a record, as its serialisation does,
// holds itself to the record with it, so that a field added later cannot be
// left out without the build saying so.
#pragma once

#include <cstddef>
#include <utility>

namespace field_count_detail {

// Stands for a value of whatever type the field it initialises has.
struct AnyField {
    template <class T>
    operator T() const;
};

template <class Record, class... Fields>
constexpr auto Initialises(int) -> decltype(Record{std::declval<Fields>()...}, true)
{
    return true;
}

template <class Record, class... Fields>
constexpr bool Initialises(long)
{
    return false;
}

} // namespace field_count_detail

template <class Record, class... Fields>
constexpr std::size_t FieldCount()
{
    using field_count_detail::AnyField;
    if constexpr (field_count_detail::Initialises<Record, Fields..., AnyField>(0))
        return FieldCount<Record, Fields..., AnyField>();
    else
        return sizeof...(Fields);
}
