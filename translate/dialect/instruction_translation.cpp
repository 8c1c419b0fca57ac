// The operand rules of the LOAD dialect's instructions.
#include "translate/dialect/instruction_translation.h"

#include <algorithm>
#include <iterator>

#include "translate/dialect/dialect_state.h"
#include "translate/dialect/line_operands.h"
#include "translate/dialect/mnemonic_table.h"
#include "translate/dialect/operand_conversion.h"
#include "translate/frame/translator_driver.h"

namespace vexa::dialect {

namespace {

// The condition name at the cursor, converted in the line; one that only the
// MOVE dialect spells is marked.
void TranslateConditionName(SourceLine& line) {
    const int start = line.Cursor();
    LineText condition(line.ReadName().View());
    MarkUnfaithful(line, start, ConvertCondition(condition));
    line.ReplaceSpan(start, condition.View());
}

// The operand at the cursor, read and converted by ConvertOperand.
LineText ReadConvertedOperand(SourceLine& line) { return ReadConverted(line, ConvertOperand); }

// Error 46 at the operand that began at `start` unless it is one of
// `allowed` (as read, upper case); whether it was.
template <std::size_t N>
bool RequireOperand(SourceLine& line, int start, std::string_view operand, const std::string_view (&allowed)[N]) {
    if (!operand.empty() && std::find(std::begin(allowed), std::end(allowed), operand) != std::end(allowed)) return true;
    MarkUnfaithful(line, start, 1);
    return false;
}

// destination,source becomes source,destination; the blanks around the comma
// go with it. An arithmetic or logic word's destination is one of the
// registers it can write: with any other the operands are marked and stay
// as written (it is how the MOVE order, ADD B,A, shows).
void TranslateReversedPair(SourceLine& line, std::string_view word) {
    const int start = line.Cursor();
    const DestinationRow* destinations = FindWord<&DestinationRow::loadWord, destinationTable>(word);
    // Both operands must be there: an empty one would change sides unseen.
    if (destinations == nullptr && line.IsComma()) line.ReportError(kCommaExpected);
    LineText first = line.ReadOperand();
    if (destinations != nullptr && !RequireOperand(line, start, first.View(), destinations->registers)) {
        line.SkipToStatementEnd();
        return;
    }
    MarkUnfaithful(line, start, ConvertOperand(first));
    if (!line.SkipSeparator()) line.ReportError(kCommaExpected);
    if (line.IsStatementEnd() || line.IsComma()) line.ReportError(kCommaExpected);
    LineText second = ReadConvertedOperand(line);
    second.Append(',');
    second.Append(first.View());
    line.ReplaceSpan(start, second.View());
}

void TranslateExchange(SourceLine& line) {
    const int start = line.Cursor();
    LineText first = ReadConvertedOperand(line);
    if (line.SkipSeparator()) {
        const LineText second = ReadConvertedOperand(line);
        first.Append(',');
        first.Append(second.View());
    }
    line.ReplaceSpan(start, first.View());
}

// The position of the first colon outside character constants (a quote
// carries the one character after it, a colon or a quote too), or 0.
int BitSeparator(const LineText& operand) {
    for (int p = 1; p <= operand.Length(); ++p) {
        if (operand.At(p) == '\'') {
            ++p;
        } else if (operand.At(p) == ':') {
            return p;
        }
    }
    return 0;
}

// operand:bit becomes operand:#bit. A colon carried by a quote is a
// character constant, not the bit separator; a bit number that begins with
// "#" is the MOVE form already.
void TranslateBitOperand(SourceLine& line) {
    const int start = line.Cursor();
    LineText operand = line.ReadOperand();
    const int colon = BitSeparator(operand);
    if (colon == 0) {
        MarkUnfaithful(line, start, ConvertOperand(operand));
        line.ReplaceSpan(start, operand.View());
        return;
    }
    LineText target(operand.View().substr(0, static_cast<std::size_t>(colon - 1)));
    LineText bit(operand.View().substr(static_cast<std::size_t>(colon)));
    const int targetFault = ConvertOperand(target);
    const int bitFault = bit.At(1) == '#' ? 1 : ConvertOperand(bit);
    if (targetFault != 0 || bitFault != 0) {
        // Marked, and left as written.
        MarkUnfaithful(line, start, targetFault);
        MarkUnfaithful(line, start + colon, bitFault);
        return;
    }
    target.Append(":#");
    target.Append(bit.View());
    line.ReplaceSpan(start, target.View());
}

// The MOVE form is A{HL}: the two operands can be nothing else.
void TranslateDigitRotate(SourceLine& line) {
    static constexpr std::string_view kAccumulator[] = {"A"};
    static constexpr std::string_view kMemory[] = {"(HL)"};
    const int start = line.Cursor();
    RequireOperand(line, start, line.ReadOperand().View(), kAccumulator);
    if (!line.SkipSeparator()) line.ReportError(kCommaExpected);
    const int second = line.Cursor();
    RequireOperand(line, second, line.ReadOperand().View(), kMemory);
    line.ReplaceSpan(start, "A{HL}");
}

// A full stop right after the word marks a relative jump (R8^ before the
// target), a double quote an absolute one (16^); a condition follows a comma
// and must be followed by a blank.
void TranslateJump(SourceLine& line) {
    std::string_view mark;
    if (!line.AtEndMark() && (line.Current() == '.' || line.Current() == '"')) {
        mark = line.Current() == '.' ? "R8^" : "16^";
        line.DeleteText(line.Cursor(), 1);
    }
    if (line.SkipSeparator()) {
        TranslateConditionName(line);
        line.RequireBlank();
    }
    const int start = line.Cursor();
    LineText target(mark);
    target.Append(ReadConvertedOperand(line).View());
    line.ReplaceSpan(start, target.View());
}

void TranslateReturn(SourceLine& line) {
    if (line.SkipSeparator()) TranslateConditionName(line);
}

// DJ,condition register,target: only the target changes.
void TranslateDecrementJump(SourceLine& line) {
    line.SkipSeparator();
    line.ReadName();
    line.SkipBlanks();
    line.ReadName();
    line.SkipSeparator();
    RewriteConverted(line, ConvertExpression);
}

// Operands copied as written (PUSH AF, ZRL A): each must read alike in both
// dialects, since nothing converts it; one that conversion would change
// ((IX), H'1) is marked.
void CopyOperands(SourceLine& line) {
    while (!line.IsStatementEnd()) {
        const int start = line.Cursor();
        const LineText operand = line.ReadOperand();
        LineText converted = operand;
        const int fault = ConvertOperand(converted);
        MarkUnfaithful(line, start, fault != 0 ? fault : converted.View() != operand.View() ? 1 : 0);
        line.SkipBlanks();
        if (!line.IsStatementEnd() && !line.Accept(',') && line.Cursor() == start) line.Advance();
        line.SkipBlanks();
    }
}

void ApplyOperandRule(OperandRule rule, SourceLine& line, std::string_view word) {
    switch (rule) {
        case OperandRule::None:
            return;
        case OperandRule::RestUnchanged:
            CopyOperands(line);
            return;
        case OperandRule::SingleOperand:
            RewriteConverted(line, ConvertOperand);
            return;
        case OperandRule::ReversedPair:
            TranslateReversedPair(line, word);
            return;
        case OperandRule::Exchange:
            TranslateExchange(line);
            return;
        case OperandRule::BitOperand:
            TranslateBitOperand(line);
            return;
        case OperandRule::DigitRotate:
            TranslateDigitRotate(line);
            return;
        case OperandRule::Jump:
            TranslateJump(line);
            return;
        case OperandRule::Return:
            TranslateReturn(line);
            return;
        case OperandRule::DecrementJump:
            TranslateDecrementJump(line);
            return;
    }
}

}  // namespace

void TranslateInstruction(SourceLine& line, const ScannedName& word) {
    line.SkipBlanks();
    if (line.Accept('=')) {
        // symbol = value or symbol == value: only the value changes.
        line.Accept('=');
        line.SkipBlanks();
        RewriteConverted(line, ConvertExpression);
        return;
    }
    const MnemonicRow* row = FindWord<&MnemonicRow::loadWord, mnemonicTable>(word.View());
    if (row == nullptr) {
        // A word the translation writes is MOVE dialect already.
        if (HoldsWord<moveDialectMnemonics>(word.View())) MarkUnfaithful(line, word.start, 1);
        return;
    }
    if (!row->moveWord.empty()) line.ReplaceAt(word.start, static_cast<int>(row->loadWord.size()), row->moveWord);
    ApplyOperandRule(row->rule, line, row->loadWord);
}

}  // namespace vexa::dialect
