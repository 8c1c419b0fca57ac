// Reading and converting operands in the line.
#include "translate/dialect/line_operands.h"

#include "translate/frame/translator_driver.h"

namespace vexa::dialect {

LineText ReadConverted(SourceLine& line, Conversion convert) {
    const int start = line.Cursor();
    LineText operand = line.ReadOperand();
    // The conversion counts a fault from the operand's own first character, 1 for 1.2, so the
    // operand's start in the line goes with it.
    MarkUnfaithful(line, start, convert(operand));
    return operand;
}

void RewriteConverted(SourceLine& line, Conversion convert) {
    // Saved first, because reading moves the cursor past the operand that ReplaceSpan must
    // overwrite.
    const int start = line.Cursor();
    const LineText operand = ReadConverted(line, convert);
    line.ReplaceSpan(start, operand.View());
}

}  // namespace vexa::dialect
