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

struct DataLine {
    std::string_view mnemonic;
    BoundedText operand{60};
    // The bytes taken.
    int length = 0;
};

// The line of the first bytes of `bytes`, taking at most `limit` of them
// (at least one). In the text form every line is a string, whose bytes
// that are no characters are escaped.
DataLine BuildDataLine(std::span<const std::uint8_t> bytes, int limit, DataForm form = DataForm::Bytes);

}  // namespace vexa::disasm
