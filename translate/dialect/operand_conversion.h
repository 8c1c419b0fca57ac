// Operands of the LOAD dialect rewritten in the MOVE dialect. Each conversion
// works in place on one text, reports nothing and cannot fail: what it does
// not recognise passes unchanged.
//
//   numbers      D'10  10.  H'FF  X'FF  Q'17  O'17  B'101  ->  10'10 10'10 16'FF 16'FF 8'17 8'17 2'101
//   characters   'a                                        ->  "a"
//   operators    &  !  ~                                   ->  .AND. .OR. .NOT.
//   location     .                                         ->  APC
//   local labels 12$                                       ->  A12$
//   indirection  (HL) (IX)+d $(C)                          ->  {HL} {IX}+d ${C}
//   conditions   SC SS                                     ->  PL MI
#pragma once

#include "translate/frame/line_text.h"

namespace vexa::dialect {

// Rewrites numbers, character constants, operators, the location counter and
// numeric local labels of an expression.
void ConvertExpression(LineText& text);

// Rewrites one instruction or data operand: register forms, "#" and "$"
// prefixes, and otherwise the expression.
void ConvertOperand(LineText& text);

// "SC" becomes "PL" and "SS" becomes "MI"; any other text stays.
void ConvertCondition(LineText& text);

}  // namespace vexa::dialect
