// Directive rules of Zilog statements that reach beyond one operand: data
// lists, texts, blocks, included files and the end.
#pragma once

#include "operand_reading.h"
#include "translate/frame/translator_driver.h"
#include "zilog_state.h"

namespace vexa::zilog {

// Expressions separated by commas or blanks; `blank` says whether a blank
// separates items or may stand inside one.
void TranslateExpressionList(SourceLine& line, Notation notation, BlankInOperand blank);
// DEFM: the delimited text becomes a double-quoted one.
void TranslateString(SourceLine& line, Notation notation);
// DB and DEFB (the word is ".8" already): quoted texts go out as ".ASCII"
// lines of their own, the expressions around them as ".8" lines.
void TranslateByteList(TranslationContext& context, ZilogState& state, BlankInOperand blank);
// DS n stays ".BLK.8 n"; DS n,fill becomes ".FILL.8 n,fill". `word` is the
// position of ".BLK.8".
void TranslateBlockOrFill(SourceLine& line, Notation notation, int word);
void TranslateIncludeFile(SourceLine& line);
void TranslateEnd(TranslationContext& context, ZilogState& state);

}  // namespace vexa::zilog
