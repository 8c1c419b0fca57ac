// The directive rules of the LOAD dialect.
#include "translate/dialect/directive_translation.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "translate/dialect/directive_table.h"
#include "translate/dialect/line_operands.h"
#include "translate/dialect/operand_conversion.h"
#include "translate/frame/characters.h"
#include "translate/frame/vexa_notation.h"

namespace vexa::dialect {

namespace {

// Every item converted, separated by commas; a comma that ends the list
// goes.
void TranslateDataList(SourceLine& line) {
    TranslateItemList(line, [](SourceLine& itemLine) { RewriteConverted(itemLine, ConvertOperand); },
                      TrailingComma::Dropped);
}

// A string between double quotes is read as any other: one doubled inside
// ends it, and what follows is left over. In a MOVE string "<" begins a byte
// given by its value (<16'0D>), so one in the LOAD text cannot be carried
// over as it stands.
void TranslateString(SourceLine& line) {
    const int start = line.Cursor();
    TranslateDelimitedString(line, DoubleQuotedString::Translated);
    const int escape = line.Text().Find("<", start);
    if (escape != 0 && escape < line.Cursor()) MarkUnfaithful(line, escape, 1);
}

void ApplyDirectiveRule(DirectiveRule rule, TranslationContext& context, DialectState& state) {
    SourceLine& line = context.line;
    switch (rule) {
        case DirectiveRule::RestUnchanged:
            line.SkipToStatementEnd();
            return;
        case DirectiveRule::Expression:
            RewriteConverted(line, ConvertExpression);
            return;
        case DirectiveRule::DataList:
            TranslateDataList(line);
            return;
        case DirectiveRule::String:
            TranslateString(line);
            return;
        case DirectiveRule::End:
            MoveStartAddressOut(context, state.listing, [](SourceLine& addressLine) {
                return ReadConverted(addressLine, ConvertExpression);
            });
            return;
        case DirectiveRule::Listing:
            state.listing.Begin(context);
            RewriteConverted(line, ConvertExpression);
            return;
    }
}

// Whether the directive word at the cursor is one that the translation
// writes (a data word of bit widths, ".CHAP", a ".START" line...).
bool AtMoveDialectWord(const SourceLine& line) {
    int end = line.Cursor();
    while (IsNamePart(ToUpperCharacter(line.At(end))) || line.At(end) == '.') ++end;
    std::string word;
    for (int p = line.Cursor(); p < end; ++p) word += ToUpperCharacter(line.At(p));
    return !word.empty() && (IsDecimalDigit(word.front()) ||
                             std::find(std::begin(moveDialectDirectives), std::end(moveDialectDirectives), word) !=
                                 std::end(moveDialectDirectives));
}

}  // namespace

void TranslateDirective(TranslationContext& context, DialectState& state) {
    SourceLine& line = context.line;
    if (AtMoveDialectWord(line)) {
        // MOVE dialect already: marked, and copied with its operands.
        line.ReportError(kTextLeftInStatement);
        line.SkipToStatementEnd();
        return;
    }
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
