#include "disasm/opcode_tables.h"

#include <array>
#include <iterator>

#include "disasm/run_options.h"

namespace vexa::disasm {

namespace {

// Row builders: a row reads as mask, value, mnemonic code, operands, then
// what differs from the plain case.
struct RowBuilder : OpcodeRow {
    constexpr RowBuilder For(RowFor c) const { RowBuilder r = *this; r.cpu = c; return r; }
    constexpr RowBuilder If(ConditionForm f) const { RowBuilder r = *this; r.condition = f; return r; }
    constexpr RowBuilder EndsPath() const { RowBuilder r = *this; r.endsPath = true; return r; }
    constexpr RowBuilder DestinationFirst() const { RowBuilder r = *this; r.destinationFirst = true; return r; }
    // The mnemonic code comes from the opcode byte: (b AND mask) + base.
    constexpr RowBuilder FromByte(std::uint8_t mask, std::int16_t base) const {
        RowBuilder r = *this; r.mnemonicMask = mask; r.mnemonicBase = base; return r;
    }
};

constexpr RowBuilder Op(std::uint8_t mask, std::uint8_t value, std::int16_t mnemonic, Operand o1 = {}, Operand o2 = {}) {
    RowBuilder r{};
    r.mask = mask; r.value = value; r.mnemonicBase = mnemonic; r.operand1 = o1; r.operand2 = o2;
    return r;
}

constexpr RowBuilder Go(std::uint8_t mask, std::uint8_t value, Action action) {
    RowBuilder r{};
    r.mask = mask; r.value = value; r.action = action;
    return r;
}

constexpr RowBuilder Data(std::uint8_t mask, std::uint8_t value) { return Go(mask, value, Action::NotInstruction); }

constexpr Operand Code(std::uint8_t code) { return {Form::Code, code}; }
constexpr Operand kB = Code(0), kA = Code(7), kDE = Code(9), kHL = Code(10), kSP = Code(11), kAF = Code(15);
constexpr Operand kIndirectHL = Code(6), kPortC = Code(24), kIndirectSP = Code(26), kAIndirectHL = Code(28);
constexpr Operand kR{Form::RegisterR}, kD{Form::RegisterD}, kPair{Form::Pair}, kStackPair{Form::StackPair};
constexpr Operand kIndirectPair{Form::IndirectPair}, kSplitPair{Form::SplitPair}, kAlternateSet{Form::AlternateSet};
constexpr Operand kImm8{Form::Immediate8}, kImm16{Form::Immediate16};
constexpr Operand kVar8{Form::Variable8}, kVar16{Form::Variable16};
constexpr Operand kTransfer{Form::Transfer16}, kRelative{Form::Relative};
constexpr Operand kAccuPort{Form::AccumulatorPort}, kPort{Form::Port}, kRestart{Form::RestartVector};
constexpr Operand kIndex{Form::IndexOperand}, kName{Form::IndexName};
constexpr Operand kIndexPair{Form::IndexPair}, kIndexIndirect{Form::IndexIndirect};
constexpr Operand CodeFromByte(std::uint8_t add) { return {Form::CodeFromByte, add}; }

constexpr RowFor Z = RowFor::Zilog, H = RowFor::Hitachi;
constexpr ConditionForm Cc2 = ConditionForm::Short, Cc = ConditionForm::Full;

// Mnemonic codes (see MnemonicName).
enum : std::int16_t {
    NOP = 0, MUL = 1, SLEEP = 2, INC = 4, DEC = 5, RL = 6, RR = 14, DJNE = 16, RLC = 22, JUMP = 24, RRC = 30,
    DAA = 39, NOT = 47, SETC = 55, NOTC = 63, MOVE = 64, NEG = 68, RETN = 69, TEST = 70, IM0 = 71, RETI = 77,
    IM1 = 86, IM2 = 94, RRD = 103, RLD = 111, WAIT = 118, ADD = 128, SUBC = 152, ADDC = 136, RET = 192,
    POP = 193, CALL = 196, PUSH = 197, RST = 199, EX = 227, IOFF = 243, ION = 251,
};

// The first byte of an instruction. First match wins: the order matters where
// a row excludes bytes from a wider row below it.
constexpr OpcodeRow kMainPage[] = {
    Op(0xFF, 0x76, WAIT),                                   //  1  76        halt (must stay before the 40-7F row)
    Op(0xC0, 0x40, MOVE, kR, kD),                           //  2  40-7F     ld r,r'
    Op(0xCF, 0x01, MOVE, kImm16, kPair),                    //  3  01 11 21 31  ld rr,nn
    Op(0xEF, 0x02, MOVE, kA, kIndirectPair),                //  4  02 12     ld (bc),a / ld (de),a
    Op(0xCF, 0x03, INC, kPair),                             //  5  03 13 23 33  inc rr
    Op(0xC7, 0x04, INC, kD),                                //  6  04 0C ... 3C  inc r
    Op(0xC7, 0x05, DEC, kD),                                //  7  05 0D ... 3D  dec r
    Op(0xC7, 0x06, MOVE, kImm8, kD),                        //  8  06 0E ... 3E  ld r,n
    Op(0xFF, 0x07, RL, kA),                                 //  9  07        rlca
    Op(0xFF, 0x08, EX, kAF).For(Z),                         // 10  08        ex af,af'
    Op(0xCF, 0x09, ADD, kPair, kHL),                        // 11  09 19 29 39  add hl,rr
    Op(0xEF, 0x0A, MOVE, kIndirectPair, kA),                // 12  0A 1A     ld a,(bc) / ld a,(de)
    Op(0xCF, 0x0B, DEC, kPair),                             // 13  0B 1B 2B 3B  dec rr
    Op(0xFF, 0x0F, RR, kA),                                 // 14  0F        rrca
    Op(0xFF, 0x10, DJNE, kB, kRelative).For(Z),             // 15  10        djnz e
    Op(0xFF, 0x17, RLC, kA),                                // 16  17        rla
    Op(0xFF, 0x18, JUMP, kRelative).For(Z).EndsPath(),      // 17  18        jr e
    Op(0xFF, 0x1F, RRC, kA),                                // 18  1F        rra
    Op(0xE7, 0x20, JUMP, kRelative).For(Z).If(Cc2),         // 19  20 28 30 38  jr cc,e (8085: 20 rim, 30 sim)
    Op(0xFF, 0x22, MOVE, kHL, kVar16),                      // 20  22        ld (nn),hl
    Op(0xFF, 0x27, DAA, kA),                                // 21  27        daa
    Op(0xFF, 0x2A, MOVE, kVar16, kHL),                      // 22  2A        ld hl,(nn)
    Op(0xFF, 0x2F, NOT, kA),                                // 23  2F        cpl
    Op(0xFF, 0x32, MOVE, kA, kVar8),                        // 24  32        ld (nn),a
    Op(0xFF, 0x37, SETC),                                   // 25  37        scf
    Op(0xFF, 0x3A, MOVE, kVar8, kA),                        // 26  3A        ld a,(nn)
    Op(0xFF, 0x3F, NOTC),                                   // 27  3F        ccf
    Op(0xC0, 0x80, 0, kR, kA).FromByte(0xF8, 0),            // 28  80-BF     add adc sub sbc and xor or cp a,r
    Op(0xC7, 0xC0, RET).If(Cc),                             // 29  C0 C8 ... F8  ret cc
    Op(0xCF, 0xC1, POP, kStackPair),                        // 30  C1 D1 E1 F1  pop rr
    Op(0xC7, 0xC2, JUMP, kTransfer).If(Cc),                 // 31  C2 CA ... FA  jp cc,nn
    Op(0xFF, 0xC3, JUMP, kTransfer).EndsPath(),             // 32  C3        jp nn
    Op(0xC7, 0xC4, CALL, kTransfer).If(Cc),                 // 33  C4 CC ... FC  call cc,nn
    Op(0xCF, 0xC5, PUSH, kStackPair),                       // 34  C5 D5 E5 F5  push rr
    Op(0xC7, 0xC6, 0, kImm8, kA).FromByte(0xFF, -70),       // 35  C6 CE ... FE  add ... cp a,n
    Op(0xC7, 0xC7, RST, kRestart),                          // 36  C7 CF ... FF  rst p
    Op(0xFF, 0xC9, RET).EndsPath(),                         // 37  C9        ret
    Op(0xFF, 0xCD, CALL, kTransfer),                        // 38  CD        call nn
    Op(0xFF, 0xD3, MOVE, kA, kAccuPort),                    // 39  D3        out (n),a
    Op(0xFF, 0xDB, MOVE, kAccuPort, kA),                    // 40  DB        in a,(n)
    Op(0xFF, 0xE3, EX, kIndirectSP, kHL),                   // 41  E3        ex (sp),hl
    Op(0xFF, 0xE9, JUMP, kIndirectHL).EndsPath(),           // 42  E9        jp (hl)
    Op(0xFF, 0xEB, EX, kDE, kHL),                           // 43  EB        ex de,hl
    Op(0xFF, 0xF3, IOFF),                                   // 44  F3        di
    Op(0xFF, 0xF9, MOVE, kHL, kSP),                         // 45  F9        ld sp,hl
    Op(0xFF, 0xFB, ION),                                    // 46  FB        ei
    Go(0xFF, 0xCB, Action::CbPage).For(Z),                  // 47  CB        prefix
    Go(0xFF, 0xDD, Action::IndexPageIX).For(Z),             // 48  DD        prefix, IX
    Go(0xFF, 0xED, Action::EdPage).For(Z),                  // 49  ED        prefix
    Go(0xFF, 0xFD, Action::IndexPageIY).For(Z),             // 50  FD        prefix, IY
    Op(0xFF, 0xD9, EX, kAlternateSet).For(Z),               // 51  D9        exx
    Op(0xFF, 0x00, NOP),                                    // 52  00        nop
    Data(0x00, 0x00),                                       // 53  catch-all (must stay last)
};
static_assert(std::size(kMainPage) == 53);

// The 8085's serial-line instructions in place of the Zilog relative jumps 20 and 30.
constexpr OpcodeRow kIntelSerialRows[] = {
    Op(0xFF, 0x20, 0, kA).FromByte(0xFF, 0),                // 20        rim
    Op(0xFF, 0x30, 0, kA).FromByte(0xFF, 0),                // 30        sim
};
static_assert(std::size(kIntelSerialRows) == 2);

// The byte after DD (IX) or FD (IY).
constexpr OpcodeRow kIndexPage[] = {
    Data(0xFF, 0x76),                                       //  1  76        not an instruction (must stay before rows 2 and 4)
    Op(0xC7, 0x46, MOVE, kIndex, kD),                       //  2  46 4E ... 7E  ld r,(ix+d)
    Op(0xFF, 0x21, MOVE, kImm16, kName),                    //  3  21        ld ix,nn
    Op(0xF8, 0x70, MOVE, kR, kIndex),                       //  4  70-77     ld (ix+d),r
    Op(0xFF, 0x23, INC, kName),                             //  5  23        inc ix
    Op(0xFF, 0x34, INC, kIndex),                            //  6  34        inc (ix+d)
    Op(0xFF, 0x35, DEC, kIndex),                            //  7  35        dec (ix+d)
    Op(0xFF, 0x36, MOVE, kImm8, kIndex).DestinationFirst(), //  8  36        ld (ix+d),n
    Op(0xCF, 0x09, ADD, kIndexPair, kName),                 //  9  09 19 29 39  add ix,rr
    Op(0xFF, 0x2B, DEC, kName),                             // 10  2B        dec ix
    Op(0xFF, 0x22, MOVE, kName, kVar16),                    // 11  22        ld (nn),ix
    Op(0xFF, 0x2A, MOVE, kVar16, kName),                    // 12  2A        ld ix,(nn)
    Op(0xC7, 0x86, 0, kIndex, kA).FromByte(0xF8, 0),        // 13  86 8E ... BE  add ... cp a,(ix+d)
    Go(0xFF, 0xCB, Action::IndexCbPage),                    // 14  CB        DD CB d op
    Op(0xFF, 0xE1, POP, kName),                             // 15  E1        pop ix
    Op(0xFF, 0xE5, PUSH, kName),                            // 16  E5        push ix
    Op(0xFF, 0xE3, EX, kIndirectSP, kName),                 // 17  E3        ex (sp),ix
    Op(0xFF, 0xE9, JUMP, kIndexIndirect).EndsPath(),        // 18  E9        jp (ix)
    Op(0xFF, 0xF9, MOVE, kName, kSP),                       // 19  F9        ld sp,ix
    Data(0x00, 0x00),                                       // 20  everything else (must stay last)
};
static_assert(std::size(kIndexPage) == 20);

// The byte after ED. Rows 25 to 34 are the HD64180's.
constexpr OpcodeRow kEdPage[] = {
    Op(0xFF, 0x70, TEST, kPortC),                           //  1  70        in f,(c) (must stay before row 5)
    Data(0xFF, 0x71),                                       //  2  71        not an instruction (before row 6)
    Data(0xFF, 0x63),                                       //  3  63        not an instruction (before row 8)
    Data(0xFF, 0x6B),                                       //  4  6B        not an instruction (before row 14)
    Op(0xC7, 0x40, MOVE, kPortC, kD),                       //  5  40 48 ... 78  in r,(c)
    Op(0xC7, 0x41, MOVE, kD, kPortC),                       //  6  41 49 ... 79  out (c),r
    Op(0xCF, 0x42, SUBC, kPair, kHL),                       //  7  42 52 62 72  sbc hl,rr
    Op(0xCF, 0x43, MOVE, kPair, kVar16),                    //  8  43 53 73  ld (nn),rr
    Op(0xFF, 0x44, NEG, kA),                                //  9  44        neg
    Op(0xFF, 0x45, RETN),                                   // 10  45        retn
    Op(0xFF, 0x46, IM0),                                    // 11  46        im 0
    Op(0xF7, 0x47, MOVE, kA, CodeFromByte(16)),             // 12  47 4F     ld i,a / ld r,a
    Op(0xCF, 0x4A, ADDC, kPair, kHL),                       // 13  4A 5A 6A 7A  adc hl,rr
    Op(0xCF, 0x4B, MOVE, kVar16, kPair),                    // 14  4B 5B 7B  ld rr,(nn)
    Op(0xFF, 0x4D, RETI),                                   // 15  4D        reti
    Op(0xFF, 0x56, IM1),                                    // 16  56        im 1
    Op(0xF7, 0x57, MOVE, CodeFromByte(0), kA),              // 17  57 5F     ld a,i / ld a,r
    Op(0xFF, 0x5E, IM2),                                    // 18  5E        im 2
    Op(0xFF, 0x67, RRD, kAIndirectHL),                      // 19  67        rrd
    Op(0xFF, 0x6F, RLD, kAIndirectHL),                      // 20  6F        rld
    Op(0xFC, 0xA0, 0).FromByte(0xFF, 48),                   // 21  A0-A3     ldi cpi ini outi
    Op(0xFC, 0xA8, 0).FromByte(0xFF, 44),                   // 22  A8-AB     ldd cpd ind outd
    Op(0xFC, 0xB0, 0).FromByte(0xFF, 40),                   // 23  B0-B3     ldir cpir inir otir
    Op(0xFC, 0xB8, 0).FromByte(0xFF, 36),                   // 24  B8-BB     lddr cpdr indr otdr
    Op(0xFF, 0x30, TEST, kPort).For(H),                     // 25  30        in0 (n) (must stay before row 26)
    Op(0xC7, 0x00, MOVE, kPort, kD).For(H),                 // 26  00 08 ... 38  in0 r,(n)
    Data(0xFF, 0x31).For(H),                                // 27  31        not an instruction (before row 28)
    Op(0xC7, 0x01, MOVE, kD, kPort).For(H),                 // 28  01 09 ... 39  out0 (n),r
    Op(0xC7, 0x04, TEST, kD, kA).For(H),                    // 29  04 0C ... 3C  tst r
    Op(0xCF, 0x4C, MUL, kSplitPair, kPair).For(H),          // 30  4C 5C 6C 7C  mlt rr
    Op(0xFF, 0x64, TEST, kImm8, kA).For(H),                 // 31  64        tst n
    Op(0xFF, 0x74, TEST, kImm8, kPortC).For(H),             // 32  74        tstio n
    Op(0xFF, 0x76, SLEEP).For(H),                           // 33  76        slp
    Op(0xE7, 0x83, 0).FromByte(0xFF, 0).For(H),             // 34  83 8B 93 9B  otim otdm otimr otdmr
    Data(0x00, 0x00),                                       // 35  everything else (must stay last)
};
static_assert(std::size(kEdPage) == 35);

struct NamedCode {
    std::uint8_t code;
    std::string_view text;
};

constexpr NamedCode kMnemonics[] = {
    {0, "NOP"},      {1, "MUL"},      {2, "SLEEP"},   {4, "INC"},     {5, "DEC"},      {6, "RL"},
    {14, "RR"},      {16, "DJ,NE"},   {22, "RLC"},    {24, "JUMP"},   {30, "RRC"},     {32, "RIM"},
    {38, "SL"},      {39, "DAA"},     {46, "ASR"},    {47, "NOT"},    {48, "SIM"},     {55, "SETC"},
    {62, "SR"},      {63, "NOTC"},    {64, "MOVE"},   {68, "NEG"},    {69, "RETN"},    {70, "TEST"},
    {71, "IM0"},     {77, "RETI"},    {86, "IM1"},    {94, "IM2"},    {103, "RRD"},    {111, "RLD"},
    {118, "WAIT"},   {128, "ADD"},    {131, "OUTIM"}, {134, "CLR"},   {136, "ADDC"},   {139, "OUTDM"},
    {144, "SUB"},    {147, "OUTIMR"}, {152, "SUBC"},  {155, "OUTDMR"}, {160, "AND"},   {168, "XOR"},
    {176, "OR"},     {184, "COMP"},   {192, "RET"},   {193, "POP"},   {196, "CALL"},   {197, "PUSH"},
    {198, "SET"},    {199, "RST"},    {208, "LDI"},   {209, "CPI"},   {210, "INI"},    {211, "OUTI"},
    {212, "LDD"},    {213, "CPD"},    {214, "IND"},   {215, "OUTD"},  {216, "LDIR"},   {217, "CPIR"},
    {218, "INIR"},   {219, "OUTIR"},  {220, "LDDR"},  {221, "CPDR"},  {222, "INDR"},   {223, "OUTDR"},
    {227, "EX"},     {243, "IOFF"},   {251, "ION"},
};
static_assert(std::size(kMnemonics) == 69);

constexpr NamedCode kOperandNames[] = {
    {0, "B"},      {1, "C"},      {2, "D"},      {3, "E"},      {4, "H"},      {5, "L"},     {6, "{HL}"},
    {7, "A"},      {8, "BC"},     {9, "DE"},     {10, "HL"},    {11, "SP"},    {12, "BC"},   {13, "DE"},
    {14, "HL"},    {15, "AF"},    {16, "{BC}"},  {17, "{DE}"},  {18, "{IX}"},  {22, "{IY}"}, {24, "${C}"},
    {26, "{SP}"},  {28, "A{HL}"}, {32, "BC"},    {33, "DE"},    {34, "IX"},    {35, "SP"},   {36, "BC"},
    {37, "DE"},    {38, "IY"},    {39, "SP"},    {40, "B,C"},   {41, "D,E"},   {42, "H,L"},  {43, "S,P"},
    {64, "NE"},    {65, "EQ"},    {66, "CC"},    {67, "CS"},    {68, "PO"},    {69, "PE"},   {70, "PL"},
    {71, "MI"},    {87, "I"},     {95, "R"},
};
static_assert(std::size(kOperandNames) == 45);

constexpr int kPortCCode = 24;
constexpr std::string_view kPortBC = "${BC}";
constexpr std::string_view kUnknownMnemonic = "O_?";
constexpr std::string_view kUnknownOperand = "R_?";

// Direct lookup arrays built from the tables above; an empty text is a code
// that is not in the table.
template <std::size_t N>
constexpr std::array<std::string_view, 256> ByCode(const NamedCode (&table)[N]) {
    std::array<std::string_view, 256> byCode{};
    for (const NamedCode& named : table) byCode[named.code] = named.text;
    return byCode;
}

constexpr auto kMnemonicByCode = ByCode(kMnemonics);
constexpr auto kOperandByCode = ByCode(kOperandNames);

bool RowApplies(const OpcodeRow& row, const RunOptions& options) {
    switch (row.cpu) {
        case RowFor::All: return true;
        case RowFor::Zilog: return !options.is8080;
        case RowFor::Hitachi: return options.isHD64180;
    }
    return false;
}

}  // namespace

std::span<const OpcodeRow> MainPageTable() { return kMainPage; }
std::span<const OpcodeRow> IndexPageTable() { return kIndexPage; }
std::span<const OpcodeRow> EdPageTable() { return kEdPage; }

namespace {

constexpr int FirstMatchingRow(std::span<const OpcodeRow> table, std::uint8_t byte) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if ((table[i].mask & byte) == table[i].value) return static_cast<int>(i) + 1;
    }
    return static_cast<int>(table.size());
}

// The row number of every byte on each page, worked out at compile time, so
// that decoding a byte does not walk the page's rows.
template <std::size_t N>
constexpr std::array<std::uint8_t, 256> RowsByByte(const OpcodeRow (&table)[N]) {
    static_assert(N < 256);
    std::array<std::uint8_t, 256> rows{};
    for (int byte = 0; byte < 256; ++byte) {
        rows[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(FirstMatchingRow(table, static_cast<std::uint8_t>(byte)));
    }
    return rows;
}

constexpr auto kMainRows = RowsByByte(kMainPage);
constexpr auto kIndexRows = RowsByByte(kIndexPage);
constexpr auto kEdRows = RowsByByte(kEdPage);

}  // namespace

int Classify(std::span<const OpcodeRow> table, std::uint8_t byte) {
    const auto is = [table](std::span<const OpcodeRow> page) {
        return table.data() == page.data() && table.size() == page.size();
    };
    if (is(kMainPage)) return kMainRows[byte];
    if (is(kIndexPage)) return kIndexRows[byte];
    if (is(kEdPage)) return kEdRows[byte];
    return FirstMatchingRow(table, byte);
}

const OpcodeRow& SelectRow(std::span<const OpcodeRow> table, std::uint8_t byte, const RunOptions& options) {
    const OpcodeRow& row = table[static_cast<std::size_t>(Classify(table, byte) - 1)];
    if (RowApplies(row, options)) return row;
    if (options.is8080) {
        for (const OpcodeRow& serial : kIntelSerialRows) {
            if ((serial.mask & byte) == serial.value) return serial;
        }
    }
    return table.back();
}

std::string_view MnemonicName(int code) {
    if (code < 0 || code > 255 || kMnemonicByCode[static_cast<std::size_t>(code)].empty()) return kUnknownMnemonic;
    return kMnemonicByCode[static_cast<std::size_t>(code)];
}

std::string_view OperandName(int code, bool io16) {
    if (code == kPortCCode && io16) return kPortBC;
    if (code < 0 || code > 255 || kOperandByCode[static_cast<std::size_t>(code)].empty()) return kUnknownOperand;
    return kOperandByCode[static_cast<std::size_t>(code)];
}

}  // namespace vexa::disasm
