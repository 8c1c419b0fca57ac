// The LOAD dialect conversions: one scan over an expression, term by term.
#include "translate/dialect/operand_conversion.h"

#include <algorithm>
#include <cstddef>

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
bool IsNameBeginning(char ch) {
    const char upper = ToUpperCharacter(ch);
    return IsLetter(upper) || upper == '?' || upper == '_';
}

const BaseMarkRow* BaseMarkOf(char letter) {
    const auto* row = std::find_if(std::begin(baseMarks), std::end(baseMarks),
                                   [&](const BaseMarkRow& mark) { return mark.letter == ToUpperCharacter(letter); });
    return row == std::end(baseMarks) ? nullptr : row;
}

const OperatorRow* OperatorOf(char ch) {
    const auto* row = std::find_if(std::begin(operatorTable), std::end(operatorTable),
                                   [&](const OperatorRow& op) { return op.loadForm == ch; });
    return row == std::end(operatorTable) ? nullptr : row;
}

bool IsAllOf(std::string_view text, std::string_view characters) {
    return std::all_of(text.begin(), text.end(),
                       [&](char ch) { return characters.find(ToUpperCharacter(ch)) != std::string_view::npos; });
}

constexpr std::string_view kDecimalDigits = "0123456789";

// One scan over an expression: each term (a number, a name, a character
// constant, the location counter, a parenthesis) is read whole, written in
// the MOVE dialect and followed by something that is not a term.
class ExpressionScan {
public:
    explicit ExpressionScan(std::string_view in) : in_(in) {}

    // Converts from the 0-based index `from` to the end into `out`; returns
    // 0 or the 1-based position of the first form it cannot carry over.
    int Convert(std::size_t from, LineText& out) {
        i_ = from;
        while (i_ < in_.size()) {
            if (!Step(out)) return static_cast<int>(i_) + 1;
        }
        return 0;
    }

private:
    char At(std::size_t index) const { return index < in_.size() ? in_[index] : '\0'; }
    std::size_t NameEnd(std::size_t from) const {
        while (from < in_.size() && IsNameCharacter(in_[from])) ++from;
        return from;
    }

    // Converts the term or the character at i_; false at a form that
    // cannot be carried over (i_ then stands on it).
    bool Step(LineText& out) {
        const char ch = in_[i_];
        if (IsDecimalDigit(ch)) return !afterTerm_ && Number(out);
        if (IsNameBeginning(ch)) return !afterTerm_ && Name(out);
        switch (ch) {
            case kQuote:
                return !afterTerm_ && CharacterConstant(out);
            case '.':
                if (afterTerm_) return false;
                out.Append(kLocationCounter);
                return Term(1);
            case '(':
                if (afterTerm_) return false;
                out.Append(ch);
                return Operator(1);
            case ')':
                out.Append(ch);
                return Term(1);
            case '$':
                // A port or a local label's sign; never right after a term.
                if (afterTerm_) return false;
                break;
            default:
                break;
        }
        if (kMoveDialectCharacters.find(ch) != std::string_view::npos) return false;
        if (const OperatorRow* op = OperatorOf(ch)) {
            out.Append(op->moveForm);
        } else {
            out.Append(ch);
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
    bool Number(LineText& out) {
        const std::size_t end = NameEnd(i_);
        const std::string_view number = in_.substr(i_, end - i_);
        const char next = At(end);
        if (next == kQuote) return false;
        if (next == '.' || next == '$') {
            if (!IsAllOf(number, kDecimalDigits)) return false;
            if (next == '.') {
                // 1.2 is no decimal number, nor anything else.
                const char after = At(end + 1);
                if (IsNameCharacter(after) || after == kQuote || after == '.') return false;
                out.Append(kDecimalPrefix);
                out.Append(number);
            } else {
                out.Append(kLocalLabelLetter);
                out.Append(number);
                out.Append('$');
            }
            return Term(number.size() + 1);
        }
        out.Append(number);
        return Term(number.size());
    }

    // A name, a named local label (LOOP$), or a base mark and its digits.
    bool Name(LineText& out) {
        const std::size_t end = NameEnd(i_);
        const std::string_view name = in_.substr(i_, end - i_);
        if (At(end) == kQuote) {
            const BaseMarkRow* mark = name.size() == 1 ? BaseMarkOf(name.front()) : nullptr;
            if (mark == nullptr) return false;
            const std::size_t digitsEnd = NameEnd(end + 1);
            const std::string_view digits = in_.substr(end + 1, digitsEnd - end - 1);
            if (digits.empty() || !IsAllOf(digits, mark->digits)) return false;
            out.Append(mark->moveForm);
            out.Append(digits);
            return Term(digitsEnd - i_);
        }
        // The MOVE dialect's location counter: as a LOAD name it would
        // change its meaning.
        if (name == kLocationCounter) return false;
        out.Append(name);
        if (At(end) == '$') {
            out.Append('$');
            return Term(name.size() + 1);
        }
        return Term(name.size());
    }

    // A quote and the one character it carries, whatever that is; a quote
    // that ends the text stays (the scanner has reported it).
    bool CharacterConstant(LineText& out) {
        if (i_ + 1 >= in_.size()) {
            out.Append(kQuote);
            return Operator(1);
        }
        const char carried = in_[i_ + 1];
        if (carried == kDoubleQuote) {
            out.Append("\"\"\"\"");
        } else {
            out.Append(kDoubleQuote);
            out.Append(carried);
            out.Append(kDoubleQuote);
        }
        return Term(2);
    }

    std::string_view in_;
    std::size_t i_ = 0;
    bool afterTerm_ = false;
};

// Converts the text from position `start` on; what stands before it is
// kept as it is. A text with a form that cannot be carried over stays whole
// as it was, so that its marked line shows what was written.
int ConvertExpressionFrom(LineText& text, int start) {
    const std::size_t from = static_cast<std::size_t>(start - 1);
    LineText out(text.View().substr(0, from));
    const int fault = ExpressionScan(text.View()).Convert(from, out);
    if (fault == 0) text = std::move(out);
    return fault;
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
