// The operand rules of the LOAD dialect's instructions.
#include "translate/dialect/instruction_translation.h"

#include "translate/dialect/dialect_state.h"
#include "translate/dialect/mnemonic_table.h"
#include "translate/dialect/operand_conversion.h"

namespace vexa::dialect {

namespace {

// The condition name at the cursor, converted in the line.
void TranslateConditionName(SourceLine& line) {
    const int start = line.Cursor();
    LineText condition(line.ReadName().View());
    ConvertCondition(condition);
    line.ReplaceSpan(start, condition.View());
}

// The operand at the cursor, read and converted by ConvertOperand.
LineText ReadConvertedOperand(SourceLine& line) {
    LineText operand = line.ReadOperand();
    ConvertOperand(operand);
    return operand;
}

// destination,source becomes source,destination; the blanks around the comma
// go with it.
void TranslateReversedPair(SourceLine& line) {
    const int start = line.Cursor();
    const LineText first = ReadConvertedOperand(line);
    if (!line.SkipSeparator()) line.ReportError(kCommaExpected);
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

// operand:bit becomes operand:#bit. A colon right after a quote is a
// character constant, not the bit separator.
void TranslateBitOperand(SourceLine& line) {
    const int start = line.Cursor();
    LineText operand = line.ReadOperand();
    const int colon = operand.Find(":");
    if (colon == 0 || operand.At(colon - 1) == '\'') {
        ConvertOperand(operand);
        line.ReplaceSpan(start, operand.View());
        return;
    }
    LineText target(operand.View().substr(0, static_cast<std::size_t>(colon - 1)));
    LineText bit(operand.View().substr(static_cast<std::size_t>(colon)));
    ConvertOperand(target);
    ConvertOperand(bit);
    target.Append(":#");
    target.Append(bit.View());
    line.ReplaceSpan(start, target.View());
}

// Whatever the two operands are, the MOVE form is A{HL}.
void TranslateDigitRotate(SourceLine& line) {
    const int start = line.Cursor();
    line.ReadOperand();
    if (!line.SkipSeparator()) line.ReportError(kCommaExpected);
    line.ReadOperand();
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
    line.RewriteOperand(ConvertExpression);
}

void ApplyOperandRule(OperandRule rule, SourceLine& line) {
    switch (rule) {
        case OperandRule::None:
            return;
        case OperandRule::RestUnchanged:
            line.SkipToStatementEnd();
            return;
        case OperandRule::SingleOperand:
            line.RewriteOperand(ConvertOperand);
            return;
        case OperandRule::ReversedPair:
            TranslateReversedPair(line);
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
        line.RewriteOperand(ConvertExpression);
        return;
    }
    const MnemonicRow* row = FindWord<&MnemonicRow::loadWord, mnemonicTable>(word.View());
    if (row == nullptr) return;
    if (!row->moveWord.empty()) line.ReplaceAt(word.start, static_cast<int>(row->loadWord.size()), row->moveWord);
    ApplyOperandRule(row->rule, line);
}

}  // namespace vexa::dialect
