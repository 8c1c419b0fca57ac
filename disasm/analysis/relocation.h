// Code that a program copies elsewhere before it runs it: where its bytes
// lie in the image and where they run.
#pragma once

#include <cstdint>
#include <span>

namespace vexa::disasm {

// The code at `imageFirst` runs from `runFirst` up to `runEnd`.
struct Relocation {
    std::uint32_t runFirst = 0;
    std::uint32_t runEnd = 0;
    std::uint32_t imageFirst = 0;
};

// The image address of the code that runs at `address`: itself unless it
// lies where copied code runs.
inline std::uint32_t Located(std::span<const Relocation> relocations, std::uint32_t address) {
    for (const Relocation& r : relocations) {
        if (address >= r.runFirst && address < r.runEnd) return address - r.runFirst + r.imageFirst;
    }
    return address;
}

}  // namespace vexa::disasm
