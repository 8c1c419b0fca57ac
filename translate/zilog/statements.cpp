// The instruction rules of Zilog statements and the choice of rule by word.
#include "statements.h"

#include <algorithm>
#include <string>
#include <vector>

#include "directives.h"
#include "operand_reading.h"
#include "translate/frame/translator_driver.h"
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

// Whether an operand (read, upper case) is a parameter of the macro whose
// body is being translated.
bool IsMacroParameter(const ZilogState& state, const Text& operand) {
    return std::find(state.macroParameters.begin(), state.macroParameters.end(), operand.View()) !=
           state.macroParameters.end();
}

// Error 46 at the operand that starts at `start` when it is a macro
// parameter: where the VEXA form depends on which register the parameter
// names, no one form stands for all.
void MarkParameterOperand(SourceLine& line, const ZilogState& state, int start, const Text& operand) {
    if (IsMacroParameter(state, operand)) MarkUnfaithful(line, start, 1);
}

// An instruction operand. Inside a macro body a parameter that stands as
// the whole operand may name a register or a value, and stays as written:
// the VEXA operand is what the call passes. In parentheses it may stand for
// "(HL)" as well as for an address, and is marked.
// `operand` was read from `start`.
void ConvertStatementOperand(SourceLine& line, const ZilogState& state, int start, Text& operand) {
    if (IsMacroParameter(state, operand)) return;
    const std::string_view view = operand.View();
    if (!state.macroParameters.empty() && IsParenthesised(view) &&
        IsMacroParameter(state, Text(view.substr(1, view.size() - 2)))) {
        MarkUnfaithful(line, start, 1);
    }
    MarkUnfaithful(line, start, ConvertOperand(operand, state.notation));
}

Text ReadStatementOperand(SourceLine& line, const ZilogState& state) {
    const int start = line.Cursor();
    Text operand = line.ReadOperand();
    ConvertStatementOperand(line, state, start, operand);
    return operand;
}

// Whether the statement ends at the cursor, blanks skipped; the cursor stays.
bool StatementEndsHere(SourceLine& line) {
    const int cursor = line.Cursor();
    line.SkipBlanks();
    const bool ends = line.IsStatementEnd();
    line.SetCursor(cursor);
    return ends;
}

// `accumulatorWrittenOut`: "SUB A,B" is "SUB B" (as an assembler takes it;
// the one that takes "AND A,B" reads "AND A", so that stays marked).
void TranslateAccumulatorOperation(SourceLine& line, const ZilogState& state, std::string_view destination,
                                   bool accumulatorWrittenOut) {
    const int start = line.Cursor();
    Text source = ReadStatementOperand(line, state);
    if (accumulatorWrittenOut && source == "A" && line.IsComma()) {
        line.SkipSeparator();
        source = ReadStatementOperand(line, state);
    }
    line.ReplaceSpan(start, Joined(source.View(), ",", destination).View());
}

// ADD, ADC and SBC: with one operand the accumulator is the destination
// ("ADD B" is "ADD A,B"), as many assemblers take it.
void TranslateSwappedPair(SourceLine& line, const ZilogState& state, bool accumulatorImplied) {
    const int start = line.Cursor();
    const Text destination = ReadStatementOperand(line, state);
    if (accumulatorImplied && !destination.Empty() && StatementEndsHere(line)) {
        line.ReplaceSpan(start, Joined(destination.View(), ",", "A").View());
        return;
    }
    line.SkipSeparator();
    const Text source = ReadStatementOperand(line, state);
    line.ReplaceSpan(start, Joined(source.View(), ",", destination.View()).View());
}

void TranslateSingleOperand(SourceLine& line, const ZilogState& state) {
    const int start = line.Cursor();
    const Text operand = ReadStatementOperand(line, state);
    line.ReplaceSpan(start, operand.View());
}

void TranslateRotation(SourceLine& line, const ZilogState& state, int word) {
    int start = line.Cursor();
    const Text operand = ReadStatementOperand(line, state);
    // Register A has a form of its own.
    MarkParameterOperand(line, state, start, operand);
    if (operand == "A") {
        // The rotation of the accumulator alone is the "Z" form.
        line.InsertText(word, "Z");
        ++start;
    }
    line.ReplaceSpan(start, operand.View());
}

void TranslateBitOperation(SourceLine& line, const ZilogState& state) {
    const int start = line.Cursor();
    const Text bit = ReadConvertedExpression(line, state.notation);
    line.SkipSeparator();
    const Text operand = ReadStatementOperand(line, state);
    line.ReplaceSpan(start, Joined(operand.View(), ":#", bit.View()).View());
}

void TranslateMultiply(SourceLine& line, const ZilogState& state) {
    const int start = line.Cursor();
    Text result = line.ReadOperand();
    // The register pair is spelt out; a parameter's name is no pair.
    MarkParameterOperand(line, state, start, result);
    if (result.Length() == 2) {
        const char pair[] = {result.At(1), ',', result.At(2), ','};
        result.Insert(1, std::string_view(pair, sizeof pair));
    }
    line.ReplaceSpan(start, result.View());
}

bool BeginsWithAF(const Text& operand) { return operand.View().substr(0, 2) == "AF"; }

void TranslateExchange(SourceLine& line, const ZilogState& state) {
    const int start = line.Cursor();
    Text first = line.ReadOperand();
    if (!BeginsWithAF(first)) ConvertStatementOperand(line, state, start, first);
    line.SkipSeparator();
    const int secondStart = line.Cursor();
    Text second = line.ReadOperand();
    if (!BeginsWithAF(second)) ConvertStatementOperand(line, state, secondStart, second);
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
bool KeepBytesOfPortOfA(SourceLine& line, const ZilogState& state, int word, bool input, std::string_view opcode) {
    const int start = line.Cursor();
    Text first = line.ReadOperand();
    line.SkipSeparator();
    const int secondStart = line.Cursor();
    Text second = line.ReadOperand();
    Text& port = input ? second : first;
    Text& value = input ? first : second;
    // Register A has a form of its own.
    if (IsMacroParameter(state, value)) MarkUnfaithful(line, input ? start : secondStart, 1);
    const bool ofA = ConvertOperand(value, state.notation) == 0 && value == "A";
    if (!ofA || ConvertPort(port, state.notation) != 0 || !port.View().starts_with('$') || port.View().starts_with("${")) {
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
void TranslateInput(SourceLine& line, const ZilogState& state, int word, std::string_view bytesOfA) {
    if (!bytesOfA.empty() && KeepBytesOfPortOfA(line, state, word, true, bytesOfA)) return;
    const int start = line.Cursor();
    Text first = line.ReadOperand();
    const int afterFirst = line.Cursor();
    line.SkipBlanks();
    if (line.IsStatementEnd()) {
        // A port alone: the flags are set, no register is loaded. The blanks
        // after the operand stay.
        line.SetCursor(afterFirst);
        MarkUnfaithful(line, start, ConvertPort(first, state.notation));
        line.ReplaceAt(word, 4, "TEST");
        line.ReplaceSpan(start, first.View());
        return;
    }
    line.SkipSeparator();
    const int portStart = line.Cursor();
    Text port = line.ReadOperand();
    if (first == "F" && port == "(C)") {
        // IN F,(C) only sets the flags, as IN (C) does.
        ConvertPort(port, state.notation);
        line.ReplaceAt(word, 4, "TEST");
        line.ReplaceSpan(start, port.View());
        return;
    }
    ConvertStatementOperand(line, state, start, first);
    MarkUnfaithful(line, portStart, ConvertPort(port, state.notation));
    line.ReplaceSpan(start, Joined(port.View(), ",", first.View()).View());
}

void TranslateOutput(SourceLine& line, const ZilogState& state, int word, std::string_view bytesOfA) {
    if (!bytesOfA.empty() && KeepBytesOfPortOfA(line, state, word, false, bytesOfA)) return;
    const int start = line.Cursor();
    Text port = line.ReadOperand();
    MarkUnfaithful(line, start, ConvertPort(port, state.notation));
    line.SkipSeparator();
    const Text value = ReadStatementOperand(line, state);
    line.ReplaceSpan(start, Joined(value.View(), ",", port.View()).View());
}

// The rewritten span starts right after the mnemonic (`wordEnd`), so the
// blanks after it become the one tab in front of the target.
void TranslateJumpOrCall(SourceLine& line, const ZilogState& state, std::string_view prefix, int wordEnd) {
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
    ConvertStatementOperand(line, state, targetStart, target);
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
void TranslateDecrementJump(SourceLine& line, const ZilogState& state, int word) {
    line.ReplaceSpan(word, "DJ,NE\tB,");
    TranslateExpressionOperand(line, state.notation);
}

// Marked at the word; the line stays as written.
void MarkUnsupported(SourceLine& line, const ScannedName& word) {
    line.SetCursor(word.start);
    line.ReportError(kTextLeftInStatement);
    line.SkipToStatementEnd();
}

// The parameter names after MACRO, upper case; the line stays as typed.
std::vector<std::string> ReadMacroParameters(SourceLine& line) {
    std::vector<std::string> parameters;
    while (!line.IsStatementEnd()) {
        const ScannedName name = line.ReadName();
        if (name.Empty()) {
            line.SkipToStatementEnd();
            break;
        }
        parameters.emplace_back(name.View());
        line.SkipSeparator();
    }
    return parameters;
}

}  // namespace

void TranslateStatement(TranslationContext& context, ZilogState& state, const ScannedName& word) {
    SourceLine& line = context.line;
    line.SkipBlanks();
    const StatementRow* row = FindStatement(word.View(), state.notation == Notation::Extended);
    if (row == nullptr) return;
    // Where the word ends as it now stands.
    int wordEnd = word.end;
    if (!row->vexa.empty()) {
        line.ReplaceAt(word.start, static_cast<int>(row->zilog.size()), row->vexa);
        wordEnd += static_cast<int>(row->vexa.size()) - static_cast<int>(row->zilog.size());
    }
    switch (row->rule) {
        case WordOnly: return;
        case SwappedPair: return TranslateSwappedPair(line, state, row->detail == "A");
        case AccumulatorOperation:
            return TranslateAccumulatorOperation(line, state, row->detail, row->zilog == "SUB");
        case SingleOperand: return TranslateSingleOperand(line, state);
        case Rotation: return TranslateRotation(line, state, word.start);
        case BitOperation: return TranslateBitOperation(line, state);
        case ExpressionOperand: return TranslateExpressionOperand(line, state.notation);
        case ConditionOperand: return TranslateExpressionOperand(line, state.notation, ExpressionUse::Condition);
        case Multiply: return TranslateMultiply(line, state);
        case Exchange: return TranslateExchange(line, state);
        case Input: return TranslateInput(line, state, word.start, row->detail);
        case Output: return TranslateOutput(line, state, word.start, row->detail);
        case JumpOrCall: return TranslateJumpOrCall(line, state, row->detail, wordEnd);
        case ConditionalReturn: return TranslateConditionalReturn(line, wordEnd);
        case InterruptMode: return TranslateInterruptMode(line, word.start);
        case DecrementJump: return TranslateDecrementJump(line, state, word.start);
        case SkipToStatementEnd: return line.SkipToStatementEnd();
        case ByteList: return TranslateByteList(context, state, BlankInOperand::Belongs);
        case BlankSeparatedByteList: return TranslateByteList(context, state, BlankInOperand::Ends);
        case ExpressionList: return TranslateExpressionList(line, state.notation, BlankInOperand::Ends);
        case ExpressionListWithBlanks: return TranslateExpressionList(line, state.notation, BlankInOperand::Belongs);
        case String: return TranslateString(line, state.notation);
        case End: return TranslateEnd(context, state);
        case BlockOrFill: return TranslateBlockOrFill(line, state.notation, word.start);
        case IncludeFile: return TranslateIncludeFile(line);
        case Unsupported:
            return MarkUnsupported(line, word);
        case MacroStart:
            state.macroParameters = ReadMacroParameters(line);
            state.openBlocks.push_back(ZilogState::Block::Macro);
            return;
        case RepeatStart:
            state.openBlocks.push_back(ZilogState::Block::Repeat);
            return MarkUnsupported(line, word);
        case BlockEnd: {
            // ENDM ends a macro, or a repeat block (which VEXA has not).
            const bool repeat = !state.openBlocks.empty() && state.openBlocks.back() == ZilogState::Block::Repeat;
            if (!state.openBlocks.empty()) state.openBlocks.pop_back();
            if (std::find(state.openBlocks.begin(), state.openBlocks.end(), ZilogState::Block::Macro) ==
                state.openBlocks.end()) {
                state.macroParameters.clear();
            }
            if (repeat) return MarkUnsupported(line, word);
            line.ReplaceAt(word.start, word.length, ".ENDMACRO");
            return line.SkipToStatementEnd();
        }
    }
}

}  // namespace vexa::zilog
