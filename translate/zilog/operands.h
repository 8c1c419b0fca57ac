// Zilog numbers, expressions and operands in VEXA notation. The four
// conversions work in place on an operand text (upper case already, except
// the character right after each quote), never report errors, and pass on
// what they do not recognise.
#pragma once

#include "translate/frame/line_text.h"

namespace vexa::zilog {

// Numbers with radix suffixes or radix letters, character constants,
// operator characters, the dotted operator words and the location counter.
void TranslateExpression(LineText& text);
// An instruction operand: register, register indirect, indexed, direct
// address or immediate value.
void TranslateOperand(LineText& text);
// The port operand of an input or output instruction.
void TranslatePort(LineText& text);
// A condition code.
void TranslateCondition(LineText& text);

}  // namespace vexa::zilog
