// The VEXA constructs both translators write that need no parameter of type.
#include "vexa_notation.h"

#include <string>

namespace vexa {

namespace {

constexpr char kDoubleQuote = '"';

}  // namespace

void ListingSections::Close(TranslationContext& context) const {
    if (open_) context.WriteOutputLine(kEndListLine);
}

void TranslateDelimitedString(SourceLine& line, DoubleQuotedString doubleQuoted) {
    // Nothing after the word: there is no delimiter, and the line stays.
    if (line.AtEndMark()) return;
    const char delimiter = line.Current();
    if (delimiter == kDoubleQuote && doubleQuoted == DoubleQuotedString::LeftAsWritten) {
        line.SkipToStatementEnd();
        return;
    }
    line.SetChar(line.Cursor(), kDoubleQuote);
    line.Advance();
    while (!line.AtEndMark() && line.Current() != delimiter) {
        if (line.Current() == kDoubleQuote) line.InsertText(line.Cursor(), "\"");
        line.Advance();
    }
    if (line.AtEndMark()) return;
    line.SetChar(line.Cursor(), kDoubleQuote);
    line.Advance();
}

void WriteStartLine(TranslationContext& context, std::string_view address) {
    std::string startLine(kStartLinePrefix);
    startLine.append(address);
    context.WriteOutputLine(startLine);
}

}  // namespace vexa
