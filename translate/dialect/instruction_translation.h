// The statements of the LOAD dialect: labels, assignments and instructions,
// translated in place on the current line. A statement that begins with a
// full stop is a directive (directive_translation.h).
#pragma once

#include "translate/frame/source_line.h"
#include "translate/frame/translator_driver.h"

namespace vexa::dialect {

// The scanner of this dialect: names may begin with "?" or "_", 1$ and 12$
// are local labels, a quote carries exactly one character, and a blank always
// ends an operand.
constexpr ScannerOptions dialectScanner{
    .extendedNames = true,
    .singleCharacterQuotes = true,
    .blankAlwaysEndsOperand = true,
};

// The run-wide state of the dialect translation.
struct DialectState {
    // Set by the first listing directive and kept for the rest of the run:
    // every later listing section and the end are preceded by ".ENDLIST".
    bool listingOpen = false;
};

// Errors of the statement translation.
constexpr int kLocalLabelWithoutColon = 11;
constexpr int kCommaExpected = 42;

// Classifies and translates one statement; the cursor stands on its first
// non-blank character.
void TranslateLine(TranslationContext& context, DialectState& state);

// Steps over the label definitions that begin a statement (a name has just
// been read); leaves the statement word in `name`, or an empty name.
void ReadLabels(SourceLine& line);

// Translates an assignment or an instruction whose word is in `name`.
void ConvertInstruction(SourceLine& line);

// Converts the operand at the cursor as an expression.
void ConvertExpressionOperand(SourceLine& line);

}  // namespace vexa::dialect
