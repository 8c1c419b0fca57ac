#include "translate/zilog/operands.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vexa::zilog {
namespace {

struct Case {
    std::string_view zilog;
    std::string_view vexa;
    int fault = 0;  // where the conversion reports a form it cannot carry over
};

using Conversion = int (*)(LineText&, Notation);

int ConvertValue(LineText& text, Notation notation) { return ConvertExpression(text, notation); }
int ConvertTruth(LineText& text, Notation notation) { return ConvertExpression(text, notation, ExpressionUse::Condition); }

std::string Apply(Conversion conversion, std::string_view text) {
    LineText converted(text);
    conversion(converted, Notation::Zilog);
    return converted.Str();
}

std::string Apply(void (*conversion)(LineText&), std::string_view text) {
    LineText converted(text);
    conversion(converted);
    return converted.Str();
}

// Converts each case and checks both the text and the fault position.
void ExpectConversions(Conversion conversion, std::initializer_list<Case> cases, Notation notation = Notation::Zilog) {
    for (const Case& c : cases) {
        LineText converted(c.zilog);
        const int fault = conversion(converted, notation);
        EXPECT_EQ(converted.View(), c.vexa) << c.zilog;
        EXPECT_EQ(fault, c.fault) << c.zilog;
    }
}

TEST(ConvertExpression, NumbersWithRadixSuffixes) {
    ExpectConversions(ConvertValue, {
        {"0FFH", "16'FF"},      {"00FFH", "16'0FF"},   {"0H", "16'0"},      {"0A5H", "16'A5"},
        {"0A5DH", "16'A5D"},    {"1DH", "16'1D"},      {"1BH", "16'1B"},    {"1FX", "16'1F"},
        {"1010B", "2'1010"},    {"17Q", "8'17"},       {"17O", "8'17"},     {"99D", "10'99"},
        {"99", "99"},           {"12B", "12B"},        {"19Q", "19Q", 3},   {"1AD", "1AD"},
        {"8O", "8O", 2},        {"0", "0"},            {"100H+1", "16'100+1"},
        {"2*10B", "2*2'10"},    {"LOOP1", "LOOP1"},
        {"1B2", "1B2"},         {"10BH", "16'10B"},    {"0FH-0AH", "16'F-16'A"},
    });
}

TEST(ConvertExpression, NamesAreUnitsAndDollarHexIsANumber) {
    ExpectConversions(ConvertValue, {
        // Digits and radix letters inside a name belong to the name.
        {"C26D", "C26D"}, {"SAR0H", "SAR0H"}, {"ADD16X", "ADD16X"}, {"LOOP2B", "LOOP2B"},
        {"L1H", "L1H"}, {"X2D", "X2D"}, {"LABEL_1?+1", "LABEL_1?+1"}, {"A1+0FH", "A1+16'F"},
        // "$" and hexadecimal digits: the digits as written.
        {"$FF", "16'FF"}, {"$0FF", "16'0FF"}, {"$C3A0", "16'C3A0"}, {"$1F+$", "16'1F+APC"},
        {"$-2", "APC-2"}, {"$", "APC"},
        // Forms that no conversion carries over are reported where they start.
        {"$LOOP", "APCLOOP", 1}, {"1+$FFG", "1+16'FFG", 6}, {"12G", "12G", 3}, {"X+0FFHH", "X+16'FFH", 7},
    });
}

TEST(ConvertExpression, ExtendedNotationNumbersNamesAndOperators) {
    ExpectConversions(ConvertValue, {
        {"%0101", "2'0101"}, {"0B0101", "2'0101"}, {"0X1F", "16'1F"}, {"#1F", "16'1F"}, {"$1F", "16'1F"},
        {"X+%11", "X+2'11"}, {"(%1)", "(2'1)"},
        {"0B1H", "16'B1"},     // a suffix number whose digits begin 0B
        {"0BH", "16'B"},
        {"_START+1", "_START+1"}, {".LOOP", "?LOOP"}, {"@TEMP", "??TEMP"}, {"X.SHR.2", "X.SR.2"},
        {"A1_2H", "A1_2H"}, {".5", ".5"},
        {"DISPLAY_6 + 1", "DISPLAY_6 + 1"}, {"1<<4", "1.SL.4"}, {"X>>8", "X.SR.8"}, {"A|B", "A.OR.B"},
        {"~MASK", ".NOT.MASK"}, {"A&B", "A.AND.B"}, {"\"x\"", "\"x\""}, {"'x'", "\"x\""},
        // Operators that VEXA has no word for, and texts, are marked.
        {"A^B", "A.OR.B", 2}, {"A%4", "A%4", 2}, {"A<=B", "A.LT..EQ.B", 2}, {"\"AB\"", "\"AB\"", 1},
        {"0X1FG", "16'1FG", 5}, {"%102", "2'102", 4},
    }, Notation::Extended);
    // Without the option these stay as written, and what Zilog's notation has no use for is marked.
    ExpectConversions(ConvertValue, {
        {"_START", "_START"}, {"A|B", "A|B", 2}, {"#1F", "#1F", 1}, {"%0101", "%0101", 1}, {"\"AB\"", "\"AB\"", 1},
    });
}

TEST(ConvertExpression, RadixLettersCharactersOperatorsAndWords) {
    ExpectConversions(ConvertValue, {
        {"H'1F", "16'1F"},
        {"X'1F", "16'1F"},
        {"B'101", "2'101"},
        {"D'99", "10'99"},
        {"Q'17", "8'17"},
        {"O'17", "8'17"},
        {"H'fF", "16'fF"},
        {"H'1F'", "16'1F\"", 5},   // a quote after the digits stays, and opens a constant that is not closed
        {"D'1A", "10'1A"},
        {"B'2", "B\"2", 2},        // no binary digit: the quote opens a constant that is not closed
        {"Z'1", "Z\"1", 2},
        {"'a'", "\"a\""},
        {"'\"'", "\"\"\"\""},   // a double quote stands doubled
        {"'ab'", "\"a\"\"", 1},  // a text of several characters: no character constant stands for it
        {"1+'AB'", "1+\"A\"\"", 3},
        {"'", "\"", 1},
        {"'A'+1", "\"A\"+1"},
        {"$+3", "APC+3"},
        {"LABEL&0FH", "LABEL.AND.16'F"},
        {"A<>B", "A.LT..GT.B", 2},  // one operator for the assemblers that read it, two in VEXA: marked
        {"A^B\\C=D", "A.OR.B.NOT.C.EQ.D", 2},  // "^" is exclusive OR for today's assemblers: marked
        {"X.SHR.2", "X.SR.2"},
        {"X.SHL.2", "X.SL.2"},
        {"A.UGT.B", "A.HI.B"},
        {"A.ULT.B", "A.LO.B"},
        {"A.MOD.B", "A.MOD.B"},
        {"A.SHR", "A.SHR"},
        {"", ""},
    });
}

TEST(ConvertExpression, ComparisonsAreMarkedInValuesOnly) {
    // True is -1 for some assemblers and 1 for others; a condition only asks
    // whether it is 0.
    ExpectConversions(ConvertValue, {{"X=1", "X.EQ.1", 2}, {"A>B", "A.GT.B", 2}, {"1<2", "1.LT.2", 2}});
    ExpectConversions(ConvertTruth, {{"X=1", "X.EQ.1"}, {"A>B", "A.GT.B"}, {"1<2", "1.LT.2"}, {"A<>B", "A.LT..GT.B", 2}});
}

TEST(ConvertExpression, GrowthPastTheOldLineLengthLosesNothing) {
    std::string apc;
    for (int i = 0; i < 200; ++i) apc += "APC";
    EXPECT_EQ(Apply(ConvertValue, std::string(200, '$')), apc);
}

TEST(ConvertOperand, RegistersIndirectIndexedDirectAndImmediate) {
    ExpectConversions(ConvertOperand, {
        {"", ""},
        {"A", "A"},       {"HL", "HL"},       {"IX", "IX"},       {"AF", "AF"},     {"R", "R"},
        {"F", "#F"},      {"AF'", "#AF\"", 3},
        {"(C)", "${C}"},  {"(HL)", "{HL}"},   {"(DE)", "{DE}"},   {"(BC)", "{BC}"}, {"(SP)", "{SP}"},
        {"(IX+5)", "{IX}+5"},
        {"(IX)", "{IX}"},
        {"(IX-0AH)", "{IX}-16'A"},
        {"(IY+4)", "{IY}+4"},
        {"(IX+5", "#(IX+5"},  // not closed: no memory operand, and nothing is lost
        {"(LABEL+1)", "LABEL+1"},
        {"(1000H)", "16'1000"},
        {"LABEL+1", "#LABEL+1"},
        {"(1+2)/3", "#(1+2)/3"},
        {"()", "#()"},
        {"0FFH", "#16'FF"},
        {"'a'", "#\"a\""},
        // A fault is reported at its place in the operand as given.
        {"(IX+'AB')", "{IX}+\"A\"\"", 5},
        {"(LABEL+'XY')", "LABEL+\"X\"\"", 8},
        {"'XY'", "#\"X\"\"", 1},
    });
}

TEST(ConvertPort, PortsTakeADollarWhenParenthesised) {
    ExpectConversions(ConvertPort, {
        {"", ""}, {"(C)", "${C}"}, {"(10H)", "$16'10"}, {"(PORT+1)", "$PORT+1"}, {"10H", "16'10"}, {"C", "C"},
        {"(SAR0H)", "$SAR0H"}, {"($3F)", "$16'3F"}, {"('AB')", "$\"A\"\"", 2},
    });
}

TEST(ConvertCondition, ConditionCodes) {
    const Case cases[] = {
        {"Z", "EQ"}, {"NZ", "NE"}, {"C", "CS"}, {"NC", "CC"}, {"P", "PL"}, {"M", "MI"},
        {"PO", "PO"}, {"PE", "PE"}, {"X", "X"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Apply(ConvertCondition, c.zilog), c.vexa) << c.zilog;
}

}  // namespace
}  // namespace vexa::zilog
