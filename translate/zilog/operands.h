// Zilog numbers, expressions and operands in VEXA notation. The four
// conversions work in place on an operand text (upper case already, except
// the character right after each quote) and pass on what they do not
// recognise. Where the text holds a form whose meaning the conversion would
// change (a quoted text of several characters, a number that runs on into a
// name, "$" joined to a name), the expression conversions return its
// position in the text as given, so that the caller can mark it; 0 means
// the whole text was converted faithfully.
#pragma once

#include "translate/frame/line_text.h"

namespace vexa::zilog {

// Numbers with radix suffixes, radix letters or "$" in front, character
// constants, operator characters, the dotted operator words and the
// location counter; names stay as written.
int TranslateExpression(LineText& text);
// An instruction operand: register, register indirect, indexed, direct
// address or immediate value.
int TranslateOperand(LineText& text);
// The port operand of an input or output instruction.
int TranslatePort(LineText& text);
// A condition code.
void TranslateCondition(LineText& text);

}  // namespace vexa::zilog
