/*
 * Checks the labels in a translated source or listing by reading it once, line by line. Each line
 * may define a name, use names in its operands and move the current location, which is compared
 * with the address that a label's own digits give. Uses are only collected on the way, because a
 * label may be defined after its first use; they are matched with the definitions at the end.
 * Where the location is not known, the address check is left out instead of guessed.
 */
#include "tests/support/label_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace vexa::testing {

namespace {

// Directives that place no bytes; the title's operand is a name, not an expression.
constexpr std::string_view kPlaceNothing[] = {".TITLE", ".PROC", ".PROCSET", ".BASE", ".END"};
constexpr std::string_view kTitle = ".TITLE";
constexpr long kAddressSpace = 65536;

// Only capitals count as hex digits, so a name such as A_1f has no value of its own and is not
// checked against an address.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameChar(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

std::string_view SkipTabs(std::string_view text) {
    while (!text.empty() && text.front() == '\t') text.remove_prefix(1);
    return text;
}

std::string_view LeadingName(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && IsNameChar(text[n])) ++n;
    return text.substr(0, n);
}

// The value that a label's digits name ("A_1F3" names 16'1F3), if it has that form.
std::optional<long> LabelValue(std::string_view name) {
    // The length limits allow one to four digits after the underscore, so the value never exceeds
    // 16'FFFF.
    if (name.size() < 3 || name.size() > 6 || !IsLetter(name[0]) || name[1] != '_') return std::nullopt;
    long value = 0;
    for (const char c : name.substr(2)) {
        if (!IsHexDigit(c)) return std::nullopt;
        value = value * 16 + (c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return value;
}

// "16'FF", "-16'10", "10'12" or "12".
std::optional<long> NumberValue(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    int radix = 10;
    const std::size_t quote = text.find('\'');
    if (quote != std::string_view::npos) {
        if (text.substr(0, quote) == "16") {
            radix = 16;
        } else if (text.substr(0, quote) != "10") {
            return std::nullopt;
        }
        text.remove_prefix(quote + 1);
    }
    if (text.empty()) return std::nullopt;
    long value = 0;
    for (const char c : text) {
        // A character that is no digit gets the radix itself as its value, so the next test
        // refuses it together with digits too large for the radix: "1A" without a prefix fails at
        // A, as 10 is not below 10.
        const int digit = c >= '0' && c <= '9' ? c - '0' : IsHexDigit(c) ? c - 'A' + 10 : radix;
        if (digit >= radix) return std::nullopt;
        value = value * radix + digit;
    }
    return negative ? -value : value;
}

// The remainder takes the sign of the value in C++, so the modulus is added once and reduced
// again: -16 with 65536 gives 65520.
long Wrapped(long value, long modulus) { return ((value % modulus) + modulus) % modulus; }

std::string Hex(long value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    value = Wrapped(value, kAddressSpace);
    // The body runs at least once, so zero becomes 16'0 and not an empty number.
    do {
        digits.insert(digits.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    return "16'" + digits;
}

// Lines must be passed in the order of the text, since the location carries over from one to the
// next. Finish comes last and once, because it adds to the findings it returns.
class Checker {
public:
    void Line(std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Four hex digits and a tab mark a listing line, which brings its own address; other lines
        // rely on the tracked location.
        if (line.size() >= 5 && line[4] == '\t' && std::all_of(line.begin(), line.begin() + 4, IsHexDigit)) {
            AddressedLine(line);
            return;
        }
        std::string_view content = SkipTabs(line);
        if (content.empty() || content.front() == ';') return;
        const std::string_view name = LeadingName(content);
        const std::string_view afterName = content.substr(name.size());
        if (!name.empty() && afterName.substr(0, 3) == "\t=\t") {
            Define(name);
            // The value, without a comment after it.
            const std::string_view valueText = afterName.substr(3);
            const std::optional<long> value = NumberValue(valueText.substr(0, valueText.find('\t')));
            const std::optional<long> named = LabelValue(name);
            // Names without the letter, underscore and digits form, and values that are not plain
            // numbers, are defined but not compared.
            if (value && named && !EquatesTo(*value, *named)) {
                findings_.misplaced.push_back(std::string(name) + " = " + std::string(afterName.substr(3)));
            }
            return;
        }
        if (!name.empty() && afterName.substr(0, 1) == ":") {
            Define(name);
            const std::optional<long> named = LabelValue(name);
            // The location may have run past the top of memory, so it is wrapped before the
            // comparison.
            if (location_ && named && Wrapped(*location_, kAddressSpace) != *named) {
                findings_.misplaced.push_back(std::string(name) + " at " + Hex(*location_));
            }
            content = SkipTabs(afterName.substr(1));
            if (content.empty() || content.front() == ';') return;
        }
        Statement(content, false);
    }

    // Undefined names come in order of first use, duplicated ones sorted by name, as the map keeps
    // them.
    LabelFindings Finish() {
        for (const std::string& name : usedInOrder_) {
            if (definitions_.count(name) == 0) findings_.undefined.push_back(name);
        }
        for (const auto& [name, count] : definitions_) {
            if (count > 1) findings_.duplicated.push_back(name);
        }
        return findings_;
    }

private:
    // A listing line: address, code bytes, then the statement; the next line
    // stands where its bytes end.
    void AddressedLine(std::string_view line) {
        // Line has already checked the four digits, so there is always a value to take.
        const long address = *NumberValue("16'" + std::string(line.substr(0, 4)));
        std::string_view rest = line.substr(5);
        std::size_t digits = 0;
        while (digits < rest.size() && IsHexDigit(rest[digits])) ++digits;
        rest = SkipTabs(rest.substr(digits));
        Statement(rest, true);
        // Two digits make a byte: address 0100 with C30001 has six digits, so the next line stands
        // at 0103.
        location_ = address + static_cast<long>(digits / 2);
    }

    // Mnemonic or directive, TAB, operands, then an optional TAB and comment.
    void Statement(std::string_view content, bool addressed) {
        const std::size_t tab = content.find('\t');
        const std::string_view mnemonic = content.substr(0, tab);
        std::string_view operands = tab == std::string_view::npos ? std::string_view{} : content.substr(tab + 1);
        // Cutting at the next tab keeps words in a comment from counting as uses.
        operands = operands.substr(0, operands.find('\t'));
        if (mnemonic != kTitle) Use(operands);
        if (addressed) return;
        if (mnemonic == ".LOC") {
            // An operand that is not a plain number leaves the location unknown until a later line
            // sets it again.
            location_ = NumberValue(operands);
        } else if (mnemonic == ".BLK.8" || mnemonic == ".BLK.16") {
            // The count is in units of the directive: .BLK.16 with 16'10 moves the location by 32
            // bytes.
            const std::optional<long> count = NumberValue(operands);
            if (location_ && count) {
                *location_ += *count * (mnemonic == ".BLK.8" ? 1 : 2);
            } else {
                location_.reset();
            }
        } else if (std::find(std::begin(kPlaceNothing), std::end(kPlaceNothing), mnemonic) == std::end(kPlaceNothing)) {
            // Bytes of unknown length (a statement without its address column).
            location_.reset();
        }
    }

    // Names with an underscore in the operands, outside quoted text.
    void Use(std::string_view operands) {
        bool quoted = false;
        for (std::size_t i = 0; i < operands.size();) {
            const char c = operands[i];
            if (c == '"') quoted = !quoted;
            if (quoted || !IsNameChar(c)) {
                ++i;
                continue;
            }
            // The whole word is taken even if it starts with a digit, so its tail is not mistaken
            // for a name.
            const std::string_view word = LeadingName(operands.substr(i));
            i += word.size();
            // The underscore tells labels from registers and other plain words. The set lets only
            // the first use into the ordered list.
            if (IsLetter(word.front()) && word.find('_') != std::string_view::npos && used_.insert(std::string(word)).second) {
                usedInOrder_.emplace_back(word);
            }
        }
    }

    void Define(std::string_view name) { ++definitions_[std::string(name)]; }

    // Displacements are written as signed bytes: O_F0 equates to -16'10.
    static bool EquatesTo(long value, long named) {
        // For -16 the 16-bit form is 65520, which is not 16'F0, but modulo 256 it is 240, which
        // is. Only negative values get this second chance.
        return Wrapped(value, kAddressSpace) == named || (value < 0 && Wrapped(value, 256) == named);
    }

    // Empty while the address of the next byte is unknown, as it is at the start.
    std::optional<long> location_;
    std::set<std::string> used_;
    std::vector<std::string> usedInOrder_;
    std::map<std::string, int> definitions_;
    LabelFindings findings_;
};

}  // namespace

// Gives one line for each finding, so the text is empty when there are none.
std::string LabelFindings::Describe() const {
    std::string text;
    for (const std::string& name : undefined) text += "used, never defined: " + name + "\n";
    for (const std::string& name : duplicated) text += "defined more than once: " + name + "\n";
    for (const std::string& what : misplaced) text += "label names another value: " + what + "\n";
    return text;
}

// A last line without a line end is checked too, while a final LF adds no empty line after it.
LabelFindings CheckLabels(std::string_view output) {
    Checker checker;
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        checker.Line(output.substr(0, end));
        if (end == std::string_view::npos) break;
        output.remove_prefix(end + 1);
    }
    return checker.Finish();
}

}  // namespace vexa::testing
