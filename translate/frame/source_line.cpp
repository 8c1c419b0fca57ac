// The scanner's reading loops and its edits of the line.
#include "source_line.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace vexa {

SourceLine::SourceLine(const ScannerOptions& options, ConsoleLog& log) : options_(options), log_(log) { Load({}); }

void SourceLine::Load(std::string_view line) {
    text_.Assign(line);
    text_.Append(kEndMark);
    cursor_ = 1;
    errorColumn_ = 0;
}

void SourceLine::SetCursor(int position) { cursor_ = std::clamp(position, 1, text_.Length()); }

bool SourceLine::IsNameStart(char upper) const {
    return IsLetter(upper) || ((options_.extendedNames || options_.marksBeginNames) && (upper == '?' || upper == '_'));
}

ScannedName SourceLine::ReadName() {
    ScannedName name;
    name.start = cursor_;
    const char* const text = text_.Data();  // text[p - 1]: the character at position p
    char ch = ToUpperCharacter(text[cursor_ - 1]);
    if (!AtEndMark() && IsNameStart(ch)) {
        // A name longer than the name capacity is cut, but the cursor moves
        // past all of it. The end mark is no name part: the loop stops there.
        int position = cursor_;
        do {
            name.Append(ch);
            ch = ToUpperCharacter(text[position++]);
        } while (IsNamePart(ch));
        cursor_ = position;
    } else if (options_.extendedNames && IsDecimalDigit(ch)) {
        // Numeric local labels: "1$" or "12$"; the cursor stops on the "$".
        if (At(cursor_ + 1) == '$') {
            name.Append(ch);
            cursor_ += 1;
            name.numericLocal = true;
        } else if (IsDecimalDigit(At(cursor_ + 1)) && At(cursor_ + 2) == '$') {
            name.Append(ch);
            name.Append(At(cursor_ + 1));
            cursor_ += 2;
            name.numericLocal = true;
        }
    }
    name.end = cursor_;
    return name;
}

bool SourceLine::StepOverQuoted() {
    const char quote = Current();
    ++cursor_;  // the quote
    if (AtEndMark()) return false;
    if (options_.backslashEscapes && Current() == '\\' && cursor_ + 1 < text_.Length()) ++cursor_;
    ++cursor_;  // the character it carries, whatever it is
    if (!options_.singleCharacterQuotes && !AtEndMark() && Current() == quote) ++cursor_;
    return true;
}

namespace {

// Operators that stand between two terms; a unary sign or complement that
// begins an item does not join it to the item before.
constexpr std::string_view kBinaryOperators = "+-*/%&|^<>=";

bool IsBinaryOperator(char ch) { return ch != '\0' && kBinaryOperators.find(ch) != std::string_view::npos; }

// The characters at which the scan for the end of an operand has more to do
// than step on: the ends of a statement and an item, quotes, blanks, and the
// end mark. All lie below 64, so that one shift tests a character.
constexpr char kOperandScanStops[] = {';', ',', '\'', '"', ' ', '\t', SourceLine::kEndMark};
constexpr std::uint64_t kOperandScanStopSet = [] {
    std::uint64_t set = 0;
    for (const char ch : kOperandScanStops) set |= std::uint64_t{1} << ch;
    return set;
}();
static_assert(std::size(kOperandScanStops) == 7);

bool StopsOperandScan(char ch) {
    const auto code = static_cast<unsigned char>(ch);
    return code < 64 && ((kOperandScanStopSet >> code) & 1) != 0;
}

}  // namespace

bool SourceLine::BlanksJoinOperator(int start) const {
    int before = cursor_ - 1;
    int after = cursor_;
    while (IsBlankCharacter(At(after))) ++after;
    if (before < start || At(after) == kEndMark || At(after) == ';' || At(after) == ',') return false;
    return IsBinaryOperator(At(before)) || IsBinaryOperator(At(after)) || EndsDottedWord(before) ||
           StartsDottedWord(after);
}

bool SourceLine::StartsDottedWord(int position) const {
    if (At(position) != '.') return false;
    int end = position + 1;
    while (IsLetter(ToUpperCharacter(At(end)))) ++end;
    return end > position + 1 && At(end) == '.';
}

bool SourceLine::EndsDottedWord(int position) const {
    if (At(position) != '.') return false;
    int first = position - 1;
    while (first >= 1 && IsLetter(ToUpperCharacter(At(first)))) --first;
    return first < position - 1 && first >= 1 && At(first) == '.';
}

LineText SourceLine::ReadOperand(BlankInOperand blank) {
    const int start = cursor_;
    const bool blankEnds = BlankEndsOperand(blank);
    const char* const text = text_.Data();  // text[p - 1]: the character at position p
    for (;;) {
        // Most characters of an operand only move the cursor on.
        int position = cursor_;
        while (!StopsOperandScan(text[position - 1])) ++position;
        cursor_ = position;
        if (IsStatementEnd() || IsComma()) break;
        const char ch = Current();
        if (IsQuote(ch)) {
            if (!StepOverQuoted()) {
                if (options_.singleCharacterQuotes) ReportError(kUnterminatedConstant);
                break;
            }
        } else if (IsBlankCharacter(ch) && blankEnds) {
            if (!options_.blanksJoinOperators || !BlanksJoinOperator(start)) break;
            while (IsBlank()) ++cursor_;
        } else {
            ++cursor_;
        }
    }
    // The operand upper case, except the character right after each quote.
    const std::size_t length = static_cast<std::size_t>(cursor_ - start);
    const char* const from = text + (start - 1);
    LineText operand;
    char* const to = operand.Overwrite(length);
    for (std::size_t i = 0; i < length; ++i) {
        if (IsQuote(from[i])) {
            to[i] = from[i];
            if (++i < length) to[i] = from[i];
            if (options_.backslashEscapes && from[i] == '\\' && i + 1 < length) {
                ++i;
                to[i] = from[i];
            }
        } else {
            to[i] = ToUpperCharacter(from[i]);
        }
    }
    return operand;
}

void SourceLine::RewriteOperand(void (*convert)(LineText&), BlankInOperand blank) {
    const int start = cursor_;
    LineText operand = ReadOperand(blank);
    convert(operand);
    ReplaceSpan(start, operand.View());
}

bool SourceLine::SkipSeparator() {
    SkipBlanks();
    const bool comma = Accept(',');
    SkipBlanks();
    return comma;
}

void SourceLine::SkipToStatementEnd() {
    while (!IsStatementEnd()) {
        if (IsQuote(Current())) {
            if (!StepOverQuoted()) {
                ReportError(kUnterminatedConstant);
                return;
            }
        } else {
            ++cursor_;
        }
    }
}

void SourceLine::RequireBlank() {
    if (!IsBlank()) ReportError(kBlankExpected);
    SkipBlanks();
}

namespace {

// Deletes `count` characters at `position` and inserts `insertion` there, in
// a text whose last character is the end mark; the end mark stays last.
void Splice(LineText& text, int position, int count, std::string_view insertion) {
    const int endMark = text.Length();
    position = std::clamp(position, 1, endMark);
    count = std::clamp(count, 0, endMark - position);
    text.Splice(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(count), insertion);
}

int LengthOf(std::string_view text) { return static_cast<int>(text.size()); }

}  // namespace

void SourceLine::ReplaceAt(int position, int count, std::string_view replacement) {
    Splice(text_, position, count, replacement);
    SetCursor(cursor_ + LengthOf(replacement) - count);
}

void SourceLine::ReplaceSpan(int position, std::string_view replacement) {
    Splice(text_, position, cursor_ - position, replacement);
    SetCursor(position + LengthOf(replacement));
}

void SourceLine::InsertText(int position, std::string_view insertion) {
    Splice(text_, position, 0, insertion);
    SetCursor(cursor_ >= position ? cursor_ + LengthOf(insertion) : cursor_);
}

void SourceLine::DeleteText(int position, int count) {
    position = std::max(position, 1);
    count = std::clamp(count, 0, std::max(text_.Length() - position, 0));
    Splice(text_, position, count, {});
    if (cursor_ > position) SetCursor(cursor_ - std::min(count, cursor_ - position));
}

void SourceLine::SetChar(int position, char ch) {
    if (position >= 1 && position < text_.Length()) text_.SetAt(position, ch);
}

void SourceLine::ReportError(int number) {
    if (errorColumn_ != 0) return;
    errorText_.Assign(Statement());
    errorColumn_ = cursor_;
    errorNumber_ = number;
    log_.ShowError(errorText_.View(), errorColumn_, errorNumber_);
}

}  // namespace vexa
