// Numbers as people type them in files and options: VEXA's base prefixes
// (16'1F, 10'31, 8'37, 2'11111), a trailing H (1FH), 0x1F, $1F, or decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::disasm {

// The value of `text` when the whole text is one number in one of the forms
// above (letters in either case); nothing when it is not a number or its
// value does not fit in 32 bits. No blanks are allowed around it.
std::optional<std::uint32_t> NumberFromText(std::string_view text);

// The value in VEXA notation, as messages show addresses: 16'1F, 16'0.
std::string VexaHex(std::uint32_t value);

}  // namespace vexa::disasm
