// The Zilog conversions: one scan over an expression, left to right, with
// the rows of its vocabulary.
#include "operands.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "translate/frame/characters.h"
#include "translate/frame/vexa_notation.h"
#include "translate/frame/word_table.h"

namespace vexa::zilog {

namespace {

using namespace std::string_view_literals;

struct CharacterRow {
    char zilog;
    std::string_view vexa;
};

// Operator characters; each is converted on its own.
constexpr CharacterRow operatorTable[] = {
    {'&', ".AND."},
    {'^', ".OR."},
    {'\\', ".NOT."},
    {'=', ".EQ."},
    {'>', ".GT."},
    {'<', ".LT."},
    {'$', "APC"},  // the location counter
};
static_assert(std::size(operatorTable) == 7);

struct WordRow {
    std::string_view zilog;
    std::string_view vexa;
};

// Dotted operator words, all five characters long.
constexpr std::size_t kDottedWordLength = 5;
constexpr WordRow dottedWordTable[] = {
    {".SHR.", ".SR."},
    {".SHL.", ".SL."},
    {".UGT.", ".HI."},
    {".ULT.", ".LO."},
};
static_assert(std::size(dottedWordTable) == 4);

// Operator words of many assemblers, which Zilog's notation and VEXA take
// for names. Sorted.
constexpr std::string_view operatorWordTable[] = {
    "AND", "EQ", "GE", "GT", "HIGH", "LE", "LOW", "LT", "MOD", "NE", "NOT", "OR", "SHL", "SHR", "XOR",
};
static_assert(std::size(operatorWordTable) == 15);
static_assert(Sorted(operatorWordTable));

// The operator characters that stand between two terms.
constexpr bool IsBinaryOperatorCharacter(char ch) { return ch == '&' || ch == '^' || ch == '=' || ch == '<' || ch == '>'; }

constexpr bool IsComparisonCharacter(char ch) { return ch == '=' || ch == '<' || ch == '>'; }

// The characters that stand in an expression of Zilog's notation besides
// names, numbers and the operator characters of operatorTable.
constexpr bool IsZilogExpressionCharacter(char ch) {
    return IsBlankCharacter(ch) || ch == '+' || ch == '-' || ch == '*' || ch == '/' || ch == '(' || ch == ')' ||
           ch == '.' || ch == '\'' || ch == '"' || ch == '?' || ch == '_';
}

// Sorted by the Zilog word; looked up by exact comparison.
constexpr WordRow conditionTable[] = {
    {"C", "CS"},
    {"M", "MI"},
    {"NC", "CC"},
    {"NZ", "NE"},
    {"P", "PL"},
    {"Z", "EQ"},
};
static_assert(std::size(conditionTable) == 6);
static_assert(SortedBy<&WordRow::zilog>(conditionTable));

// Register-indirect operands and what they become.
constexpr WordRow indirectTable[] = {
    {"(C)", "${C}"},
    {"(HL)", "{HL}"},
    {"(DE)", "{DE}"},
    {"(BC)", "{BC}"},
    {"(SP)", "{SP}"},
};
static_assert(std::size(indirectTable) == 5);

constexpr char kQuote = '\'';
constexpr char kDoubleQuote = '"';

bool IsHexadecimal(char ch) { return IsDecimalDigit(ch) || (ch >= 'A' && ch <= 'F'); }
bool IsOctal(char ch) { return ch >= '0' && ch <= '7'; }
bool IsBinary(char ch) { return ch == '0' || ch == '1'; }

// A character after a "B" or "D" that makes it a digit rather than a suffix.
bool ContinuesNumber(char ch) { return IsHexadecimal(ch) || ch == 'H' || ch == 'O' || ch == 'Q' || ch == 'X'; }

// Radix letters of the letter-quote-digits form, and the digits each takes.
struct RadixLetterRow {
    char letter;
    std::string_view prefix;
    bool (*isDigit)(char);
};
constexpr RadixLetterRow radixLetterTable[] = {
    {'H', "16'", IsHexadecimal},
    {'X', "16'", IsHexadecimal},
    {'D', "10'", IsDecimalDigit},
    {'O', "8'", IsOctal},
    {'Q', "8'", IsOctal},
    {'B', "2'", IsBinary},
};
static_assert(std::size(radixLetterTable) == 6);

// The letter escapes that today's assemblers read alike, and their codes.
struct EscapeRow {
    char letter;
    int code;
};
constexpr EscapeRow escapeTable[] = {
    {'n', 10}, {'r', 13}, {'t', 9}, {'a', 7}, {'\\', '\\'}, {'"', '"'},
};
static_assert(std::size(escapeTable) == 6);

int LengthOf(std::string_view text) { return static_cast<int>(text.size()); }

// Replaces `count` characters at a position by a text.
void Replace(LineText& text, int position, int count, std::string_view replacement) {
    text.Delete(position, count);
    text.Insert(position, replacement);
}

// A number starting at `start` (a decimal digit); returns where the scan
// goes on.
int ConvertNumber(LineText& text, int start) {
    int neededRadix = 2;
    int position = start;
    for (;; ++position) {
        const char ch = text.At(position);
        if (!IsHexadecimal(ch)) break;
        const bool suffixFollows = !ContinuesNumber(text.At(position + 1));
        if (ch == 'B' && neededRadix == 2 && suffixFollows) break;
        if (ch == 'D' && neededRadix <= 10 && suffixFollows) break;
        if (ch >= '2' && ch <= '7') {
            neededRadix = std::max(neededRadix, 8);
        } else if (ch == '8' || ch == '9') {
            neededRadix = std::max(neededRadix, 10);
        } else if (ch >= 'A' && ch <= 'F') {
            neededRadix = 16;
        }
    }
    const int digits = position - start;
    std::string_view prefix;
    switch (text.At(position)) {
        case 'B':
            if (neededRadix == 2) prefix = "2'";
            break;
        case 'O':
        case 'Q':
            if (neededRadix <= 8) prefix = "8'";
            break;
        case 'D':
            if (neededRadix <= 10) prefix = "10'";
            break;
        case 'H':
        case 'X':
            prefix = "16'";
            break;
        default:
            break;
    }
    if (prefix.empty()) return position;
    text.Delete(position, 1);
    text.Insert(start, prefix);
    int next = position + LengthOf(prefix);
    // A hexadecimal number loses one leading 0 that only kept it from
    // starting with a letter.
    if (prefix == "16'" && digits > 1 && text.At(start + LengthOf(prefix)) == '0') {
        text.Delete(start + LengthOf(prefix), 1);
        --next;
    }
    return next;
}

// A character constant at `position` (on its quote); returns where the scan
// goes on.
int ConvertCharacterConstant(LineText& text, int position) {
    text.SetAt(position, kDoubleQuote);
    int closing = position + 2;
    if (text.At(position + 1) == kDoubleQuote) {
        text.Insert(closing, std::string_view(&kDoubleQuote, 1));
        ++closing;
    }
    if (closing > text.Length()) return closing;
    text.SetAt(closing, kDoubleQuote);
    return closing + 1;
}

// Whether a letter-quote-digits number stands at `position` (on the letter).
bool IsRadixLetterNumber(const LineText& text, int position) {
    const char letter = text.At(position);
    const char firstDigit = ToUpperCharacter(text.At(position + 2));
    return std::any_of(std::begin(radixLetterTable), std::end(radixLetterTable),
                       [&](const RadixLetterRow& row) { return row.letter == letter && row.isDigit(firstDigit); });
}

// A letter-quote-digits number at `position` (on the letter); returns where
// the scan goes on.
int ConvertRadixLetter(LineText& text, int position) {
    const char letter = text.At(position);
    const char firstDigit = ToUpperCharacter(text.At(position + 2));
    for (const RadixLetterRow& row : radixLetterTable) {
        if (row.letter != letter) continue;
        if (!row.isDigit(firstDigit)) break;
        Replace(text, position, 2, row.prefix);
        int next = position + LengthOf(row.prefix) + 1;  // past the first digit
        while (next <= text.Length() && row.isDigit(text.At(next))) ++next;
        return next;
    }
    return position + 1;
}

// Past the name that starts at `position`.
int NameEnd(const LineText& text, int position) {
    while (IsNamePart(text.At(position))) ++position;
    return position;
}

// "$" and the hexadecimal digits after it at `position`: "16'" and the
// digits as written. Returns where the scan goes on.
int ConvertDollarNumber(LineText& text, int position) {
    Replace(text, position, 1, "16'");
    position += 3;
    while (IsHexadecimal(text.At(position))) ++position;
    return position;
}

// Whether a binary operator follows the term that begins at `position`: a
// unary NOT before it binds more or less tightly than that operator, as
// the assembler has it ("~X*5").
bool BinaryOperatorAfterTerm(const LineText& text, int position) {
    while (IsBlankCharacter(text.At(position))) ++position;
    if (text.At(position) == '(') {
        for (int depth = 0; position <= text.Length(); ++position) {
            if (text.At(position) == '(') ++depth;
            if (text.At(position) == ')' && --depth == 0) break;
        }
        ++position;
    } else {
        while (IsNamePart(text.At(position)) || text.At(position) == '$' || text.At(position) == '\'') ++position;
    }
    while (IsBlankCharacter(text.At(position))) ++position;
    return text.At(position) != '\0' && std::string_view("+-*/&|^<>=%!").find(text.At(position)) != std::string_view::npos;
}

// Operators of today's assemblers (extended notation), longest first; an
// empty VEXA text marks one that VEXA has no operator for.
constexpr WordRow extendedOperatorTable[] = {
    {"<<", ".SL."}, {">>", ".SR."}, {"<=", ""}, {">=", ""}, {"==", ""}, {"!=", ""}, {"&&", ""}, {"||", ""},
    {"|", ".OR."},  {"~", ".NOT."}, {"^", ""},  {"!", ""},  {"%", ""},
};
static_assert(std::size(extendedOperatorTable) == 13);

// Numbers of the extended notation: a prefix, the digits it takes, and
// whether a term may stand right before it.
struct PrefixNumberRow {
    std::string_view prefix;
    std::string_view vexa;
    bool (*isDigit)(char);
};
constexpr PrefixNumberRow prefixNumberTable[] = {
    {"%", "2'", IsBinary},
    {"#", "16'", IsHexadecimal},
    {"0X", "16'", IsHexadecimal},
    {"0B", "2'", IsBinary},
};
static_assert(std::size(prefixNumberTable) == 4);

// Whether the character before `position` ends a term, so that what stands
// at `position` continues it or is a binary operator; at `start`, where the
// expression begins, nothing stands before it.
bool AfterTerm(const LineText& text, int start, int position) {
    if (position <= start) return false;
    const char before = text.At(position - 1);
    return IsNamePart(before) || before == ')' || before == '"' || before == kQuote;
}

// Past the digits of a prefixed number at `position`, or 0 when no prefixed
// number stands there. "0B" digits followed by a hexadecimal digit or "H"
// are a hexadecimal number of the suffix form instead.
int PrefixedNumberEnd(const LineText& text, int start, int position, const PrefixNumberRow& row) {
    const int digits = position + LengthOf(row.prefix);
    if (text.View().substr(static_cast<std::size_t>(position - 1), row.prefix.size()) != row.prefix) return 0;
    if (!row.isDigit(text.At(digits)) || AfterTerm(text, start, position)) return 0;
    int end = digits;
    while (row.isDigit(text.At(end))) ++end;
    if (row.prefix == "0B" && (IsHexadecimal(text.At(end)) || text.At(end) == 'H')) return 0;
    return end;
}

// Whether a dotted operator word (".AND.", ".SHR.") begins at the full stop
// at `position`: letters that end with their own full stop. A local name
// of the extended notation never does.
bool StartsDottedWord(const LineText& text, int position) {
    if (text.At(position) != '.') return false;
    int end = position + 1;
    while (IsLetter(text.At(end))) ++end;
    return end > position + 1 && text.At(end) == '.';
}

// One form of the extended notation at `position`: returns where the scan
// goes on, or 0 when none stands there and the Zilog rules apply.
template <typename NoteFault>
int ConvertExtendedForm(LineText& text, int start, int position, const NoteFault& noteFault) {
    const char ch = text.At(position);
    for (const PrefixNumberRow& row : prefixNumberTable) {
        const int end = PrefixedNumberEnd(text, start, position, row);
        if (end == 0) continue;
        Replace(text, position, LengthOf(row.prefix), row.vexa);
        const int next = end + LengthOf(row.vexa) - LengthOf(row.prefix);
        if (IsNamePart(text.At(next))) noteFault(next);
        return next;
    }
    const char next = text.At(position + 1);
    if (const NameMarkRow* mark = FindNameMark(ch);
        mark != nullptr && !AfterTerm(text, start, position) && (IsLetter(next) || next == '_')) {
        if (!StartsDottedWord(text, position)) {
            Replace(text, position, 1, mark->vexa);
            return NameEnd(text, position + LengthOf(mark->vexa));
        }
    }
    for (const WordRow& row : extendedOperatorTable) {
        if (text.View().substr(static_cast<std::size_t>(position - 1), row.zilog.size()) != row.zilog) continue;
        if (row.vexa.empty()) {
            noteFault(position);
            return 0;
        }
        if (row.zilog == "~" && BinaryOperatorAfterTerm(text, position + 1)) noteFault(position);
        Replace(text, position, LengthOf(row.zilog), row.vexa);
        return position + LengthOf(row.vexa);
    }
    return 0;
}

// A double-quoted character at `position` stands as VEXA writes it; with
// the extended notation an escape in it becomes the number it stands for. A
// text of several characters has no character constant, and a backslash
// without the extended notation is an escape for some assemblers and a
// character for others. Returns where the scan goes on.
template <typename NoteFault>
int ConvertDoubleQuoted(LineText& text, int position, Notation notation, const NoteFault& noteFault) {
    if (text.At(position + 1) == '\\' && notation == Notation::Extended) {
        const std::string_view rest = text.View().substr(static_cast<std::size_t>(position + 1));
        const Escape escape = ReadEscape(rest);
        const int closing = position + 2 + escape.length;
        if (escape.length == 0 || text.At(closing) != kDoubleQuote) {
            // Marked; the scan goes on after the closing quote.
            noteFault(position + 1);
            int next = position + 2;
            while (next <= text.Length() && text.At(next) != kDoubleQuote) ++next;
            return std::min(next + 1, text.Length() + 1);
        }
        const std::string number = "10'" + std::to_string(escape.value);
        Replace(text, position, closing - position + 1, number);
        return position + LengthOf(number);
    }
    if (text.At(position + 1) == kDoubleQuote && text.At(position + 2) == kDoubleQuote) {
        // The double quote itself: VEXA writes it doubled, as some sources do.
        if (text.At(position + 3) != kDoubleQuote) text.Insert(position + 1, "\"");
        return std::min(position + 4, text.Length() + 1);
    }
    if (text.At(position + 2) != kDoubleQuote) noteFault(position + (text.At(position + 1) == '\\' ? 1 : 0));
    return std::min(position + 3, text.Length() + 1);
}

// The expression from position `start` to the end of the text, converted
// where it stands; what stands before `start` is not looked at. A fault is
// returned as its position in the text as given.
int ConvertExpressionFrom(LineText& text, int start, Notation notation, ExpressionUse use = ExpressionUse::Value) {
    const int originalLength = text.Length();
    int fault = 0;
    // Every edit lies in front of the scan, so the characters from the scan
    // on are still those of the text as given.
    const auto noteFault = [&](int position) {
        if (fault == 0) fault = position - (text.Length() - originalLength);
    };
    int position = start;
    while (position <= text.Length()) {
        const char ch = text.At(position);
        if (ch == kDoubleQuote) {
            position = ConvertDoubleQuoted(text, position, notation, noteFault);
            continue;
        }
        if (notation == Notation::Extended) {
            const int next = ConvertExtendedForm(text, start, position, noteFault);
            if (next > 0) {
                position = next;
                continue;
            }
        }
        if (IsDecimalDigit(ch)) {
            position = ConvertNumber(text, position);
            // A number that runs on into a name is no number of any radix.
            if (IsNamePart(text.At(position))) noteFault(position);
            continue;
        }
        if (ch == kQuote) {
            // A quote that carries more than one character, or none, is a
            // text that no character constant stands for. A backslash in it
            // is an escape for some assemblers and a character for others.
            if (text.At(position + 2) != kQuote) noteFault(position);
            if (notation == Notation::Extended && text.At(position + 1) == '\\') noteFault(position + 1);
            position = ConvertCharacterConstant(text, position);
            continue;
        }
        // A name is a unit: its digits and letters are never taken for a
        // number, except a single letter right before a quote (the
        // radix-letter form).
        if (IsLetter(ch) && text.At(position + 1) != kQuote) {
            const int end = NameEnd(text, position);
            // A word that many assemblers read as an operator ("5 AND 3",
            // "HIGH X"), which VEXA would take for a name.
            const bool alone = position == start && end == text.Length() + 1;
            if ((alone || IsBlankCharacter(text.At(position - 1)) || IsBlankCharacter(text.At(end))) &&
                HoldsWord<operatorWordTable>(text.View().substr(static_cast<std::size_t>(position - 1),
                                                                 static_cast<std::size_t>(end - position)))) {
                noteFault(position);
            }
            position = end;
            continue;
        }
        if (ch == '$' && IsHexadecimal(text.At(position + 1))) {
            position = ConvertDollarNumber(text, position);
            if (IsNamePart(text.At(position))) noteFault(position);
            continue;
        }
        // "$" before a name would join the location counter to it.
        if (ch == '$' && IsNamePart(text.At(position + 1))) noteFault(position);
        const auto op = std::find_if(std::begin(operatorTable), std::end(operatorTable),
                                     [ch](const CharacterRow& row) { return row.zilog == ch; });
        if (op != std::end(operatorTable)) {
            // Two operator characters in a row ("<>", "&&", "=<") are one
            // operator for the assemblers that read them, and two in VEXA.
            if (IsBinaryOperatorCharacter(ch) && IsBinaryOperatorCharacter(text.At(position + 1))) noteFault(position);
            if (use == ExpressionUse::Value && IsComparisonCharacter(ch)) noteFault(position);
            // "^" is OR in Zilog's notation and exclusive OR for today's
            // assemblers; "\\" is NOT in Zilog's notation only ("~" today).
            if (ch == '^' || (ch == '\\' && notation == Notation::Extended)) noteFault(position);
            if (ch == '\\' && BinaryOperatorAfterTerm(text, position + 1)) noteFault(position);
            Replace(text, position, 1, op->vexa);
            position += LengthOf(op->vexa);
            continue;
        }
        if (ch == '.' && position + 4 <= text.Length()) {
            const std::string_view word = text.View().substr(static_cast<std::size_t>(position - 1), kDottedWordLength);
            const auto dotted = std::find_if(std::begin(dottedWordTable), std::end(dottedWordTable),
                                             [word](const WordRow& row) { return row.zilog == word; });
            if (dotted != std::end(dottedWordTable)) {
                Replace(text, position, LengthOf(word), dotted->vexa);
                position += LengthOf(dotted->vexa);
            } else {
                ++position;
            }
            continue;
        }
        if (text.At(position + 1) == kQuote) {
            // Today's assemblers read no radix letter; one reads the letter
            // with its quote as the alternate register ("H'").
            if (notation == Notation::Extended && IsRadixLetterNumber(text, position)) noteFault(position);
            position = ConvertRadixLetter(text, position);
            continue;
        }
        // A character that Zilog's notation has no use for in an expression
        // ("|", "!", "~", "%", "#"...) means something else to each
        // assembler that reads it (the extended notation reads some).
        if (notation == Notation::Zilog && !IsZilogExpressionCharacter(ch)) noteFault(position);
        ++position;
    }
    return fault;
}


// The text without its first `skipFront` and last `skipBack` characters,
// converted as an expression, behind `prefix`; returns the position of a
// fault in the text as given, 0 for none.
int SetConverted(LineText& text, std::string_view prefix, int skipFront, int skipBack, Notation notation) {
    text.Truncate(text.Length() - skipBack);
    text.Replace(1, skipFront, prefix);
    const int fault = ConvertExpressionFrom(text, LengthOf(prefix) + 1, notation);
    return fault == 0 ? 0 : fault - LengthOf(prefix) + skipFront;
}

}  // namespace

Escape ReadEscape(std::string_view afterBackslash) {
    if (afterBackslash.empty()) return {};
    int value = 0;
    int length = 0;
    while (length < 3 && length < static_cast<int>(afterBackslash.size()) && IsOctal(afterBackslash[static_cast<std::size_t>(length)])) {
        value = value * 8 + (afterBackslash[static_cast<std::size_t>(length)] - '0');
        ++length;
    }
    if (length > 0) return value < 256 ? Escape{length, value} : Escape{};
    for (const auto& [letter, code] : escapeTable) {
        if (letter == afterBackslash.front()) return {1, code};
    }
    return {};
}

bool IsParenthesised(std::string_view operand) {
    if (operand.size() < 3 || operand.front() != '(' || operand.back() != ')') return false;
    int depth = 0;
    for (std::size_t i = 0; i + 1 < operand.size(); ++i) {
        const char ch = operand[i];
        if (ch == kQuote || ch == kDoubleQuote) {
            // A quoted character, parenthesis or not, is no parenthesis.
            i += operand[i + 1] == '\\' ? 2 : 1;
            if (i + 1 < operand.size() && operand[i + 1] == ch) ++i;
            continue;
        }
        if (ch == '(') ++depth;
        if (ch == ')' && --depth == 0) return false;
    }
    return depth == 1;
}

const NameMarkRow* FindNameMark(char mark) {
    for (const NameMarkRow& row : nameMarkTable) {
        if (row.mark == mark) return &row;
    }
    return nullptr;
}

int ConvertExpression(LineText& text, Notation notation, ExpressionUse use) {
    return ConvertExpressionFrom(text, 1, notation, use);
}

int ConvertOperand(LineText& text, Notation notation) {
    if (text.Empty()) return 0;
    if (IsPlainRegister(text.View())) return 0;
    for (const WordRow& row : indirectTable) {
        if (text == row.zilog) {
            text.Assign(row.vexa);
            return 0;
        }
    }
    const std::string_view view = text.View();
    if (IsParenthesised(view)) {
        // "(IX+d)" and "(IY+d)"; "(IXPOS)" is a name in parentheses.
        if (view.substr(0, 3) == "(IX"sv && !IsNamePart(view[3])) return SetConverted(text, "{IX}", 3, 1, notation);
        if (view.substr(0, 3) == "(IY"sv && !IsNamePart(view[3])) return SetConverted(text, "{IY}", 3, 1, notation);
        return SetConverted(text, "", 1, 1, notation);
    }
    return SetConverted(text, "#", 0, 0, notation);
}

int ConvertPort(LineText& text, Notation notation) {
    if (text.Empty()) return 0;
    if (text == "(C)") {
        text.Assign("${C}");
        return 0;
    }
    if (IsParenthesised(text.View())) return SetConverted(text, "$", 1, 1, notation);
    return ConvertExpression(text, notation);
}

void ConvertCondition(LineText& text) {
    if (const WordRow* row = FindWord<&WordRow::zilog, conditionTable>(text.View())) text.Assign(row->vexa);
}

}  // namespace vexa::zilog
