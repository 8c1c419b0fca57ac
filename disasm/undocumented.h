// The Z80's undocumented instructions, which the notation has no form for
// and which are written as lists of their bytes: their text in the maker's
// mnemonics, for the comment of such a line.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "disasm/processor.h"

namespace vexa::disasm {

// The instruction that the bytes at the start of `code` (the bytes of one
// ".8" line, as the decoder takes them) make on the processor, or "" when
// they make none that the maker's mnemonics can name: a prefix that the
// processor passes over, a two-byte no-operation of the ED page, any
// processor but the Z80 (the HD64180 traps them).
std::string UndocumentedInstruction(std::span<const std::uint8_t> code, Processor processor);

}  // namespace vexa::disasm
