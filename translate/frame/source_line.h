// The source line scanner shared by both translators: the line being
// translated with its cursor and first error, and the small scanner
// operations that every translation step is built from. What the scanner
// reads it returns (a ScannedName, an operand text); it keeps no result of
// its own.
//
// A line is translated in place. The driver loads it and appends the end mark
// (a carriage return) as its last character; every scanning loop stops at the
// end mark, and every edit keeps it last and the cursor never passes it.
#pragma once

#include <array>
#include <string_view>

#include "characters.h"
#include "console_log.h"
#include "line_text.h"

namespace vexa {

// The few points where the scanners of the two translators differ; each
// program passes its own choice, and the Zilog translator switches the last
// three on for its extended notation.
struct ScannerOptions {
    // Names may also begin with "?" or "_", and one or two digits standing
    // before a dollar sign are read as a numeric local label.
    bool extendedNames = false;
    // A quote carries exactly one character and no closing quote is looked
    // for; a quote right before the end mark is error 2 also in ReadOperand.
    bool singleCharacterQuotes = false;
    // A blank always ends an operand, whatever the reader asks for.
    bool blankAlwaysEndsOperand = false;
    // Blanks next to a binary operator belong to the operand even where a
    // blank ends it ("X + 1" is one operand, "1 2" two).
    bool blanksJoinOperators = false;
    // A double quote opens a quoted character as a quote does.
    bool doubleQuotes = false;
    // "?" and "_" may begin a name, as a letter does.
    bool marksBeginNames = false;
    // A backslash after a quote escapes the character after it, which is
    // then part of the quoted character ("\n", "\'"), and keeps its case.
    bool backslashEscapes = false;
};

// Whether a blank ends the operand being read or belongs to it (an operand
// that may hold blanks: a definition's value, the items of some lists).
enum class BlankInOperand { Ends, Belongs };

// A name as read: upper case, cut to the capacity (the cursor passed all of
// it), and where it stands in the line.
struct ScannedName {
    static constexpr int kCapacity = 32;

    std::string_view View() const { return {chars.data(), static_cast<std::size_t>(length)}; }
    bool Empty() const { return length == 0; }
    bool operator==(std::string_view word) const { return View() == word; }
    void Append(char ch) {
        if (length < kCapacity) chars[static_cast<std::size_t>(length++)] = ch;
    }
    // The same name after `count` characters were inserted in front of it.
    ScannedName MovedBy(int count) const {
        ScannedName moved = *this;
        moved.start += count;
        moved.end += count;
        return moved;
    }

    std::array<char, kCapacity> chars{};
    int length = 0;
    int start = 1;  // position of its first character
    int end = 1;    // position just after it (where the cursor stopped)
    // "1$" or "12$": the digits, with the cursor left on the "$".
    bool numericLocal = false;
};

class SourceLine {
public:
    static constexpr int kNameCapacity = ScannedName::kCapacity;
    static constexpr char kEndMark = '\r';

    // Scanner errors.
    static constexpr int kUnterminatedConstant = 2;
    static constexpr int kBlankExpected = 45;

    SourceLine(const ScannerOptions& options, ConsoleLog& log);

    // Loads a new line, whole, and the end mark; the cursor goes to 1 and the
    // line has no error yet.
    void Load(std::string_view line);

    const ScannerOptions& Options() const { return options_; }
    void SetOptions(const ScannerOptions& options) { options_ = options; }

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
    // The cursor never leaves 1..EndMarkPosition(), so no check is needed.
    char Current() const { return text_.Data()[cursor_ - 1]; }
    bool AtEndMark() const { return cursor_ >= text_.Length(); }

    // ---- scanner operations ----
    bool IsBlank() const { return IsBlankCharacter(Current()); }
    bool IsStatementEnd() const { return AtEndMark() || Current() == ';'; }
    bool IsComma() const { return Current() == ','; }
    bool IsDigit() const { return !AtEndMark() && IsDecimalDigit(Current()); }
    // Whether a quote character opens a quoted character here.
    bool IsQuote(char ch) const { return ch == '\'' || (options_.doubleQuotes && ch == '"'); }
    void SkipBlanks() {
        while (IsBlank()) ++cursor_;
    }
    bool Accept(char ch) {
        if (AtEndMark() || Current() != ch) return false;
        ++cursor_;
        return true;
    }
    // The name at the cursor (empty when none begins there); the cursor
    // moves past it.
    ScannedName ReadName();
    // The operand at the cursor, upper case except the character after each
    // quote; the cursor moves past it.
    LineText ReadOperand(BlankInOperand blank = BlankInOperand::Ends);
    // Reads the operand at the cursor, converts it and puts it back in place
    // of what was read.
    void RewriteOperand(void (*convert)(LineText&), BlankInOperand blank = BlankInOperand::Ends);
    bool SkipSeparator();
    void SkipToStatementEnd();
    // If the current character is no blank, error 45; then SkipBlanks.
    void RequireBlank();

    // ---- edits (the end mark stays last, the cursor never passes it) ----
    // Replaces `count` characters at a position (a word read before the
    // cursor); the cursor moves on by the change in length.
    void ReplaceAt(int position, int count, std::string_view replacement);
    // Replaces the characters from a position up to the cursor; the cursor
    // goes just after the replacement.
    void ReplaceSpan(int position, std::string_view replacement);
    // Inserts in front of a position; a cursor at or after it moves on by
    // the characters inserted.
    void InsertText(int position, std::string_view insertion);
    // Deletes characters in front of the end mark; a cursor behind them moves
    // back with the text.
    void DeleteText(int position, int count);
    // Replaces one character in front of the end mark.
    void SetChar(int position, char ch);

    // ---- errors ----
    // Records and shows the first error of the line, at the cursor; later
    // ones are ignored.
    void ReportError(int number);
    int ErrorColumn() const { return errorColumn_; }
    int ErrorNumber() const { return errorNumber_; }
    const LineText& ErrorText() const { return errorText_; }
    bool HasError() const { return errorColumn_ > 0; }

private:
    bool BlankEndsOperand(BlankInOperand blank) const {
        return blank == BlankInOperand::Ends || options_.blankAlwaysEndsOperand;
    }
    // Whether the blanks at the cursor stand next to a binary operator, in
    // an operand that began at `start`.
    bool BlanksJoinOperator(int start) const;
    // Whether a dotted operator word (".AND.") begins or ends at a position.
    bool StartsDottedWord(int position) const;
    bool EndsDottedWord(int position) const;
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
};

}  // namespace vexa
