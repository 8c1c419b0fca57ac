// The vocabulary of operand conversion: one row per line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// The characters at which a rule's match may begin.
constexpr bool RuleBeginsWith(const ExpressionRule& rule, char ch) {
    switch (rule.match) {
        case ExpressionMatch::DigitRun:
            return ch >= '0' && ch <= '9';
        case ExpressionMatch::BaseMark:
            return rule.characters.find(ch) != std::string_view::npos;
        case ExpressionMatch::CharacterConstant:
        case ExpressionMatch::Symbol:
            return ch == rule.characters.front();
    }
    return false;
}

// The scan looks at every character of an expression, so it finds the one
// rule that may match there in this table rather than trying the rules in
// turn: for every character the index of that rule, or kNoExpressionRule.
constexpr std::uint8_t kNoExpressionRule = 0xFF;
constexpr std::array<std::uint8_t, 256> expressionRuleByCharacter = [] {
    std::array<std::uint8_t, 256> rules{};
    rules.fill(kNoExpressionRule);
    for (std::size_t rule = 0; rule < std::size(expressionRules); ++rule) {
        for (int ch = 0; ch < 256; ++ch) {
            if (RuleBeginsWith(expressionRules[rule], static_cast<char>(ch))) rules[static_cast<std::size_t>(ch)] = static_cast<std::uint8_t>(rule);
        }
    }
    return rules;
}();

// No character begins two rules, so the one rule of a character is also the
// first that matches there.
constexpr bool EachCharacterBeginsOneRuleAtMost() {
    for (int ch = 0; ch < 256; ++ch) {
        int rules = 0;
        for (const ExpressionRule& rule : expressionRules) rules += RuleBeginsWith(rule, static_cast<char>(ch)) ? 1 : 0;
        if (rules > 1) return false;
    }
    return true;
}
static_assert(EachCharacterBeginsOneRuleAtMost());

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
