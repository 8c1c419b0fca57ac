// A line field appends several pieces at once; what passes its capacity is
// cut exactly as when the pieces are appended one by one.
#include <gtest/gtest.h>

#include <string>

#include "disasm/output_line.h"

namespace vexa::disasm {
namespace {

TEST(LineField, AppendingPiecesAtOnceCutsAsOneByOne) {
    const std::string filler(LineField::kCapacity - 6, 'x');
    const struct {
        std::string start;
        std::string a, b, c;
    } kCases[] = {
        {"", "16^", "A_", "1234"},         // fits
        {filler, "16^", "A_", "1"},        // fills the field exactly
        {filler, "#", "NAME_", "LONGER"},  // cut in the second piece
        {filler, "16^APC", "+", "1"},      // the first piece fills it
        {filler + "xxxxxx", "R8^", "A_", "2"},  // full before it starts
    };
    for (const auto& c : kCases) {
        LineField together;
        together = c.start;
        together.Append(std::string_view(c.a), std::string_view(c.b), std::string_view(c.c));
        LineField oneByOne;
        oneByOne = c.start;
        oneByOne += c.a;
        oneByOne += c.b;
        oneByOne += c.c;
        EXPECT_EQ(together.View(), oneByOne.View()) << c.a << c.b << c.c;
        EXPECT_LE(together.View().size(), static_cast<std::size_t>(LineField::kCapacity));
    }
}

}  // namespace
}  // namespace vexa::disasm
