// Data lines: text strings, byte lists and fills of at most eight bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/bounded_text.h"

namespace vexa::disasm {

struct DataLine {
    std::string_view mnemonic;
    BoundedText operand{60};
    // The bytes taken.
    int length = 0;
};

// The line of the first bytes of `bytes`, taking at most `limit` of them
// (at least one).
DataLine BuildDataLine(std::span<const std::uint8_t> bytes, int limit);

}  // namespace vexa::disasm
