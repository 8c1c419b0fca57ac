// Output lines: a line field appends several pieces at once, cut at its
// capacity exactly as when they are appended one by one; a line's fields may
// come as one text.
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

// A line whose fields come as one text lays out as the same line spelled
// field by field, in both layouts, and keeps its comment.
TEST(LineRecord, FieldsGivenAsTextLayOutAsFields) {
    LineRecord fields;
    fields.Clear(0x1234);
    fields.byteCount = 2;
    fields.codeBytes[0] = 0xED;
    fields.codeBytes[1] = 0x44;
    fields.mnemonic = "NEG";
    fields.operand1 = "A";
    fields.comment = "note";
    LineRecord asText = fields;
    asText.mnemonic = {};
    asText.operand1.Clear();
    const std::string text = "\tNEG\tA";
    asText.fieldsText = text;
    for (const bool listing : {false, true}) {
        BoundedText expected;
        BoundedText actual;
        AssembleLine(fields, listing, expected);
        AssembleLine(asText, listing, actual);
        EXPECT_EQ(actual.Str(), expected.Str()) << listing;
        EXPECT_NE(actual.Str().find("; note"), std::string::npos);
    }
}

}  // namespace
}  // namespace vexa::disasm
