// The rows of the five opcode pages (main, CB, DD/FD, DD CB, ED): each row
// says how the bytes it covers decode; the decoder only reads them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "disasm/processor.h"
#include "disasm/vocabulary.h"

namespace vexa::disasm {

enum class Page : std::uint8_t { Main, Cb, Index, IndexCb, Ed, Count };
constexpr int kPageCount = static_cast<int>(Page::Count);

// The processors a row serves.
enum class Serves : std::uint8_t { All, Zilog /* Z80 and HD64180 */, Hitachi, Intel };

enum class Action : std::uint8_t {
    Decode,          // mnemonic, condition and operands from the row
    CbPrefix,        // on to the CB page
    IxPrefix,        // on to the index page with IX
    IyPrefix,        // on to the index page with IY
    EdPrefix,        // on to the ED page
    IndexCbPrefix,   // the displacement, then on to the DD CB page
    NotInstruction,  // the bytes read so far become a data line
};

// Where the mnemonic comes from: the row, or one of the families of
// vocabulary.h picked by a field of the byte.
enum class Family : std::uint8_t { Fixed, Alu, Rotate, RotateOfA, BitOperation, BlockOperation, BlockOutput };

enum class ConditionField : std::uint8_t { None, Cc2, D };

// How an operand is built (the fields are named in vocabulary.h).
enum class Form : std::uint8_t {
    None,
    Fixed,              // the row's text
    RegisterR,          // register by r
    RegisterD,          // register by d
    Pair,               // BC DE HL SP by rr
    StackPair,          // BC DE HL AF by rr
    IndirectPair,       // {BC} {DE} by q
    InterruptRegister,  // I R by bit 3
    SplitPair,          // B,C D,E H,L S,P by rr
    PortC,              // ${C}, or ${BC} with 16-bit I/O
    Immediate8,         // "#" and the next byte
    Immediate16,        // "#" and the next word
    Variable8,          // the next word, a byte variable
    Variable16,         // the next word, a word variable
    Transfer16,         // "16^" and the next word, a jump or call target
    Relative,           // the next byte, a relative jump target
    AccumulatorPort,    // "$" and the next byte, "${A}" with 16-bit I/O
    Port,               // "$" and the next byte
    Restart,            // d times 8
    Indexed,            // {IX} or {IY}, "+" and the displacement
    IndexName,          // IX or IY
    IndexPair,          // BC DE IX SP / BC DE IY SP by rr
    IndexIndirect,      // {IX} or {IY}
    RegisterBit,        // register by r, ":#" and the bit d
    IndexedBit,         // {IX}+ and the displacement, ":#" and the bit d
};

struct OperandForm {
    Form form = Form::None;
    std::string_view text;
};

struct OpcodeRow {
    std::uint8_t mask = 0;
    std::uint8_t value = 0;
    Serves serves = Serves::All;
    Action action = Action::Decode;
    Family family = Family::Fixed;
    Mnemonic mnemonic = Mnemonic::Nop;
    ConditionField condition = ConditionField::None;
    // In the order written.
    OperandForm first;
    OperandForm second;
    // The second operand's bytes come first (DD 36 d n: the displacement
    // precedes the immediate byte).
    bool secondReadFirst = false;
    // Execution does not continue after the instruction.
    bool endsPath = false;
};

// Every text that an operand can have before the decoder adds to it: the
// rows' fixed texts and the names of vocabulary.h that a field of the byte
// picks. A step holds the number of its text here, so that it takes a few
// bytes and the steps in use stay in the cache.
inline constexpr std::string_view kOperandTexts[] = {
    "",    "A",   "B",    "C",    "D",   "E",   "H",   "L",   "{HL}", "BC",   "DE",    "HL", "SP",
    "AF",  "{BC}", "{DE}", "B,C", "D,E", "H,L", "S,P", "I",   "R",    "{SP}", "A{HL}", "BL",
};

// What one byte on a page decodes to for a processor: its row with every
// field of the byte already applied, so that decoding it picks no names.
// An operand's form stays where the decoder still has work: bytes to read, a
// reference to add, a name that depends on the index register or the I/O
// width; every other operand is Form::Fixed with its final text.
struct DecodeStep {
    Action action = Action::NotInstruction;
    Mnemonic mnemonic = Mnemonic::Nop;
    Form firstForm = Form::None;
    Form secondForm = Form::None;
    bool secondReadFirst = false;
    bool endsPath = false;
    // 0 for none, else 1 + the condition's field value (kConditions).
    std::uint8_t condition = 0;
    // Numbers in kOperandTexts.
    std::uint8_t firstText = 0;
    std::uint8_t secondText = 0;
};
static_assert(sizeof(DecodeStep) <= 12);

using StepsOfPage = std::array<std::array<DecodeStep, 256>, kProcessorCount>;
using StepsOfPages = std::array<StepsOfPage, kPageCount>;
// Worked out at compile time from the rows (opcode_tables.cpp).
extern const StepsOfPages kStepOfByte;

inline const DecodeStep& StepOf(Page page, std::uint8_t byte, Processor processor) {
    return kStepOfByte[static_cast<std::size_t>(page)][static_cast<std::size_t>(processor)][byte];
}

}  // namespace vexa::disasm
