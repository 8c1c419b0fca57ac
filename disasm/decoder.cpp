#include "disasm/decoder.h"

#include <span>

#include "disasm/opcode_tables.h"
#include "disasm/run_context.h"
#include "disasm/symbol_table.h"

namespace vexa::disasm {

namespace {

constexpr int kOperandCapacity = 60;
constexpr int kIndirectIX = 18;   // + index flag: {IX} {IY}
constexpr int kIndexPairs = 32;   // + rr + index flag: BC DE IX SP / BC DE IY SP
constexpr int kIndexNames = 34;   // + index flag: IX IY
constexpr int kSplitPairs = 40;   // + rr: B,C D,E H,L S,P
constexpr int kPairs = 8;         // + rr: BC DE HL SP
constexpr int kStackPairs = 12;   // + rr: BC DE HL AF
constexpr int kIndirectPairs = 16;  // + q: {BC} {DE}
constexpr int kConditions = 64;   // + cc: NE EQ CC CS PO PE PL MI
constexpr std::string_view kAlternateSetName = "BL";

// Fields of an opcode byte.
int FieldR(std::uint8_t b) { return b & 7; }
int FieldD(std::uint8_t b) { return (b >> 3) & 7; }
int FieldCc2(std::uint8_t b) { return (b >> 3) & 3; }
int FieldRr(std::uint8_t b) { return (b >> 4) & 3; }
int FieldQ(std::uint8_t b) { return (b >> 4) & 1; }

BoundedText Text(std::string_view text) { return BoundedText(kOperandCapacity, text); }

BoundedText Name(RunContext& run, int code) { return Text(OperandName(code, run.options.io16)); }

void SetMnemonic(RunContext& run, int code) { run.line.mnemonic = MnemonicName(code); }

// "prefix" followed by the label of the word that follows.
BoundedText WordOperand(RunContext& run, std::string_view prefix, int width, std::uint8_t kind) {
    ReadWord(run);
    BoundedText text = Text(prefix);
    text += ReferenceSymbol(run, run.reader.wordValue, width, kind, 0, SymbolClass::Address).View();
    return text;
}

BoundedText BuildOperand(RunContext& run, Operand operand, std::uint8_t b, int indexFlag) {
    switch (operand.form) {
        case Form::None: return Text({});
        case Form::Code: return Name(run, operand.code);
        case Form::RegisterR: return Name(run, FieldR(b));
        case Form::RegisterD: return Name(run, FieldD(b));
        case Form::Pair: return Name(run, FieldRr(b) + kPairs);
        case Form::StackPair: return Name(run, FieldRr(b) + kStackPairs);
        case Form::IndirectPair: return Name(run, FieldQ(b) + kIndirectPairs);
        case Form::CodeFromByte: return Name(run, b + operand.code);
        case Form::SplitPair: return Name(run, FieldRr(b) + kSplitPairs);
        case Form::AlternateSet: return Text(kAlternateSetName);
        case Form::Immediate8: return ImmediateOperand(run);
        case Form::Immediate16: return WordOperand(run, "#", 16, KindImmediate);
        case Form::Variable8: return WordOperand(run, {}, 8, KindVariable);
        case Form::Variable16: return WordOperand(run, {}, 16, KindVariable);
        case Form::Transfer16: return WordOperand(run, "16^", 16, KindTransfer);
        case Form::Relative: return RelativeOperand(run);
        case Form::AccumulatorPort: {
            BoundedText text = PortOperand(run);
            // With 16-bit I/O the accumulator is the high half of the port address.
            if (run.options.io16) text.Insert(2, "{A}");
            return text;
        }
        case Form::Port: return PortOperand(run);
        case Form::RestartVector:  // the restart address is d times 8
            return Text(ReferenceSymbol(run, b & 0x38, 8, 0, 0, SymbolClass::Immediate).View());
        case Form::IndexOperand: return IndexOperand(run, indexFlag);
        case Form::IndexName: return Name(run, kIndexNames + indexFlag);
        case Form::IndexPair: return Name(run, kIndexPairs + FieldRr(b) + indexFlag);
        case Form::IndexIndirect: return Name(run, kIndirectIX + indexFlag);
    }
    return Text({});
}

void ReferencePathEnd(RunContext& run) {
    ReferenceSymbol(run, PositionAfter(run), 16, KindPathEnd, 0, SymbolClass::Address);
}

void DecodeIndexCbPage(RunContext& run, int indexFlag);

// Bytes that an operand of this form reads after the opcode byte.
int OperandLength(Operand operand) {
    switch (operand.form) {
        case Form::Immediate16:
        case Form::Variable8:
        case Form::Variable16:
        case Form::Transfer16: return 2;
        case Form::Immediate8:
        case Form::Relative:
        case Form::AccumulatorPort:
        case Form::Port:
        case Form::IndexOperand: return 1;
        default: return 0;
    }
}

// The bytes the decoder reads for the instruction that begins with `bytes`,
// counting the page byte at `at` (0, or 1 behind a prefix); more than
// bytes.size() when the bytes end before the instruction does.
int InstructionLength(std::span<const OpcodeRow> table, std::span<const std::uint8_t> bytes, std::size_t at,
                      const RunOptions& options) {
    const int opcodeEnd = static_cast<int>(at) + 1;
    if (bytes.size() <= at) return opcodeEnd;
    const OpcodeRow& row = SelectRow(table, bytes[at], options);
    switch (row.action) {
        case Action::Decode: return opcodeEnd + OperandLength(row.operand1) + OperandLength(row.operand2);
        case Action::NotInstruction: return opcodeEnd;
        case Action::CbPage: return 2;
        case Action::IndexPageIX:
        case Action::IndexPageIY: return InstructionLength(IndexPageTable(), bytes, 1, options);
        case Action::EdPage: return InstructionLength(EdPageTable(), bytes, 1, options);
        case Action::IndexCbPage: return 4;
    }
    return opcodeEnd;
}

void DecodeRow(RunContext& run, const OpcodeRow& row, std::uint8_t b, int indexFlag) {
    switch (row.action) {
        case Action::CbPage: DecodeCbPage(run); return;
        case Action::IndexPageIX: DecodeIndexPage(run, 0); return;
        case Action::IndexPageIY: DecodeIndexPage(run, 4); return;
        case Action::EdPage: DecodeEdPage(run); return;
        case Action::IndexCbPage: DecodeIndexCbPage(run, indexFlag); return;
        case Action::NotInstruction: DataBytesLine(run, run.line.byteCount); return;
        case Action::Decode: break;
    }
    SetMnemonic(run, (b & row.mnemonicMask) + row.mnemonicBase);
    if (row.condition == ConditionForm::Short) run.line.condition = Name(run, kConditions + FieldCc2(b)).View();
    if (row.condition == ConditionForm::Full) run.line.condition = Name(run, kConditions + FieldD(b)).View();
    if (row.destinationFirst) {
        run.line.operand2 = BuildOperand(run, row.operand2, b, indexFlag).View();
        run.line.operand1 = BuildOperand(run, row.operand1, b, indexFlag).View();
    } else {
        run.line.operand1 = BuildOperand(run, row.operand1, b, indexFlag).View();
        run.line.operand2 = BuildOperand(run, row.operand2, b, indexFlag).View();
    }
    if (row.endsPath) ReferencePathEnd(run);
}

// DD CB d f / FD CB d f: the displacement comes before the operation byte f.
// (f AND C7h) = 06h are the rotates and shifts (mnemonic code f; 36h is not an
// instruction), other f with r = 6 the bit operations (mnemonic code f AND C7h).
void DecodeIndexCbPage(RunContext& run, int indexFlag) {
    const BoundedText index = IndexOperand(run, indexFlag);
    run.line.operand1 = index.View();
    ReadByte(run);
    const std::uint8_t f = run.reader.currentByte;
    if ((f & 0xC7) == 0x06) {
        if (f == 0x36) {
            DataBytesLine(run, 4);
            return;
        }
        SetMnemonic(run, f);
    } else if ((f & 0x07) == 0x06) {
        const BoundedText bit = Text(ReferenceSymbol(run, FieldD(f), 3, 0, 0, SymbolClass::Immediate).View());
        SetMnemonic(run, f & 0xC7);
        run.line.operand1 = index.View();
        run.line.operand1 += ":#";
        run.line.operand1 += bit.View();
    } else {
        DataBytesLine(run, 4);
    }
}

}  // namespace

void DecodeInstruction(RunContext& run) {
    // An instruction cut off by the end of the image is not decoded: decoding
    // it would stand zeros in for the missing bytes, and the line would
    // assemble to more bytes than the image holds.
    const std::span<const std::uint8_t> present = PeekBytes(run, CodeReader::kMaxAhead);
    if (InstructionLength(MainPageTable(), present, 0, run.options) > static_cast<int>(present.size())) {
        const int count = static_cast<int>(present.size());
        for (int i = 0; i < count; ++i) ReadByte(run);
        DataBytesLine(run, count);
        return;
    }
    ReadByte(run);
    const std::uint8_t b = run.reader.currentByte;
    DecodeRow(run, SelectRow(MainPageTable(), b, run.options), b, 0);
}

// The CB page: below 40h the rotates and shifts, mnemonic code (b AND F8h) + 6
// (30h-37h is not an instruction); from 40h the bit operations TEST, CLR, SET,
// mnemonic code (b AND C0h) + 6, with the bit number in d. The register is r.
void DecodeCbPage(RunContext& run) {
    ReadByte(run);
    const std::uint8_t b = run.reader.currentByte;
    LineRecord& line = run.line;
    if (b < 0x40) {
        if (b >= 0x30 && b <= 0x37) {
            DataBytesLine(run, 2);
            return;
        }
        SetMnemonic(run, (b & 0xF8) + 6);
        line.operand1 = Name(run, FieldR(b)).View();
        // The two-byte rotates of A read differently from the one-byte ones.
        if ((b & 0xE7) == 0x07) line.mnemonic.Insert(1, "Z");
        return;
    }
    SetMnemonic(run, (b & 0xC0) + 6);
    const BoundedText bit = Text(ReferenceSymbol(run, FieldD(b), 3, 0, 0, SymbolClass::Immediate).View());
    line.operand1 = Name(run, FieldR(b)).View();
    line.operand1 += ":#";
    line.operand1 += bit.View();
}

void DecodeIndexPage(RunContext& run, int indexFlag) {
    ReadByte(run);
    const std::uint8_t b = run.reader.currentByte;
    DecodeRow(run, SelectRow(IndexPageTable(), b, run.options), b, indexFlag);
}

void DecodeEdPage(RunContext& run) {
    ReadByte(run);
    const std::uint8_t b = run.reader.currentByte;
    DecodeRow(run, SelectRow(EdPageTable(), b, run.options), b, 0);
}

void DataBytesLine(RunContext& run, int n) {
    LineRecord& line = run.line;
    const int shown = std::min(n, line.byteCount);
    line.mnemonic = ".8";
    line.operand1.Clear();
    for (int i = 0; i < shown; ++i) {
        if (i > 0) line.operand1 += ',';
        line.operand1 += "16'";
        line.operand1 += HexText(run, line.codeBytes[static_cast<std::size_t>(i)], -1).View();
    }
}

BoundedText ImmediateOperand(RunContext& run) {
    ReadByte(run);
    BoundedText text = Text("#");
    text += ReferenceSymbol(run, run.reader.currentByte, 8, 0, 0, SymbolClass::Immediate).View();
    return text;
}

BoundedText PortOperand(RunContext& run) {
    ReadByte(run);
    BoundedText text = Text("$");
    text += ReferenceSymbol(run, run.reader.currentByte, 8, 0, 0, SymbolClass::Port).View();
    return text;
}

BoundedText IndexOperand(RunContext& run, int indexFlag) {
    BoundedText text = Name(run, kIndirectIX + indexFlag);
    text += '+';
    ReadByte(run);
    text += ReferenceSymbol(run, run.reader.currentByte, 8, 0, 0, SymbolClass::Offset).View();
    return text;
}

BoundedText RelativeOperand(RunContext& run) {
    ReadByte(run);
    const std::uint8_t e = run.reader.currentByte;
    const std::uint16_t here = run.reader.currentAddress;
    const std::uint16_t target = static_cast<std::uint16_t>(here + static_cast<std::int8_t>(e));
    const BoundedText& label = ReferenceSymbol(run, target, 16, KindTransfer, 0, SymbolClass::Address);
    if (!run.options.debuggerMode) {
        BoundedText text = Text("R8^");
        text += label.View();
        return text;
    }
    run.line.comment = label.View();
    // The distance from the instruction's own address (two bytes before).
    int offset = static_cast<std::int16_t>(static_cast<std::uint16_t>(target - here + 2));
    BoundedText text = Text("R8^APC");
    text += offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    text += "16'";
    text += HexText(run, static_cast<std::uint32_t>(offset), -1).View();
    return text;
}

}  // namespace vexa::disasm
