// Operands of the LOAD dialect rewritten in the MOVE dialect. Each conversion
// works in place on one text and reports nothing itself: it returns where a
// form stands that it cannot carry over faithfully, for its caller to mark.
//
//   numbers      D'10  10.  H'FF  X'FF  Q'17  O'17  B'101  ->  10'10 10'10 16'FF 16'FF 8'17 8'17 2'101
//   characters   'a                                        ->  "a"
//   operators    &  !  ~                                   ->  .AND. .OR. .NOT.
//   location     .                                         ->  APC
//   local labels 12$                                       ->  A12$
//   indirection  (HL) (IX)+d $(C)                          ->  {HL} {IX}+d ${C}
//   conditions   SC SS                                     ->  PL MI
//
// A form that cannot be carried over is a malformed number (1.2, H'F.F,
// B'102), two terms with no operator between them ('a'b, LAB1.), or a form
// that only the MOVE dialect has (16'FF, {HL}, R8^X, "a", APC): read as the
// LOAD dialect it would turn into another valid-looking operand.
#pragma once

#include <string_view>

#include "translate/frame/line_text.h"

namespace vexa::dialect {

// Each conversion returns 0, or the position in the text as it was given of
// the first form it cannot carry over; that form and what follows it stay
// as they were.

// Rewrites numbers, character constants, operators, the location counter and
// numeric local labels of an expression.
int ConvertExpression(LineText& text);

// Rewrites one instruction or data operand: register forms, "#" and "$"
// prefixes, and otherwise the expression.
int ConvertOperand(LineText& text);

// "SC" becomes "PL" and "SS" becomes "MI"; any other text stays. The
// conditions that only the MOVE dialect spells ("PL", "MI") give 1.
int ConvertCondition(LineText& text);

}  // namespace vexa::dialect
