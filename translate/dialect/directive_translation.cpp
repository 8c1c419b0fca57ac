#include "translate/dialect/directive_translation.h"

#include "translate/dialect/directive_table.h"
#include "translate/dialect/operand_conversion.h"

namespace vexa::dialect {

namespace {

constexpr std::string_view kEndListLine = "\t.ENDLIST";
constexpr std::string_view kStartLine = "\t.START\t";

void ApplyDirectiveRule(DirectiveRule rule, TranslationContext& context, DialectState& state) {
    SourceLine& line = context.line;
    switch (rule) {
        case DirectiveRule::RestUnchanged:
            line.SkipToStatementEnd();
            return;
        case DirectiveRule::Expression:
            ConvertExpressionOperand(line);
            return;
        case DirectiveRule::DataList:
            ConvertDataList(line);
            return;
        case DirectiveRule::String:
            ConvertStringOperand(line);
            return;
        case DirectiveRule::End:
            if (state.listingOpen) context.WriteOutputLine(kEndListLine);
            ConvertEnd(context);
            return;
        case DirectiveRule::Listing:
            if (state.listingOpen) context.WriteOutputLine(kEndListLine);
            ConvertExpressionOperand(line);
            state.listingOpen = true;
            return;
    }
}

}  // namespace

void ConvertDirective(TranslationContext& context, DialectState& state) {
    SourceLine& line = context.line;
    line.ReadName();
    line.SkipBlanks();
    const DirectiveRow* row = FindWord(directiveTable, line.name.View());
    if (row == nullptr) {
        // Not a directive that changes: copied with its operands.
        line.SkipToStatementEnd();
        return;
    }
    if (!row->moveWord.empty()) line.ReplaceName(static_cast<int>(row->loadWord.size()), row->moveWord);
    ApplyDirectiveRule(row->rule, context, state);
}

void ConvertDataList(SourceLine& line) {
    for (;;) {
        const int start = line.Cursor();
        line.ReadOperand();
        ConvertOperand(line.operand);
        line.ReplaceSpan(start, line.operand.View());
        line.SkipBlanks();
        if (line.IsStatementEnd()) return;
        // Items separated by blanks only get a comma after the blanks.
        const int separator = line.Cursor();
        if (line.IsComma()) {
            line.Advance();
        } else {
            line.InsertText(separator, ",");
        }
        line.SkipBlanks();
        if (line.IsStatementEnd()) {
            // The list ended with a comma: it goes.
            line.DeleteText(separator, 1);
            return;
        }
    }
}

void ConvertStringOperand(SourceLine& line) {
    // Nothing after the word: there is no delimiter, and the line stays.
    if (line.AtEndMark()) return;
    const char delimiter = line.Current();
    if (delimiter == '"') {
        // Already a double-quoted string.
        line.SkipToStatementEnd();
        return;
    }
    line.SetChar(line.Cursor(), '"');
    line.Advance();
    while (!line.AtEndMark() && line.Current() != delimiter) {
        if (line.Current() == '"') line.InsertText(line.Cursor(), "\"");  // doubled inside the string
        line.Advance();
    }
    // Without its closing delimiter the string stays open to the line's end.
    if (!line.AtEndMark()) {
        line.SetChar(line.Cursor(), '"');
        line.Advance();
    }
}

void ConvertEnd(TranslationContext& context) {
    SourceLine& line = context.line;
    if (line.IsStatementEnd()) return;
    const int start = line.Cursor();
    line.ReadOperand();
    ConvertExpression(line.operand);
    std::string startLine(kStartLine);
    startLine.append(line.operand.View());
    context.WriteOutputLine(startLine);
    line.ReplaceSpan(start, {});
}

}  // namespace vexa::dialect
