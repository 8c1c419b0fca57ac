#include "translate/frame/word_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vexa {
namespace {

struct Row {
    std::string_view word;
    int value;
};

// Words that are prefixes of one another, so that a look-up that stops at
// the first partial match shows.
constexpr Row table[] = {{"ADD", 1}, {"ADDC", 2}, {"AND", 3}, {"LD", 4}, {"LDD", 5}, {"LDDR", 6}, {"X", 7}};
static_assert(SortedBy<&Row::word>(table));
constexpr std::string_view words[] = {"A", "AF", "HL", "SP"};
static_assert(Sorted(words));
// The checks see a row out of order, in byte order (lower case after upper).
constexpr Row unsorted[] = {{"B", 1}, {"A", 2}};
static_assert(!SortedBy<&Row::word>(unsorted));
constexpr std::string_view lowerFirst[] = {"a", "B"};
static_assert(!Sorted(lowerFirst));

TEST(WordTable, FindsEveryWordExactly) {
    for (const Row& row : table) {
        const Row* found = FindWord<&Row::word>(table, row.word);
        ASSERT_NE(found, nullptr) << row.word;
        EXPECT_EQ(found, &row);
        EXPECT_EQ(FindWord<&Row::word>(table, std::string(row.word) + "X"), nullptr) << row.word;
    }
    EXPECT_EQ(FindWord<&Row::word>(table, "add"), nullptr);  // words are compared upper-cased
    EXPECT_EQ(FindWord<&Row::word>(table, "NOP"), nullptr);
    EXPECT_EQ(FindWord<&Row::word>(table, "ZZ"), nullptr);    // past the last row
    EXPECT_EQ(FindWord<&Row::word>(table, ""), nullptr);
    for (std::string_view word : words) EXPECT_TRUE(HoldsWord(words, word)) << word;
    EXPECT_FALSE(HoldsWord(words, "H"));
    EXPECT_FALSE(HoldsWord(words, "hl"));
}

}  // namespace
}  // namespace vexa
