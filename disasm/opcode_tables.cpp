#include "disasm/opcode_tables.h"

#include <array>
#include <iterator>

namespace vexa::disasm {

namespace {

// Row builders: a row reads as mask, value, mnemonic, operands, then what
// differs from the plain case.
struct Row : OpcodeRow {
    constexpr Row For(Serves s) const { Row r = *this; r.serves = s; return r; }
    constexpr Row If(ConditionField c) const { Row r = *this; r.condition = c; return r; }
    constexpr Row By(Family f) const { Row r = *this; r.family = f; return r; }
    constexpr Row EndsPath() const { Row r = *this; r.endsPath = true; return r; }
    constexpr Row SecondReadFirst() const { Row r = *this; r.secondReadFirst = true; return r; }
};

constexpr Row Op(std::uint8_t mask, std::uint8_t value, Mnemonic mnemonic, OperandForm first = {}, OperandForm second = {}) {
    Row r{};
    r.mask = mask; r.value = value; r.mnemonic = mnemonic; r.first = first; r.second = second;
    return r;
}

// A row whose mnemonic a family picks.
constexpr Row Of(std::uint8_t mask, std::uint8_t value, Family family, OperandForm first = {}, OperandForm second = {}) {
    return Op(mask, value, Mnemonic::Nop, first, second).By(family);
}

constexpr Row Go(std::uint8_t mask, std::uint8_t value, Action action) {
    Row r{};
    r.mask = mask; r.value = value; r.action = action;
    return r;
}

constexpr Row Data(std::uint8_t mask, std::uint8_t value) { return Go(mask, value, Action::NotInstruction); }

constexpr OperandForm Fixed(std::string_view text) { return {Form::Fixed, text}; }
constexpr OperandForm kA = Fixed("A"), kB = Fixed("B"), kAF = Fixed("AF"), kDE = Fixed("DE"), kHL = Fixed("HL");
constexpr OperandForm kSP = Fixed("SP"), kIndirectHL = Fixed("{HL}"), kIndirectSP = Fixed("{SP}");
constexpr OperandForm kAIndirectHL = Fixed("A{HL}"), kAlternateSet = Fixed("BL");
constexpr OperandForm kR{Form::RegisterR, {}}, kD{Form::RegisterD, {}}, kPair{Form::Pair, {}}, kStackPair{Form::StackPair, {}};
constexpr OperandForm kIndirectPair{Form::IndirectPair, {}}, kInterrupt{Form::InterruptRegister, {}};
constexpr OperandForm kSplitPair{Form::SplitPair, {}}, kPortC{Form::PortC, {}};
constexpr OperandForm kImm8{Form::Immediate8, {}}, kImm16{Form::Immediate16, {}};
constexpr OperandForm kVar8{Form::Variable8, {}}, kVar16{Form::Variable16, {}};
constexpr OperandForm kTransfer{Form::Transfer16, {}}, kRelative{Form::Relative, {}};
constexpr OperandForm kAccuPort{Form::AccumulatorPort, {}}, kPort{Form::Port, {}}, kRestart{Form::Restart, {}};
constexpr OperandForm kIndexed{Form::Indexed, {}}, kName{Form::IndexName, {}};
constexpr OperandForm kIndexPair{Form::IndexPair, {}}, kIndexIndirect{Form::IndexIndirect, {}};
constexpr OperandForm kRegisterBit{Form::RegisterBit, {}}, kIndexedBit{Form::IndexedBit, {}};

constexpr Serves Z = Serves::Zilog, H = Serves::Hitachi, I = Serves::Intel;
constexpr ConditionField Cc2 = ConditionField::Cc2, Cc = ConditionField::D;
using M = Mnemonic;

// The first byte of an instruction. The first row that matches and serves
// the processor decides: the order matters where a row excludes bytes from
// a wider row below it.
constexpr OpcodeRow kMainPage[] = {
    Op(0xFF, 0x76, M::Wait),                                 //  1  76        halt (must stay before the 40-7F row)
    Op(0xC0, 0x40, M::Move, kR, kD),                         //  2  40-7F     ld r,r'
    Op(0xCF, 0x01, M::Move, kImm16, kPair),                  //  3  01 11 21 31  ld rr,nn
    Op(0xEF, 0x02, M::Move, kA, kIndirectPair),              //  4  02 12     ld (bc),a / ld (de),a
    Op(0xCF, 0x03, M::Inc, kPair),                           //  5  03 13 23 33  inc rr
    Op(0xC7, 0x04, M::Inc, kD),                              //  6  04 0C ... 3C  inc r
    Op(0xC7, 0x05, M::Dec, kD),                              //  7  05 0D ... 3D  dec r
    Op(0xC7, 0x06, M::Move, kImm8, kD),                      //  8  06 0E ... 3E  ld r,n
    Op(0xFF, 0x07, M::Rl, kA),                               //  9  07        rlca
    Op(0xFF, 0x08, M::Ex, kAF).For(Z),                       // 10  08        ex af,af'
    Op(0xCF, 0x09, M::Add, kPair, kHL),                      // 11  09 19 29 39  add hl,rr
    Op(0xEF, 0x0A, M::Move, kIndirectPair, kA),              // 12  0A 1A     ld a,(bc) / ld a,(de)
    Op(0xCF, 0x0B, M::Dec, kPair),                           // 13  0B 1B 2B 3B  dec rr
    Op(0xFF, 0x0F, M::Rr, kA),                               // 14  0F        rrca
    Op(0xFF, 0x10, M::DjNe, kB, kRelative).For(Z),           // 15  10        djnz e
    Op(0xFF, 0x17, M::Rlc, kA),                              // 16  17        rla
    Op(0xFF, 0x18, M::Jump, kRelative).For(Z).EndsPath(),    // 17  18        jr e
    Op(0xFF, 0x1F, M::Rrc, kA),                              // 18  1F        rra
    Op(0xE7, 0x20, M::Jump, kRelative).For(Z).If(Cc2),       // 19  20 28 30 38  jr cc,e
    Op(0xFF, 0x20, M::Rim, kA).For(I),                       // 20  20        rim (8085)
    Op(0xFF, 0x30, M::Sim, kA).For(I),                       // 21  30        sim (8085)
    Op(0xFF, 0x22, M::Move, kHL, kVar16),                    // 22  22        ld (nn),hl
    Op(0xFF, 0x27, M::Daa, kA),                              // 23  27        daa
    Op(0xFF, 0x2A, M::Move, kVar16, kHL),                    // 24  2A        ld hl,(nn)
    Op(0xFF, 0x2F, M::Not, kA),                              // 25  2F        cpl
    Op(0xFF, 0x32, M::Move, kA, kVar8),                      // 26  32        ld (nn),a
    Op(0xFF, 0x37, M::SetC),                                 // 27  37        scf
    Op(0xFF, 0x3A, M::Move, kVar8, kA),                      // 28  3A        ld a,(nn)
    Op(0xFF, 0x3F, M::NotC),                                 // 29  3F        ccf
    Of(0xC0, 0x80, Family::Alu, kR, kA),                     // 30  80-BF     add adc sub sbc and xor or cp a,r
    Op(0xC7, 0xC0, M::Ret).If(Cc),                           // 31  C0 C8 ... F8  ret cc
    Op(0xCF, 0xC1, M::Pop, kStackPair),                      // 32  C1 D1 E1 F1  pop rr
    Op(0xC7, 0xC2, M::Jump, kTransfer).If(Cc),               // 33  C2 CA ... FA  jp cc,nn
    Op(0xFF, 0xC3, M::Jump, kTransfer).EndsPath(),           // 34  C3        jp nn
    Op(0xC7, 0xC4, M::Call, kTransfer).If(Cc),               // 35  C4 CC ... FC  call cc,nn
    Op(0xCF, 0xC5, M::Push, kStackPair),                     // 36  C5 D5 E5 F5  push rr
    Of(0xC7, 0xC6, Family::Alu, kImm8, kA),                  // 37  C6 CE ... FE  add ... cp a,n
    Op(0xC7, 0xC7, M::Rst, kRestart),                        // 38  C7 CF ... FF  rst p
    Op(0xFF, 0xC9, M::Ret).EndsPath(),                       // 39  C9        ret
    Op(0xFF, 0xCD, M::Call, kTransfer),                      // 40  CD        call nn
    Op(0xFF, 0xD3, M::Move, kA, kAccuPort),                  // 41  D3        out (n),a
    Op(0xFF, 0xDB, M::Move, kAccuPort, kA),                  // 42  DB        in a,(n)
    Op(0xFF, 0xE3, M::Ex, kIndirectSP, kHL),                 // 43  E3        ex (sp),hl
    Op(0xFF, 0xE9, M::Jump, kIndirectHL).EndsPath(),         // 44  E9        jp (hl)
    Op(0xFF, 0xEB, M::Ex, kDE, kHL),                         // 45  EB        ex de,hl
    Op(0xFF, 0xF3, M::IOff),                                 // 46  F3        di
    Op(0xFF, 0xF9, M::Move, kHL, kSP),                       // 47  F9        ld sp,hl
    Op(0xFF, 0xFB, M::IOn),                                  // 48  FB        ei
    Go(0xFF, 0xCB, Action::CbPrefix).For(Z),                 // 49  CB        prefix
    Go(0xFF, 0xDD, Action::IxPrefix).For(Z),                 // 50  DD        prefix, IX
    Go(0xFF, 0xED, Action::EdPrefix).For(Z),                 // 51  ED        prefix
    Go(0xFF, 0xFD, Action::IyPrefix).For(Z),                 // 52  FD        prefix, IY
    Op(0xFF, 0xD9, M::Ex, kAlternateSet).For(Z),             // 53  D9        exx
    Op(0xFF, 0x00, M::Nop),                                  // 54  00        nop
    Data(0x00, 0x00),                                        // 55  catch-all (must stay last)
};
static_assert(std::size(kMainPage) == 55);

// The byte after CB.
constexpr OpcodeRow kCbPage[] = {
    Data(0xF8, 0x30),                                        //  1  30-37     not an instruction
    Of(0xE7, 0x07, Family::RotateOfA, kR),                   //  2  07 0F 17 1F  rlc a, rrc a, rl a, rr a
    Of(0xC0, 0x00, Family::Rotate, kR),                      //  3  00-3F     rlc rrc rl rr sla sra srl r
    Of(0x00, 0x00, Family::BitOperation, kRegisterBit),      //  4  40-FF     bit res set b,r (must stay last)
};
static_assert(std::size(kCbPage) == 4);

// The byte after DD (IX) or FD (IY).
constexpr OpcodeRow kIndexPage[] = {
    Data(0xFF, 0x76),                                        //  1  76        not an instruction (must stay before rows 2 and 4)
    Op(0xC7, 0x46, M::Move, kIndexed, kD),                   //  2  46 4E ... 7E  ld r,(ix+d)
    Op(0xFF, 0x21, M::Move, kImm16, kName),                  //  3  21        ld ix,nn
    Op(0xF8, 0x70, M::Move, kR, kIndexed),                   //  4  70-77     ld (ix+d),r
    Op(0xFF, 0x23, M::Inc, kName),                           //  5  23        inc ix
    Op(0xFF, 0x34, M::Inc, kIndexed),                        //  6  34        inc (ix+d)
    Op(0xFF, 0x35, M::Dec, kIndexed),                        //  7  35        dec (ix+d)
    Op(0xFF, 0x36, M::Move, kImm8, kIndexed).SecondReadFirst(),  //  8  36    ld (ix+d),n
    Op(0xCF, 0x09, M::Add, kIndexPair, kName),               //  9  09 19 29 39  add ix,rr
    Op(0xFF, 0x2B, M::Dec, kName),                           // 10  2B        dec ix
    Op(0xFF, 0x22, M::Move, kName, kVar16),                  // 11  22        ld (nn),ix
    Op(0xFF, 0x2A, M::Move, kVar16, kName),                  // 12  2A        ld ix,(nn)
    Of(0xC7, 0x86, Family::Alu, kIndexed, kA),               // 13  86 8E ... BE  add ... cp a,(ix+d)
    Go(0xFF, 0xCB, Action::IndexCbPrefix),                   // 14  CB        DD CB d f
    Op(0xFF, 0xE1, M::Pop, kName),                           // 15  E1        pop ix
    Op(0xFF, 0xE5, M::Push, kName),                          // 16  E5        push ix
    Op(0xFF, 0xE3, M::Ex, kIndirectSP, kName),               // 17  E3        ex (sp),ix
    Op(0xFF, 0xE9, M::Jump, kIndexIndirect).EndsPath(),      // 18  E9        jp (ix)
    Op(0xFF, 0xF9, M::Move, kName, kSP),                     // 19  F9        ld sp,ix
    Data(0x00, 0x00),                                        // 20  everything else (must stay last)
};
static_assert(std::size(kIndexPage) == 20);

// The operation byte f of DD CB d f / FD CB d f.
constexpr OpcodeRow kIndexCbPage[] = {
    Data(0xFF, 0x36),                                        //  1  36        not an instruction (must stay before row 2)
    Of(0xC7, 0x06, Family::Rotate, kIndexed),                //  2  06 0E ... 3E  rlc ... srl (ix+d)
    Of(0x07, 0x06, Family::BitOperation, kIndexedBit),       //  3  46 4E ... FE  bit res set b,(ix+d)
    Data(0x00, 0x00),                                        //  4  everything else (must stay last)
};
static_assert(std::size(kIndexCbPage) == 4);

// The byte after ED. Rows 22 to 31 are the HD64180's.
constexpr OpcodeRow kEdPage[] = {
    Op(0xFF, 0x70, M::Test, kPortC),                         //  1  70        in f,(c) (must stay before row 5)
    Data(0xFF, 0x71),                                        //  2  71        not an instruction (before row 6)
    Data(0xFF, 0x63),                                        //  3  63        not an instruction (before row 8)
    Data(0xFF, 0x6B),                                        //  4  6B        not an instruction (before row 14)
    Op(0xC7, 0x40, M::Move, kPortC, kD),                     //  5  40 48 ... 78  in r,(c)
    Op(0xC7, 0x41, M::Move, kD, kPortC),                     //  6  41 49 ... 79  out (c),r
    Op(0xCF, 0x42, M::SubC, kPair, kHL),                     //  7  42 52 62 72  sbc hl,rr
    Op(0xCF, 0x43, M::Move, kPair, kVar16),                  //  8  43 53 73  ld (nn),rr
    Op(0xFF, 0x44, M::Neg, kA),                              //  9  44        neg
    Op(0xFF, 0x45, M::RetN),                                 // 10  45        retn
    Op(0xFF, 0x46, M::Im0),                                  // 11  46        im 0
    Op(0xF7, 0x47, M::Move, kA, kInterrupt),                 // 12  47 4F     ld i,a / ld r,a
    Op(0xCF, 0x4A, M::AddC, kPair, kHL),                     // 13  4A 5A 6A 7A  adc hl,rr
    Op(0xCF, 0x4B, M::Move, kVar16, kPair),                  // 14  4B 5B 7B  ld rr,(nn)
    Op(0xFF, 0x4D, M::RetI),                                 // 15  4D        reti
    Op(0xFF, 0x56, M::Im1),                                  // 16  56        im 1
    Op(0xF7, 0x57, M::Move, kInterrupt, kA),                 // 17  57 5F     ld a,i / ld a,r
    Op(0xFF, 0x5E, M::Im2),                                  // 18  5E        im 2
    Op(0xFF, 0x67, M::Rrd, kAIndirectHL),                    // 19  67        rrd
    Op(0xFF, 0x6F, M::Rld, kAIndirectHL),                    // 20  6F        rld
    Of(0xE4, 0xA0, Family::BlockOperation),                  // 21  A0-A3 A8-AB B0-B3 B8-BB  ldi ... otdr
    Op(0xFF, 0x30, M::Test, kPort).For(H),                   // 22  30        in0 (n) (must stay before row 23)
    Op(0xC7, 0x00, M::Move, kPort, kD).For(H),               // 23  00 08 ... 38  in0 r,(n)
    Data(0xFF, 0x31).For(H),                                 // 24  31        not an instruction (before row 25)
    Op(0xC7, 0x01, M::Move, kD, kPort).For(H),               // 25  01 09 ... 39  out0 (n),r
    Op(0xC7, 0x04, M::Test, kD, kA).For(H),                  // 26  04 0C ... 3C  tst r
    Op(0xCF, 0x4C, M::Mul, kSplitPair, kPair).For(H),        // 27  4C 5C 6C 7C  mlt rr
    Op(0xFF, 0x64, M::Test, kImm8, kA).For(H),               // 28  64        tst n
    Op(0xFF, 0x74, M::Test, kImm8, kPortC).For(H),           // 29  74        tstio n
    Op(0xFF, 0x76, M::Sleep).For(H),                         // 30  76        slp
    Of(0xE7, 0x83, Family::BlockOutput).For(H),              // 31  83 8B 93 9B  otim otdm otimr otdmr
    Data(0x00, 0x00),                                        // 32  everything else (must stay last)
};
static_assert(std::size(kEdPage) == 32);

constexpr OpcodeRow kNotInstruction = Data(0x00, 0x00);

constexpr bool ServesProcessor(const OpcodeRow& row, Processor processor) {
    switch (row.serves) {
        case Serves::All: return true;
        case Serves::Zilog: return processor != Processor::I8080;
        case Serves::Hitachi: return processor == Processor::HD64180;
        case Serves::Intel: return processor == Processor::I8080;
    }
    return false;
}

constexpr Mnemonic MnemonicOf(const OpcodeRow& row, std::uint8_t b) {
    const auto at = [](const auto& mnemonics, int field) { return mnemonics[static_cast<std::size_t>(field)]; };
    switch (row.family) {
        case Family::Fixed: return row.mnemonic;
        case Family::Alu: return at(kAlu, FieldD(b));
        case Family::Rotate: return at(kRotates, FieldD(b));
        case Family::RotateOfA: return at(kRotatesOfA, FieldCc2(b));
        case Family::BitOperation: return at(kBitOperations, FieldTop(b));
        case Family::BlockOperation: return at(kBlockOperations, FieldCc2(b) * 4 + (b & 3));
        case Family::BlockOutput: return at(kBlockOutputs, FieldCc2(b));
    }
    return row.mnemonic;
}

// 0 for none, else 1 + the condition's field value.
constexpr std::uint8_t ConditionOf(const OpcodeRow& row, std::uint8_t b) {
    switch (row.condition) {
        case ConditionField::None: return 0;
        case ConditionField::Cc2: return static_cast<std::uint8_t>(1 + FieldCc2(b));
        case ConditionField::D: return static_cast<std::uint8_t>(1 + FieldD(b));
    }
    return 0;
}

// The form that the decoder still works on, and the text of the operand as
// far as the byte alone decides it.
struct ResolvedOperand {
    Form form = Form::Fixed;
    std::string_view text;
};

constexpr ResolvedOperand Resolve(const OperandForm& operand, std::uint8_t b) {
    const auto at = [](const auto& names, int field) { return names[static_cast<std::size_t>(field)]; };
    switch (operand.form) {
        case Form::None: return {};
        case Form::Fixed: return {Form::Fixed, operand.text};
        case Form::RegisterR: return {Form::Fixed, at(kRegisters, FieldR(b))};
        case Form::RegisterD: return {Form::Fixed, at(kRegisters, FieldD(b))};
        case Form::Pair: return {Form::Fixed, at(kPairs, FieldRr(b))};
        case Form::StackPair: return {Form::Fixed, at(kStackPairs, FieldRr(b))};
        case Form::IndirectPair: return {Form::Fixed, at(kIndirectPairs, FieldQ(b))};
        case Form::InterruptRegister: return {Form::Fixed, at(kInterruptRegisters, (b >> 3) & 1)};
        case Form::SplitPair: return {Form::Fixed, at(kSplitPairs, FieldRr(b))};
        // The register of a bit operation on a register; the bit stays to be added.
        case Form::RegisterBit: return {Form::RegisterBit, at(kRegisters, FieldR(b))};
        default: return {operand.form, {}};
    }
}

// The number of a text in kOperandTexts; a text missing there stops the
// compilation (a throw is no constant expression).
constexpr std::uint8_t TextNumber(std::string_view text) {
    for (std::size_t i = 0; i < std::size(kOperandTexts); ++i) {
        if (kOperandTexts[i] == text) return static_cast<std::uint8_t>(i);
    }
    throw "an operand text is missing from kOperandTexts";
}

constexpr DecodeStep StepOf(const OpcodeRow& row, std::uint8_t b) {
    DecodeStep step;
    step.action = row.action;
    if (row.action != Action::Decode) return step;
    step.mnemonic = MnemonicOf(row, b);
    step.condition = ConditionOf(row, b);
    const ResolvedOperand first = Resolve(row.first, b);
    const ResolvedOperand second = Resolve(row.second, b);
    step.firstForm = first.form;
    step.firstText = TextNumber(first.text);
    step.secondForm = second.form;
    step.secondText = TextNumber(second.text);
    step.secondReadFirst = row.secondReadFirst;
    step.endsPath = row.endsPath;
    return step;
}

// The step of every byte on a page for every processor, worked out at
// compile time (a page at a time, within the compilers' step limits), so
// that decoding a byte neither walks the rows nor picks names.
template <std::size_t N>
constexpr StepsOfPage StepsOf(const OpcodeRow (&table)[N]) {
    StepsOfPage steps{};
    for (int processor = 0; processor < kProcessorCount; ++processor) {
        for (int byte = 0; byte < 256; ++byte) {
            const OpcodeRow* found = &kNotInstruction;
            for (std::size_t i = 0; i < N; ++i) {
                if ((table[i].mask & byte) == table[i].value && ServesProcessor(table[i], static_cast<Processor>(processor))) {
                    found = &table[i];
                    break;
                }
            }
            steps[static_cast<std::size_t>(processor)][static_cast<std::size_t>(byte)] =
                StepOf(*found, static_cast<std::uint8_t>(byte));
        }
    }
    return steps;
}

constexpr StepsOfPage kMainSteps = StepsOf(kMainPage);
constexpr StepsOfPage kCbSteps = StepsOf(kCbPage);
constexpr StepsOfPage kIndexSteps = StepsOf(kIndexPage);
constexpr StepsOfPage kIndexCbSteps = StepsOf(kIndexCbPage);
constexpr StepsOfPage kEdSteps = StepsOf(kEdPage);

}  // namespace

// In the order of Page.
constexpr StepsOfPages kStepOfByte = {kMainSteps, kCbSteps, kIndexSteps, kIndexCbSteps, kEdSteps};

}  // namespace vexa::disasm
