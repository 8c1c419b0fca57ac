// The vocabulary of operand conversion: one row per line.
#pragma once

#include <iterator>
#include <string_view>

#include "translate/frame/word_table.h"

namespace vexa::dialect {

// A base mark: the letter that stands before a quote and the digits, the
// MOVE prefix of the same base, and the base (which digits it has).
struct BaseMarkRow {
    char letter;
    std::string_view moveForm;
    int base;
};

constexpr BaseMarkRow baseMarks[] = {
    {'B', "2'", 2},
    {'D', "10'", 10},
    {'H', "16'", 16},
    {'O', "8'", 8},
    {'Q', "8'", 8},
    {'X', "16'", 16},
};
static_assert(std::size(baseMarks) == 6);

// The decimal prefix that replaces the full stop after a decimal number.
constexpr std::string_view kDecimalPrefix = "10'";
// The letter that a numeric local label gets in front.
constexpr char kLocalLabelLetter = 'A';

// The logical operators, a character each, and their dotted words.
struct OperatorRow {
    char loadForm;
    std::string_view moveForm;
};

constexpr OperatorRow operatorTable[] = {
    {'!', ".OR."},
    {'&', ".AND."},
    {'~', ".NOT."},
};
static_assert(std::size(operatorTable) == 3);

// The location counter: a full stop (that ends no decimal number) in the
// LOAD dialect, a word in the MOVE dialect.
constexpr std::string_view kLocationCounter = "APC";

// Characters that only the MOVE dialect writes in an operand: the braces of
// indirection, the width marks of jump targets (R8^, 16^) and the double
// quotes of its character constants.
constexpr std::string_view kMoveDialectCharacters = "{}^\"";

// The four characters that open a register form, and what they become.
struct RegisterFormRow {
    std::string_view loadForm;
    std::string_view moveForm;
    bool keepsDisplacement;  // an index register: a displacement may follow
};

constexpr RegisterFormRow registerForms[] = {
    {"$(C)", "${C}", false},  // port through register C
    {"(HL)", "{HL}", false},
    {"(DE)", "{DE}", false},
    {"(BC)", "{BC}", false},
    {"(SP)", "{SP}", false},
    {"(IX)", "{IX}", true},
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
