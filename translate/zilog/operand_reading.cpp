// Reading and converting operands in the line.
#include "operand_reading.h"

#include "translate/frame/translator_driver.h"

namespace vexa::zilog {

// The fault position counts within the operand as given, so `start` is saved before reading to
// place the mark in the line. The line keeps its old text; callers write the result back.
LineText ReadConvertedExpression(SourceLine& line, Notation notation, BlankInOperand blank, ExpressionUse use) {
    const int start = line.Cursor();
    LineText expression = line.ReadOperand(blank);
    MarkUnfaithful(line, start, ConvertExpression(expression, notation, use));
    return expression;
}

// Without parentheses a non-register becomes immediate: "5" gives "#5", "(5)" gives "5".
LineText ReadConvertedOperand(SourceLine& line, Notation notation) {
    const int start = line.Cursor();
    LineText operand = line.ReadOperand();
    MarkUnfaithful(line, start, ConvertOperand(operand, notation));
    return operand;
}

// Replaces from the saved start, so "0FFH" becomes "16'FF" in place.
void TranslateExpressionOperand(SourceLine& line, Notation notation, ExpressionUse use) {
    const int start = line.Cursor();
    const LineText expression = ReadConvertedExpression(line, notation, BlankInOperand::Ends, use);
    line.ReplaceSpan(start, expression.View());
}

}  // namespace vexa::zilog
