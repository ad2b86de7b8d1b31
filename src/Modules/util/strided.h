// strided.h — a 1-based view of an array with its own element spacing, so that a caller can pass a
// row, a column or a section of a larger table to the numerical routines.
#pragma once
#include <cstddef>
#include <type_traits>
#include <vector>

namespace zoral {

template <class T>
struct Strided {
    T* data = nullptr;
    std::ptrdiff_t inc = 1;  // distance between elements, in elements

    Strided() = default;
    Strided(T* first, std::ptrdiff_t step = 1) : data(first), inc(step) {}
    Strided(std::vector<std::remove_const_t<T>>& v) : data(v.data()) {}
    template <class U = T, class = std::enable_if_t<std::is_const_v<U>>>
    Strided(const std::vector<std::remove_const_t<T>>& v) : data(v.data())
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Strided(const Strided<U>& other) : data(other.data), inc(other.inc)
    {
    }

    T& operator()(std::ptrdiff_t i) const { return data[(i - 1) * inc]; }  // element i, from 1
};

}  // namespace zoral
