/*
 * Names an undocumented Z80 instruction from its bytes, or returns an empty string when it has no
 * name for them. The first byte picks a page: CB, ED, or the index prefixes DD and FD, which may
 * be followed by a CB page of their own. Within a page, the opcode's three-bit fields index the
 * name tables, and documented encodings are filtered out. Nothing is kept between calls.
 */
#include "disasm/undocumented.h"

#include <string_view>

#include "disasm/hex_digits.h"

namespace vexa::disasm {

namespace {

constexpr std::uint8_t kCbPrefix = 0xCB, kEdPrefix = 0xED, kIxPrefix = 0xDD, kIyPrefix = 0xFD;
// The register field's value for (HL), and for H and L.
constexpr int kMemory = 6, kHigh = 4, kLow = 5;

// The position is the encoding: a three-bit field indexes each of these tables directly, so their
// order must not change.
constexpr std::string_view kRegisters[] = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
constexpr std::string_view kShifts[] = {"RLC", "RRC", "RL", "RR", "SLA", "SRA", "SLL", "SRL"};
constexpr std::string_view kArithmetic[] = {"ADD A,", "ADC A,", "SUB ", "SBC A,", "AND ", "XOR ", "OR ", "CP "};

int FieldOfDestination(std::uint8_t opcode) { return (opcode >> 3) & 7; }
int FieldOfSource(std::uint8_t opcode) { return opcode & 7; }

std::string Number(unsigned value) { return "16'" + std::string(Hex(value, Digits::UpToTwo).View()); }

// H and L after an index prefix are the halves of the index register.
std::string RegisterAfterPrefix(int field, std::string_view index) {
    if (field == kHigh) return std::string(index) + "H";
    if (field == kLow) return std::string(index) + "L";
    return std::string(kRegisters[field]);
}

// (IX+16'5), (IY-16'3)
std::string IndexedMemory(std::string_view index, std::uint8_t displacement) {
    // The displacement is a signed byte, so 0xFD becomes 0x100 - 0xFD = 3 with a minus sign, and
    // 0x80 becomes minus 16'80.
    const bool negative = displacement >= 0x80;
    std::string memory = "(";
    memory += index;
    memory += negative ? '-' : '+';
    memory += Number(negative ? 0x100u - displacement : displacement);
    memory += ')';
    return memory;
}

// These are the extra encodings of NEG, RETN and IM. The documented ones, such as 0x44 and 0x45,
// are left out and so give an empty string.
std::string EdPage(std::uint8_t opcode) {
    switch (opcode) {
        case 0x71: return "OUT (C),0";
        case 0x4C: case 0x54: case 0x5C: case 0x64: case 0x6C: case 0x74: case 0x7C: return "NEG";
        case 0x55: case 0x5D: case 0x65: case 0x6D: case 0x75: case 0x7D: return "RETN";
        case 0x4E: case 0x66: case 0x6E: return "IM 0";
        case 0x76: return "IM 1";
        case 0x7E: return "IM 2";
        default: return {};
    }
}

// DD CB d op: an operation on (IX+d) whose result is also copied into a
// register, a BIT with another register field, and SLL.
std::string IndexedBitPage(std::string_view index, std::uint8_t displacement, std::uint8_t opcode) {
    const std::string memory = IndexedMemory(index, displacement);
    const int bit = FieldOfDestination(opcode);
    const int copy = FieldOfSource(opcode);
    std::string operation;
    switch (opcode >> 6) {
        case 0: operation = std::string(kShifts[bit]) + " " + memory; break;
        // BIT only sets flags, so it has no result to copy and returns before the LD form below.
        case 1: return copy == kMemory ? std::string() : "BIT " + std::to_string(bit) + "," + memory;
        case 2: operation = "RES " + std::to_string(bit) + "," + memory; break;
        default: operation = "SET " + std::to_string(bit) + "," + memory; break;
    }
    // Field 6 means no register copy, which is the documented form, except for SLL: opcode 0x36 is
    // kept.
    if (copy == kMemory) return opcode >> 6 == 0 && bit == 6 ? operation : std::string();
    return "LD " + std::string(kRegisters[copy]) + "," + operation;
}

// DD op: H and L read as the halves of IX, where (HL) does not stand beside them.
std::string IndexPage(std::string_view index, std::uint8_t opcode) {
    const int destination = FieldOfDestination(opcode);
    const int source = FieldOfSource(opcode);
    const auto isHalf = [](int field) { return field == kHigh || field == kLow; };
    if (opcode < 0x40) {
        // Here the low field is the operation, not a register: 0x24 has fields 4 and 4 and gives
        // INC IXH.
        const bool incrementOrDecrement = source == 4 || source == 5;
        if (!incrementOrDecrement || !isHalf(destination)) return {};
        return (source == 4 ? "INC " : "DEC ") + RegisterAfterPrefix(destination, index);
    }
    if (opcode < 0x80) {
        // With a memory operand, H and L keep their own meaning, so only register pairs pass: 0x65
        // gives LD IXH,IXL.
        if (destination == kMemory || source == kMemory || (!isHalf(destination) && !isHalf(source))) return {};
        return "LD " + RegisterAfterPrefix(destination, index) + "," + RegisterAfterPrefix(source, index);
    }
    if (opcode < 0xC0 && isHalf(source)) return std::string(kArithmetic[destination]) + RegisterAfterPrefix(source, index);
    return {};
}

}  // namespace

std::string UndocumentedInstruction(std::span<const std::uint8_t> code, Processor processor) {
    if (processor != Processor::Z80 || code.size() < 2) return {};
    const std::uint8_t prefix = code[0];
    if (prefix == kCbPrefix) {
        // Opcodes 0x30 to 0x37 qualify; CB 37 gives SLL A.
        return FieldOfDestination(code[1]) == 6 && code[1] < 0x40 ? "SLL " + std::string(kRegisters[FieldOfSource(code[1])])
                                                                  : std::string();
    }
    if (prefix == kEdPrefix) return EdPage(code[1]);
    if (prefix != kIxPrefix && prefix != kIyPrefix) return {};
    const std::string_view index = prefix == kIxPrefix ? "IX" : "IY";
    // The displacement comes before the opcode here, so all four bytes are needed.
    if (code[1] == kCbPrefix) return code.size() == 4 ? IndexedBitPage(index, code[2], code[3]) : std::string();
    return IndexPage(index, code[1]);
}

}  // namespace vexa::disasm
