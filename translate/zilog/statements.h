// Zilog statements: the mnemonic or directive word is replaced by its VEXA
// word and the operands are rewritten by the word's rule, in place in the
// current line.
#pragma once

#include "operands.h"
#include "translate/frame/translator_driver.h"

namespace vexa::zilog {

// What the Zilog translation keeps beyond one statement.
struct ZilogState {
    // Set by the first listing control line; from then on every listing
    // control line and the end statement first close the open section.
    bool listingOpen = false;
    // Position of the colon that ends the label of the current line; 0 when
    // the line has no label (or it has been written already).
    int labelColon = 0;
    Notation notation = Notation::Zilog;
};

// Translates the statement whose word is in `name`, with the cursor just
// after the word. A word found in no table leaves the line unchanged.
void TranslateStatement(TranslationContext& context, ZilogState& state);

// Error 46 at a form inside an operand that its conversion cannot carry
// over faithfully: `start` is where the operand begins in the line, `fault`
// the position in the operand that a conversion returned (0: none). The
// cursor stays where it is.
void MarkUnfaithful(SourceLine& line, int start, int fault);
// Reads the next operand (from the cursor) and converts it as an
// expression, marking what cannot be converted faithfully.
LineText ReadTranslatedExpression(SourceLine& line, Notation notation);

// Directive rules.
void TranslateExpressionOperand(SourceLine& line, Notation notation);
void TranslateExpressionList(SourceLine& line, Notation notation);
void TranslateString(SourceLine& line);
void TranslateByteList(TranslationContext& context, ZilogState& state, bool blanksSeparate);
void TranslateEnd(TranslationContext& context, ZilogState& state);
void TranslateBlockOrFill(SourceLine& line, Notation notation);
void TranslateIncludeFile(SourceLine& line);

}  // namespace vexa::zilog
