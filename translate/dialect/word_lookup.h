// Exact look-up of a word in a table sorted by its first column.
#pragma once

#include <algorithm>
#include <iterator>
#include <string_view>

#include "common/word_order.h"

namespace vexa::dialect {

// The row whose `loadWord` equals `word`, or nullptr.
template <typename Row, std::size_t N>
constexpr const Row* FindWord(const Row (&table)[N], std::string_view word) {
    const Row* row = std::lower_bound(std::begin(table), std::end(table), word,
                                      [](const Row& r, std::string_view w) { return WordBefore(r.loadWord, w); });
    return row != std::end(table) && row->loadWord == word ? row : nullptr;
}

template <typename Row, std::size_t N>
constexpr bool SortedByLoadWord(const Row (&table)[N]) {
    return std::is_sorted(std::begin(table), std::end(table),
                          [](const Row& a, const Row& b) { return a.loadWord < b.loadWord; });
}

}  // namespace vexa::dialect
