#include "disasm/decoder.h"

#include "disasm/opcode_tables.h"

namespace vexa::disasm {

namespace {

class InstructionDecoder {
public:
    InstructionDecoder(std::span<const std::uint8_t> code, std::uint16_t address, ProcessorSetting setting)
        : code_(code), address_(address), setting_(setting) {}

    Decoded Run();

private:
    // The next byte; past the end of the code it marks the instruction as cut off.
    std::uint8_t Next() {
        if (taken_ >= code_.size()) {
            cutOff_ = true;
            ++taken_;
            return 0;
        }
        return code_[taken_++];
    }
    std::uint16_t NextWord() {
        const std::uint8_t low = Next();
        return static_cast<std::uint16_t>(low + 256 * Next());
    }
    std::int8_t Add(std::uint32_t value, std::uint8_t width, std::uint8_t kind, SymbolClass symbolClass) {
        decoded_.references[decoded_.referenceCount] = Reference{value, width, kind, symbolClass};
        return static_cast<std::int8_t>(decoded_.referenceCount++);
    }
    Mnemonic MnemonicOf(const OpcodeRow& row, std::uint8_t b) const;
    Operand Build(OperandForm form, std::uint8_t b);

    std::span<const std::uint8_t> code_;
    std::uint16_t address_;
    ProcessorSetting setting_;
    Decoded decoded_;
    std::size_t taken_ = 0;
    bool cutOff_ = false;
    // 0 for IX (prefix DD), 1 for IY (prefix FD).
    int index_ = 0;
    // The displacement of DD CB d f, read before the operation byte.
    std::int8_t displacement_ = kNoReference;
};

Mnemonic InstructionDecoder::MnemonicOf(const OpcodeRow& row, std::uint8_t b) const {
    switch (row.family) {
        case Family::Fixed: return row.mnemonic;
        case Family::Alu: return kAlu[static_cast<std::size_t>(FieldD(b))];
        case Family::Rotate: return kRotates[static_cast<std::size_t>(FieldD(b))];
        case Family::RotateOfA: return kRotatesOfA[static_cast<std::size_t>(FieldCc2(b))];
        case Family::BitOperation: return kBitOperations[static_cast<std::size_t>(FieldTop(b))];
        case Family::BlockOperation: return kBlockOperations[static_cast<std::size_t>(FieldCc2(b) * 4 + (b & 3))];
        case Family::BlockOutput: return kBlockOutputs[static_cast<std::size_t>(FieldCc2(b))];
    }
    return row.mnemonic;
}

Operand InstructionDecoder::Build(OperandForm form, std::uint8_t b) {
    const auto at = [](auto& names, int field) { return names[static_cast<std::size_t>(field)]; };
    const std::size_t io = setting_.io16 ? 1 : 0;
    const std::size_t index = static_cast<std::size_t>(index_);
    switch (form.form) {
        case Form::None: return {};
        case Form::Fixed: return {form.text};
        case Form::RegisterR: return {at(kRegisters, FieldR(b))};
        case Form::RegisterD: return {at(kRegisters, FieldD(b))};
        case Form::Pair: return {at(kPairs, FieldRr(b))};
        case Form::StackPair: return {at(kStackPairs, FieldRr(b))};
        case Form::IndirectPair: return {at(kIndirectPairs, FieldQ(b))};
        case Form::InterruptRegister: return {at(kInterruptRegisters, (b >> 3) & 1)};
        case Form::SplitPair: return {at(kSplitPairs, FieldRr(b))};
        case Form::PortC: return {kPortC[io]};
        case Form::Immediate8: return {"#", Add(Next(), 8, KindNone, SymbolClass::Immediate)};
        case Form::Immediate16: return {"#", Add(NextWord(), 16, KindImmediate, SymbolClass::Address)};
        case Form::Variable8: return {{}, Add(NextWord(), 8, KindVariable, SymbolClass::Address)};
        case Form::Variable16: return {{}, Add(NextWord(), 16, KindVariable, SymbolClass::Address)};
        case Form::Transfer16: return {"16^", Add(NextWord(), 16, KindTransfer, SymbolClass::Address)};
        case Form::Relative: {
            const auto e = static_cast<std::int8_t>(Next());
            const auto here = static_cast<std::uint16_t>(address_ + taken_);
            const auto target = static_cast<std::uint16_t>(here + e);
            Operand operand{"R8^", Add(target, 16, KindTransfer, SymbolClass::Address)};
            operand.relative = true;
            return operand;
        }
        case Form::AccumulatorPort: return {kAccumulatorPort[io], Add(Next(), 8, KindNone, SymbolClass::Port)};
        case Form::Port: return {"$", Add(Next(), 8, KindNone, SymbolClass::Port)};
        case Form::Restart: return {{}, Add(b & 0x38u, 8, KindNone, SymbolClass::Immediate)};
        case Form::Indexed: {
            const std::int8_t displacement =
                displacement_ != kNoReference ? displacement_ : Add(Next(), 8, KindNone, SymbolClass::Offset);
            return {kIndexedPrefixes[index], displacement};
        }
        case Form::IndexName: return {kIndexNames[index]};
        case Form::IndexPair: return {kIndexPairs[index][static_cast<std::size_t>(FieldRr(b))]};
        case Form::IndexIndirect: return {kIndexIndirect[index]};
        case Form::RegisterBit: {
            Operand operand{at(kRegisters, FieldR(b))};
            operand.bit = Add(static_cast<std::uint32_t>(FieldD(b)), 3, KindNone, SymbolClass::Immediate);
            return operand;
        }
        case Form::IndexedBit: {
            Operand operand{kIndexedPrefixes[index], displacement_};
            operand.bit = Add(static_cast<std::uint32_t>(FieldD(b)), 3, KindNone, SymbolClass::Immediate);
            return operand;
        }
    }
    return {};
}

Decoded InstructionDecoder::Run() {
    Page page = Page::Main;
    for (;;) {
        const std::uint8_t b = Next();
        if (cutOff_) break;
        const OpcodeRow& row = SelectRow(page, b, setting_.processor);
        switch (row.action) {
            case Action::CbPrefix: page = Page::Cb; continue;
            case Action::IxPrefix: page = Page::Index; index_ = 0; continue;
            case Action::IyPrefix: page = Page::Index; index_ = 1; continue;
            case Action::EdPrefix: page = Page::Ed; continue;
            case Action::IndexCbPrefix:
                displacement_ = Add(Next(), 8, KindNone, SymbolClass::Offset);
                page = Page::IndexCb;
                continue;
            case Action::NotInstruction: decoded_.notInstruction = true; break;
            case Action::Decode:
                decoded_.mnemonic = MnemonicOf(row, b);
                if (row.condition == ConditionField::Cc2) decoded_.condition = kConditions[static_cast<std::size_t>(FieldCc2(b))];
                if (row.condition == ConditionField::D) decoded_.condition = kConditions[static_cast<std::size_t>(FieldD(b))];
                if (row.secondReadFirst) {
                    decoded_.operands[1] = Build(row.second, b);
                    decoded_.operands[0] = Build(row.first, b);
                } else {
                    decoded_.operands[0] = Build(row.first, b);
                    decoded_.operands[1] = Build(row.second, b);
                }
                decoded_.endsPath = row.endsPath;
                break;
        }
        break;
    }
    if (cutOff_) {
        // Decoding it would stand zeros in for the missing bytes, and the
        // line would assemble to more bytes than the image holds.
        Decoded cut;
        cut.length = static_cast<std::uint8_t>(code_.size());
        cut.notInstruction = true;
        return cut;
    }
    decoded_.length = static_cast<std::uint8_t>(taken_);
    return decoded_;
}

}  // namespace

Decoded Decode(std::span<const std::uint8_t> code, std::uint16_t address, ProcessorSetting setting) {
    return InstructionDecoder(code, address, setting).Run();
}

}  // namespace vexa::disasm
