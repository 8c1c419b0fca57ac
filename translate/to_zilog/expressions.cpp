// VEXA numbers, names, character constants and operators, written as the
// Zilog-syntax assemblers read them.
#include "expressions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

namespace vexa::to_zilog {

namespace {

// Rewrites VEXA numbers, names, character constants and dotted operators as one assembler reads
// them. ExpressionText walks the text from left to right and appends each piece it recognises to
// its output, leaving names to NameText and numbers to NumberText. A piece without a faithful form
// ends the walk with Unfaithful, whose offset counts from the start of the text handed in, so a
// caller that passes part of a longer text must add where that part began. NumberValue and
// HexNumber deal in plain values instead.
bool IsLetter(char ch) { return std::isalpha(static_cast<unsigned char>(ch)) != 0; }
bool IsDigit(char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; }
bool IsNameStart(char ch) { return IsLetter(ch) || ch == '?' || ch == '_'; }
bool IsNamePart(char ch) { return IsNameStart(ch) || IsDigit(ch); }
char Upper(char ch) { return static_cast<char>(std::toupper(static_cast<unsigned char>(ch))); }

// Letters count on from 10 whatever the radix, so the caller must compare the result with its
// base; the 99 for other characters lies above every base in radixTable and fails that test.
int DigitValue(char ch) {
    if (IsDigit(ch)) return ch - '0';
    if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 10;
    return 99;
}

struct OperatorRow {
    std::string_view vexa;
    std::string_view zilog;  // empty: the assembler's equality
    bool comparison;
};

// The dotted operators of VEXA. ".HI." and ".LO." compare without sign,
// which none of the assemblers has an operator for.
// The binary ones stand between blanks: pasmo reads "&0FFH" as a number.
constexpr OperatorRow operatorTable[] = {
    {".AND.", " & ", false}, {".OR.", " | ", false}, {".NOT.", "~", false}, {".SR.", " >> ", false},
    {".SL.", " << ", false}, {".EQ.", "", true},     {".GT.", " > ", true},  {".LT.", " < ", true},
};
static_assert(std::size(operatorTable) == 8);

// Words that the Zilog syntax reads as registers or conditions, not as
// names; sorted.
constexpr std::string_view reservedTable[] = {
    "A", "AF", "B", "BC", "C", "D", "DE", "E", "F", "H", "HL", "I", "IX", "IXH", "IXL", "IY", "IYH", "IYL",
    "L", "M", "NC", "NZ", "P", "PE", "PO", "R", "SP", "Z",
};
// NameText searches this table by halving, so a new word must go in at its place in byte order and
// in upper case, or lookups will miss words.
static_assert(std::size(reservedTable) == 28);

struct RadixRow {
    std::string_view prefix;
    int base;
};
constexpr RadixRow radixTable[] = {{"16'", 16}, {"10'", 10}, {"8'", 8}, {"2'", 2}};
static_assert(std::size(radixTable) == 4);

// A number in `base` from its digits, as the assemblers read it.
std::string NumberText(std::string_view digits, int base, std::size_t offset) {
    std::string upper;
    for (const char ch : digits) {
        // A digit outside the radix is refused at the offset of the whole number: 8'19 fails
        // because 9 is not below 8.
        if (DigitValue(ch) >= base) throw Unfaithful{offset};
        upper += Upper(ch);
    }
    if (upper.empty()) throw Unfaithful{offset};
    switch (base) {
        case 16:
            // A leading letter would make the number read as a name, so 16'FF becomes 0FFH, while
            // 16'8000 becomes 8000H.
            if (IsLetter(upper.front())) upper.insert(upper.begin(), '0');
            return upper + "H";
        case 8:
            return upper + "Q";
        case 2:
            return upper + "B";
        default:
            return upper;
    }
}

}  // namespace

std::string NameText(std::string_view name, const AssemblerForms& forms) {
    std::string upper;
    // One "?" may grow into several characters: for gas "LOOP?" becomes "LOOP_Q_", so positions in
    // the result need not match those in the name.
    for (const char ch : name) upper += ch == '?' ? std::string(forms.questionMark) : std::string(1, Upper(ch));
    if (std::binary_search(std::begin(reservedTable), std::end(reservedTable), std::string_view(upper))) {
        throw Unfaithful{0};
    }
    return upper;
}

std::string HexNumber(long value) {
    char text[16];
    std::snprintf(text, sizeof text, "%lX", value);
    std::string number(IsLetter(text[0]) ? "0" : "");
    number += text;
    return number + "H";
}

long NumberValue(std::string_view text, int base) {
    // A prefix overrides the radix passed in: "16'10" gives 16 even when base is 10.
    for (const RadixRow& row : radixTable) {
        if (text.substr(0, row.prefix.size()) == row.prefix) {
            base = row.base;
            text.remove_prefix(row.prefix.size());
            break;
        }
    }
    if (text.empty() || text.size() > 16) return -1;
    long value = 0;
    for (const char ch : text) {
        const int digit = DigitValue(ch);
        // A sign, a blank or an operator also ends here, so -1 tells callers that the text is not
        // one plain number.
        if (digit >= base) return -1;
        value = value * base + digit;
    }
    return value;
}

std::string ExpressionText(std::string_view e, const ExpressionContext& context, ExpressionUse use) {
    std::string out;
    std::size_t i = 0;
    while (i < e.size()) {
        const char ch = e[i];
        if (ch == '"') {
            // A character constant, written as its code: the assemblers
            // escape quotes and backslashes each in its own way.
            if (e.substr(i, 4) == "\"\"\"\"") {
                // Four quotes are the constant for the quote itself, written 34. They are tested
                // first because the three-character rule below refuses a quote in the middle.
                out += std::to_string(static_cast<int>('"'));
                i += 4;
                continue;
            }
            // "A" in quotes gives 65; a missing closing quote or a longer text is refused at the
            // opening quote.
            if (i + 2 >= e.size() || e[i + 2] != '"' || e[i + 1] == '"') throw Unfaithful{i};
            out += std::to_string(static_cast<unsigned char>(e[i + 1]));
            i += 3;
            continue;
        }
        if (IsDigit(ch)) {
            // The context's radix holds unless a prefix follows. A number must start with a digit:
            // in radix 16, "0FF" is a number, but "FF" goes to the name branch below.
            int base = context.base;
            std::size_t digits = i;
            for (const RadixRow& row : radixTable) {
                if (e.substr(i, row.prefix.size()) == row.prefix) {
                    base = row.base;
                    digits = i + row.prefix.size();
                    break;
                }
            }
            std::size_t end = digits;
            while (end < e.size() && std::isalnum(static_cast<unsigned char>(e[end]))) ++end;
            out += NumberText(e.substr(digits, end - digits), base, i);
            i = end;
            continue;
        }
        if (IsNameStart(ch)) {
            std::size_t end = i;
            while (end < e.size() && IsNamePart(e[end])) ++end;
            const std::string_view name = e.substr(i, end - i);
            std::string upper;
            for (const char c : name) upper += Upper(c);
            // A "$" typed in the source is refused further down, so each "$" in the output stands
            // for APC; TranslateStatement relies on this when it searches its results for "$".
            if (upper == "APC") {
                out += '$';
            } else {
                try {
                    out += NameText(name, context.forms);
                } catch (const Unfaithful&) {
                    // NameText sees the name alone and reports offset 0, so the name's position in
                    // the expression takes its place.
                    throw Unfaithful{i};
                }
            }
            i = end;
            continue;
        }
        if (ch == '.') {
            std::size_t end = i + 1;
            while (end < e.size() && IsLetter(e[end])) ++end;
            // The closing dot belongs to the operator: "N.EQ.2" yields ".EQ.", while ".EQ 2" is
            // refused at its first dot.
            if (end >= e.size() || e[end] != '.') throw Unfaithful{i};
            std::string word;
            for (std::size_t k = i; k <= end; ++k) word += Upper(e[k]);
            const auto row = std::find_if(std::begin(operatorTable), std::end(operatorTable),
                                          [&](const OperatorRow& r) { return r.vexa == word; });
            if (row == std::end(operatorTable)) throw Unfaithful{i};
            if (row->comparison && use != ExpressionUse::Condition) throw Unfaithful{i};
            if (row->zilog.empty()) {
                out += ' ';
                out += context.forms.equality;
                out += ' ';
            } else {
                out += row->zilog;
            }
            i = end + 1;
            continue;
        }
        if (ch == '$' || ch == '#' || ch == '{' || ch == '}' || ch == '\'' || ch == '^' || ch == ':' ||
            ch == ';' || ch == '<' || ch == '>' || ch == '=' || ch == '&' || ch == '|' || ch == '!' || ch == '%' ||
            ch == '~' || ch == '\\' || ch == ',') {
            // Operand marks such as "#" and "$" must be skipped by the caller before it passes the
            // expression on.
            throw Unfaithful{i};
        }
        // Blanks beside operators carry no meaning in VEXA; some assemblers
        // take none inside an indexed operand.
        if (ch == ' ' || ch == '\t') {
            // ... but two terms with only blanks between are no expression.
            std::size_t next = i;
            while (next < e.size() && (e[next] == ' ' || e[next] == '\t')) ++next;
            // The last character written tells whether a term has just ended: "N + 1" shrinks to
            // "N+1", but "N 1" is refused at the 1, since dropping the blank would join the two
            // into "N1".
            if (!out.empty() && next < e.size() && (IsNamePart(out.back()) || out.back() == ')') &&
                (IsNamePart(e[next]) || e[next] == '"' || e[next] == '(')) {
                throw Unfaithful{next};
            }
            i = next;
            continue;
        }
        out += ch;
        ++i;
    }
    // Only the start of the output is looked at: "COUNT+1" becomes "+COUNT+1" for z80asm.
    // Displacement and the RST branch of TranslateStatement take the sign off again.
    if (context.forms.signBeforeName && !out.empty() && (std::isalpha(static_cast<unsigned char>(out[0])) || out[0] == '_')) {
        out.insert(out.begin(), '+');
    }
    return out;
}

}  // namespace vexa::to_zilog
