// The label checker on small outputs, each with one kind of fault or none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/label_check.h"

namespace vexa::testing {
namespace {

// Lines joined with CR LF, as the disassembler writes them.
std::string Text(const std::vector<std::string>& lines) {
    // Ends the last line with CR LF too, so no line is left open.
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The .LOC puts the first body line at 16'100, so a label there is well placed when its digits are
// 100.
const std::vector<std::string> kHeader = {"; HEADER", "", "\t.TITLE\tPROG_1.ASM", "\t.PROC\tZ80", "\t.LOC\t16'100", ""};

std::string Source(std::vector<std::string> body) {
    std::vector<std::string> lines = kHeader;
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("\t.END");
    lines.push_back("Lines/Symbols: 1/1");
    return Text(lines);
}

TEST(LabelCheck, CleanSourceAndListingHaveNoFindings) {
    // X_1 stands inside a quoted text, so it is no operand and needs no definition. O_F0 equates
    // to -16'10, which as a byte is F0, and .BLK.16 takes two bytes, so V_8002 follows V_8000.
    const std::string source = Source({"A_100:", "\tJUMP\t16^A_100", "\tMOVE\t#I_41,{IX}+O_F0", "\t.ASCII\t\"X_1<16'D>\"",
                                       "\t.8\t16'0,\"B\"", "", "O_F0\t=\t-16'10", "I_41\t=\t16'41", "\t.LOC\t16'8000",
                                       "V_8000:\t.BLK.16\t1", "V_8002:\t.BLK.8\t1", "\t.LOC\t16'38", "A_38:",
                                       "\tCALL\t16^A_38"});
    EXPECT_TRUE(CheckLabels(source).Empty()) << CheckLabels(source).Describe();
    // The three bytes at FFFE run past the top of memory: 16'FFFE + 3 wraps to 0001, where A_1
    // stands. A_7 occurs in a comment, which is no use.
    const std::string listing = Text({"\t\t\t\t.LOC\t16'FFFE", "\t\t\tA_FFFE:", "FFFE\tC3FEFF\t\t\tJUMP\t16^A_FFFE",
                                      "\t\t\tA_1:", "0001\t00\t\t\tNOP", "\t\t\tT_1\t=\t16'1",
                                      "0002\t21010000\t\tMOVE\t#T_1,HL\t; A_7"});
    EXPECT_TRUE(CheckLabels(listing).Empty()) << CheckLabels(listing).Describe();
}

TEST(LabelCheck, ReportsUndefinedDuplicatedAndMisplacedLabels) {
    // A_101 is used twice but expected once, in order of first use. T_100 does not define A_100:
    // the letter belongs to the name.
    const LabelFindings undefined = CheckLabels(Source({"\tJUMP\t16^A_101", "\tJUMP,NE\tR8^A_101", "T_100:",
                                                         "\tMOVE\t#T_100,HL", "\tJUMP\t16^A_100"}));
    EXPECT_EQ(undefined.undefined, (std::vector<std::string>{"A_101", "A_100"}));
    EXPECT_TRUE(undefined.duplicated.empty());

    // The second .LOC goes back to 16'8000, so both V_8000 stand where their digits say and
    // nothing is misplaced.
    const LabelFindings twice = CheckLabels(Source({"\t.LOC\t16'8000", "V_8000:\t.BLK.8\t1", "\t.LOC\t16'8000",
                                                     "V_8000:\t.BLK.16\t1", "I_5\t=\t16'5", "I_5\t=\t16'5"}));
    EXPECT_EQ(twice.duplicated, (std::vector<std::string>{"I_5", "V_8000"}));
    EXPECT_TRUE(twice.misplaced.empty());

    // The JUMP fills three bytes from 0100, so A_102 falls at 0103; -16'F is F1, not F0; V_38
    // fills two bytes, so the next label is at 3A.
    const LabelFindings misplaced = CheckLabels(Text({"\t\t\tA_100:", "0100\tC30201\t\t\tJUMP\t16^A_102",
                                                      "\t\t\tA_102:", "0103\t00\t\t\tNOP", "\t\t\tI_41\t=\t16'14",
                                                      "\t\t\tO_F0\t=\t-16'F", "\t\t\t\t.LOC\t16'38",
                                                      "\t\t\tV_38:\t.BLK.16\t1", "\t\t\tV_39:\t.BLK.8\t1"}));
    EXPECT_EQ(misplaced.misplaced,
              (std::vector<std::string>{"A_102 at 16'103", "I_41 = 16'14", "O_F0 = -16'F", "V_39 at 16'3A"}));
    EXPECT_TRUE(misplaced.undefined.empty());
}

}  // namespace
}  // namespace vexa::testing
