// Exact look-up of a word in a vocabulary table sorted by one of its
// columns (or in a sorted list of words), and the check that keeps such a
// table sorted at compile time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "common/word_order.h"

namespace vexa {

// The row whose `Key` column equals `word`, or nullptr; the table must be
// sorted by that column (SortedBy).
template <auto Key, typename Row, std::size_t N>
constexpr const Row* FindWord(const Row (&table)[N], std::string_view word) {
    const Row* row = std::lower_bound(std::begin(table), std::end(table), word,
                                      [](const Row& r, std::string_view w) { return WordBefore(r.*Key, w); });
    return row != std::end(table) && (*row).*Key == word ? row : nullptr;
}

// Whether a sorted list of words holds `word`.
template <std::size_t N>
constexpr bool HoldsWord(const std::string_view (&words)[N], std::string_view word) {
    return std::binary_search(std::begin(words), std::end(words), word, WordBefore);
}

template <auto Key, typename Row, std::size_t N>
constexpr bool SortedBy(const Row (&table)[N]) {
    return std::is_sorted(std::begin(table), std::end(table), [](const Row& a, const Row& b) { return WordBefore(a.*Key, b.*Key); });
}

template <std::size_t N>
constexpr bool Sorted(const std::string_view (&words)[N]) {
    return std::is_sorted(std::begin(words), std::end(words), WordBefore);
}

}  // namespace vexa
