// The processor a run decodes for, as the first question chooses it.
#pragma once

#include <cstdint>

namespace vexa::disasm {

// The answers "I", "Z" and "H".
enum class Processor : std::uint8_t { I8080, Z80, HD64180 };
constexpr int kProcessorCount = 3;

struct ProcessorSetting {
    Processor processor = Processor::Z80;
    // The accumulator is the high half of the port address of IN A,(n) and
    // OUT (n),A, and B of the ports (C).
    bool io16 = false;
};

}  // namespace vexa::disasm
