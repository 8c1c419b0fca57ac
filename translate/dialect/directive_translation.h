// Directive statements of the LOAD dialect (a full stop, then the word).
#pragma once

#include "translate/dialect/instruction_translation.h"
#include "translate/frame/source_line.h"
#include "translate/frame/translator_driver.h"

namespace vexa::dialect {

// Translates the directive whose full stop has just been accepted. Lines it
// writes itself (".ENDLIST", ".START") stand before the directive's line.
void ConvertDirective(TranslationContext& context, DialectState& state);

// Converts every item of a list and separates the items by commas.
void ConvertDataList(SourceLine& line);

// Turns the delimited string at the cursor into a double-quoted string.
void ConvertStringOperand(SourceLine& line);

// Writes the ".START" line for a start address and takes the address out of
// the ".END" line.
void ConvertEnd(TranslationContext& context);

}  // namespace vexa::dialect
