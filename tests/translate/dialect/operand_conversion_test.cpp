#include "translate/dialect/operand_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::dialect {
namespace {

struct Case {
    const char* load;
    const char* move;
};

std::string Converted(void (*conversion)(LineText&), const std::string& load) {
    LineText text(load);
    conversion(text);
    return text.Str();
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
        {"H'ZZ", "16'ZZ"},           // digits after a mark are not checked
        {"LAB2", "LAB2"},            // digits inside a name without a mark stay
        {"HEAD", "HEAD"},            // base letters without a quote stay
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Converted(ConvertExpression, c.load), c.move) << c.load;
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
    };
    for (const Case& c : cases) EXPECT_EQ(Converted(ConvertExpression, c.load), c.move) << c.load;
}

TEST(ConvertExpression, CharacterConstants) {
    const Case cases[] = {
        {"'a", "\"a\""},              // the character keeps its case
        {"'\"", "\"\"\"\""},          // a double quote as a character constant
        {"AB+'", "AB+'"},             // a quote as the last character stays
        {"'", "'"},
        {"''", "\"'\""},              // the quote itself as the character
        {"'1.", "\"1\"APC"},          // the carried character is not read again
        {"'D'1", "\"D\"\"1\""},       // a quote after a constant starts the next one
        {"' +1", "\" \"+1"},
        {"'&", "\"&\""},
        {"16'FF", "16\"F\"F"},        // a number already in the MOVE form is not recognised
    };
    for (const Case& c : cases) EXPECT_EQ(Converted(ConvertExpression, c.load), c.move) << c.load;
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
        {"AF'", "AF'"},  // not a listed register; its quote is the last character
        {"(HL)", "{HL}"},
        {"(DE)", "{DE}"},
        {"(BC)", "{BC}"},
        {"(SP)", "{SP}"},
        {"(HL)+3", "{HL}"},  // whatever follows a plain register form is dropped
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
    for (const Case& c : cases) EXPECT_EQ(Converted(ConvertOperand, c.load), c.move) << c.load;
}

TEST(ConvertCondition, OnlyTheTwoDifferentNamesChange) {
    const Case cases[] = {
        {"SC", "PL"}, {"SS", "MI"}, {"NE", "NE"}, {"CS", "CS"}, {"EQ", "EQ"}, {"S", "S"}, {"SCX", "SCX"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Converted(ConvertCondition, c.load), c.move) << c.load;
}

}  // namespace
}  // namespace vexa::dialect
