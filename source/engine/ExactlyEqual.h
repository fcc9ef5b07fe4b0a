#pragma once

#include <functional>

// True when a and b are the same number. For the comparisons that are meant to be exact: a glide
// that has reached its target, a setting unchanged since what was worked out from it, a check
// bit for bit. Where closeness is meant, compare against a tolerance instead.
template <typename T>
constexpr bool exactlyEqual (T a, T b) noexcept
{
    return std::equal_to<T>() (a, b);
}
