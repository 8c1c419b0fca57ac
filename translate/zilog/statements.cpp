#include "statements.h"

#include "operands.h"
#include "statement_table.h"

namespace vexa::zilog {

namespace {

using Text = LineText;

// first + separator + second, cut to a line.
Text Joined(std::string_view first, std::string_view separator, std::string_view second) {
    Text joined;
    joined.Append(first);
    joined.Append(separator);
    joined.Append(second);
    return joined;
}

// Reads the next operand and converts it as an instruction operand.
Text ReadTranslatedOperand(SourceLine& line, Notation notation) {
    const int start = line.Cursor();
    line.ReadOperand();
    Text operand = line.operand;
    MarkUnfaithful(line, start, TranslateOperand(operand, notation));
    return operand;
}

void TranslateSwappedPair(SourceLine& line, Notation notation) {
    const int start = line.Cursor();
    const Text destination = ReadTranslatedOperand(line, notation);
    line.SkipSeparator();
    const Text source = ReadTranslatedOperand(line, notation);
    line.ReplaceSpan(start, Joined(source.View(), ",", destination.View()).View());
}

void TranslateAccumulatorOperation(SourceLine& line, Notation notation, std::string_view destination) {
    const int start = line.Cursor();
    const Text source = ReadTranslatedOperand(line, notation);
    line.ReplaceSpan(start, Joined(source.View(), ",", destination).View());
}

void TranslateSingleOperand(SourceLine& line, Notation notation) {
    const int start = line.Cursor();
    const Text operand = ReadTranslatedOperand(line, notation);
    line.ReplaceSpan(start, operand.View());
}

void TranslateRotation(SourceLine& line, Notation notation) {
    int start = line.Cursor();
    const Text operand = ReadTranslatedOperand(line, notation);
    if (operand == "A") {
        // The rotation of the accumulator alone is the "Z" form.
        line.InsertText(line.nameStart, "Z");
        ++start;
    }
    line.ReplaceSpan(start, operand.View());
}

void TranslateBitOperation(SourceLine& line, Notation notation) {
    const int start = line.Cursor();
    const Text bit = ReadTranslatedExpression(line, notation);
    line.SkipSeparator();
    const Text operand = ReadTranslatedOperand(line, notation);
    line.ReplaceSpan(start, Joined(operand.View(), ":#", bit.View()).View());
}

void TranslateMultiply(SourceLine& line) {
    const int start = line.Cursor();
    line.ReadOperand();
    Text result = line.operand;
    if (result.Length() == 2) {
        const char pair[] = {result.At(1), ',', result.At(2), ','};
        result.Insert(1, std::string_view(pair, sizeof pair));
    }
    line.ReplaceSpan(start, result.View());
}

bool BeginsWithAF(const Text& operand) { return operand.View().substr(0, 2) == "AF"; }

void TranslateExchange(SourceLine& line, Notation notation) {
    const int start = line.Cursor();
    line.ReadOperand();
    Text first = line.operand;
    if (!BeginsWithAF(first)) MarkUnfaithful(line, start, TranslateOperand(first, notation));
    line.SkipSeparator();
    const int secondStart = line.Cursor();
    line.ReadOperand();
    Text second = line.operand;
    if (!BeginsWithAF(second)) MarkUnfaithful(line, secondStart, TranslateOperand(second, notation));
    // The exchange of AF with its alternate (whose name carries a prime).
    if (first == "AF" || second == "AF") {
        line.ReplaceSpan(start, "AF");
    } else {
        line.ReplaceSpan(start, Joined(second.View(), ",", first.View()).View());
    }
}

// The mnemonic is "MOVE" already.
void TranslateInput(SourceLine& line, Notation notation) {
    const int start = line.Cursor();
    line.ReadOperand();
    Text first = line.operand;
    const int afterFirst = line.Cursor();
    line.SkipBlanks();
    if (line.IsStatementEnd()) {
        // A port alone: the flags are set, no register is loaded. The blanks
        // after the operand stay.
        line.SetCursor(afterFirst);
        MarkUnfaithful(line, start, TranslatePort(first, notation));
        line.ReplaceName(4, "TEST");
        line.ReplaceSpan(start, first.View());
        return;
    }
    line.SkipSeparator();
    MarkUnfaithful(line, start, TranslateOperand(first, notation));
    const int portStart = line.Cursor();
    line.ReadOperand();
    Text port = line.operand;
    MarkUnfaithful(line, portStart, TranslatePort(port, notation));
    line.ReplaceSpan(start, Joined(port.View(), ",", first.View()).View());
}

void TranslateOutput(SourceLine& line, Notation notation) {
    const int start = line.Cursor();
    line.ReadOperand();
    Text port = line.operand;
    MarkUnfaithful(line, start, TranslatePort(port, notation));
    line.SkipSeparator();
    const Text value = ReadTranslatedOperand(line, notation);
    line.ReplaceSpan(start, Joined(value.View(), ",", port.View()).View());
}

// The rewritten span starts right after the mnemonic, so the blanks after it
// become the one tab in front of the target.
void TranslateJumpOrCall(SourceLine& line, Notation notation, std::string_view prefix) {
    const int start = line.nameEnd;
    line.SkipSeparator();
    int targetStart = line.Cursor();
    line.ReadOperand();
    Text target = line.operand;
    Text condition;
    const int afterFirst = line.Cursor();
    line.SkipBlanks();
    if (line.IsStatementEnd()) {
        line.SetCursor(afterFirst);
    } else {
        // The first operand was the condition; a blank separates like a comma.
        line.SkipSeparator();
        Text code = target;
        TranslateCondition(code);
        condition.Append(',');
        condition.Append(code.View());
        targetStart = line.Cursor();
        line.ReadOperand();
        target = line.operand;
    }
    MarkUnfaithful(line, targetStart, TranslateOperand(target, notation));
    if (target.At(1) == '#') target.Delete(1, 1);
    Text result = condition;
    result.Append('\t');
    result.Append(prefix);
    result.Append(target.View());
    line.ReplaceSpan(start, result.View());
}

void TranslateConditionalReturn(SourceLine& line) {
    if (line.IsStatementEnd()) return;
    const int start = line.nameEnd;
    line.SkipSeparator();
    line.ReadName();
    Text condition(line.name.View());
    TranslateCondition(condition);
    line.ReplaceSpan(start, Joined(",", "", condition.View()).View());
}

// IM n becomes IMn and a tab; the operand is not converted.
void TranslateInterruptMode(SourceLine& line) {
    line.ReadOperand();
    line.name.Assign("IM");
    line.name.Append(line.operand.View());
    line.name.Append('\t');
    line.ReplaceSpan(line.nameStart, line.name.View());
}

// DJNZ target becomes DJ,NE tab B,target.
void TranslateDecrementJump(SourceLine& line, Notation notation) {
    line.name.Assign("DJ,NE\tB,");
    line.ReplaceSpan(line.nameStart, line.name.View());
    TranslateExpressionOperand(line, notation);
}

}  // namespace

void MarkUnfaithful(SourceLine& line, int start, int fault) {
    if (fault == 0) return;
    const int cursor = line.Cursor();
    line.SetCursor(start + fault - 1);
    line.ReportError(kTextLeftInStatement);
    line.SetCursor(cursor);
}

LineText ReadTranslatedExpression(SourceLine& line, Notation notation) {
    const int start = line.Cursor();
    line.ReadOperand();
    LineText expression = line.operand;
    MarkUnfaithful(line, start, TranslateExpression(expression, notation));
    return expression;
}

void TranslateExpressionOperand(SourceLine& line, Notation notation) {
    const int start = line.Cursor();
    const Text expression = ReadTranslatedExpression(line, notation);
    line.ReplaceSpan(start, expression.View());
}

void TranslateStatement(TranslationContext& context, ZilogState& state) {
    SourceLine& line = context.line;
    const Notation notation = state.notation;
    line.SkipBlanks();
    const StatementRow* row = FindStatement(line.name.View(), notation == Notation::Extended);
    if (row == nullptr) return;
    if (!row->vexa.empty()) {
        const int zilogLength = static_cast<int>(row->zilog.size());
        line.ReplaceName(zilogLength, row->vexa);
        // Keep nameEnd just after the word as it now stands.
        line.nameEnd += static_cast<int>(row->vexa.size()) - zilogLength;
    }
    switch (row->rule) {
        case WordOnly: return;
        case SwappedPair: return TranslateSwappedPair(line, notation);
        case AccumulatorOperation: return TranslateAccumulatorOperation(line, notation, row->detail);
        case SingleOperand: return TranslateSingleOperand(line, notation);
        case Rotation: return TranslateRotation(line, notation);
        case BitOperation: return TranslateBitOperation(line, notation);
        case ExpressionOperand: return TranslateExpressionOperand(line, notation);
        case Multiply: return TranslateMultiply(line);
        case Exchange: return TranslateExchange(line, notation);
        case Input: return TranslateInput(line, notation);
        case Output: return TranslateOutput(line, notation);
        case JumpOrCall: return TranslateJumpOrCall(line, notation, row->detail);
        case ConditionalReturn: return TranslateConditionalReturn(line);
        case InterruptMode: return TranslateInterruptMode(line);
        case DecrementJump: return TranslateDecrementJump(line, notation);
        case SkipToStatementEnd: return line.SkipToStatementEnd();
        case ByteList: return TranslateByteList(context, state, false);
        case BlankSeparatedByteList: return TranslateByteList(context, state, true);
        case ExpressionList: return TranslateExpressionList(line, notation);
        case ExpressionListWithBlanks:
            line.blankEndsOperand = false;
            TranslateExpressionList(line, notation);
            line.blankEndsOperand = true;
            return;
        case String: return TranslateString(line);
        case End: return TranslateEnd(context, state);
        case BlockOrFill: return TranslateBlockOrFill(line, notation);
        case IncludeFile: return TranslateIncludeFile(line);
        case Unsupported:
            // Marked at the word; the line stays as written.
            line.SetCursor(line.nameStart);
            line.ReportError(kTextLeftInStatement);
            return line.SkipToStatementEnd();
    }
}

}  // namespace vexa::zilog
