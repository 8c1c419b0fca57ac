// Directive rules of Zilog statements: data lists, texts and the end.
#include "directives.h"

#include <string>

#include "translate/frame/translator_driver.h"

namespace vexa::zilog {

namespace {

constexpr char kQuote = '\'';
constexpr char kDoubleQuote = '"';
constexpr std::string_view kByteListStart = "\t.8\t";

// A quote at the cursor that opens a text rather than a one-character
// constant.
bool AtQuotedText(const SourceLine& line) {
    const char quote = line.Current();
    return line.IsQuote(quote) && line.At(line.Cursor() + 1) != SourceLine::kEndMark && line.At(line.Cursor() + 2) != quote;
}

// A quoted text as the inside of a VEXA string.
struct QuotedText {
    std::string body;
    int end = 0;         // position of the closing delimiter, or of the end mark
    bool closed = false;
    int fault = 0;       // position of a backslash that cannot be carried over, 0 for none
};

void AppendByteEscape(std::string& body, int value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    body += "<16'";
    if (value >= 16) body.push_back(kDigits[value >> 4]);
    body.push_back(kDigits[value & 15]);
    body.push_back('>');
}

// The text whose delimiter stands at `open`. In VEXA a double quote inside
// a string stands doubled and "<" begins a byte written as a number, so "<"
// itself is written as one. A backslash is an escape in a double-quoted
// text of the extended notation (the escapes become bytes); in any other
// quoted text some assemblers read it as an escape and others as a
// character. In a text delimited otherwise (DEFM /a\b/) it is a character.
QuotedText ReadQuotedText(const SourceLine& line, int open, Notation notation) {
    QuotedText text;
    const char delimiter = line.At(open);
    const bool extended = notation == Notation::Extended;
    int position = open + 1;
    while (position < line.EndMarkPosition() && line.At(position) != delimiter) {
        const char ch = line.At(position);
        if (ch == '\\' && (delimiter == kDoubleQuote || delimiter == kQuote)) {
            const std::string_view rest = line.Statement().substr(static_cast<std::size_t>(position));
            const Escape escape = extended && delimiter == kDoubleQuote ? ReadEscape(rest) : Escape{};
            if (escape.length > 0) {
                AppendByteEscape(text.body, escape.value);
                position += 1 + escape.length;
                continue;
            }
            if (text.fault == 0) text.fault = position;
        }
        if (ch == '<') {
            AppendByteEscape(text.body, '<');
        } else {
            if (ch == kDoubleQuote) text.body.push_back(kDoubleQuote);
            text.body.push_back(ch);
        }
        ++position;
    }
    text.end = position;
    text.closed = position < line.EndMarkPosition();
    return text;
}

// Reports the faults of a text read from `open`; the cursor stays.
void ReportTextFaults(SourceLine& line, int open, const QuotedText& text) {
    if (text.fault == 0 && text.closed) return;
    const int cursor = line.Cursor();
    // A text without its closing delimiter is error 2, at its opening.
    line.SetCursor(text.fault != 0 ? text.fault : open);
    line.ReportError(text.fault != 0 ? kTextLeftInStatement : SourceLine::kUnterminatedConstant);
    line.SetCursor(cursor);
}

}  // namespace

void TranslateExpressionList(SourceLine& line, Notation notation, BlankInOperand blank) {
    const auto rewriteItem = [notation, blank](SourceLine& itemLine) {
        const int start = itemLine.Cursor();
        const LineText item = ReadConvertedExpression(itemLine, notation, blank);
        itemLine.ReplaceSpan(start, item.View());
    };
    TranslateItemList(line, rewriteItem, TrailingComma::Kept);
}

void TranslateString(SourceLine& line, Notation notation) {
    // Nothing after the word: there is no delimiter, and the line stays.
    if (line.AtEndMark()) return;
    const int open = line.Cursor();
    // A character that begins an expression is no delimiter for today's
    // assemblers, which read DEFM 0x24,... as a list of bytes.
    if (IsNamePart(ToUpperCharacter(line.Current())) || std::string_view("$(+-~%#@").find(line.Current()) != std::string_view::npos) {
        line.ReportError(kTextLeftInStatement);
    }
    const QuotedText text = ReadQuotedText(line, open, notation);
    ReportTextFaults(line, open, text);
    line.SetCursor(text.closed ? text.end + 1 : text.end);
    std::string string = "\"" + text.body;
    if (text.closed) string.push_back(kDoubleQuote);
    line.ReplaceSpan(open, string);
}

// Items are expressions or quoted texts. When blanks separate items, they
// separate them as a comma does (a comma is inserted between expressions);
// otherwise an item may hold blanks.
void TranslateByteList(TranslationContext& context, ZilogState& state, BlankInOperand blank) {
    SourceLine& line = context.line;
    const Notation notation = state.notation;
    const bool blanksSeparate = blank == BlankInOperand::Ends;
    int itemsEnd = line.Cursor();  // where the items converted so far end
    bool pending = false;          // items converted but not yet written
    bool moved = false;            // a text went out on a line of its own before these items
    for (;;) {
        if (!AtQuotedText(line)) {
            const int start = line.Cursor();
            const LineText item = ReadConvertedExpression(line, notation, blank);
            // An item on a line after a text has another APC than the
            // statement had: the location counter in it would change.
            if (moved && item.Find("APC") != 0) MarkUnfaithful(line, start, item.Find("APC"));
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

        const QuotedText text = ReadQuotedText(line, line.Cursor(), notation);
        ReportTextFaults(line, line.Cursor(), text);
        std::string ascii = "\t.ASCII\t\"" + text.body + "\"";
        const int position = text.end;
        const bool closed = text.closed;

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
        moved = true;

        line.DeleteText(1, closed ? position : position - 1);
        line.InsertText(1, kByteListStart);
        itemsEnd = static_cast<int>(kByteListStart.size()) + 1;
        line.SetCursor(itemsEnd);
        const bool comma = line.SkipSeparator();
        const bool blankSeparated = blanksSeparate && line.Cursor() > itemsEnd && !line.IsStatementEnd();
        if (!comma && !blankSeparated) {
            // The text ends the statement: a comment after it stays with it,
            // anything else is left for the check of the statement's end.
            line.SkipBlanks();
            if (!line.AtEndMark() && line.Current() == ';') {
                ascii.append(line.Statement().substr(static_cast<std::size_t>(itemsEnd - 1)));
            }
            context.WriteOutputLine(ascii);
            context.run.writeLine = false;
            break;
        }
        context.WriteOutputLine(ascii);
        line.ReplaceSpan(itemsEnd, "");
    }
}

void TranslateBlockOrFill(SourceLine& line, Notation notation, int word) {
    TranslateExpressionOperand(line, notation);
    const int afterCount = line.Cursor();
    if (!line.SkipSeparator()) {
        line.SetCursor(afterCount);
        return;
    }
    // A fill value: the block is filled with it.
    constexpr std::string_view block = ".BLK.8";
    line.ReplaceAt(word, static_cast<int>(block.size()), ".FILL.8");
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
    const Notation notation = state.notation;
    MoveStartAddressOut(context, state.listing, [notation](SourceLine& line) {
        return ReadConvertedExpression(line, notation, BlankInOperand::Belongs);
    });
}

}  // namespace vexa::zilog
