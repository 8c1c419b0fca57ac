// Zilog statements: the mnemonic or directive word is replaced by its VEXA
// word and the operands are rewritten by the word's rule, in place in the
// current line.
#pragma once

#include "translate/frame/source_line.h"
#include "translate/frame/translator_driver.h"
#include "zilog_state.h"

namespace vexa::zilog {

// Translates the statement whose word has been read, with the cursor just
// after the word. A word found in no table leaves the line unchanged.
void TranslateStatement(TranslationContext& context, ZilogState& state, const ScannedName& word);

}  // namespace vexa::zilog
