// ROM-like Z80 images whose layout is known byte for byte: a vector table at
// 0 (restarts 0008h-0038h, NMI at 0066h), interrupt handlers, a table of JP
// instructions in the manner of a CP/M BIOS, routines reached only through
// tables of code addresses or through "LD HL,nn : JP (HL)", and texts and
// tables between the routines. The truth that comes with the bytes tells how
// much of the code an analysis finds and how much data it takes for code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vexa::bench {

// What one byte of the image is.
enum class ByteTruth : std::uint8_t {
    Data,
    InstructionStart,  // the first byte of an instruction
    InstructionPart,   // a later byte of an instruction
};

enum class RomPartKind : std::uint8_t {
    Code,      // instructions: a routine, a handler, a restart, the jump table
    Text,      // characters
    Bytes,     // a table of bytes, or a fill of FF as an erased ROM holds
    Words,     // 16-bit numbers or addresses of data
    Pointers,  // 16-bit addresses of routines
};

// A stretch of the image: addresses first up to end - 1.
struct RomPart {
    RomPartKind kind = RomPartKind::Code;
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};

// How the code at an entry is reached when the flow from address 0 does not
// lead there by jumps and calls.
enum class EntryKind : std::uint8_t {
    Start,          // address 0
    Restart,        // a restart vector, 0008h to 0038h
    Nmi,            // 0066h
    Handler,        // the target of a vector's jump
    JumpTable,      // an entry of the table of JP instructions, or its target
    PointerTable,   // a routine whose address stands in a table of pointers
    LoadedAddress,  // a routine whose address is loaded into HL and jumped through or pushed
};

struct RomEntry {
    EntryKind kind = EntryKind::Start;
    std::uint16_t address = 0;
};

struct RomImage {
    std::vector<std::uint8_t> bytes;  // loaded at address 0
    std::vector<ByteTruth> truth;     // one per byte
    std::vector<RomPart> parts;       // in address order, covering the image
    std::vector<RomEntry> entries;    // in address order
};

constexpr std::size_t kSmallestRomImage = 4096;

// An image of `size` bytes (kSmallestRomImage to 65536); the same seed and
// size give the same image on every machine.
RomImage MakeRomImage(std::size_t size, std::uint64_t seed);

// A control file that tells the disassembler all it needs: every entry as
// CODE, every text, table and fill as TEXT, DATA, WORDS or POINTERS. Lines
// end with CR LF.
std::string ControlFileFor(const RomImage& rom);

// Of the image's code bytes, the share (0 to 1) that `shownAsCode` marks;
// of its data bytes, the share that it marks. One flag per byte.
struct CodeShares {
    double codeFound = 0;
    double dataShownAsCode = 0;
};
CodeShares SharesShownAsCode(const RomImage& rom, const std::vector<bool>& shownAsCode);

}  // namespace vexa::bench
