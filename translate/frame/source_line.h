// The source line scanner shared by both translators: the line being
// translated with its cursor and first error, the small scanner operations
// that every translation step is built from, and the error display.
//
// A line is translated in place. The driver loads it and appends the end mark
// (a carriage return) as its last character; every scanning loop stops at the
// end mark, and every edit keeps it last: an insertion that would pass 255
// characters loses the characters in front of the end mark, never the mark
// itself, and the cursor never passes it.
#pragma once

#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "common/console.h"
#include "line_text.h"

namespace vexa {

// A blank is a space or a horizontal tab.
constexpr bool IsBlankCharacter(char ch) { return ch == ' ' || ch == '\t'; }
constexpr char ToUpperCharacter(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

// The few points where the scanners of the two translators differ; each
// program passes its own choice.
struct ScannerOptions {
    // Names may also begin with "?" or "_", and one or two digits standing
    // before a dollar sign are read as a numeric local label.
    bool extendedNames = false;
    // A quote carries exactly one character and no closing quote is looked
    // for; a quote right before the end mark is error 2 also in ReadOperand.
    bool singleCharacterQuotes = false;
    // A blank always ends an operand, whatever blankEndsOperand says.
    bool blankAlwaysEndsOperand = false;
};

// What the error display shares with the driver's progress display.
struct ConsoleLog {
    explicit ConsoleLog(Console& console) : console(console) {}

    // Ends an open row of progress stars with a newline.
    void EnsureConsoleLineStart();

    Console& console;
    long long errorCount = 0;
    bool consoleAtLineStart = true;
};

class SourceLine {
public:
    static constexpr int kNameCapacity = 32;
    static constexpr char kEndMark = '\r';

    // Scanner errors.
    static constexpr int kUnterminatedConstant = 2;
    static constexpr int kBlankExpected = 45;

    SourceLine(const ScannerOptions& options, ConsoleLog& log);

    // Loads a new line, whole, and the end mark; the cursor goes to 1 and the
    // line has no error yet.
    void Load(std::string_view line);

    // ---- the line and the cursor ----
    const LineText& Text() const { return text_; }
    // The line without its end mark.
    std::string_view Statement() const { return text_.View().substr(0, static_cast<std::size_t>(text_.Length() - 1)); }
    // Position of the end mark (the length of the line with it).
    int EndMarkPosition() const { return text_.Length(); }
    int Cursor() const { return cursor_; }
    // Moves the cursor; it stays between 1 and the end mark.
    void SetCursor(int position);
    void Advance(int count = 1) { SetCursor(cursor_ + count); }
    // The character at a position; the end mark at or beyond it.
    char At(int position) const { return position >= text_.Length() ? kEndMark : text_.At(position); }
    char Current() const { return text_.At(cursor_); }
    bool AtEndMark() const { return cursor_ >= text_.Length(); }

    // ---- scanner operations ----
    bool IsBlank() const { return IsBlankCharacter(Current()); }
    bool IsStatementEnd() const { return AtEndMark() || Current() == ';'; }
    bool IsComma() const { return Current() == ','; }
    bool IsDigit() const { return !AtEndMark() && Current() >= '0' && Current() <= '9'; }
    void SkipBlanks() {
        while (IsBlank()) ++cursor_;
    }
    bool Accept(char ch) {
        if (AtEndMark() || Current() != ch) return false;
        ++cursor_;
        return true;
    }
    void ReadName();
    void ReadOperand();
    bool SkipSeparator();
    void SkipToStatementEnd();
    // If the current character is no blank, error 45; then SkipBlanks.
    void RequireBlank();

    // ---- edits (the end mark stays last, the cursor never passes it) ----
    // Deletes n characters at nameStart and inserts t there; the cursor moves
    // by the change in length. nameStart and nameEnd stay.
    void ReplaceName(int count, std::string_view replacement);
    // Replaces the characters from p up to the cursor by t; the cursor goes
    // just after t.
    void ReplaceSpan(int position, std::string_view replacement);
    // Inserts t in front of a position; a cursor at or after it moves on by
    // the characters inserted.
    void InsertText(int position, std::string_view insertion);
    // Deletes characters in front of the end mark; a cursor behind them moves
    // back with the text.
    void DeleteText(int position, int count);
    // Replaces one character in front of the end mark.
    void SetChar(int position, char ch);

    // ---- errors ----
    // Records and shows the first error of the line; later ones are ignored.
    void ReportError(int number);
    int ErrorColumn() const { return errorColumn_; }
    int ErrorNumber() const { return errorNumber_; }
    const LineText& ErrorText() const { return errorText_; }
    bool HasError() const { return errorColumn_ > 0; }

    const ScannerOptions& Options() const { return options_; }

    // Scratch values of the scanner, kept until the next ReadName/ReadOperand.
    BoundedText name{kNameCapacity};
    int nameStart = 1;
    int nameEnd = 1;
    bool numericLocalName = false;
    LineText operand;
    // When set, a blank also ends an operand; steps that read operands which
    // may hold blanks clear it while they read them.
    bool blankEndsOperand = true;
    // When set, blanks next to a binary operator belong to the operand even
    // where a blank ends it ("X + 1" is one operand, "1 2" two).
    bool blanksJoinOperators = false;
    // When set, a double quote opens a quoted character as a quote does.
    bool doubleQuotes = false;
    // When set, "?" and "_" may begin a name, as a letter does.
    bool marksBeginNames = false;

private:
    bool BlankEndsOperand() const { return blankEndsOperand || options_.blankAlwaysEndsOperand; }
    bool IsQuote(char ch) const { return ch == '\'' || (doubleQuotes && ch == '"'); }
    // Whether the blanks at the cursor stand next to a binary operator, in
    // an operand that began at `start`.
    bool BlanksJoinOperator(int start) const;
    bool IsNameStart(char upper) const;
    // Steps over a quote and what it carries; false when the end mark follows
    // the quote (the cursor is then on the end mark).
    bool StepOverQuoted();

    ScannerOptions options_;
    ConsoleLog& log_;
    LineText text_;
    int cursor_ = 1;
    int errorColumn_ = 0;
    int errorNumber_ = 0;
    LineText errorText_;
    std::string display_;
};


// The marker line under an erroneous line: the line's own tabs and spaces up
// to the column, spaces for every other character, then "^ " and the number.
void AppendMarker(std::string& out, std::string_view line, int column, int number);

}  // namespace vexa
