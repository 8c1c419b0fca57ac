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
// the first partial match shows, and words of every length up to the
// longest a table may hold.
constexpr Row table[] = {{"ADD", 1},  {"ADDC", 2}, {"AND", 3},     {"INCLUDES", 4}, {"LD", 5},
                         {"LDD", 6},  {"LDDR", 7}, {"MACLIST", 8}, {"OUTIM", 9},    {"OUTIMR", 10}, {"X", 11}};
static_assert(SortedBy<&Row::word>(table));
constexpr std::string_view words[] = {"A", "AF", "HL", "SP"};
static_assert(Sorted(words));
// The checks see a row out of order, in byte order (lower case after upper).
constexpr Row unsorted[] = {{"B", 1}, {"A", 2}};
static_assert(!SortedBy<&Row::word>(unsorted));
constexpr std::string_view lowerFirst[] = {"a", "B"};
static_assert(!Sorted(lowerFirst));

const Row* Found(std::string_view word) { return FindWord<&Row::word, table>(word); }

TEST(WordTable, FindsEveryWordExactly) {
    for (const Row& row : table) {
        const Row* found = Found(row.word);
        ASSERT_NE(found, nullptr) << row.word;
        EXPECT_EQ(found, &row);
        EXPECT_EQ(Found(std::string(row.word) + "X"), nullptr) << row.word;
    }
    EXPECT_EQ(Found("add"), nullptr);  // words are compared upper-cased
    EXPECT_EQ(Found("NOP"), nullptr);
    EXPECT_EQ(Found("ZZ"), nullptr);
    EXPECT_EQ(Found(""), nullptr);
    // A word that a line may hold: longer than any row, or with a NUL byte.
    EXPECT_EQ(Found("LDDRLDDRLDDR"), nullptr);
    EXPECT_EQ(Found(std::string_view("LD\0", 3)), nullptr);
    for (std::string_view word : words) EXPECT_TRUE(HoldsWord<words>(word)) << word;
    EXPECT_FALSE(HoldsWord<words>("H"));
    EXPECT_FALSE(HoldsWord<words>("hl"));
    EXPECT_FALSE(HoldsWord<words>(std::string_view("A\0", 2)));
}

}  // namespace
}  // namespace vexa
