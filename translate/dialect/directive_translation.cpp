// The directive rules of the LOAD dialect.
#include "translate/dialect/directive_translation.h"

#include "translate/dialect/directive_table.h"
#include "translate/dialect/operand_conversion.h"
#include "translate/frame/vexa_notation.h"

namespace vexa::dialect {

namespace {

// Every item converted, separated by commas; a comma that ends the list
// goes.
void TranslateDataList(SourceLine& line) {
    TranslateItemList(line, [](SourceLine& itemLine) { itemLine.RewriteOperand(ConvertOperand); },
                      TrailingComma::Dropped);
}

void ApplyDirectiveRule(DirectiveRule rule, TranslationContext& context, DialectState& state) {
    SourceLine& line = context.line;
    switch (rule) {
        case DirectiveRule::RestUnchanged:
            line.SkipToStatementEnd();
            return;
        case DirectiveRule::Expression:
            line.RewriteOperand(ConvertExpression);
            return;
        case DirectiveRule::DataList:
            TranslateDataList(line);
            return;
        case DirectiveRule::String:
            TranslateDelimitedString(line, DoubleQuotedString::LeftAsWritten);
            return;
        case DirectiveRule::End:
            MoveStartAddressOut(context, state.listing, [](SourceLine& addressLine) {
                LineText address = addressLine.ReadOperand();
                ConvertExpression(address);
                return address;
            });
            return;
        case DirectiveRule::Listing:
            state.listing.Begin(context);
            line.RewriteOperand(ConvertExpression);
            return;
    }
}

}  // namespace

void TranslateDirective(TranslationContext& context, DialectState& state) {
    SourceLine& line = context.line;
    const ScannedName word = line.ReadName();
    line.SkipBlanks();
    const DirectiveRow* row = FindWord<&DirectiveRow::loadWord, directiveTable>(word.View());
    if (row == nullptr) {
        // Not a directive that changes: copied with its operands.
        line.SkipToStatementEnd();
        return;
    }
    if (!row->moveWord.empty()) line.ReplaceAt(word.start, static_cast<int>(row->loadWord.size()), row->moveWord);
    ApplyDirectiveRule(row->rule, context, state);
}

}  // namespace vexa::dialect
