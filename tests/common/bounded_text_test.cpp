/*
 * Pins down a text with a fixed capacity and positions that count from one, by building small
 * texts, editing them and reading the result back. What does not fit is dropped at the end without
 * an error, so the expected strings show the cut directly. Replace has no table of its own: it is
 * held to the result of Delete followed by Insert on an equal text.
 */
#include "common/bounded_text.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

TEST(BoundedText, AssignKeepsFirstCharactersAndAppendDropsExcess) {
    BoundedText text(5, "ABCDEFG");
    EXPECT_EQ(text.View(), "ABCDE");
    text.Assign("XY");
    text.Append("1234");
    EXPECT_EQ(text.View(), "XY123");
    text.Append('Z');
    EXPECT_EQ(text.View(), "XY123");
    // A capacity out of range is clamped to 1 to 255, not refused: 0 gives 1 and 999 gives 255.
    EXPECT_EQ(BoundedText(0).Capacity(), 1);
    EXPECT_EQ(BoundedText(999).Capacity(), 255);
}

TEST(BoundedText, PositionsCountFromOne) {
    BoundedText text(20, "HELLO");
    EXPECT_EQ(text.At(1), 'H');
    EXPECT_EQ(text.At(5), 'O');
    EXPECT_EQ(text.At(0), '\0');
    EXPECT_EQ(text.At(6), '\0');
    EXPECT_EQ(text.Find("L"), 3);
    // The second argument is the position where the search starts, and that position counts: the L
    // at 4 is found from 4. Since positions start at one, 0 is free to mean not found.
    EXPECT_EQ(text.Find("L", 4), 4);
    EXPECT_EQ(text.Find("Z"), 0);
}

TEST(BoundedText, DeleteAndInsertInPlace) {
    struct Case {
        int capacity;
        const char* start;
        int deletePos, deleteCount;
        int insertPos;
        const char* insert;
        const char* expected;
    };
    // In the first rows Delete leaves " A,B" and Insert puts MOVE before it, eight characters in
    // all. They fit a capacity of 8 exactly, while 7 loses the B.
    const Case cases[] = {
        {20, "LD A,B", 1, 2, 1, "MOVE", "MOVE A,B"},
        {8, "LD A,B", 1, 2, 1, "MOVE", "MOVE A,B"},
        {7, "LD A,B", 1, 2, 1, "MOVE", "MOVE A,"},      // the tail is pushed out
        {4, "ABCD", 5, 1, 2, "XYZW", "AXYZ"},           // nothing left of the tail
        {10, "ABC", 2, 50, 3, "Q", "AQ"},               // delete clipped to the text; insert past end appends
        {10, "ABC", 0, 1, 4, "D", "ABCD"},              // delete outside the text does nothing
    };
    for (const Case& c : cases) {
        BoundedText text(c.capacity, c.start);
        text.Delete(c.deletePos, c.deleteCount);
        text.Insert(c.insertPos, c.insert);
        EXPECT_EQ(text.View(), c.expected) << c.start << " / " << c.insert;
    }
}

TEST(BoundedText, FullCapacityInsertLosesLastCharacters) {
    BoundedText text(255, std::string(255, 'x'));
    text.Insert(1, "AB");
    EXPECT_EQ(text.Length(), 255);
    EXPECT_EQ(text.At(1), 'A');
    EXPECT_EQ(text.At(3), 'x');
    text.ToUpper();
    EXPECT_EQ(text.At(255), 'X');
}

TEST(BoundedText, ReplaceIsDeleteThenInsert) {
    // Every position, count and insertion length around the edges of a text
    // that is full, nearly full or short.
    const std::string_view insertions[] = {"", "a", "bc", "def", "ghijkl"};
    // The ranges run past both ends on purpose, with positions 0 and -1, counts below zero and
    // insertions longer than the capacity, so Replace must ignore or clip just as the two separate
    // steps do.
    for (int capacity : {1, 4, 7}) {
        for (std::string_view start : {"", "PQ", "PQRS", "PQRSTUV"}) {
            for (int position = -1; position <= 9; ++position) {
                for (int count = -1; count <= 8; ++count) {
                    for (std::string_view insertion : insertions) {
                        BoundedText expected(capacity, start);
                        expected.Delete(position, count);
                        expected.Insert(position, insertion);
                        BoundedText replaced(capacity, start);
                        replaced.Replace(position, count, insertion);
                        ASSERT_EQ(replaced.View(), expected.View())
                            << capacity << " " << start << " " << position << " " << count << " " << insertion;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace vexa
