// Directive rules of Zilog statements: data lists, texts and the end.
#include <string>

#include "operands.h"
#include "statements.h"

namespace vexa::zilog {

namespace {

constexpr char kQuote = '\'';
constexpr char kDoubleQuote = '"';
constexpr std::string_view kEndListLine = "\t.ENDLIST";
constexpr std::string_view kByteListStart = "\t.8\t";

// A quote at the cursor that opens a text rather than a one-character
// constant.
bool AtQuotedText(const SourceLine& line) {
    const char quote = line.Current();
    const bool opens = quote == kQuote || (line.doubleQuotes && quote == kDoubleQuote);
    return opens && line.At(line.Cursor() + 1) != SourceLine::kEndMark && line.At(line.Cursor() + 2) != quote;
}

}  // namespace

void TranslateExpressionList(SourceLine& line, Notation notation) {
    for (;;) {
        const int start = line.Cursor();
        const LineText item = ReadTranslatedExpression(line, notation);
        line.ReplaceSpan(start, item.View());
        line.SkipBlanks();
        if (line.IsStatementEnd()) return;
        // Items separated by blanks only get a comma in front of the next.
        if (line.IsComma()) {
            line.Advance();
        } else {
            line.InsertText(line.Cursor(), ",");
        }
        line.SkipBlanks();
    }
}

void TranslateString(SourceLine& line) {
    if (line.AtEndMark()) return;
    const char delimiter = line.Current();
    line.SetChar(line.Cursor(), kDoubleQuote);
    line.Advance();
    while (!line.AtEndMark() && line.Current() != delimiter) {
        // A double quote inside the text stands doubled.
        if (line.Current() == kDoubleQuote) line.InsertText(line.Cursor(), "\"");
        line.Advance();
    }
    if (line.AtEndMark()) return;  // unterminated: runs to the end of the line
    line.SetChar(line.Cursor(), kDoubleQuote);
    line.Advance();
}

// The word is ".8" already. Items are expressions or quoted texts; a text
// goes out as an ".ASCII" line of its own, the expressions around it as ".8"
// lines. When blanks separate items, they separate them as a comma does
// (a comma is inserted between expressions); otherwise an item may hold
// blanks.
void TranslateByteList(TranslationContext& context, ZilogState& state, bool blanksSeparate) {
    SourceLine& line = context.line;
    const Notation notation = state.notation;
    line.blankEndsOperand = blanksSeparate;
    int itemsEnd = line.Cursor();  // where the items converted so far end
    bool pending = false;          // items converted but not yet written
    for (;;) {
        if (!AtQuotedText(line)) {
            const int start = line.Cursor();
            const LineText item = ReadTranslatedExpression(line, notation);
            line.ReplaceSpan(start, item.View());
            itemsEnd = line.Cursor();
            pending = true;
            if (line.SkipSeparator()) continue;
            if (!blanksSeparate || line.IsStatementEnd() || line.Cursor() == itemsEnd) break;
            // Expressions separated by blanks only get a comma in front of
            // the next; a text goes out on its own line anyway.
            if (!AtQuotedText(line)) line.InsertText(line.Cursor(), ",");
            line.SkipBlanks();
            continue;
        }

        std::string ascii = "\t.ASCII\t\"";
        const char quote = line.Current();
        int position = line.Cursor() + 1;
        for (; position < line.EndMarkPosition() && line.At(position) != quote; ++position) {
            if (line.At(position) == kDoubleQuote) ascii.push_back(kDoubleQuote);
            ascii.push_back(line.At(position));
        }
        ascii.push_back(kDoubleQuote);
        const bool closed = position < line.EndMarkPosition();

        if (pending) {
            // The line up to the items converted so far, without the comma
            // or blank after them.
            if (line.At(itemsEnd) == ',' || IsBlankCharacter(line.At(itemsEnd))) --itemsEnd;
            context.WriteOutputLine(line.Statement().substr(0, static_cast<std::size_t>(itemsEnd)));
        } else if (state.labelColon > 0) {
            // The label goes out on its own line in front of the text.
            context.WriteOutputLine(line.Statement().substr(0, static_cast<std::size_t>(state.labelColon)));
        }
        state.labelColon = 0;
        pending = false;
        context.WriteOutputLine(ascii);

        line.DeleteText(1, closed ? position : position - 1);
        line.InsertText(1, kByteListStart);
        itemsEnd = static_cast<int>(kByteListStart.size()) + 1;
        line.SetCursor(itemsEnd);
        const bool comma = line.SkipSeparator();
        const bool blankSeparated = blanksSeparate && line.Cursor() > itemsEnd && !line.IsStatementEnd();
        if (!comma && !blankSeparated) {
            // The rest of the line has gone out already.
            context.run.writeLine = false;
            break;
        }
        line.ReplaceSpan(itemsEnd, "");
    }
    line.blankEndsOperand = true;
}

void TranslateBlockOrFill(SourceLine& line, Notation notation) {
    TranslateExpressionOperand(line, notation);
    const int afterCount = line.Cursor();
    if (!line.SkipSeparator()) {
        line.SetCursor(afterCount);
        return;
    }
    // A fill value: the block is filled with it.
    constexpr std::string_view block = ".BLK.8";
    line.ReplaceName(static_cast<int>(block.size()), ".FILL.8");
    TranslateExpressionOperand(line, notation);
}

void TranslateIncludeFile(SourceLine& line) {
    // The file name as typed, without the quotes around it.
    const char quote = line.Current();
    if (quote == kQuote || quote == kDoubleQuote) {
        const int start = line.Cursor();
        int end = start + 1;
        while (end < line.EndMarkPosition() && line.At(end) != quote) ++end;
        if (end < line.EndMarkPosition()) {
            line.DeleteText(end, 1);
            line.DeleteText(start, 1);
            line.SetCursor(start);
        }
    }
    line.SkipToStatementEnd();
}

void TranslateEnd(TranslationContext& context, ZilogState& state) {
    SourceLine& line = context.line;
    const Notation notation = state.notation;
    if (state.listingOpen) context.WriteOutputLine(kEndListLine);
    if (line.IsStatementEnd()) return;
    // The start address goes out on a line of its own.
    const int start = line.Cursor();
    line.blankEndsOperand = false;
    const LineText address = ReadTranslatedExpression(line, notation);
    line.blankEndsOperand = true;
    LineText startLine;
    startLine.Append("\t.START\t");
    startLine.Append(address.View());
    context.WriteOutputLine(startLine.View());
    line.ReplaceSpan(start, "");
}

}  // namespace vexa::zilog
