// The facts an analysis asks of an instruction, from its decoding: the
// operands name the registers (the destination written last, as the
// notation has it), the mnemonic says what is done with them.
#include "disasm/instruction_facts.h"

#include <array>

namespace vexa::disasm {

namespace {

// Answers an analysis's questions about one decoded instruction by matching operand text and
// mnemonic, keeping no state between calls. Register pairs travel as bits of a byte, so several
// can be joined with `|` and 0 means none. Small lookups turn text into such bits; the queries
// above them combine the bits with the mnemonic, and those that need an address or number follow
// an operand's `value` into `references`. The last two functions work earlier, from a first byte
// and the decode table alone, before there is a decoding.
struct NamedPair {
    std::string_view name;
    std::uint8_t pair;
};

constexpr std::array<NamedPair, 6> kPairNames = {{
    {"BC", kPairBc}, {"DE", kPairDe}, {"HL", kPairHl}, {"IX", kPairIx}, {"IY", kPairIy}, {"SP", kPairSp},
}};

// The single registers that make up a pair.
constexpr std::array<NamedPair, 6> kHalves = {{
    {"B", kPairBc}, {"C", kPairBc}, {"D", kPairDe}, {"E", kPairDe}, {"H", kPairHl}, {"L", kPairHl},
}};


// The second operand is tested first, so its presence gives 2 whatever the first holds. An operand
// may have a reference without text, hence both tests.
int OperandCount(const Decoded& decoded) {
    const auto present = [](const Operand& operand) { return !operand.text.empty() || operand.value != kNoReference; };
    return present(decoded.operands[1]) ? 2 : present(decoded.operands[0]) ? 1 : 0;
}

// The operand an instruction writes: the last one.
const Operand& Destination(const Decoded& decoded) {
    // With no operands this yields the empty first slot, so callers that need a real destination
    // check the count beforehand.
    return decoded.operands[OperandCount(decoded) == 2 ? 1 : 0];
}

// A range test on the enumerators: it holds only while the block operations stay contiguous in
// `Mnemonic`, from `Ldi` to `OutDmR`. A mnemonic inserted between them would count as one.
bool IsBlockOperation(Mnemonic mnemonic) {
    return static_cast<int>(mnemonic) >= static_cast<int>(Mnemonic::Ldi) &&
           static_cast<int>(mnemonic) <= static_cast<int>(Mnemonic::OutDmR);
}

// Mnemonics that change none of their operands' registers.
bool WritesNoOperand(Mnemonic mnemonic) {
    switch (mnemonic) {
        case Mnemonic::Push:
        case Mnemonic::Jump:
        case Mnemonic::Call:
        case Mnemonic::Rst:
        case Mnemonic::Ret:
        case Mnemonic::RetI:
        case Mnemonic::RetN:
        case Mnemonic::Comp:
        case Mnemonic::Test:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The index registers match by prefix, so text that goes on after the closing brace, such as a
// displacement, still gives the pair. The other three must match whole.
std::uint8_t PointerOf(std::string_view text) {
    if (text == "{HL}") return kPairHl;
    if (text == "{DE}") return kPairDe;
    if (text == "{BC}") return kPairBc;
    if (text.starts_with("{IX}")) return kPairIx;
    if (text.starts_with("{IY}")) return kPairIy;
    return 0;
}

// "A" is in no pair of the table and gives 0, the same answer as text that names no register.
std::uint8_t HalfNamed(std::string_view name) {
    for (const NamedPair& half : kHalves) {
        if (half.name == name) return half.pair;
    }
    return 0;
}

std::uint8_t PairNamed(std::string_view name) {
    for (const NamedPair& pair : kPairNames) {
        if (pair.name == name) return pair.pair;
    }
    return 0;
}

// Expects a single bit: a mask of several pairs matches no entry and gives an empty name.
std::string_view NameOfPair(std::uint8_t pair) {
    for (const NamedPair& named : kPairNames) {
        if (named.pair == pair) return named.name;
    }
    return {};
}

// SP counts here only when an operand names it as written; the implicit move of a push, pop or
// call is not in the result. `MovesStack` covers push and pop.
std::uint8_t PairsWritten(const Decoded& decoded) {
    if (decoded.notInstruction) return 0;
    std::uint8_t written = 0;
    const Mnemonic mnemonic = decoded.mnemonic;
    if (IsBlockOperation(mnemonic)) {
        // One answer for the whole group, without telling apart which pairs a particular block
        // operation changes.
        written = kPairBc | kPairDe | kPairHl;
    } else if (mnemonic == Mnemonic::DjNe) {
        // The loop counter is B, half of BC, though no operand needs to name it.
        written = kPairBc;
    } else if (mnemonic == Mnemonic::Ex) {
        const std::string_view first = decoded.operands[0].text;
        if (first == "BL") {
            written = kPairBc | kPairDe | kPairHl;  // EXX
        } else if (first == "{SP}") {
            // The exchange is with the word on top of the stack: the named pair changes, SP keeps
            // its value.
            written = PairNamed(decoded.operands[1].text);
        } else {
            written = PairNamed(first) | PairNamed(decoded.operands[1].text);  // EX DE,HL; EX AF,AF' names none
        }
    } else if (mnemonic == Mnemonic::Pop) {
        written = PairNamed(decoded.operands[0].text);
    } else if (!WritesNoOperand(mnemonic) && OperandCount(decoded) > 0) {
        const std::string_view destination = Destination(decoded).text;
        // At most one lookup matches: "HL" gives the pair's bit, "L" the same bit through its
        // half, and a memory destination such as "{HL}" gives 0, since the pointer is only read.
        written = PairNamed(destination) | HalfNamed(destination);
    }
    return written;
}

std::uint8_t PairJumpedThrough(const Decoded& decoded) {
    if (decoded.notInstruction || decoded.mnemonic != Mnemonic::Jump || decoded.condition != 0) return 0;
    const std::string_view text = decoded.operands[0].text;
    // Whole-text comparison, stricter than `PointerOf` alone, which would also accept an index
    // register followed by more text. A jump to a plain address gives 0.
    return text == "{HL}" || text == "{IX}" || text == "{IY}" ? PointerOf(text) : 0;
}

std::uint8_t PairPushed(const Decoded& decoded) {
    if (decoded.notInstruction || decoded.mnemonic != Mnemonic::Push) return 0;
    return PairNamed(decoded.operands[0].text);
}

// Both ways a pair takes its value from the stack. AF is not in the pair table, so popping it
// gives 0.
std::uint8_t PairFromStack(const Decoded& decoded) {
    if (decoded.notInstruction) return 0;
    if (decoded.mnemonic == Mnemonic::Pop) return PairNamed(decoded.operands[0].text);
    if (decoded.mnemonic == Mnemonic::Ex && decoded.operands[0].text == "{SP}") {
        return PairNamed(decoded.operands[1].text);
    }
    return 0;
}

std::optional<LoadThrough> LoadThroughPair(const Decoded& decoded) {
    if (decoded.notInstruction || decoded.mnemonic != Mnemonic::Move || OperandCount(decoded) != 2) return std::nullopt;
    const std::uint8_t pointer = PointerOf(decoded.operands[0].text);
    if (pointer == 0) return std::nullopt;
    const std::string_view destination = decoded.operands[1].text;
    // A loaded into: no pair holds it. A store through the pointer: no load.
    if (destination != "A" && HalfNamed(destination) == 0) return std::nullopt;
    // `{HL}` into E gives HL as pointer and DE as the pair loaded; into A the second member is 0.
    return LoadThrough{pointer, HalfNamed(destination)};
}

bool ExchangesDeHl(const Decoded& decoded) {
    return !decoded.notInstruction && decoded.mnemonic == Mnemonic::Ex && decoded.operands[0].text == "DE" &&
           decoded.operands[1].text == "HL";
}

bool MovesStack(const Decoded& decoded) {
    if (decoded.notInstruction) return false;
    if (decoded.mnemonic == Mnemonic::Pop || decoded.mnemonic == Mnemonic::Push) return true;
    if (decoded.mnemonic == Mnemonic::Ex && decoded.operands[0].text == "{SP}") return true;
    // Catches SP as a named destination, as in a load of SP. Calls and returns give false, because
    // `PairsWritten` reports nothing for them.
    return (PairsWritten(decoded) & kPairSp) != 0;
}

namespace {

// The pair named by `pairOperand` and the variable that `variableOperand`
// names, of a 16-bit load between them.
std::optional<PairVariable> PairAndVariable(const Decoded& decoded, int pairOperand, int variableOperand) {
    // Sources come first, so the two callers differ only in which index they pass for the pair and
    // which for the variable.
    if (decoded.notInstruction || decoded.mnemonic != Mnemonic::Move || OperandCount(decoded) != 2) return std::nullopt;
    const Operand& variable = decoded.operands[static_cast<std::size_t>(variableOperand)];
    // "#" marks an immediate, not a memory place. The reference test must come before `value` is
    // used as an index.
    if (variable.text == "#" || variable.value == kNoReference) return std::nullopt;
    const Reference& address = decoded.references[static_cast<std::size_t>(variable.value)];
    // Larger values are rejected, so the cast to 16 bits below loses nothing.
    if ((address.kind & KindVariable) == 0 || address.value > 0xFFFF) return std::nullopt;
    const std::uint8_t pair = PairNamed(decoded.operands[static_cast<std::size_t>(pairOperand)].text);
    // An 8-bit register names no pair and ends here too.
    if (pair == 0 || pair == kPairSp) return std::nullopt;
    return PairVariable{pair, static_cast<std::uint16_t>(address.value)};
}

}  // namespace

std::optional<PairVariable> PairFromVariable(const Decoded& decoded) { return PairAndVariable(decoded, 1, 0); }

std::optional<PairVariable> PairToVariable(const Decoded& decoded) { return PairAndVariable(decoded, 0, 1); }

std::optional<PairLoad> LoadOfPair(const Decoded& decoded) {
    if (decoded.notInstruction || decoded.mnemonic != Mnemonic::Move || OperandCount(decoded) != 2) return std::nullopt;
    const Operand& source = decoded.operands[0];
    if (source.text != "#" || source.value == kNoReference) return std::nullopt;
    const Reference& value = decoded.references[static_cast<std::size_t>(source.value)];
    // Width decides, so an 8-bit immediate is turned away before the destination is looked at.
    if (value.width != 16) return std::nullopt;
    const std::uint8_t pair = PairNamed(decoded.operands[1].text);
    if (pair == 0 || pair == kPairSp) return std::nullopt;
    return PairLoad{pair, static_cast<std::uint16_t>(value.value)};
}

// `reference` must be a valid index into `references`; it is not checked. The tests run from most
// to least specific, and the first match decides.
UseKind UseOfReference(const Decoded& decoded, int reference) {
    const Reference& value = decoded.references[static_cast<std::size_t>(reference)];
    if ((value.kind & KindTransfer) != 0) return decoded.mnemonic == Mnemonic::Call ? UseKind::Call : UseKind::Jump;
    if (value.symbolClass == SymbolClass::Immediate) return UseOfOpcodeNumber(decoded.mnemonic);
    // A variable in the second of two operands is written: in a move from HL to a variable the
    // result is `Write`, in the reverse move `Read`. A lone operand counts as read.
    const bool inDestination = OperandCount(decoded) == 2 && decoded.operands[1].value == reference;
    if ((value.kind & KindVariable) != 0 || value.symbolClass == SymbolClass::Port) {
        return inDestination ? UseKind::Write : UseKind::Read;
    }
    if ((value.kind & KindImmediate) != 0) return UseKind::AddressTaken;
    return UseKind::Number;
}

// The number in an `Rst` selects the routine called, so it is a call; other numbers held in the
// opcode are plain values.
UseKind UseOfOpcodeNumber(Mnemonic mnemonic) { return mnemonic == Mnemonic::Rst ? UseKind::Call : UseKind::Number; }

bool MayNameAddress(std::uint8_t firstByte, Processor processor) {
    const DecodeStep& step = StepOf(Page::Main, firstByte, processor);
    // Other actions leave the answer open after one byte, so the result is true unless the byte is
    // no instruction at all.
    if (step.action != Action::Decode) return step.action != Action::NotInstruction;
    const auto namesAddress = [](Form form) {
        return form == Form::Immediate16 || form == Form::Variable8 || form == Form::Variable16 ||
               form == Form::Transfer16 || form == Form::Relative;
    };
    return namesAddress(step.firstForm) || namesAddress(step.secondForm);
}

// Conditional and relative jumps give false, as do first bytes that do not decode by themselves.
bool IsJumpToAddress(std::uint8_t firstByte, Processor processor) {
    const DecodeStep& step = StepOf(Page::Main, firstByte, processor);
    return step.action == Action::Decode && step.mnemonic == Mnemonic::Jump && step.condition == 0 &&
           step.firstForm == Form::Transfer16;
}

}  // namespace vexa::disasm
