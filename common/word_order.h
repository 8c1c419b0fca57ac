// The order of words in the sorted vocabulary tables: the byte order of
// std::string_view's operator<, written as a loop that the compiler inlines.
// The translators look up a few short words for every operand, and a library
// comparison call per probe of a binary search costs more than the search.
#pragma once

#include <cstddef>
#include <string_view>

namespace vexa {

constexpr bool WordBefore(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

}  // namespace vexa
