// The vocabulary of operand conversion: one row per line.
#pragma once

#include <iterator>
#include <string_view>

#include "translate/frame/word_table.h"

namespace vexa::dialect {

// What a rule of the expression scan looks at, at the scan position.
enum class ExpressionMatch {
    DigitRun,           // a digit: the whole run, then a trailing "." or "$"
    BaseMark,           // one of `characters` followed by a single quote
    CharacterConstant,  // a single quote and the one character after it
    Symbol,             // the character `characters`, replaced by `moveForm`
};

struct ExpressionRule {
    ExpressionMatch match;
    std::string_view characters;
    std::string_view moveForm;
};

// First match wins. The digit run stays first: a full stop that ends a run of
// digits is a decimal mark, only any other full stop is the location counter.
constexpr ExpressionRule expressionRules[] = {
    {ExpressionMatch::DigitRun, "", ""},              //  1  123.  12$
    {ExpressionMatch::BaseMark, "D", "10'"},          //  2  D'
    {ExpressionMatch::BaseMark, "QO", "8'"},          //  3  Q'  O'
    {ExpressionMatch::BaseMark, "B", "2'"},           //  4  B'
    {ExpressionMatch::BaseMark, "HX", "16'"},         //  5  H'  X'
    {ExpressionMatch::CharacterConstant, "'", ""},    //  6  'c  ->  "c"
    {ExpressionMatch::Symbol, "&", ".AND."},          //  7
    {ExpressionMatch::Symbol, "!", ".OR."},           //  8
    {ExpressionMatch::Symbol, "~", ".NOT."},          //  9
    {ExpressionMatch::Symbol, ".", "APC"},            // 10  location counter (after the digit run)
};
static_assert(std::size(expressionRules) == 10);

// The four characters that open a register form, and what they become.
struct RegisterFormRow {
    std::string_view loadForm;
    std::string_view moveForm;
    bool keepsDisplacement;  // the rest of the operand follows, converted
};

constexpr RegisterFormRow registerForms[] = {
    {"$(C)", "${C}", false},  // port through register C
    {"(HL)", "{HL}", false},
    {"(DE)", "{DE}", false},
    {"(BC)", "{BC}", false},
    {"(SP)", "{SP}", false},
    {"(IX)", "{IX}", true},   // indexed: displacement follows
    {"(IY)", "{IY}", true},
};
static_assert(std::size(registerForms) == 7);

struct WordRow {
    std::string_view loadWord;
    std::string_view moveWord;
};

// Conditions that the two dialects spell differently (sorted); the others pass.
constexpr WordRow conditionTable[] = {
    {"SC", "PL"},
    {"SS", "MI"},
};
static_assert(std::size(conditionTable) == 2);
static_assert(SortedBy<&WordRow::loadWord>(conditionTable));

}  // namespace vexa::dialect
