// A value that an operand names, and what kind of value it is: the decoder
// hands these out, the symbol table records them.
#pragma once

#include <cstdint>

namespace vexa::disasm {

// The lists of the symbol table, each with its own label prefix.
enum class SymbolClass : std::uint8_t { Address, Offset, Immediate, Port, Count };
constexpr int kSymbolClassCount = static_cast<int>(SymbolClass::Count);

// Bits: what an address reference is, fixed when its entry is created.
enum ReferenceKind : std::uint8_t {
    KindNone = 0,
    KindImmediate = 1,
    KindTransfer = 2,
    KindVariable = 4,
    KindPathEnd = 8,
};

// What a line does with a value it names, as the cross-references tell it.
enum class UseKind : std::uint8_t {
    Call,          // calls it (a restart too)
    Jump,          // jumps to it, absolutely or relatively
    Read,          // reads the memory or the port there
    Write,         // writes the memory or the port there
    AddressTaken,  // takes it as a 16-bit value (loads it into a pair)
    TableEntry,    // lists it as a word of a table
    Number,        // uses it as a number: a byte, a displacement, a bit
    Count
};

struct Reference {
    // Up to 65536: the end of an image that reaches the top of memory.
    std::uint32_t value = 0;
    // 16, 8, or 3 for a bit number.
    std::uint8_t width = 0;
    std::uint8_t kind = KindNone;
    SymbolClass symbolClass = SymbolClass::Address;
    // The user says the value is no address (NUMBER, --no-low-labels): it
    // is written as a number and gets no entry.
    bool plainNumber = false;
};

}  // namespace vexa::disasm
