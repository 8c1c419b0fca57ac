// Zilog numbers, expressions and operands in VEXA notation. The four
// conversions work in place on an operand text (upper case already, except
// the character right after each quote) and pass on what they do not
// recognise. Where the text holds a form whose meaning the conversion would
// change (a quoted text of several characters, a number that runs on into a
// name, "$" joined to a name), the expression conversions return its
// position in the text as given, so that the caller can mark it; 0 means
// the whole text was converted faithfully.
#pragma once

#include <iterator>
#include <string_view>

#include "translate/frame/line_text.h"

namespace vexa::zilog {

// The notation operands are read in: Zilog's, or Zilog's with the common
// forms of today's assemblers ("/X": "%" and "0b" binary, "0x" and "#"
// hexadecimal, names that begin with "_", "." or "@", C operators).
enum class Notation { Zilog, Extended };

// How a name that begins with a mark of the extended notation is written
// in VEXA, which takes "?" and "_" in front of a name.
struct NameMarkRow {
    char mark;
    std::string_view vexa;
};
inline constexpr NameMarkRow nameMarkTable[] = {
    {'_', "_"},
    {'.', "?"},   // local labels
    {'@', "??"},
};
static_assert(std::size(nameMarkTable) == 3);
const NameMarkRow* FindNameMark(char mark);

// The value of the escape that follows a backslash in a double-quoted text
// of the extended notation, and the number of characters it takes after the
// backslash; 0 characters for an escape that is not translated. Only the
// escapes that today's assemblers read alike are: "\n", "\r", "\t",
// "\a", "\\", "\"" and one to three octal digits; "\b", "\x41" and the
// like mean one thing in C and another in some assembler.
struct Escape {
    int length = 0;
    int value = 0;
};
Escape ReadEscape(std::string_view afterBackslash);

// Whether an operand is whole in parentheses: the first parenthesis closes
// at the last character ("(2)+(3)" is not).
bool IsParenthesised(std::string_view operand);

// What an expression's value is for. A comparison is true as -1 for most
// assemblers and as 1 for others: in a value that is no one value, and it
// is marked; in a condition only whether it is 0 counts.
enum class ExpressionUse { Value, Condition };

// Numbers with radix suffixes, radix letters or "$" in front, character
// constants, operator characters, the dotted operator words and the
// location counter; names stay as written.
int ConvertExpression(LineText& text, Notation notation = Notation::Zilog, ExpressionUse use = ExpressionUse::Value);
// An instruction operand: register, register indirect, indexed, direct
// address or immediate value.
int ConvertOperand(LineText& text, Notation notation = Notation::Zilog);
// The port operand of an input or output instruction.
int ConvertPort(LineText& text, Notation notation = Notation::Zilog);
// A condition code.
void ConvertCondition(LineText& text);

}  // namespace vexa::zilog
