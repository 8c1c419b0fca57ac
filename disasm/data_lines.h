// Data lines: text strings, byte lists and fills of at most eight bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/bounded_text.h"

namespace vexa::disasm {

// How a data area is written: bytes (texts among them as they come), text
// lines, or 16-bit words, which name their labels when they point into the
// image; the words of a table of pointers are code addresses.
enum class DataForm : std::uint8_t { Bytes, Text, Words, Pointers };

// Where a string of a text area ends: nowhere in particular (a line holds
// what its field takes), after a byte of a value (a zero, a "$"), or after
// the byte with bit 7 set that marks the last character.
struct TextEnd {
    enum class Kind : std::uint8_t { None, Byte, Bit7 };
    Kind kind = Kind::None;
    std::uint8_t byte = 0;

    bool Ends(std::uint8_t b) const {
        return (kind == Kind::Byte && b == byte) || (kind == Kind::Bit7 && (b & 0x80) != 0);
    }
    bool operator==(const TextEnd&) const = default;
};

// A line of a text area takes at most this many bytes: as many characters
// as its operand field holds between the quotes.
constexpr int kMostTextBytes = 58;

struct DataLine {
    std::string_view mnemonic;
    BoundedText operand{60};
    // The bytes taken.
    int length = 0;
};

// The line of the first bytes of `bytes`, taking at most `limit` of them
// (at least one). In the text form every line is a string, whose bytes
// that are no characters are escaped; it runs on as far as its field takes,
// and ends after the terminator that `textEnd` names.
DataLine BuildDataLine(std::span<const std::uint8_t> bytes, int limit, DataForm form = DataForm::Bytes,
                       TextEnd textEnd = {});

}  // namespace vexa::disasm
