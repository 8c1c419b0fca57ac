// The instruction rules of Zilog statements and the choice of rule by word.
#include "statements.h"

#include "directives.h"
#include "operand_reading.h"
#include "statement_table.h"

namespace vexa::zilog {

namespace {

using Text = LineText;

// first + separator + second.
Text Joined(std::string_view first, std::string_view separator, std::string_view second) {
    Text joined;
    joined.Append(first);
    joined.Append(separator);
    joined.Append(second);
    return joined;
}

void TranslateSwappedPair(SourceLine& line, Notation notation) {
    const int start = line.Cursor();
    const Text destination = ReadConvertedOperand(line, notation);
    line.SkipSeparator();
    const Text source = ReadConvertedOperand(line, notation);
    line.ReplaceSpan(start, Joined(source.View(), ",", destination.View()).View());
}

void TranslateAccumulatorOperation(SourceLine& line, Notation notation, std::string_view destination) {
    const int start = line.Cursor();
    const Text source = ReadConvertedOperand(line, notation);
    line.ReplaceSpan(start, Joined(source.View(), ",", destination).View());
}

void TranslateSingleOperand(SourceLine& line, Notation notation) {
    const int start = line.Cursor();
    const Text operand = ReadConvertedOperand(line, notation);
    line.ReplaceSpan(start, operand.View());
}

void TranslateRotation(SourceLine& line, Notation notation, int word) {
    int start = line.Cursor();
    const Text operand = ReadConvertedOperand(line, notation);
    if (operand == "A") {
        // The rotation of the accumulator alone is the "Z" form.
        line.InsertText(word, "Z");
        ++start;
    }
    line.ReplaceSpan(start, operand.View());
}

void TranslateBitOperation(SourceLine& line, Notation notation) {
    const int start = line.Cursor();
    const Text bit = ReadConvertedExpression(line, notation);
    line.SkipSeparator();
    const Text operand = ReadConvertedOperand(line, notation);
    line.ReplaceSpan(start, Joined(operand.View(), ":#", bit.View()).View());
}

void TranslateMultiply(SourceLine& line) {
    const int start = line.Cursor();
    Text result = line.ReadOperand();
    if (result.Length() == 2) {
        const char pair[] = {result.At(1), ',', result.At(2), ','};
        result.Insert(1, std::string_view(pair, sizeof pair));
    }
    line.ReplaceSpan(start, result.View());
}

bool BeginsWithAF(const Text& operand) { return operand.View().substr(0, 2) == "AF"; }

void TranslateExchange(SourceLine& line, Notation notation) {
    const int start = line.Cursor();
    Text first = line.ReadOperand();
    if (!BeginsWithAF(first)) MarkUnfaithful(line, start, ConvertOperand(first, notation));
    line.SkipSeparator();
    const int secondStart = line.Cursor();
    Text second = line.ReadOperand();
    if (!BeginsWithAF(second)) MarkUnfaithful(line, secondStart, ConvertOperand(second, notation));
    // The exchange of AF with its alternate (whose name carries a prime).
    if (first == "AF" || second == "AF") {
        line.ReplaceSpan(start, "AF");
    } else {
        line.ReplaceSpan(start, Joined(second.View(), ",", first.View()).View());
    }
}

// IN0 A,(n) and OUT0 (n),A: in VEXA they would read as the Z80's IN A,(n)
// and OUT (n),A, which are a byte shorter, so the statement keeps its bytes:
// ".8", the opcode bytes and the port number. False (the line untouched)
// for another register, or a port that is not a plain number or name in
// parentheses. The mnemonic, "MOVE" already, is at `word`.
bool KeepBytesOfPortOfA(SourceLine& line, Notation notation, int word, bool input, std::string_view opcode) {
    const int start = line.Cursor();
    Text first = line.ReadOperand();
    line.SkipSeparator();
    Text second = line.ReadOperand();
    Text& port = input ? second : first;
    Text& value = input ? first : second;
    const bool ofA = ConvertOperand(value, notation) == 0 && value == "A";
    if (!ofA || ConvertPort(port, notation) != 0 || !port.View().starts_with('$') || port.View().starts_with("${")) {
        line.SetCursor(start);
        return false;
    }
    Text bytes(".8\t");
    bytes.Append(opcode);
    bytes.Append(port.View().substr(1));
    line.ReplaceSpan(word, bytes.View());
    return true;
}

// The mnemonic is "MOVE" already, at `word`.
void TranslateInput(SourceLine& line, Notation notation, int word, std::string_view bytesOfA) {
    if (!bytesOfA.empty() && KeepBytesOfPortOfA(line, notation, word, true, bytesOfA)) return;
    const int start = line.Cursor();
    Text first = line.ReadOperand();
    const int afterFirst = line.Cursor();
    line.SkipBlanks();
    if (line.IsStatementEnd()) {
        // A port alone: the flags are set, no register is loaded. The blanks
        // after the operand stay.
        line.SetCursor(afterFirst);
        MarkUnfaithful(line, start, ConvertPort(first, notation));
        line.ReplaceAt(word, 4, "TEST");
        line.ReplaceSpan(start, first.View());
        return;
    }
    line.SkipSeparator();
    const int portStart = line.Cursor();
    Text port = line.ReadOperand();
    if (first == "F" && port == "(C)") {
        // IN F,(C) only sets the flags, as IN (C) does.
        ConvertPort(port, notation);
        line.ReplaceAt(word, 4, "TEST");
        line.ReplaceSpan(start, port.View());
        return;
    }
    MarkUnfaithful(line, start, ConvertOperand(first, notation));
    MarkUnfaithful(line, portStart, ConvertPort(port, notation));
    line.ReplaceSpan(start, Joined(port.View(), ",", first.View()).View());
}

void TranslateOutput(SourceLine& line, Notation notation, int word, std::string_view bytesOfA) {
    if (!bytesOfA.empty() && KeepBytesOfPortOfA(line, notation, word, false, bytesOfA)) return;
    const int start = line.Cursor();
    Text port = line.ReadOperand();
    MarkUnfaithful(line, start, ConvertPort(port, notation));
    line.SkipSeparator();
    const Text value = ReadConvertedOperand(line, notation);
    line.ReplaceSpan(start, Joined(value.View(), ",", port.View()).View());
}

// The rewritten span starts right after the mnemonic (`wordEnd`), so the
// blanks after it become the one tab in front of the target.
void TranslateJumpOrCall(SourceLine& line, Notation notation, std::string_view prefix, int wordEnd) {
    line.SkipSeparator();
    int targetStart = line.Cursor();
    Text target = line.ReadOperand();
    Text result;  // the condition after a comma, a tab, the prefix, the target
    const int afterFirst = line.Cursor();
    line.SkipBlanks();
    if (line.IsStatementEnd()) {
        line.SetCursor(afterFirst);
    } else {
        // The first operand was the condition; a blank separates like a comma.
        line.SkipSeparator();
        ConvertCondition(target);
        result.Append(',');
        result.Append(target.View());
        targetStart = line.Cursor();
        target = line.ReadOperand();
    }
    MarkUnfaithful(line, targetStart, ConvertOperand(target, notation));
    std::string_view converted = target.View();
    if (converted.starts_with('#')) converted.remove_prefix(1);
    result.Append('\t');
    result.Append(prefix);
    result.Append(converted);
    line.ReplaceSpan(wordEnd, result.View());
}

void TranslateConditionalReturn(SourceLine& line, int wordEnd) {
    if (line.IsStatementEnd()) return;
    line.SkipSeparator();
    Text condition(line.ReadName().View());
    ConvertCondition(condition);
    line.ReplaceSpan(wordEnd, Joined(",", "", condition.View()).View());
}

// IM n becomes IMn and a tab, all of it cut to the length of a name; the
// operand is not converted.
void TranslateInterruptMode(SourceLine& line, int word) {
    BoundedText form(SourceLine::kNameCapacity, "IM");
    form.Append(line.ReadOperand().View());
    form.Append('\t');
    line.ReplaceSpan(word, form.View());
}

// DJNZ target becomes DJ,NE tab B,target.
void TranslateDecrementJump(SourceLine& line, Notation notation, int word) {
    line.ReplaceSpan(word, "DJ,NE\tB,");
    TranslateExpressionOperand(line, notation);
}

}  // namespace

void TranslateStatement(TranslationContext& context, ZilogState& state, const ScannedName& word) {
    SourceLine& line = context.line;
    const Notation notation = state.notation;
    line.SkipBlanks();
    const StatementRow* row = FindStatement(word.View(), notation == Notation::Extended);
    if (row == nullptr) return;
    // Where the word ends as it now stands.
    int wordEnd = word.end;
    if (!row->vexa.empty()) {
        line.ReplaceAt(word.start, static_cast<int>(row->zilog.size()), row->vexa);
        wordEnd += static_cast<int>(row->vexa.size()) - static_cast<int>(row->zilog.size());
    }
    switch (row->rule) {
        case WordOnly: return;
        case SwappedPair: return TranslateSwappedPair(line, notation);
        case AccumulatorOperation: return TranslateAccumulatorOperation(line, notation, row->detail);
        case SingleOperand: return TranslateSingleOperand(line, notation);
        case Rotation: return TranslateRotation(line, notation, word.start);
        case BitOperation: return TranslateBitOperation(line, notation);
        case ExpressionOperand: return TranslateExpressionOperand(line, notation);
        case Multiply: return TranslateMultiply(line);
        case Exchange: return TranslateExchange(line, notation);
        case Input: return TranslateInput(line, notation, word.start, row->detail);
        case Output: return TranslateOutput(line, notation, word.start, row->detail);
        case JumpOrCall: return TranslateJumpOrCall(line, notation, row->detail, wordEnd);
        case ConditionalReturn: return TranslateConditionalReturn(line, wordEnd);
        case InterruptMode: return TranslateInterruptMode(line, word.start);
        case DecrementJump: return TranslateDecrementJump(line, notation, word.start);
        case SkipToStatementEnd: return line.SkipToStatementEnd();
        case ByteList: return TranslateByteList(context, state, BlankInOperand::Belongs);
        case BlankSeparatedByteList: return TranslateByteList(context, state, BlankInOperand::Ends);
        case ExpressionList: return TranslateExpressionList(line, notation, BlankInOperand::Ends);
        case ExpressionListWithBlanks: return TranslateExpressionList(line, notation, BlankInOperand::Belongs);
        case String: return TranslateString(line);
        case End: return TranslateEnd(context, state);
        case BlockOrFill: return TranslateBlockOrFill(line, notation, word.start);
        case IncludeFile: return TranslateIncludeFile(line);
        case Unsupported:
            // Marked at the word; the line stays as written.
            line.SetCursor(word.start);
            line.ReportError(kTextLeftInStatement);
            return line.SkipToStatementEnd();
    }
}

}  // namespace vexa::zilog
