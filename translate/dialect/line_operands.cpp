// Reading and converting operands in the line.
#include "translate/dialect/line_operands.h"

#include "translate/frame/translator_driver.h"

namespace vexa::dialect {

void MarkUnfaithful(SourceLine& line, int start, int fault) {
    if (fault == 0) return;
    const int cursor = line.Cursor();
    line.SetCursor(start + fault - 1);
    line.ReportError(kTextLeftInStatement);
    line.SetCursor(cursor);
}

LineText ReadConverted(SourceLine& line, Conversion convert) {
    const int start = line.Cursor();
    LineText operand = line.ReadOperand();
    MarkUnfaithful(line, start, convert(operand));
    return operand;
}

void RewriteConverted(SourceLine& line, Conversion convert) {
    const int start = line.Cursor();
    const LineText operand = ReadConverted(line, convert);
    line.ReplaceSpan(start, operand.View());
}

}  // namespace vexa::dialect
