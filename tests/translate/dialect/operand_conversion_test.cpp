#include "translate/dialect/operand_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::dialect {
namespace {

struct Case {
    const char* load;
    const char* move;
    int fault = 0;  // the position the conversion returns
};

std::string Converted(int (*conversion)(LineText&), const std::string& load) {
    LineText text(load);
    conversion(text);
    return text.Str();
}

void ExpectConversions(int (*conversion)(LineText&), const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        LineText text(c->load);
        EXPECT_EQ(conversion(text), c->fault) << c->load;
        EXPECT_EQ(text.Str(), c->move) << c->load;
    }
}

template <std::size_t N>
void ExpectConversions(int (*conversion)(LineText&), const Case (&cases)[N]) {
    ExpectConversions(conversion, cases, cases + N);
}

TEST(ConvertExpression, NumbersGetTheirBasePrefix) {
    const Case cases[] = {
        {"D'1+D'2+D'3+D'4", "10'1+10'2+10'3+10'4"},  // the scan reaches the end of the grown text
        {"H'FF&H'0F", "16'FF.AND.16'0F"},
        {"X'FF", "16'FF"},
        {"Q'17", "8'17"},
        {"O'17", "8'17"},
        {"B'101", "2'101"},
        {"123.", "10'123"},
        {"LAB+10.", "LAB+10'10"},
        {"(10.+H'1)*2", "(10'10+16'1)*2"},
        {"1234", "1234"},            // no base mark: copied, read in the current base
        {"0FF+1", "0FF+1"},          // a number of the current base may hold letters
        {"h'ff", "16'ff"},           // the digit after the quote keeps its case
        {"LAB2", "LAB2"},            // digits inside a name without a mark stay
        {"HEAD", "HEAD"},            // base letters without a quote stay
        {"", ""},
    };
    ExpectConversions(ConvertExpression, cases);
}

// A malformed number is marked where it begins and stays as written: it
// never becomes another number.
TEST(ConvertExpression, MalformedNumbersAreMarked) {
    const Case cases[] = {
        {"1.2", "1.2", 1},             // a decimal point, not the decimal mark
        {"X+12.5", "X+12.5", 3},
        {"1.5", "1.5", 1},
        {"H'F.F", "16'F.F", 4},        // after the number: a term with no operator
        {"D'1.5", "10'1.5", 4},
        {"D'10.", "10'10.", 5},
        {"0FF.", "0FF.", 1},           // the decimal mark after hexadecimal digits
        {"1A$", "1A$", 1},
        {"H'ZZ", "H'ZZ", 1},           // digits that the base does not have
        {"B'102", "B'102", 1},
        {"Q'8", "Q'8", 1},
        {"D'A", "D'A", 1},
        {"H'", "H'", 1},               // no digits at all
        {"H'+1", "H'+1", 1},
        {"LAB1.", "LAB1.", 5},         // a name, then the location counter
        {"1+LAB1.", "1+LAB1.", 7},
        {"XH'12", "XH'12", 1},         // a base mark inside a name
    };
    ExpectConversions(ConvertExpression, cases);
}

// What only the MOVE dialect writes would change its meaning if it were
// read as the LOAD dialect: it is marked and stays as written.
TEST(ConvertExpression, FormsOfTheMoveDialectAreMarked) {
    const Case cases[] = {
        {"16'FF", "16'FF", 1},             // its base prefix
        {"16'01", "16'01", 1},
        {"10'5+H'1", "10'5+H'1", 1},
        {"H'1+16'0F", "16'1+16'0F", 5},    // converted up to the form
        {"\"a\"", "\"a\"", 1},               // its character constant
        {"APC+2", "APC+2", 1},             // its location counter
        {"X.AND.1", "X.AND.1", 2},         // its operators
        {".NOT.X", ".NOT.X", 1},
        {"R8^X", "R8^X", 3},               // its jump target marks
        {"16^X", "16^X", 3},
        {"{HL}", "{HL}", 1},               // its braces
        {"A1$", "A1$"},                    // a named local label: the same in both
        {"10", "10"},
    };
    ExpectConversions(ConvertExpression, cases);
}

TEST(ConvertExpression, LocalLabelsOperatorsAndLocationCounter) {
    const Case cases[] = {
        {"12$", "A12$"},
        {"1$+2$", "A1$+A2$"},
        {"123$", "A123$"},
        {"LOOP1$", "LOOP1$"},   // digits that continue a name are part of it
        {"_9$", "_9$"},
        {"A&B", "A.AND.B"},
        {"A!B", "A.OR.B"},
        {"~A", ".NOT.A"},
        {"~~A", ".NOT..NOT.A"},
        {".", "APC"},
        {".+2", "APC+2"},
        {"LAB-.", "LAB-APC"},
        {"(1)+(.)", "(1)+(APC)"},
        {"(1)(2)", "(1)(2)", 4},   // two terms with no operator between them
        {"1$.", "A1$.", 3},
    };
    ExpectConversions(ConvertExpression, cases);
}

TEST(ConvertExpression, CharacterConstants) {
    const Case cases[] = {
        {"'a", "\"a\""},              // the character keeps its case
        {"'\"", "\"\"\"\""},          // a double quote as a character constant
        {"AB+'", "AB+'"},             // a quote as the last character stays
        {"'", "'"},
        {"''", "\"'\""},              // the quote itself as the character
        {"' +1", "\" \"+1"},
        {"'&", "\"&\""},
        {"'1.", "\"1\".", 3},          // the carried character is not read again
        {"'D'1", "\"D\"'1", 3},         // two constants with no operator between them
        {"'ab", "\"a\"b", 3},
        {"AF'", "AF'", 1},             // a name, then a constant
    };
    ExpectConversions(ConvertExpression, cases);
}

TEST(ConvertExpression, GrowthPastTheOldLineLengthLosesNothing) {
    std::string load;
    for (int i = 0; i < 85; ++i) load += "&";  // 85 characters, each grows to five
    std::string expected;
    for (int i = 0; i < 85; ++i) expected += ".AND.";
    EXPECT_EQ(Converted(ConvertExpression, load), expected);

    std::string digits(254, '1');
    digits += ".";
    EXPECT_EQ(Converted(ConvertExpression, digits), "10'" + std::string(254, '1'));
}

TEST(ConvertOperand, RegisterFormsPrefixesAndExpressions) {
    const Case cases[] = {
        {"A", "A"},
        {"HL", "HL"},
        {"IY", "IY"},
        {"AF'", "AF'", 1},  // not a listed register: a name and a quote
        {"(HL)", "{HL}"},
        {"(DE)", "{DE}"},
        {"(BC)", "{BC}"},
        {"(SP)", "{SP}"},
        {"(HL)+3", "(HL)+3", 5},  // nothing may follow a plain register form
        {"$(C)X", "$(C)X", 5},
        {"(IX)5", "(IX)5", 5},    // a displacement begins with its sign
        {"(IX)+16'5", "(IX)+16'5", 6},
        {"{HL}", "{HL}", 1},
        {"${C}", "${C}", 2},
        {"#16'FF", "#16'FF", 2},
        {"$(C)", "${C}"},
        {"(IX)", "{IX}"},
        {"(IX)+D'5", "{IX}+10'5"},
        {"(IY)-2", "{IY}-2"},
        {"(IX)+'a", "{IX}+\"a\""},
        {"#H'FF", "#16'FF"},
        {"#'A", "#\"A\""},
        {"$H'FE", "$16'FE"},
        {"(1234)", "(1234)"},  // other parentheses stay parentheses
        {"(H'12)", "(16'12)"},
        {"(IX", "(IX"},
        {"LAB+1$", "LAB+A1$"},
        {"", ""},
        {"#", "#"},
        {"$", "$"},
        {".", "APC"},
    };
    ExpectConversions(ConvertOperand, cases);
}

TEST(ConvertCondition, OnlyTheTwoDifferentNamesChange) {
    const Case cases[] = {
        {"SC", "PL"}, {"SS", "MI"}, {"NE", "NE"}, {"CS", "CS"}, {"EQ", "EQ"}, {"S", "S"}, {"SCX", "SCX"}, {"", ""},
        {"PL", "PL", 1}, {"MI", "MI", 1},  // the MOVE dialect's names
    };
    ExpectConversions(ConvertCondition, cases);
}

}  // namespace
}  // namespace vexa::dialect
