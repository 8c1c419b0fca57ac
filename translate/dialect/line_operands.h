// Operands read from the line and converted, with error 46 at the first form
// that the conversion cannot carry over faithfully.
#pragma once

#include "translate/frame/source_line.h"

namespace vexa::dialect {

// A conversion of an operand: returns 0 or the position in the text
// as given of a form it cannot carry over.
using Conversion = int (*)(LineText&);


// The operand at the cursor, read and converted; the cursor moves past it.
LineText ReadConverted(SourceLine& line, Conversion convert);

// The operand at the cursor replaced by its conversion.
void RewriteConverted(SourceLine& line, Conversion convert);

}  // namespace vexa::dialect
