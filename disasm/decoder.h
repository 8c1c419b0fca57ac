// Decodes one instruction from its bytes: a pure function of the bytes, the
// address and the processor; the labels of its values are spelled elsewhere.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "disasm/opcode_tables.h"
#include "disasm/processor.h"
#include "disasm/reference.h"
#include "disasm/vocabulary.h"

namespace vexa::disasm {

constexpr int kNoReference = -1;

// An operand as written: its text, then the label of `value` if any, then
// ":#" and the label of `bit` if any (indexes into Decoded::references).
struct Operand {
    std::string_view text;
    std::int8_t value = kNoReference;
    std::int8_t bit = kNoReference;
    // A relative jump target, which the debugger mode writes as a distance.
    bool relative = false;
};

// The text of a condition as decoding steps and results hold it: 0 for
// none, else 1 + the condition's field value.
constexpr std::string_view ConditionTextOf(std::uint8_t condition) {
    return condition == 0 ? std::string_view() : kConditions[static_cast<std::size_t>(condition - 1)];
}

// Small enough (80 bytes) to be cleared with a few stores for every
// instruction; the one-byte fields come first.
struct Decoded {
    // The bytes taken.
    std::uint8_t length = 0;
    // The bytes do not form an instruction (or the end of the bytes cut it
    // off): the line is a ".8" list of them. A DD CB d f that is none still
    // names its displacement.
    bool notInstruction = false;
    Mnemonic mnemonic = Mnemonic::Nop;
    // 0 for none, else 1 + the condition's field value (kConditions).
    std::uint8_t condition = 0;
    std::uint8_t referenceCount = 0;
    // Execution does not continue after the instruction.
    bool endsPath = false;
    // An instruction whose VEXA form stands for another one: with 8-bit I/O
    // the HD64180's IN0 A,(n) and OUT0 (n),A read as the Z80's IN A,(n) and
    // OUT (n),A, which are a byte shorter. The line keeps its bytes (".8")
    // and names the instruction in a comment; it is decoded as usual.
    bool keptAsBytes = false;
    // In the order written.
    std::array<Operand, 2> operands;
    // In the order their bytes were read.
    std::array<Reference, 3> references{};

    std::string_view ConditionText() const { return ConditionTextOf(condition); }
};
static_assert(sizeof(Decoded) <= 80);

// The numbers an opcode holds: the bit of a bit operation, the restart of RST.
constexpr Reference BitNumberOf(std::uint8_t opcode) {
    return {static_cast<std::uint32_t>(FieldD(opcode)), 3, KindNone, SymbolClass::Immediate};
}
constexpr Reference RestartOf(std::uint8_t opcode) { return {opcode & 0x38u, 8, KindNone, SymbolClass::Immediate}; }

// An instruction that reads no byte beyond its opcode and does not end a
// path: its line is its step's texts wherever it stands, so the passes spell
// it from its step and skip the decoding. It names nothing, or one number
// that its opcode holds (the bit of BIT 3,B, the restart of RST 38h), which
// the passes record as they record a decoding's references; that number's
// label is the same text wherever it stands. Many are: more than half of the
// instructions of a generated program, three quarters of those that random
// bytes make.
struct FixedInstruction {
    const DecodeStep* step = nullptr;  // nothing: the instruction is not fixed
    std::uint8_t length = 0;           // 1, or 2 after a CB or ED prefix
    bool namesNumber = false;
    Reference number{};                // what the decoding would reference
};
// Inline: every line of both passes asks first.
inline FixedInstruction FindFixed(std::span<const std::uint8_t> code, Processor processor) {
    if (code.empty()) return {};
    const DecodeStep* step = &StepOf(Page::Main, code[0], processor);
    std::uint8_t length = 1;
    if (step->action == Action::CbPrefix || step->action == Action::EdPrefix) {
        if (code.size() < 2) return {};
        step = &StepOf(step->action == Action::CbPrefix ? Page::Cb : Page::Ed, code[1], processor);
        length = 2;
    }
    if (step->action != Action::Decode || step->endsPath || step->secondForm != Form::Fixed) return {};
    const std::uint8_t opcode = code[length - 1u];
    switch (step->firstForm) {
        case Form::Fixed: return {step, length};
        case Form::RegisterBit: return {step, length, true, BitNumberOf(opcode)};
        case Form::Restart: return {step, length, true, RestartOf(opcode)};
        default: return {};
    }
}

// The instruction at the start of `code`, which lies at `address`. An
// instruction that the end of `code` cuts off is not decoded: it is reported
// as no instruction of all the bytes there are.
Decoded Decode(std::span<const std::uint8_t> code, std::uint16_t address, ProcessorSetting setting);

}  // namespace vexa::disasm
