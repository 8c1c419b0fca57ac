// The pass driver and the lines it writes: the record of one output line,
// the sequential reader of the code file, the hexadecimal formatter.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "common/bounded_text.h"
#include "common/text_file.h"

namespace vexa::disasm {

struct RunContext;

// The fields of one output line.
struct LineRecord {
    static constexpr int kMaxBytes = 8;
    BoundedText mnemonic{60};
    BoundedText condition{60};
    BoundedText operand1{60};
    BoundedText operand2{60};
    BoundedText comment{60};
    std::uint16_t lineAddress = 0;
    int byteCount = 0;
    std::array<std::uint8_t, kMaxBytes> codeBytes{};
    BoundedText lineText{255};
};

// Reads the code file byte by byte, keeping the address of the next byte.
struct CodeReader {
    std::unique_ptr<ByteReader> file;
    std::uint16_t currentAddress = 0;
    std::uint8_t currentByte = 0;
    std::uint16_t wordValue = 0;
    // Bytes read since the start of the pass.
    std::uint32_t offset = 0;
    // Bytes taken from the file before ReadByte asks for them: the decoder
    // looks at a whole instruction's worth before it decodes one, so that an
    // instruction cut off by the end of the image is never decoded.
    static constexpr int kMaxAhead = 4;
    std::array<std::uint8_t, kMaxAhead> ahead{};
    int aheadCount = 0;

    bool AtEnd() const { return aheadCount == 0 && (!file || file->AtEnd()); }
};

// The address just after the bytes read so far. It is currentAddress, except
// right after the byte at 16'FFFF (when the image reaches the top of memory
// from below), where it is 65536 instead of 0.
std::uint32_t PositionAfter(const RunContext& run);

void ReadByte(RunContext& run);
// The next bytes without taking them, at most n (up to kMaxAhead): fewer only
// at the end of the image.
std::span<const std::uint8_t> PeekBytes(RunContext& run, int n);
void ReadWord(RunContext& run);
// Re-opens the code file at its first byte (fatal error 7 when it cannot).
void ResetInput(RunContext& run);

// Hexadecimal digits of a value: width code +-1 the low byte as two digits,
// +-2 four digits; a negative code removes leading zeros (keeping one digit).
// The text is also left in the run's hexText.
const BoundedText& HexText(RunContext& run, std::uint32_t value, int widthCode);
// The same digits without touching the run.
BoundedText HexDigits(std::uint32_t value, int widthCode);

// Builds lineText from the fields of the line record (with the listing
// prefix when a listing is asked for).
void AssembleLine(RunContext& run);

void RunPasses(RunContext& run);
// One pass over the code file (the first, or the only one in debugger mode,
// or the second), and the steps between the first and the second pass.
void RunPass(RunContext& run);
void FinishFirstPass(RunContext& run);

}  // namespace vexa::disasm
