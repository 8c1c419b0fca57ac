// What an instruction does with the register pairs and the stack, as an
// analysis of the flow asks it: read from the instruction's decoding (its
// mnemonic and the operands its opcode row gives), never from its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "disasm/decoder.h"
#include "disasm/opcode_tables.h"
#include "disasm/processor.h"

namespace vexa::disasm {

// Register pairs as bits.
constexpr std::uint8_t kPairBc = 1;
constexpr std::uint8_t kPairDe = 2;
constexpr std::uint8_t kPairHl = 4;
constexpr std::uint8_t kPairIx = 8;
constexpr std::uint8_t kPairIy = 16;
constexpr std::uint8_t kPairSp = 32;

// The pair of a name as the notation writes it ("HL", "IX"...); 0 for none.
std::uint8_t PairNamed(std::string_view name);
// The name of one pair bit; empty for none.
std::string_view NameOfPair(std::uint8_t pair);
// The pair that a single register is half of ("H", "C"...); 0 for none.
std::uint8_t HalfNamed(std::string_view name);
// The pair that a memory operand points through ({HL}, {DE}, {BC}, {IX}+d,
// {IY}+d); 0 for none.
std::uint8_t PointerOf(std::string_view text);

// The pairs the instruction changes: those its destination names, and those
// the mnemonic changes besides (DJNZ, EXX, the block operations). An
// undocumented form that changes half an index register is no instruction
// of the decoder's.
std::uint8_t PairsWritten(const Decoded& decoded);
// The pair that JP (rr) jumps through; 0 for none.
std::uint8_t PairJumpedThrough(const Decoded& decoded);
// The pair that PUSH puts on the stack (0 for AF and for anything else).
std::uint8_t PairPushed(const Decoded& decoded);
// The pair that POP or EX (SP),rr gives a value from the stack; 0 for none.
std::uint8_t PairFromStack(const Decoded& decoded);
// The pair that an 8-bit load reads through (LD r,(HL), LD r,(IX+d)) and
// the pair of the register it loads; nothing for other instructions.
struct LoadThrough {
    std::uint8_t pointer = 0;
    std::uint8_t loaded = 0;
};
std::optional<LoadThrough> LoadThroughPair(const Decoded& decoded);
// EX DE,HL.
bool ExchangesDeHl(const Decoded& decoded);
// Whether the instruction takes from the stack, puts on it or moves it.
bool MovesStack(const Decoded& decoded);

// LD rr,nn (not SP): the pair and the value.
struct PairLoad {
    std::uint8_t pair = 0;
    std::uint16_t value = 0;
};
std::optional<PairLoad> LoadOfPair(const Decoded& decoded);

// What the instruction does with the value of its reference number
// `reference` (an index of Decoded::references): calls or jumps to a target,
// reads or writes a variable or a port (written when it stands in the
// destination), takes an address, or uses a number.
UseKind UseOfReference(const Decoded& decoded, int reference);
// What an instruction with the mnemonic does with the number its opcode
// holds (FindFixed): a restart calls it, a bit operation uses it.
UseKind UseOfOpcodeNumber(Mnemonic mnemonic);

// LD rr,(nn) and LD (nn),rr (not SP): the pair and the address of the word.
struct PairVariable {
    std::uint8_t pair = 0;
    std::uint16_t address = 0;
};
std::optional<PairVariable> PairFromVariable(const Decoded& decoded);
std::optional<PairVariable> PairToVariable(const Decoded& decoded);

// Whether an instruction that starts with `firstByte` may name a 16-bit
// address (a jump or call target, a variable, a 16-bit immediate), as its
// opcode row says: an analysis need not decode the others to look for
// addresses. A prefix may.
bool MayNameAddress(std::uint8_t firstByte, Processor processor);
// Whether an instruction that starts with `firstByte` is an unconditional
// JP nn (a row of a jump table).
bool IsJumpToAddress(std::uint8_t firstByte, Processor processor);

}  // namespace vexa::disasm
