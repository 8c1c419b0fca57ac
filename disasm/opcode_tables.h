// The opcode classification tables of the three pages (main, index, ED) and
// the two vocabulary tables (mnemonics and operand names). Each row of a page
// says how the instructions it covers are decoded; the decoder only reads it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vexa::disasm {

struct RunOptions;

// Which processor choices a row applies to.
enum class RowFor : std::uint8_t { All, Zilog, Hitachi };

// What a row does once it matched.
enum class Action : std::uint8_t {
    Decode,          // mnemonic, condition and operands from the row
    CbPage,          // CB prefix: bit, rotate and shift page
    IndexPageIX,     // DD prefix
    IndexPageIY,     // FD prefix
    EdPage,          // ED prefix
    IndexCbPage,     // DD CB / FD CB: indexed bit, rotate and shift page
    NotInstruction,  // the bytes read so far become a data line
};

// How an operand is built. Fields of the opcode byte b: r = bits 0-2,
// d = bits 3-5, cc2 = bits 3-4, rr = bits 4-5, q = bit 4.
enum class Form : std::uint8_t {
    None,
    Code,             // OperandName(code)
    RegisterR,        // OperandName(r)
    RegisterD,        // OperandName(d)
    Pair,             // OperandName(rr + 8): BC DE HL SP
    StackPair,        // OperandName(rr + 12): BC DE HL AF
    IndirectPair,     // OperandName(q + 16): {BC} {DE}
    CodeFromByte,     // OperandName(b + code): I, R
    SplitPair,        // OperandName(rr + 40): B,C D,E H,L S,P
    AlternateSet,     // "BL", the alternate register set of the exchange
    Immediate8,       // "#" and the label of the next byte
    Immediate16,      // "#" and the label of the next word
    Variable8,        // label of the next word, a byte variable
    Variable16,       // label of the next word, a word variable
    Transfer16,       // "16^" and the label of the next word, a jump or call target
    Relative,         // relative jump target
    AccumulatorPort,  // "$" and the label of the next byte, "${A}" with 16-bit I/O
    Port,             // "$" and the label of the next byte
    RestartVector,    // label of b AND 38h
    IndexOperand,     // {IX} or {IY}, "+" and the label of the next byte
    IndexName,        // IX or IY
    IndexPair,        // OperandName(32 + rr + index flag): BC DE IX SP / BC DE IY SP
    IndexIndirect,    // OperandName(18 + index flag): {IX} {IY}
};

struct Operand {
    Form form = Form::None;
    std::uint8_t code = 0;
};

enum class ConditionForm : std::uint8_t { None, Short /* 64 + cc2 */, Full /* 64 + d */ };

struct OpcodeRow {
    std::uint8_t mask = 0;
    std::uint8_t value = 0;
    RowFor cpu = RowFor::All;
    Action action = Action::Decode;
    // Mnemonic code = (b AND mnemonicMask) + mnemonicBase; a mask of 0 makes
    // it a fixed code.
    std::uint8_t mnemonicMask = 0;
    std::int16_t mnemonicBase = 0;
    ConditionForm condition = ConditionForm::None;
    Operand operand1;
    Operand operand2;
    // The destination is read before the source (DD 36 d n: the displacement
    // precedes the immediate byte).
    bool destinationFirst = false;
    // Execution does not continue after the instruction.
    bool endsPath = false;
};

std::span<const OpcodeRow> MainPageTable();
std::span<const OpcodeRow> IndexPageTable();
std::span<const OpcodeRow> EdPageTable();

// Number (from 1) of the first row whose mask ANDed with the byte equals its value.
int Classify(std::span<const OpcodeRow> table, std::uint8_t byte);

// The row that decodes the byte on this page with the chosen processor: a
// row that does not apply to the processor gives the page's last row (not an
// instruction), except that the 8080/8085 choice reads 20h and 30h as RIM and SIM.
const OpcodeRow& SelectRow(std::span<const OpcodeRow> table, std::uint8_t byte, const RunOptions& options);

std::string_view MnemonicName(int code);
std::string_view OperandName(int code, bool io16);

}  // namespace vexa::disasm
