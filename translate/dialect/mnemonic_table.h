// The instruction words of the LOAD dialect: the MOVE word where the two
// dialects differ (empty: the word stays) and the rule for the operands.
// Sorted by the LOAD word, one row per line; a word not listed stays as it
// is and takes no operands.
#pragma once

#include <iterator>
#include <string_view>

#include "translate/frame/word_table.h"

namespace vexa::dialect {

enum class OperandRule {
    None,            // no operands: anything that follows is left over
    RestUnchanged,   // operands copied as written
    SingleOperand,   // one operand converted
    ReversedPair,    // destination,source becomes source,destination
    Exchange,        // two operands converted, order kept
    BitOperand,      // operand:bit becomes operand:#bit
    DigitRotate,     // whatever the two operands, A{HL}
    Jump,            // relative or absolute mark, condition, target
    Return,          // condition
    DecrementJump,   // condition, counter register, target
};

struct MnemonicRow {
    std::string_view loadWord;
    std::string_view moveWord;
    OperandRule rule;
};

constexpr MnemonicRow mnemonicTable[] = {
    {"ADD", "", OperandRule::ReversedPair},
    {"ADDC", "", OperandRule::ReversedPair},
    {"AND", "", OperandRule::ReversedPair},
    {"ASR", "", OperandRule::SingleOperand},
    {"CALL", "", OperandRule::Jump},
    {"CLR", "", OperandRule::BitOperand},
    {"COMP", "", OperandRule::ReversedPair},
    {"CPL", "NOT", OperandRule::RestUnchanged},
    {"CPLC", "NOTC", OperandRule::RestUnchanged},
    {"DA", "DAA", OperandRule::RestUnchanged},
    {"DAA", "", OperandRule::RestUnchanged},
    {"DEC", "", OperandRule::SingleOperand},
    {"DECJ", "DJ", OperandRule::DecrementJump},
    {"EX", "", OperandRule::Exchange},
    {"INC", "", OperandRule::SingleOperand},
    {"IOF", "IOFF", OperandRule::None},
    {"JUMP", "", OperandRule::Jump},
    {"LOAD", "MOVE", OperandRule::ReversedPair},
    {"NEG", "", OperandRule::RestUnchanged},
    {"OR", "", OperandRule::ReversedPair},
    {"POP", "", OperandRule::RestUnchanged},
    {"PUSH", "", OperandRule::RestUnchanged},
    {"RET", "", OperandRule::Return},
    {"RL", "", OperandRule::SingleOperand},
    {"RLC", "", OperandRule::SingleOperand},
    {"RLD", "", OperandRule::DigitRotate},
    {"RR", "", OperandRule::SingleOperand},
    {"RRC", "", OperandRule::SingleOperand},
    {"RRD", "", OperandRule::DigitRotate},
    {"RST", "", OperandRule::SingleOperand},
    {"SET", "", OperandRule::BitOperand},
    {"SLC", "SL", OperandRule::SingleOperand},
    {"SRC", "SR", OperandRule::SingleOperand},
    {"SUB", "", OperandRule::ReversedPair},
    {"SUBC", "", OperandRule::ReversedPair},
    {"TEST", "", OperandRule::BitOperand},
    {"XOR", "", OperandRule::ReversedPair},
    {"ZRL", "", OperandRule::RestUnchanged},
    {"ZRLC", "", OperandRule::RestUnchanged},
    {"ZRR", "", OperandRule::RestUnchanged},
    {"ZRRC", "", OperandRule::RestUnchanged},
};
static_assert(std::size(mnemonicTable) == 41);
static_assert(SortedBy<&MnemonicRow::loadWord>(mnemonicTable));

// The words the translation writes that are no LOAD words: a line that holds
// one is MOVE dialect already, and translating it again would change it.
inline constexpr std::string_view moveDialectMnemonics[] = {"DJ", "IOFF", "MOVE", "NOT", "NOTC", "SL", "SR"};
static_assert(Sorted(moveDialectMnemonics));

// The registers that an arithmetic or logic word may write, its first
// operand in the LOAD dialect. Any other first operand is no instruction;
// above all it is how a line in the MOVE order (ADD B,A) shows.
struct DestinationRow {
    std::string_view loadWord;
    std::string_view registers[4];
};

constexpr DestinationRow destinationTable[] = {
    {"ADD", {"A", "HL", "IX", "IY"}},
    {"ADDC", {"A", "HL"}},
    {"AND", {"A"}},
    {"COMP", {"A"}},
    {"OR", {"A"}},
    {"SUB", {"A"}},
    {"SUBC", {"A", "HL"}},
    {"XOR", {"A"}},
};
static_assert(std::size(destinationTable) == 8);
static_assert(SortedBy<&DestinationRow::loadWord>(destinationTable));

}  // namespace vexa::dialect
