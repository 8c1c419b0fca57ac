/*
 * Converts between typed numbers and 32-bit values: the prefix or trailing H picks a base, and one
 * digit loop then does the checking for all forms.
 */
#include "disasm/number_text.h"

#include <array>

namespace vexa::disasm {

namespace {

// The digit value of a character, or 16 for a character that is none.
unsigned DigitValue(char ch) {
    if (ch >= '0' && ch <= '9') return static_cast<unsigned>(ch - '0');
    if (ch >= 'A' && ch <= 'F') return static_cast<unsigned>(ch - 'A' + 10);
    if (ch >= 'a' && ch <= 'f') return static_cast<unsigned>(ch - 'a' + 10);
    // 16 is no less than any base in use, so the caller's digit test also rejects blanks, signs
    // and quotes.
    return 16;
}

std::optional<std::uint32_t> DigitsInBase(std::string_view digits, unsigned base) {
    // A bare "16'" or "H" ends up here and is no number.
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char ch : digits) {
        const unsigned digit = DigitValue(ch);
        if (digit >= base) return std::nullopt;
        value = value * base + digit;
        // Checked after each digit, so value stays below 2^32 before the next step and the 64-bit
        // product cannot overflow.
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

struct BasePrefix {
    std::string_view prefix;
    unsigned base;
};

// Longest first, so that "16'" is not taken for "1" and "6'".
constexpr std::array<BasePrefix, 7> kBasePrefixes{{
    {"16'", 16},
    {"10'", 10},
    {"0x", 16},
    {"0X", 16},
    {"8'", 8},
    {"2'", 2},
    {"$", 16},
}};

}  // namespace

std::optional<std::uint32_t> NumberFromText(std::string_view text) {
    for (const BasePrefix& row : kBasePrefixes) {
        // A matching prefix is final: "0x1FH" fails on the H instead of trying the suffix form.
        if (text.starts_with(row.prefix)) return DigitsInBase(text.substr(row.prefix.size()), row.base);
    }
    if (text.ends_with('H') || text.ends_with('h')) return DigitsInBase(text.substr(0, text.size() - 1), 16);
    return DigitsInBase(text, 10);
}

std::string VexaHex(std::uint32_t value) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string digits;
    // Runs at least once, so 0 gives "16'0"; 31 puts F down first, then 1 in front of it.
    do {
        digits.insert(digits.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    return "16'" + digits;
}

}  // namespace vexa::disasm
