// Operands read from the line and converted, with error 46 at a form that
// its conversion cannot carry over faithfully.
#pragma once

#include "operands.h"
#include "translate/frame/source_line.h"

namespace vexa::zilog {


// The next operand (from the cursor) converted as an expression.
LineText ReadConvertedExpression(SourceLine& line, Notation notation, BlankInOperand blank = BlankInOperand::Ends,
                                 ExpressionUse use = ExpressionUse::Value);
// The next operand converted as an instruction operand.
LineText ReadConvertedOperand(SourceLine& line, Notation notation);

// The operand at the cursor replaced by its conversion as an expression.
void TranslateExpressionOperand(SourceLine& line, Notation notation, ExpressionUse use = ExpressionUse::Value);

}  // namespace vexa::zilog
