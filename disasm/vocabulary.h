// The words of a VEXA instruction line: mnemonics, registers, pairs and
// conditions, and the families of mnemonics that an opcode field picks from.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace vexa::disasm {

enum class Mnemonic : std::uint8_t {
    Nop, Mul, Sleep, Inc, Dec, Daa, Not, SetC, NotC, Move, Neg, RetN, Test, Im0, RetI, Im1, Im2, Rrd, Rld,
    Wait, Ret, Pop, Call, Push, Rst, Ex, IOff, IOn, DjNe, Jump, Rim, Sim,
    Add, AddC, Sub, SubC, And, Xor, Or, Comp,
    Rl, Rr, Rlc, Rrc, Sl, Asr, Sr, ZRl, ZRr, ZRlc, ZRrc, Clr, Set,
    Ldi, Cpi, Ini, OutI, Ldd, Cpd, Ind, OutD, Ldir, Cpir, Inir, OutIr, Lddr, Cpdr, Indr, OutDr,
    OutIm, OutDm, OutImR, OutDmR,
    Count
};

// In the order of Mnemonic.
constexpr std::string_view kMnemonicTexts[] = {
    "NOP", "MUL", "SLEEP", "INC", "DEC", "DAA", "NOT", "SETC", "NOTC", "MOVE", "NEG", "RETN", "TEST", "IM0",
    "RETI", "IM1", "IM2", "RRD", "RLD",
    "WAIT", "RET", "POP", "CALL", "PUSH", "RST", "EX", "IOFF", "ION", "DJ,NE", "JUMP", "RIM", "SIM",
    "ADD", "ADDC", "SUB", "SUBC", "AND", "XOR", "OR", "COMP",
    "RL", "RR", "RLC", "RRC", "SL", "ASR", "SR", "ZRL", "ZRR", "ZRLC", "ZRRC", "CLR", "SET",
    "LDI", "CPI", "INI", "OUTI", "LDD", "CPD", "IND", "OUTD", "LDIR", "CPIR", "INIR", "OUTIR", "LDDR",
    "CPDR", "INDR", "OUTDR",
    "OUTIM", "OUTDM", "OUTIMR", "OUTDMR",
};
static_assert(std::size(kMnemonicTexts) == static_cast<std::size_t>(Mnemonic::Count));

constexpr std::string_view TextOf(Mnemonic mnemonic) { return kMnemonicTexts[static_cast<std::size_t>(mnemonic)]; }

// Fields of an opcode byte b, used by the names below and the rows of
// opcode_tables: r = bits 0-2, d = bits 3-5, cc2 = bits 3-4, rr = bits 4-5,
// q = bit 4, and bits 6-7 for the bit operations.
constexpr int FieldR(std::uint8_t b) { return b & 7; }
constexpr int FieldD(std::uint8_t b) { return (b >> 3) & 7; }
constexpr int FieldCc2(std::uint8_t b) { return (b >> 3) & 3; }
constexpr int FieldRr(std::uint8_t b) { return (b >> 4) & 3; }
constexpr int FieldQ(std::uint8_t b) { return (b >> 4) & 1; }
constexpr int FieldTop(std::uint8_t b) { return b >> 6; }

using Names8 = std::array<std::string_view, 8>;
using Names4 = std::array<std::string_view, 4>;
using Names2 = std::array<std::string_view, 2>;

constexpr Names8 kRegisters = {"B", "C", "D", "E", "H", "L", "{HL}", "A"};             // by r or d
constexpr Names4 kPairs = {"BC", "DE", "HL", "SP"};                                    // by rr
constexpr Names4 kStackPairs = {"BC", "DE", "HL", "AF"};                               // by rr
constexpr Names2 kIndirectPairs = {"{BC}", "{DE}"};                                    // by q
constexpr Names4 kSplitPairs = {"B,C", "D,E", "H,L", "S,P"};                           // by rr
constexpr Names2 kInterruptRegisters = {"I", "R"};                                     // by bit 3
constexpr Names8 kConditions = {"NE", "EQ", "CC", "CS", "PO", "PE", "PL", "MI"};       // by d or cc2
// By the index register, IX then IY.
constexpr Names2 kIndexNames = {"IX", "IY"};
constexpr Names2 kIndexIndirect = {"{IX}", "{IY}"};
constexpr Names2 kIndexedPrefixes = {"{IX}+", "{IY}+"};
constexpr std::array<Names4, 2> kIndexPairs = {{{"BC", "DE", "IX", "SP"}, {"BC", "DE", "IY", "SP"}}};  // by rr
// The port (C); with 16-bit I/O B is the high half of the port address.
constexpr Names2 kPortC = {"${C}", "${BC}"};
// The port of IN A,(n) and OUT (n),A; with 16-bit I/O A is the high half.
constexpr Names2 kAccumulatorPort = {"$", "${A}"};

// A name table shorter than its field would leave empty names at its end.
template <typename Names>
constexpr bool AllNamed(const Names& names) {
    for (const auto& name : names) {
        if (name.empty()) return false;
    }
    return true;
}
static_assert(AllNamed(kRegisters) && AllNamed(kPairs) && AllNamed(kStackPairs) && AllNamed(kIndirectPairs));
static_assert(AllNamed(kSplitPairs) && AllNamed(kInterruptRegisters) && AllNamed(kConditions));
static_assert(AllNamed(kIndexPairs[0]) && AllNamed(kIndexPairs[1]) && AllNamed(kMnemonicTexts));

using Mnemonics8 = std::array<Mnemonic, 8>;
using Mnemonics4 = std::array<Mnemonic, 4>;

// The arithmetic and logic operations, by d.
constexpr Mnemonics8 kAlu = {Mnemonic::Add, Mnemonic::AddC, Mnemonic::Sub, Mnemonic::SubC,
                             Mnemonic::And, Mnemonic::Xor,  Mnemonic::Or,  Mnemonic::Comp};
// The rotates and shifts of the CB pages, by d; d = 6 is no instruction.
constexpr Mnemonics8 kRotates = {Mnemonic::Rl, Mnemonic::Rr, Mnemonic::Rlc, Mnemonic::Rrc,
                                 Mnemonic::Sl, Mnemonic::Asr, Mnemonic::Nop, Mnemonic::Sr};
// The two-byte rotates of A (CB 07 0F 17 1F), which read differently from the one-byte ones.
constexpr Mnemonics4 kRotatesOfA = {Mnemonic::ZRl, Mnemonic::ZRr, Mnemonic::ZRlc, Mnemonic::ZRrc};
// The bit operations, by bits 6-7 (1 to 3).
constexpr Mnemonics4 kBitOperations = {Mnemonic::Nop, Mnemonic::Test, Mnemonic::Clr, Mnemonic::Set};
// The block instructions ED A0-BB, by cc2 (the step and repeat) then r (the operation, 0-3).
constexpr std::array<Mnemonic, 16> kBlockOperations = {
    Mnemonic::Ldi,  Mnemonic::Cpi,  Mnemonic::Ini,  Mnemonic::OutI,  Mnemonic::Ldd,  Mnemonic::Cpd,
    Mnemonic::Ind,  Mnemonic::OutD, Mnemonic::Ldir, Mnemonic::Cpir,  Mnemonic::Inir, Mnemonic::OutIr,
    Mnemonic::Lddr, Mnemonic::Cpdr, Mnemonic::Indr, Mnemonic::OutDr};
// The HD64180's block outputs ED 83 8B 93 9B, by cc2.
constexpr Mnemonics4 kBlockOutputs = {Mnemonic::OutIm, Mnemonic::OutDm, Mnemonic::OutImR, Mnemonic::OutDmR};

}  // namespace vexa::disasm
