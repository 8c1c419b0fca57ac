// Data lines: an image that starts with a return, so everything after it is
// one data area, written as strings, byte lists and fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode_line.h"
#include "disasm/data_lines.h"

namespace vexa::disasm::testing {
namespace {

// The lines written after the leading return, up to the symbol list.
std::vector<std::string> DataLines(const std::string& data) {
    const RunResult result = RunImage("PROG", "\xC9" + data, "Z\n8\n\nN\nY\n");
    EXPECT_EQ(result.status, 0) << result.console;
    const auto lines = Lines(result.output);
    std::vector<std::string> body;
    bool afterReturn = false;
    for (const std::string& line : lines) {
        if (afterReturn && line.empty()) break;
        if (afterReturn) body.push_back(line);
        if (line == "\tRET") afterReturn = true;
    }
    return body;
}

struct DataCase {
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(DataLines, StringsByteListsAndFills) {
    using S = std::string;
    const DataCase cases[] = {
        {"Hello\r\nA", {"\t.ASCII\t\"Hello<16'D>\"", "\t.8\t16'A,\"A\""}},
        {"AB<", {"\t.ASCII\t\"AB<16'3C>\""}},
        {"A", {"\t.ASCII\t\"A\""}},
        {" ", {"\t.ASCII\t\" \""}},
        {S("\x00" "AB\"", 4), {"\t.8\t16'0,\"A\",\"B\",16'22"}},
        {"<<", {"\t.FILL.8\t16'2,16'3C"}},
        {"<A", {"\t.8\t16'3C,\"A\""}},
        {S("\x00<", 2), {"\t.8\t16'0,\"<\""}},
        {"A\"B", {"\t.ASCII\t\"A<16'22>\"", "\t.ASCII\t\"B\""}},
        {"A\x7F", {"\t.ASCII\t\"A<16'7F>\""}},
        {"\x7F", {"\t.FILL.8\t16'1,16'7F"}},
        {S(9, '\xFF'), {"\t.FILL.8\t16'8,16'FF", "\t.FILL.8\t16'1,16'FF"}},
        {S(9, 'A'), {"\t.ASCII\t\"AAAAAAAA\"", "\t.ASCII\t\"A\""}},
        {S("\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90\x91\x92\x93"),
         {"\t.8\t16'80,16'81,16'82,16'83,16'84,16'85,16'86,16'87",
          "\t.8\t16'88,16'89,16'8A,16'8B,16'8C,16'8D,16'8E,16'8F", "\t.8\t16'90,16'91,16'92,16'93"}},
    };
    for (const DataCase& c : cases) EXPECT_EQ(DataLines(c.bytes), c.lines) << c.bytes;
}

// The passes take at most eight bytes a line; a longer line's operand is
// cut at the capacity of a line's field, not written past it.
TEST(DataLines, AnOperandLongerThanAFieldIsCut) {
    std::vector<std::uint8_t> bytes;
    std::string whole = "16'80";
    for (int b = 0x80; b < 0x90; ++b) {
        bytes.push_back(static_cast<std::uint8_t>(b));
        if (b > 0x80) whole += ",16'" + std::string(1, "0123456789ABCDEF"[b >> 4]) + "0123456789ABCDEF"[b & 15];
    }
    const DataLine line = BuildDataLine(bytes, static_cast<int>(bytes.size()));
    EXPECT_EQ(line.length, 16);
    EXPECT_EQ(line.mnemonic, ".8");
    EXPECT_EQ(line.operand.View(), whole.substr(0, 60));
}

TEST(DataLines, InImageLabelSplitsDataAndStandsOnItsOwnLine) {
    // LD HL,5 points at the second data byte; a jump target in data neither
    // splits nor gets a label line.
    const std::string image("\x21\x05\x00\xC9\x0D" "AB\xC3\x07\x00", 10);
    const RunResult result = RunImage("PROG", image, "Z\n8\n\nN\nY\n");
    const auto lines = Lines(result.output);
    const std::vector<std::string> expected = {"\tMOVE\t#T_5,HL", "\tRET", "\t.FILL.8\t16'1,16'D", "T_5:",
                                               "\t.ASCII\t\"AB<16'C3>\"", "\t.8\t16'7,16'0", ""};
    const auto at = std::find(lines.begin(), lines.end(), "\tMOVE\t#T_5,HL");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(expected.size())), expected);
}

}  // namespace
}  // namespace vexa::disasm::testing
