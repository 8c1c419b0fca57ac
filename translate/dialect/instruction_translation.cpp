#include "translate/dialect/instruction_translation.h"

#include "translate/dialect/directive_translation.h"
#include "translate/dialect/mnemonic_table.h"
#include "translate/dialect/operand_conversion.h"

namespace vexa::dialect {

namespace {

// The condition name at the cursor, converted in the line.
void ConvertConditionName(SourceLine& line) {
    const int start = line.Cursor();
    line.ReadName();
    LineText condition(line.name.View());
    ConvertCondition(condition);
    line.ReplaceSpan(start, condition.View());
}

// The operand at the cursor read and converted by ConvertOperand into `into`.
void ReadConvertedOperand(SourceLine& line, LineText& into) {
    line.ReadOperand();
    into.Assign(line.operand.View());
    ConvertOperand(into);
}

void ConvertSingleOperand(SourceLine& line) {
    const int start = line.Cursor();
    line.ReadOperand();
    ConvertOperand(line.operand);
    line.ReplaceSpan(start, line.operand.View());
}

// destination,source becomes source,destination; the blanks around the comma
// go with it.
void ConvertReversedPair(SourceLine& line) {
    const int start = line.Cursor();
    LineText first;
    LineText second;
    ReadConvertedOperand(line, first);
    if (!line.SkipSeparator()) line.ReportError(kCommaExpected);
    ReadConvertedOperand(line, second);
    second.Append(',');
    second.Append(first.View());
    line.ReplaceSpan(start, second.View());
}

void ConvertExchange(SourceLine& line) {
    const int start = line.Cursor();
    LineText first;
    LineText second;
    ReadConvertedOperand(line, first);
    if (line.SkipSeparator()) {
        ReadConvertedOperand(line, second);
        first.Append(',');
        first.Append(second.View());
    }
    line.ReplaceSpan(start, first.View());
}

// operand:bit becomes operand:#bit. A colon right after a quote is a
// character constant, not the bit separator.
void ConvertBitOperand(SourceLine& line) {
    const int start = line.Cursor();
    line.ReadOperand();
    LineText& operand = line.operand;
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
void ConvertDigitRotate(SourceLine& line) {
    const int start = line.Cursor();
    line.ReadOperand();
    if (!line.SkipSeparator()) line.ReportError(kCommaExpected);
    line.ReadOperand();
    line.ReplaceSpan(start, "A{HL}");
}

// A full stop right after the word marks a relative jump (R8^ before the
// target), a double quote an absolute one (16^); a condition follows a comma
// and must be followed by a blank.
void ConvertJump(SourceLine& line) {
    std::string_view mark;
    if (!line.AtEndMark() && (line.Current() == '.' || line.Current() == '"')) {
        mark = line.Current() == '.' ? "R8^" : "16^";
        line.DeleteText(line.Cursor(), 1);
    }
    if (line.SkipSeparator()) {
        ConvertConditionName(line);
        line.RequireBlank();
    }
    const int start = line.Cursor();
    line.ReadOperand();
    LineText target(mark);
    ConvertOperand(line.operand);
    target.Append(line.operand.View());
    line.ReplaceSpan(start, target.View());
}

void ConvertReturn(SourceLine& line) {
    if (line.SkipSeparator()) ConvertConditionName(line);
}

// DJ,condition register,target: only the target changes.
void ConvertDecrementJump(SourceLine& line) {
    line.SkipSeparator();
    line.ReadName();
    line.SkipBlanks();
    line.ReadName();
    line.SkipSeparator();
    ConvertExpressionOperand(line);
}

void ApplyOperandRule(OperandRule rule, SourceLine& line) {
    switch (rule) {
        case OperandRule::None:
            return;
        case OperandRule::RestUnchanged:
            line.SkipToStatementEnd();
            return;
        case OperandRule::SingleOperand:
            ConvertSingleOperand(line);
            return;
        case OperandRule::ReversedPair:
            ConvertReversedPair(line);
            return;
        case OperandRule::Exchange:
            ConvertExchange(line);
            return;
        case OperandRule::BitOperand:
            ConvertBitOperand(line);
            return;
        case OperandRule::DigitRotate:
            ConvertDigitRotate(line);
            return;
        case OperandRule::Jump:
            ConvertJump(line);
            return;
        case OperandRule::Return:
            ConvertReturn(line);
            return;
        case OperandRule::DecrementJump:
            ConvertDecrementJump(line);
            return;
    }
}

}  // namespace

void TranslateLine(TranslationContext& context, DialectState& state) {
    SourceLine& line = context.line;
    line.ReadName();
    if (!line.name.Empty()) ReadLabels(line);
    if (line.name.Empty()) {
        if (line.Accept('%')) {
            // A parameter: "%" and one digit.
            if (line.IsDigit()) {
                const char digit = line.Current();
                line.Advance();
                line.name.Assign("%");
                line.name.Append(digit);
            } else {
                line.SetCursor(line.Cursor() - 1);
            }
        } else if (line.Accept('^')) {
            // An error marker line of an earlier translation: dropped whole,
            // whatever it shows, so that it raises no error of its own.
            context.run.writeLine = false;
            line.SetCursor(line.EndMarkPosition());
            return;
        }
    }
    if (!line.name.Empty()) {
        ConvertInstruction(line);
    } else if (line.Accept('.')) {
        ConvertDirective(context, state);
    }
}

void ReadLabels(SourceLine& line) {
    for (;;) {
        if (line.Accept(':')) {
            // a label definition
        } else if (line.Accept('$')) {
            if (line.Accept(':')) {
                // A local label definition: 1$: becomes A1$:, LOOP$: stays.
                if (line.numericLocalName) line.ReplaceName(0, "A");
            } else {
                line.SkipBlanks();
                if (line.AtEndMark() || line.Current() != '=') {
                    line.ReportError(kLocalLabelWithoutColon);
                } else if (line.numericLocalName) {
                    // An assignment to a numeric local label names the same
                    // symbol as its uses, which get the "A" too.
                    line.ReplaceName(0, "A");
                }
                return;
            }
        } else {
            return;
        }
        line.SkipBlanks();
        line.ReadName();
        if (line.name.Empty()) return;
    }
}

void ConvertInstruction(SourceLine& line) {
    line.SkipBlanks();
    if (line.Accept('=')) {
        // symbol = value or symbol == value: only the value changes.
        line.Accept('=');
        line.SkipBlanks();
        ConvertExpressionOperand(line);
        return;
    }
    const MnemonicRow* row = FindWord(mnemonicTable, line.name.View());
    if (row == nullptr) return;
    if (!row->moveWord.empty()) line.ReplaceName(static_cast<int>(row->loadWord.size()), row->moveWord);
    ApplyOperandRule(row->rule, line);
}

void ConvertExpressionOperand(SourceLine& line) {
    const int start = line.Cursor();
    line.ReadOperand();
    ConvertExpression(line.operand);
    line.ReplaceSpan(start, line.operand.View());
}

}  // namespace vexa::dialect
