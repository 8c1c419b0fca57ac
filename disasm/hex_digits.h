// Upper-case hexadecimal digits of a value, as a small value.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexa::disasm {

// Two: the low byte as two digits. Four: the low 16 bits as four digits.
// UpToTwo, UpToFour: the same without leading zeros (one digit stays).
enum class Digits : std::uint8_t { Two, Four, UpToTwo, UpToFour };

inline constexpr std::string_view kHexDigits = "0123456789ABCDEF";

class HexDigits {
public:
    constexpr HexDigits() = default;
    constexpr HexDigits(std::uint32_t value, Digits digits) {
        int shift = digits == Digits::Two || digits == Digits::UpToTwo ? 4 : 12;
        // Leading zeros are skipped, not written and removed: one digit stays.
        if (digits == Digits::UpToTwo || digits == Digits::UpToFour) {
            while (shift > 0 && ((value >> shift) & 0xF) == 0) shift -= 4;
        }
        // The length is counted in a local: a digit written could otherwise
        // stand for the length's own byte, which would be read back each time.
        std::uint8_t length = 0;
        for (; shift >= 0; shift -= 4) text_[length++] = kHexDigits[(value >> shift) & 0xF];
        length_ = length;
    }
    constexpr std::string_view View() const { return {text_, length_}; }

private:
    // Room beyond the four digits, so that copying the text in whole words
    // (CopyText) stays inside the object. Only the first length_ characters
    // are ever read, so the rest is left as it is.
    char text_[16];
    std::uint8_t length_ = 0;
};

constexpr HexDigits Hex(std::uint32_t value, Digits digits) { return HexDigits(value, digits); }

}  // namespace vexa::disasm
