// Exact look-up of a word in a vocabulary table sorted by one of its
// columns (or in a sorted list of words), and the check that keeps such a
// table sorted at compile time.
//
// The translators look up a word or two for every statement and operand, so
// a look-up goes through a hash index that the compiler builds from the
// table: the word packed into one number, one multiplication, and mostly one
// comparison. The tables stay sorted, for the reader and for the tests.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "common/word_order.h"

namespace vexa {

// The longest word a table may hold: its characters fill one 64-bit number.
constexpr std::size_t kIndexedWordLength = 8;

// A word of at most kIndexedWordLength characters as one number: the first
// character in the lowest byte, zeros after the last. Two words of the same
// length are equal exactly when their numbers are (a word read from a line
// may hold a NUL character, so the length is compared too).
constexpr std::uint64_t PackedWord(std::string_view word) {
    const std::size_t n = word.size();  // at most kIndexedWordLength
    if (!std::is_constant_evaluated() && std::endian::native == std::endian::little && n >= 4) {
        // Two loads that overlap: the first four characters, and the last
        // four moved down to follow them.
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, word.data(), 4);
        std::memcpy(&tail, word.data() + n - 4, 4);
        return head | ((std::uint64_t{tail} >> (8 * (8 - n))) << 32);
    }
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        packed |= std::uint64_t{static_cast<unsigned char>(word[i])} << (8 * i);
    }
    return packed;
}

// An open-addressing hash index over the words of a table: slot -> row.
template <std::size_t N>
class WordIndex {
public:
    // Given a word longer than kIndexedWordLength, the index is not a
    // constant expression, and the table does not compile.
    template <typename Words>
    constexpr explicit WordIndex(const Words& words) {
        rows_.fill(kNoRow);
        for (std::size_t row = 0; row < N; ++row) {
            const std::string_view word = words(row);
            if (word.size() > kIndexedWordLength) TooLongForTheIndex();
            const std::uint64_t key = PackedWord(word);
            std::size_t slot = SlotOf(key);
            while (rows_[slot] != kNoRow) slot = (slot + 1) % kSlots;
            rows_[slot] = static_cast<std::uint16_t>(row);
            keys_[slot] = key;
            lengths_[slot] = static_cast<std::uint8_t>(word.size());
        }
    }

    // The row that holds `word`, or N.
    constexpr std::size_t Find(std::string_view word) const {
        if (word.size() > kIndexedWordLength) return N;
        const std::uint64_t key = PackedWord(word);
        for (std::size_t slot = SlotOf(key); rows_[slot] != kNoRow; slot = (slot + 1) % kSlots) {
            if (keys_[slot] == key && lengths_[slot] == word.size()) return rows_[slot];
        }
        return N;
    }

private:
    // At most half of the slots are taken, so that a probe mostly finds its
    // word or an empty slot at once.
    static constexpr std::size_t kSlots = std::bit_ceil(2 * N + 1);
    static constexpr std::uint16_t kNoRow = 0xFFFF;
    static_assert(N < kNoRow);

    static constexpr std::size_t SlotOf(std::uint64_t key) {
        // Fibonacci hashing: the high bits of the product mix every byte.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - std::countr_zero(kSlots))) % kSlots;
    }
    static void TooLongForTheIndex() {}

    std::array<std::uint64_t, kSlots> keys_{};
    std::array<std::uint16_t, kSlots> rows_{};
    std::array<std::uint8_t, kSlots> lengths_{};
};

// The index of a table by one of its columns, built once by the compiler.
template <auto Key, const auto& Table>
inline constexpr WordIndex<std::size(Table)> wordIndexOf{[](std::size_t row) { return std::string_view(Table[row].*Key); }};

template <const auto& Words>
inline constexpr WordIndex<std::size(Words)> wordListIndexOf{[](std::size_t row) { return std::string_view(Words[row]); }};

// The row of `Table` whose `Key` column equals `word`, or nullptr.
template <auto Key, const auto& Table>
constexpr const auto* FindWord(std::string_view word) {
    const std::size_t row = wordIndexOf<Key, Table>.Find(word);
    return row < std::size(Table) ? &Table[row] : nullptr;
}

// Whether a list of words holds `word`.
template <const auto& Words>
constexpr bool HoldsWord(std::string_view word) {
    return wordListIndexOf<Words>.Find(word) < std::size(Words);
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
