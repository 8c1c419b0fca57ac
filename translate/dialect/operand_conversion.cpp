// The LOAD dialect conversions: one scan over an expression, term by term.
#include "translate/dialect/operand_conversion.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "translate/dialect/operand_tables.h"
#include "translate/frame/characters.h"
#include "translate/frame/vexa_notation.h"
#include "translate/frame/word_table.h"

namespace vexa::dialect {

namespace {

constexpr char kQuote = '\'';
constexpr char kDoubleQuote = '"';

// The operand is upper case except the character after a quote, which may
// be the first digit after a base mark.
bool IsNameCharacter(char ch) { return IsNamePart(ToUpperCharacter(ch)); }

const BaseMarkRow* BaseMarkOf(char letter) {
    const auto* row = std::find_if(std::begin(baseMarks), std::end(baseMarks),
                                   [&](const BaseMarkRow& mark) { return mark.letter == ToUpperCharacter(letter); });
    return row == std::end(baseMarks) ? nullptr : row;
}

// The value of a digit (0 to 9, A to F in either case), or 16 for any other
// character.
int DigitValue(char ch) {
    if (IsDecimalDigit(ch)) return ch - '0';
    const char upper = ToUpperCharacter(ch);
    return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : 16;
}

// Whether every character of the text is a digit of the base.
bool AreDigitsOf(std::string_view text, int base) {
    return std::all_of(text.begin(), text.end(), [&](char ch) { return DigitValue(ch) < base; });
}

// What a character begins in an expression.
enum class CharacterClass : std::uint8_t {
    Other,            // an arithmetic operator or anything else: copied
    Digit,            // a number
    NameBeginning,    // a name, or a base mark
    Quote,            // a character constant
    FullStop,         // the location counter
    OpenParenthesis,
    CloseParenthesis,
    Dollar,           // a port's or a local label's sign
    LogicalOperator,  // & ! ~
    MoveDialect,      // what only the MOVE dialect writes
};

constexpr std::array<CharacterClass, 256> characterClasses = [] {
    std::array<CharacterClass, 256> classes{};
    for (int ch = 0; ch < 256; ++ch) {
        const char c = static_cast<char>(ch);
        CharacterClass& cls = classes[static_cast<std::size_t>(ch)];
        if (IsDecimalDigit(c)) {
            cls = CharacterClass::Digit;
        } else if (IsLetter(ToUpperCharacter(c)) || c == '?' || c == '_') {
            cls = CharacterClass::NameBeginning;
        } else if (c == kQuote) {
            cls = CharacterClass::Quote;
        } else if (c == '.') {
            cls = CharacterClass::FullStop;
        } else if (c == '(') {
            cls = CharacterClass::OpenParenthesis;
        } else if (c == ')') {
            cls = CharacterClass::CloseParenthesis;
        } else if (c == '$') {
            cls = CharacterClass::Dollar;
        } else if (kMoveDialectCharacters.find(c) != std::string_view::npos) {
            cls = CharacterClass::MoveDialect;
        } else {
            for (const OperatorRow& op : operatorTable) {
                if (op.loadForm == c) cls = CharacterClass::LogicalOperator;
            }
        }
    }
    return classes;
}();

CharacterClass ClassOf(char ch) { return characterClasses[static_cast<unsigned char>(ch)]; }

// One scan over an expression, in place: each term (a number, a name, a
// character constant, the location counter, a parenthesis) is read whole,
// rewritten in the MOVE dialect and must be followed by something that is
// not a term.
class ExpressionScan {
public:
    explicit ExpressionScan(LineText& text) : text_(text) {}

    // Converts from the 0-based index `from` to the end; returns 0 or the
    // 1-based position, in the text as it was given, of the first form it
    // cannot carry over. What stands from there on stays as it was.
    int Convert(std::size_t from) {
        i_ = from;
        while (i_ < Size()) {
            if (!Step()) return static_cast<int>(i_ - growth_) + 1;
        }
        return 0;
    }

private:
    std::size_t Size() const { return static_cast<std::size_t>(text_.Length()); }
    char At(std::size_t index) const { return index < Size() ? text_.Data()[index] : '\0'; }
    std::string_view Span(std::size_t from, std::size_t to) const { return text_.View().substr(from, to - from); }
    std::size_t NameEnd(std::size_t from) const {
        while (from < Size() && IsNameCharacter(text_.Data()[from])) ++from;
        return from;
    }
    // Writes `replacement` in place of the `length` characters at i_.
    void Replace(std::size_t length, std::string_view replacement) {
        text_.Splice(i_, length, replacement);
        growth_ += replacement.size() - length;
    }

    // Converts the term or the character at i_; false at a form that
    // cannot be carried over (i_ then stands on it).
    bool Step() {
        switch (ClassOf(At(i_))) {
            case CharacterClass::Digit:
                return !afterTerm_ && Number();
            case CharacterClass::NameBeginning:
                return !afterTerm_ && Name();
            case CharacterClass::Quote:
                return !afterTerm_ && CharacterConstant();
            case CharacterClass::FullStop:
                // The location counter; a name right after it is the MOVE
                // dialect's operator (.AND.), marked where it begins.
                if (afterTerm_ || ClassOf(At(i_ + 1)) == CharacterClass::NameBeginning) return false;
                Replace(1, kLocationCounter);
                return Term(kLocationCounter.size());
            case CharacterClass::OpenParenthesis:
                return !afterTerm_ && Operator(1);
            case CharacterClass::CloseParenthesis:
                return Term(1);
            case CharacterClass::Dollar:
                // A port or a local label's sign; never right after a term.
                return !afterTerm_ && Operator(1);
            case CharacterClass::MoveDialect:
                return false;
            case CharacterClass::LogicalOperator:
                for (const OperatorRow& op : operatorTable) {
                    if (op.loadForm == At(i_)) {
                        Replace(1, op.moveForm);
                        return Operator(op.moveForm.size());
                    }
                }
                return Operator(1);
            case CharacterClass::Other:
                return Operator(1);
        }
        return Operator(1);
    }

    bool Term(std::size_t length) {
        i_ += length;
        afterTerm_ = true;
        return true;
    }
    bool Operator(std::size_t length) {
        i_ += length;
        afterTerm_ = false;
        return true;
    }

    // Digits, and the letters that follow them in a number of the current
    // base (0FF); a full stop makes a decimal number, a dollar sign a local
    // label. A quote after them is the MOVE dialect's base prefix.
    bool Number() {
        const std::size_t end = NameEnd(i_);
        const std::size_t length = end - i_;
        const char next = At(end);
        if (next == kQuote) return false;
        if (next != '.' && next != '$') return Term(length);
        if (!AreDigitsOf(Span(i_, end), 10)) return false;
        if (next == '$') {
            Replace(0, std::string_view(&kLocalLabelLetter, 1));
            return Term(1 + length + 1);
        }
        // 1.2 is no decimal number, nor anything else.
        const char after = At(end + 1);
        if (IsNameCharacter(after) || after == kQuote || after == '.') return false;
        // The prefix in front, the full stop dropped.
        text_.Splice(end, 1, {});
        Replace(0, kDecimalPrefix);
        growth_ -= 1;
        return Term(kDecimalPrefix.size() + length);
    }

    // A name, a named local label (LOOP$), or a base mark and its digits.
    bool Name() {
        const std::size_t end = NameEnd(i_);
        if (At(end) == kQuote) {
            const BaseMarkRow* mark = end - i_ == 1 ? BaseMarkOf(At(i_)) : nullptr;
            if (mark == nullptr) return false;
            const std::size_t digitsEnd = NameEnd(end + 1);
            if (digitsEnd == end + 1 || !AreDigitsOf(Span(end + 1, digitsEnd), mark->base)) return false;
            Replace(2, mark->moveForm);  // the letter and the quote
            return Term(mark->moveForm.size() + (digitsEnd - end - 1));
        }
        // The MOVE dialect's location counter: as a LOAD name it would
        // change its meaning.
        if (Span(i_, end) == kLocationCounter) return false;
        return Term(end - i_ + (At(end) == '$' ? 1 : 0));
    }

    // A quote and the one character it carries, whatever that is; a quote
    // that ends the text stays (the scanner has reported it).
    bool CharacterConstant() {
        if (i_ + 1 >= Size()) return Operator(1);
        const char carried = At(i_ + 1);
        if (carried == kDoubleQuote) {
            Replace(2, "\"\"\"\"");
            return Term(4);
        }
        const char constant[] = {kDoubleQuote, carried, kDoubleQuote};
        Replace(2, std::string_view(constant, 3));
        return Term(3);
    }

    LineText& text_;
    std::size_t i_ = 0;
    std::size_t growth_ = 0;  // characters the text has grown by (wraps when it shrinks)
    bool afterTerm_ = false;
};

// Converts the text from position `start` on; what stands before it is
// kept as it is.
int ConvertExpressionFrom(LineText& text, int start) {
    return ExpressionScan(text).Convert(static_cast<std::size_t>(start - 1));
}

}  // namespace

int ConvertExpression(LineText& text) { return ConvertExpressionFrom(text, 1); }

int ConvertOperand(LineText& text) {
    if (text.Empty() || IsPlainRegister(text.View())) return 0;
    if (text.Length() >= 4) {
        const std::string_view head = text.View().substr(0, 4);
        if (const RegisterFormRow* row = FindWord<&RegisterFormRow::loadForm, registerForms>(head)) {
            constexpr int kRest = 5;  // the first position after the form
            if (text.Length() >= kRest) {
                // Only an index register takes a displacement, and it
                // begins with its sign.
                const char sign = text.At(kRest);
                if (!row->keepsDisplacement || (sign != '+' && sign != '-')) return kRest;
                if (const int fault = ConvertExpressionFrom(text, kRest)) return fault;
            }
            text.Replace(1, 4, row->moveForm);
            return 0;
        }
    }
    const char first = text.At(1);
    if (text.Length() >= 2 && (first == '#' || first == '$')) return ConvertExpressionFrom(text, 2);
    return ConvertExpression(text);
}

int ConvertCondition(LineText& text) {
    if (const WordRow* row = FindWord<&WordRow::loadWord, conditionTable>(text.View())) {
        text.Assign(row->moveWord);
        return 0;
    }
    return FindWord<&WordRow::moveWord, conditionTable>(text.View()) != nullptr ? 1 : 0;
}

}  // namespace vexa::dialect
