// Directive statements of the LOAD dialect (a full stop, then the word).
#pragma once

#include "translate/dialect/dialect_state.h"
#include "translate/frame/translator_driver.h"

namespace vexa::dialect {

// Translates the directive whose full stop has just been accepted. Lines it
// writes itself (".ENDLIST", ".START") stand before the directive's line.
void TranslateDirective(TranslationContext& context, DialectState& state);

}  // namespace vexa::dialect
