// The instructions and assignments of the LOAD dialect, translated in place
// on the current line.
#pragma once

#include "translate/frame/source_line.h"

namespace vexa::dialect {

// Translates an assignment or an instruction whose word has been read; the
// cursor stands just after the word.
void TranslateInstruction(SourceLine& line, const ScannedName& word);

}  // namespace vexa::dialect
