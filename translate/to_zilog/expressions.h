// VEXA expressions and operands in the Zilog syntax of one assembler.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "assembler_forms.h"

namespace vexa::to_zilog {

// A form that cannot be written faithfully, at `offset` in the text that
// was being translated.
struct Unfaithful {
    std::size_t offset;
};

// Where an expression stands, which decides what it may hold.
enum class ExpressionUse {
    Value,      // comparisons are refused: their true value differs between assemblers
    Condition,  // of .IF: only true or false counts
};

struct ExpressionContext {
    const AssemblerForms& forms;
    int base = 10;  // the radix of a number without prefix (.BASE)
};

// A VEXA name as the assembler takes it: upper case (VEXA does not tell
// cases apart), "?" as the assembler's row says. Throws Unfaithful (offset
// 0) for a name that is a register or condition in the Zilog syntax.
std::string NameText(std::string_view name, const AssemblerForms& forms);

// Throws Unfaithful with the offset in `text`.
std::string ExpressionText(std::string_view text, const ExpressionContext& context,
                           ExpressionUse use = ExpressionUse::Value);

// The value of a text that is one number alone ("16'8000", "12"), or -1.
long NumberValue(std::string_view text, int base);

// A number as the assemblers read it: hexadecimal with the suffix H.
std::string HexNumber(long value);

}  // namespace vexa::to_zilog
