// The directive rules of the LOAD dialect.
#include "translate/dialect/directive_translation.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "translate/dialect/directive_table.h"
#include "translate/dialect/line_operands.h"
#include "translate/dialect/operand_conversion.h"
#include "translate/frame/translator_driver.h"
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

// The start address goes out on a ".START" line of its own; one that cannot
// be carried over is marked, and the end line stays as written.
void TranslateEnd(TranslationContext& context, DialectState& state) {
    SourceLine& line = context.line;
    const int start = line.Cursor();
    LineText address = line.ReadOperand();
    const int fault = ConvertExpression(address);
    line.SetCursor(start);
    if (fault != 0) {
        state.listing.Close(context);
        MarkUnfaithful(line, start, fault);
        line.SkipToStatementEnd();
        return;
    }
    MoveStartAddressOut(context, state.listing, [&](SourceLine& addressLine) {
        addressLine.ReadOperand();
        return address;
    });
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
            TranslateEnd(context, state);
            return;
        case DirectiveRule::Listing:
            state.listing.Begin(context);
            RewriteConverted(line, ConvertExpression);
            return;
    }
}

// Whether the directive word at `start` is one that the translation writes
// (a data word of bit widths, ".CHAP", a ".START" line...): asked only of a
// word that is no LOAD directive.
bool IsMoveDialectWord(const SourceLine& line, int start) {
    if (IsDecimalDigit(line.At(start))) return true;
    int end = start;
    while (IsNamePart(ToUpperCharacter(line.At(end))) || line.At(end) == '.') ++end;
    return std::any_of(std::begin(moveDialectDirectives), std::end(moveDialectDirectives), [&](std::string_view word) {
        if (static_cast<int>(word.size()) != end - start) return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (ToUpperCharacter(line.At(start + static_cast<int>(i))) != word[i]) return false;
        }
        return true;
    });
}

}  // namespace

void TranslateDirective(TranslationContext& context, DialectState& state) {
    SourceLine& line = context.line;
    const ScannedName word = line.ReadName();
    line.SkipBlanks();
    const DirectiveRow* row = FindWord<&DirectiveRow::loadWord, directiveTable>(word.View());
    if (row == nullptr) {
        // Not a directive that changes: copied with its operands; one of
        // the MOVE dialect is marked.
        MarkUnfaithful(line, word.start, IsMoveDialectWord(line, word.start) ? 1 : 0);
        line.SkipToStatementEnd();
        return;
    }
    if (!row->moveWord.empty()) line.ReplaceAt(word.start, static_cast<int>(row->loadWord.size()), row->moveWord);
    ApplyDirectiveRule(row->rule, context, state);
}

}  // namespace vexa::dialect
