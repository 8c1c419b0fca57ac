// Output lines: a line field appends several pieces at once, cut at its
// capacity exactly as when they are appended one by one; a line's fields may
// come as one text, which is written out as the fields would be.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/file_system.h"
#include "common/text_file.h"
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

// Collects what a writer writes.
class CollectedOutput : public OutputFile {
public:
    explicit CollectedOutput(std::string& text) : text_(text) {}
    void Write(std::string_view bytes) override { text_ += bytes; }
    bool Close() override { return true; }

private:
    std::string& text_;
};

// A line whose fields come as one text lays out as the same line spelled
// field by field, in both layouts, with its comment or without one, also
// when it is written out.
TEST(LineRecord, FieldsGivenAsTextLayOutAsFields) {
    for (const bool commented : {true, false}) {
        LineRecord fields;
        fields.Clear(0x1234);
        fields.byteCount = 2;
        fields.codeBytes[0] = 0xED;
        fields.codeBytes[1] = 0x44;
        fields.mnemonic = "NEG";
        fields.operand1 = "A";
        if (commented) fields.comment = "note";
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
            EXPECT_EQ(actual.Str().find("; note") != std::string::npos, commented);
            std::string written;
            TextWriter out(std::make_unique<CollectedOutput>(written));
            WriteOutputLine(asText, listing, out);
            ASSERT_TRUE(out.Close());
            EXPECT_EQ(written, expected.Str() + "\r\n") << listing << commented;
        }
    }
}

}  // namespace
}  // namespace vexa::disasm
