// One VEXA statement (mnemonic or directive with its operands) in the Zilog
// syntax of one assembler.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "expressions.h"

namespace vexa::to_zilog {

// What the statement does to the output.
enum class Effect {
    None,        // a comment, a definition, a condition
    PlacesBytes,
    Reserves,    // storage without a value (.BLK)
    Locates,     // .LOC
    Ends,        // .END
};

struct StatementText {
    std::string zilog;    // the statement; empty when only a comment stands for it
    std::string comment;  // what goes into the comment: the VEXA text where no Zilog form exists
    Effect effect = Effect::None;
    // .LOC: the location; .BLK: the bytes reserved (an expression).
    std::string amount;
    long amountValue = -1;  // its value when it is a number alone, else -1
};

// What the translation of statements keeps from line to line.
struct StatementState {
    const AssemblerForms* forms;
    int base = 10;       // .BASE
    bool io16 = false;   // .PROCSET ...,IO16BIT: "${BC}" is port C, "${A}n" the Z80's port n
    std::vector<std::string> macros;  // the names of the macros defined so far
    // The names defined so far, as written in the output: an operand that
    // the assemblers need as a constant at once (a bit number, a restart)
    // may name only these; one defined further down is written in bytes.
    std::set<std::string> defined;
};

// `mnemonic` with its condition ("JUMP,NE"), `operands` as written; the
// offsets in an Unfaithful are counted from the start of `operands`, or
// `kAtMnemonic` for the mnemonic itself. `label` is the name of the line's
// label, which .MACRO takes as the macro's name.
constexpr std::size_t kAtMnemonic = static_cast<std::size_t>(-1);
StatementText TranslateStatement(std::string_view mnemonic, std::string_view operands, std::string_view label,
                                 StatementState& state);

}  // namespace vexa::to_zilog
