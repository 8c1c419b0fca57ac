#include "translate/zilog/operands.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vexa::zilog {
namespace {

struct Case {
    std::string_view zilog;
    std::string_view vexa;
};

std::string Apply(void (*conversion)(LineText&), std::string_view text) {
    LineText converted(text);
    conversion(converted);
    return converted.Str();
}

TEST(TranslateExpression, NumbersWithRadixSuffixes) {
    const Case cases[] = {
        {"0FFH", "16'FF"},      {"00FFH", "16'0FF"},   {"0H", "16'0"},      {"0A5H", "16'A5"},
        {"0A5DH", "16'A5D"},    {"1DH", "16'1D"},      {"1BH", "16'1B"},    {"1FX", "16'1F"},
        {"1010B", "2'1010"},    {"17Q", "8'17"},       {"17O", "8'17"},     {"99D", "10'99"},
        {"99", "99"},           {"12B", "12B"},        {"19Q", "19Q"},      {"1AD", "1AD"},
        {"8O", "8O"},           {"0", "0"},            {"100H+1", "16'100+1"},
        {"2*10B", "2*2'10"},    {"L1H", "L16'1"},      {"X2D", "X10'2"},    {"LOOP1", "LOOP1"},
        {"1B2", "1B2"},         {"10BH", "16'10B"},    {"0FH-0AH", "16'F-16'A"},
    };
    for (const Case& c : cases) EXPECT_EQ(Apply(TranslateExpression, c.zilog), c.vexa) << c.zilog;
}

TEST(TranslateExpression, RadixLettersCharactersOperatorsAndWords) {
    const Case cases[] = {
        {"H'1F", "16'1F"},
        {"X'1F", "16'1F"},
        {"B'101", "2'101"},
        {"D'99", "10'99"},
        {"Q'17", "8'17"},
        {"O'17", "8'17"},
        {"H'fF", "16'fF"},
        {"H'1F'", "16'1F\""},   // a quote after the digits stays, and starts a constant
        {"D'1A", "10'1A"},
        {"B'2", "B\"2"},        // no binary digit: the quote starts a character constant
        {"Z'1", "Z\"1"},
        {"'a'", "\"a\""},
        {"'\"'", "\"\"\"\""},   // a double quote stands doubled
        {"'ab'", "\"a\"\""},     // the opening quote and the second character change; the last quote opens another
        {"'", "\""},
        {"'A'+1", "\"A\"+1"},
        {"$+3", "APC+3"},
        {"LABEL&0FH", "LABEL.AND.16'F"},
        {"A<>B", "A.LT..GT.B"},
        {"A^B\\C=D", "A.OR.B.NOT.C.EQ.D"},
        {"X.SHR.2", "X.SR.2"},
        {"X.SHL.2", "X.SL.2"},
        {"A.UGT.B", "A.HI.B"},
        {"A.ULT.B", "A.LO.B"},
        {"A.MOD.B", "A.MOD.B"},
        {"A.SHR", "A.SHR"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Apply(TranslateExpression, c.zilog), c.vexa) << c.zilog;
}

TEST(TranslateExpression, GrowthPastTheOldLineLengthLosesNothing) {
    std::string apc;
    for (int i = 0; i < 200; ++i) apc += "APC";
    EXPECT_EQ(Apply(TranslateExpression, std::string(200, '$')), apc);
}

TEST(TranslateOperand, RegistersIndirectIndexedDirectAndImmediate) {
    const Case cases[] = {
        {"", ""},
        {"A", "A"},       {"HL", "HL"},       {"IX", "IX"},       {"AF", "AF"},     {"R", "R"},
        {"F", "#F"},      {"AF'", "#AF\""},
        {"(C)", "${C}"},  {"(HL)", "{HL}"},   {"(DE)", "{DE}"},   {"(BC)", "{BC}"}, {"(SP)", "{SP}"},
        {"(IX+5)", "{IX}+5"},
        {"(IX)", "{IX}"},
        {"(IX-0AH)", "{IX}-16'A"},
        {"(IY+4)", "{IY}+4"},
        {"(IX+5", "{IX}+"},  // the last character is taken for the parenthesis
        {"(LABEL+1)", "LABEL+1"},
        {"(1000H)", "16'1000"},
        {"LABEL+1", "#LABEL+1"},
        {"(1+2)/3", "#(1+2)/3"},
        {"()", "#()"},
        {"0FFH", "#16'FF"},
        {"'a'", "#\"a\""},
    };
    for (const Case& c : cases) EXPECT_EQ(Apply(TranslateOperand, c.zilog), c.vexa) << c.zilog;
}

TEST(TranslatePort, PortsTakeADollarWhenParenthesised) {
    const Case cases[] = {
        {"", ""}, {"(C)", "${C}"}, {"(10H)", "$16'10"}, {"(PORT+1)", "$PORT+1"}, {"10H", "16'10"}, {"C", "C"},
    };
    for (const Case& c : cases) EXPECT_EQ(Apply(TranslatePort, c.zilog), c.vexa) << c.zilog;
}

TEST(TranslateCondition, ConditionCodes) {
    const Case cases[] = {
        {"Z", "EQ"}, {"NZ", "NE"}, {"C", "CS"}, {"NC", "CC"}, {"P", "PL"}, {"M", "MI"},
        {"PO", "PO"}, {"PE", "PE"}, {"X", "X"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Apply(TranslateCondition, c.zilog), c.vexa) << c.zilog;
}

}  // namespace
}  // namespace vexa::zilog
