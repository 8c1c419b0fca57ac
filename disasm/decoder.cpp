/*
 * Turns the bytes at one address into a Decoded: the mnemonic, up to two operands and the numbers
 * they refer to. Run looks up opcode bytes in the step tables, changing page at each prefix, until
 * a step ends the search; Build then fills in the operands by their forms. Both read through the
 * same position, so the order of the calls decides which byte belongs to which operand. Running
 * out of bytes sets a flag instead of stopping the work, and Run replaces the whole result when it
 * finds the flag set.
 */
#include "disasm/decoder.h"

#include "disasm/opcode_tables.h"

namespace vexa::disasm {

namespace {

// An IN0 or OUT0 of register A: its "$" port and the accumulator are how
// the Z80's IN A,(n) and OUT (n),A are written when the I/O is 8 bits wide.
bool SharesTheZ80PortForm(const DecodeStep& step) {
    // The looked-up text is compared, not its index, so the test does not depend on where "A"
    // stands in kOperandTexts.
    const bool inputToA = step.firstForm == Form::Port && kOperandTexts[step.secondText] == "A";
    const bool outputOfA = step.secondForm == Form::Port && kOperandTexts[step.firstText] == "A";
    return inputToA || outputOfA;
}

class InstructionDecoder {
public:
    // Decodes into `decoded`, which starts empty: the caller's result, so
    // that nothing is copied.
    InstructionDecoder(std::span<const std::uint8_t> code, std::uint16_t address, ProcessorSetting setting,
                       Decoded& decoded)
        : code_(code), address_(address), setting_(setting), decoded_(decoded) {}

    void Run();

private:
    // The next byte; past the end of the code it marks the instruction as cut off.
    std::uint8_t Next() {
        // The caller gets 0 and carries on, so the forms in Build need no checks of their own;
        // what they make of the zeros is thrown away at the end of Run.
        if (taken_ >= code_.size()) {
            cutOff_ = true;
            ++taken_;
            return 0;
        }
        return code_[taken_++];
    }
    std::uint16_t NextWord() {
        // Read in a statement of its own, because C++ does not fix which side of the + is
        // evaluated first. The bytes 34 12 (hex) give 34h + 256 * 12h = 1234h.
        const std::uint8_t low = Next();
        return static_cast<std::uint16_t>(low + 256 * Next());
    }
    std::int8_t Add(std::uint32_t value, std::uint8_t width, std::uint8_t kind, SymbolClass symbolClass) {
        return Add(Reference{value, width, kind, symbolClass});
    }
    std::int8_t Add(const Reference& reference) {
        // The index returned is what Operand::value and Operand::bit hold. One instruction may add
        // at most three references, the size of the array.
        decoded_.references[decoded_.referenceCount] = reference;
        return static_cast<std::int8_t>(decoded_.referenceCount++);
    }
    // The operand of a step's form and text (the text is final for Form::Fixed).
    [[gnu::always_inline]] inline void Build(Form form, std::string_view text, std::uint8_t b, Operand& operand);

    std::span<const std::uint8_t> code_;
    std::uint16_t address_;
    ProcessorSetting setting_;
    Decoded& decoded_;
    // Counts the bytes asked for, so it exceeds the size of the code once a read has gone past the
    // end.
    std::size_t taken_ = 0;
    bool cutOff_ = false;
    // 0 for IX (prefix DD), 1 for IY (prefix FD).
    int index_ = 0;
    // The displacement of DD CB d f, read before the operation byte.
    std::int8_t displacement_ = kNoReference;
};

// `b` is the opcode byte that selected the step, not a byte still to be read. Forms that carry a
// number add a reference and store its index; the others set the text alone.
inline void InstructionDecoder::Build(Form form, std::string_view text, std::uint8_t b, Operand& operand) {
    const std::size_t io = setting_.io16 ? 1 : 0;
    const std::size_t index = static_cast<std::size_t>(index_);
    switch (form) {
        case Form::PortC: operand.text = kPortC[io]; return;
        case Form::Immediate8:
            operand.text = "#";
            operand.value = Add(Next(), 8, KindNone, SymbolClass::Immediate);
            return;
        case Form::Immediate16:
            operand.text = "#";
            operand.value = Add(NextWord(), 16, KindImmediate, SymbolClass::Address);
            return;
        case Form::Variable8: operand.value = Add(NextWord(), 8, KindVariable, SymbolClass::Address); return;
        case Form::Variable16: operand.value = Add(NextWord(), 16, KindVariable, SymbolClass::Address); return;
        case Form::Transfer16:
            operand.text = "16^";
            operand.value = Add(NextWord(), 16, KindTransfer, SymbolClass::Address);
            return;
        case Form::Relative: {
            const auto e = static_cast<std::int8_t>(Next());
            // The displacement byte is already counted in taken_, so `here` is the address after
            // the instruction. For 18 FE at 0100h, taken_ is 2, here is 0102h, e is -2 and the
            // target is 0100h. The casts wrap the result within 64K.
            const auto here = static_cast<std::uint16_t>(address_ + taken_);
            const auto target = static_cast<std::uint16_t>(here + e);
            operand.text = "R8^";
            operand.value = Add(target, 16, KindTransfer, SymbolClass::Address);
            operand.relative = true;
            return;
        }
        case Form::AccumulatorPort:
            operand.text = kAccumulatorPort[io];
            operand.value = Add(Next(), 8, KindNone, SymbolClass::Port);
            return;
        case Form::Port:
            operand.text = "$";
            operand.value = Add(Next(), 8, KindNone, SymbolClass::Port);
            return;
        // The number comes out of the opcode and no byte is read: FFh & 38h gives restart 38h.
        case Form::Restart: operand.value = Add(RestartOf(b)); return;
        case Form::Indexed:
            operand.text = kIndexedPrefixes[index];
            // displacement_ is the index of a reference, not the displacement itself. When the
            // prefix loop has set it, that reference is used again; reading here would take a byte
            // too many.
            operand.value = displacement_ != kNoReference ? displacement_ : Add(Next(), 8, KindNone, SymbolClass::Offset);
            return;
        case Form::IndexName: operand.text = kIndexNames[index]; return;
        case Form::IndexPair: operand.text = kIndexPairs[index][static_cast<std::size_t>(FieldRr(b))]; return;
        case Form::IndexIndirect: operand.text = kIndexIndirect[index]; return;
        case Form::RegisterBit:
            operand.text = text;
            operand.bit = Add(BitNumberOf(b));
            return;
        case Form::IndexedBit:
            operand.text = kIndexedPrefixes[index];
            // There is no fallback to reading a byte, so this form belongs to steps reached
            // through Action::IndexCbPrefix.
            operand.value = displacement_;
            operand.bit = Add(BitNumberOf(b));
            return;
        default: operand.text = text; return;
    }
}

void InstructionDecoder::Run() {
    Page page = Page::Main;
    for (;;) {
        const std::uint8_t b = Next();
        // Without this stop, the 0 that stands for the absent byte would be looked up as an
        // opcode.
        if (cutOff_) break;
        const DecodeStep& step = StepOf(page, b, setting_.processor);
        switch (step.action) {
            case Action::CbPrefix: page = Page::Cb; continue;
            case Action::IxPrefix: page = Page::Index; index_ = 0; continue;
            case Action::IyPrefix: page = Page::Index; index_ = 1; continue;
            case Action::EdPrefix: page = Page::Ed; continue;
            case Action::IndexCbPrefix:
                // DD CB 05 46 adds reference 0 with the value 5 here, then looks up 46 in the
                // IndexCb page on the next turn.
                displacement_ = Add(Next(), 8, KindNone, SymbolClass::Offset);
                page = Page::IndexCb;
                continue;
            case Action::NotInstruction: decoded_.notInstruction = true; break;
            case Action::Decode: {
                decoded_.mnemonic = step.mnemonic;
                decoded_.condition = step.condition;
                Operand& first = decoded_.operands[0];
                Operand& second = decoded_.operands[1];
                // Most operands are final texts; the others read bytes in the order written.
                if (step.firstForm == Form::Fixed && step.secondForm == Form::Fixed) {
                    first.text = kOperandTexts[step.firstText];
                    second.text = kOperandTexts[step.secondText];
                } else if (step.secondReadFirst) {
                    // Both calls read from the same position, so building them the other way round
                    // would give each operand the other's bytes. The operands still keep their
                    // written places in the result.
                    Build(step.secondForm, kOperandTexts[step.secondText], b, second);
                    Build(step.firstForm, kOperandTexts[step.firstText], b, first);
                } else {
                    Build(step.firstForm, kOperandTexts[step.firstText], b, first);
                    Build(step.secondForm, kOperandTexts[step.secondText], b, second);
                }
                decoded_.endsPath = step.endsPath;
                decoded_.keptAsBytes = !setting_.io16 && SharesTheZ80PortForm(step);
                break;
            }
        }
        // A break inside the switch leaves just the switch; this one ends the loop. The prefix
        // cases use continue and so go on to the next byte.
        break;
    }
    if (cutOff_) {
        // Decoding it would stand zeros in for the missing bytes, and the
        // line would assemble to more bytes than the image holds.
        decoded_ = Decoded{};
        // The size of the code is used because taken_ may already count bytes past the end.
        decoded_.length = static_cast<std::uint8_t>(code_.size());
        decoded_.notInstruction = true;
        return;
    }
    decoded_.length = static_cast<std::uint8_t>(taken_);
}

}  // namespace

// `code` may run on beyond the instruction; what follows it is not read. The decoder writes
// straight into the local that is returned.
Decoded Decode(std::span<const std::uint8_t> code, std::uint16_t address, ProcessorSetting setting) {
    Decoded decoded;
    InstructionDecoder(code, address, setting, decoded).Run();
    return decoded;
}

}  // namespace vexa::disasm
