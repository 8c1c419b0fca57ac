#include "rom_image.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "workloads.h"

namespace vexa::bench {

namespace {

// ---- instruction forms ----

// What follows the opcode bytes.
enum class Tail : std::uint8_t {
    None,
    Byte,               // an 8-bit immediate or port
    Word,               // a 16-bit immediate: a number, or the address of data
    Address,            // the address of a variable
    Displacement,       // an index displacement
    DisplacementByte,   // a displacement and an 8-bit immediate
    IndexBitOperation,  // a displacement and the operation byte of DD CB / FD CB
};

// A family of straight-line forms (execution goes on with the next
// instruction): `count` opcodes from `first` in steps of `step`, after
// `prefix`. kIndexPrefix stands for DD (IX) and FD (IY) alike.
struct FormFamily {
    std::uint8_t prefix;
    std::uint8_t first;
    std::uint8_t step;
    std::uint8_t count;
    Tail tail;
};

constexpr std::uint8_t kNoPrefix = 0x00;
constexpr std::uint8_t kIndexPrefix = 0xDD;

constexpr FormFamily kStraightLineFamilies[] = {
    {kNoPrefix, 0x00, 0x08, 2, Tail::None},               //  1 00 08        NOP, EX AF,AF'
    {kNoPrefix, 0x01, 0x10, 4, Tail::Word},               //  2 01-31        LD rr,nn
    {kNoPrefix, 0x02, 0x10, 2, Tail::None},               //  3 02 12        LD (BC),A  LD (DE),A
    {kNoPrefix, 0x0A, 0x10, 2, Tail::None},               //  4 0A 1A        LD A,(BC)  LD A,(DE)
    {kNoPrefix, 0x03, 0x08, 8, Tail::None},               //  5 03-3B        INC rr  DEC rr
    {kNoPrefix, 0x04, 0x08, 8, Tail::None},               //  6 04-3C        INC r
    {kNoPrefix, 0x05, 0x08, 8, Tail::None},               //  7 05-3D        DEC r
    {kNoPrefix, 0x06, 0x08, 8, Tail::Byte},               //  8 06-3E        LD r,n
    {kNoPrefix, 0x07, 0x08, 8, Tail::None},               //  9 07-3F        RLCA RRCA RLA RRA DAA CPL SCF CCF
    {kNoPrefix, 0x09, 0x10, 4, Tail::None},               // 10 09-39        ADD HL,rr
    {kNoPrefix, 0x22, 0x08, 4, Tail::Address},            // 11 22 2A 32 3A  LD (nn),HL  LD HL,(nn)  LD (nn),A  LD A,(nn)
    {kNoPrefix, 0x40, 0x01, 54, Tail::None},              // 12 40-75        LD r,r'
    {kNoPrefix, 0x77, 0x01, 73, Tail::None},              // 13 77-BF        LD r,r'  ALU A,r (76 HALT left out)
    {kNoPrefix, 0xC1, 0x10, 4, Tail::None},               // 14 C1-F1        POP rr
    {kNoPrefix, 0xC5, 0x10, 4, Tail::None},               // 15 C5-F5        PUSH rr
    {kNoPrefix, 0xC6, 0x08, 8, Tail::Byte},               // 16 C6-FE        ALU A,n
    {kNoPrefix, 0xD3, 0x08, 2, Tail::Byte},               // 17 D3 DB        OUT (n),A  IN A,(n)
    {kNoPrefix, 0xD9, 0x20, 2, Tail::None},               // 18 D9 F9        EXX  LD SP,HL
    {kNoPrefix, 0xE3, 0x08, 4, Tail::None},               // 19 E3 EB F3 FB  EX (SP),HL  EX DE,HL  DI  EI
    {0xCB, 0x00, 0x01, 48, Tail::None},                   // 20 CB 00-2F     RLC RRC RL RR SLA SRA
    {0xCB, 0x38, 0x01, 200, Tail::None},                  // 21 CB 38-FF     SRL BIT RES SET (30-37 are none)
    {0xED, 0x40, 0x08, 6, Tail::None},                    // 22 ED 40-68     IN r,(C)
    {0xED, 0x41, 0x08, 6, Tail::None},                    // 23 ED 41-69     OUT (C),r
    {0xED, 0x78, 0x01, 2, Tail::None},                    // 24 ED 78 79     IN A,(C)  OUT (C),A
    {0xED, 0x42, 0x08, 8, Tail::None},                    // 25 ED 42-7A     SBC HL,rr  ADC HL,rr
    {0xED, 0x43, 0x10, 2, Tail::Address},                 // 26 ED 43 53     LD (nn),BC  LD (nn),DE
    {0xED, 0x4B, 0x10, 2, Tail::Address},                 // 27 ED 4B 5B     LD BC,(nn)  LD DE,(nn)
    {0xED, 0x44, 0x01, 1, Tail::None},                    // 28 ED 44        NEG
    {0xED, 0x47, 0x10, 2, Tail::None},                    // 29 ED 47 57     LD I,A  LD A,I
    {0xED, 0x56, 0x01, 1, Tail::None},                    // 30 ED 56        IM 1
    {0xED, 0x67, 0x08, 2, Tail::None},                    // 31 ED 67 6F     RRD  RLD
    {0xED, 0xA0, 0x01, 4, Tail::None},                    // 32 ED A0-A3     LDI CPI INI OUTI
    {0xED, 0xA8, 0x01, 4, Tail::None},                    // 33 ED A8-AB     LDD CPD IND OUTD
    {0xED, 0xB0, 0x01, 4, Tail::None},                    // 34 ED B0-B3     LDIR CPIR INIR OTIR
    {0xED, 0xB8, 0x01, 4, Tail::None},                    // 35 ED B8-BB     LDDR CPDR INDR OTDR
    {kIndexPrefix, 0x21, 0x01, 1, Tail::Word},            // 36 DD 21        LD IX,nn
    {kIndexPrefix, 0x22, 0x08, 2, Tail::Address},         // 37 DD 22 2A     LD (nn),IX  LD IX,(nn)
    {kIndexPrefix, 0x23, 0x08, 2, Tail::None},            // 38 DD 23 2B     INC IX  DEC IX
    {kIndexPrefix, 0x09, 0x10, 4, Tail::None},            // 39 DD 09-39     ADD IX,rr
    {kIndexPrefix, 0x34, 0x01, 2, Tail::Displacement},    // 40 DD 34 35     INC (IX+d)  DEC (IX+d)
    {kIndexPrefix, 0x36, 0x01, 1, Tail::DisplacementByte},// 41 DD 36        LD (IX+d),n
    {kIndexPrefix, 0x46, 0x08, 6, Tail::Displacement},    // 42 DD 46-6E     LD r,(IX+d)
    {kIndexPrefix, 0x7E, 0x01, 1, Tail::Displacement},    // 43 DD 7E        LD A,(IX+d)
    {kIndexPrefix, 0x70, 0x01, 6, Tail::Displacement},    // 44 DD 70-75     LD (IX+d),r
    {kIndexPrefix, 0x77, 0x01, 1, Tail::Displacement},    // 45 DD 77        LD (IX+d),A
    {kIndexPrefix, 0x86, 0x08, 8, Tail::Displacement},    // 46 DD 86-BE     ALU A,(IX+d)
    {kIndexPrefix, 0xE1, 0x02, 3, Tail::None},            // 47 DD E1 E3 E5  POP IX  EX (SP),IX  PUSH IX
    {kIndexPrefix, 0xF9, 0x01, 1, Tail::None},            // 48 DD F9        LD SP,IX
    {kIndexPrefix, 0xCB, 0x01, 1, Tail::IndexBitOperation},  // 49 DD CB d op  RLC..SRL, BIT, RES, SET (IX+d)
};
static_assert(std::size(kStraightLineFamilies) == 49);

// Opcodes of the flow of control. A condition cc is bits 3-5 (NZ Z NC C PO
// PE P M); JR takes only the first four. Relative jumps count from the byte
// after their displacement.
constexpr std::uint8_t kJumpRelativeOnCondition = 0x20;  // + 8 * cc, cc 0-3
constexpr std::uint8_t kDecrementJumpNotZero = 0x10;     // DJNZ
constexpr std::uint8_t kJumpOnCondition = 0xC2;          // + 8 * cc
constexpr std::uint8_t kJump = 0xC3;
constexpr std::uint8_t kCall = 0xCD;
constexpr std::uint8_t kCallOnCondition = 0xC4;    // + 8 * cc
constexpr std::uint8_t kReturnOnCondition = 0xC0;  // + 8 * cc
constexpr std::uint8_t kReturn = 0xC9;
constexpr std::uint8_t kJumpThroughHl = 0xE9;
constexpr std::uint8_t kLoadHl = 0x21;
constexpr std::uint8_t kLoadB = 0x06;
constexpr std::uint8_t kPushHl = 0xE5;
constexpr std::uint8_t kPopHl = 0xE1;
constexpr std::uint8_t kPushAf = 0xF5;
constexpr std::uint8_t kPopAf = 0xF1;
constexpr std::uint8_t kDisable = 0xF3;
constexpr std::uint8_t kEnable = 0xFB;
constexpr std::uint8_t kExtended = 0xED;
constexpr std::uint8_t kReturnFromInterrupt = 0x4D;  // after ED
constexpr std::uint8_t kReturnFromNmi = 0x45;        // after ED
// The instructions between "LD HL,table" and "JP (HL)" of a dispatcher:
// HL = the word at table + 2 * A.
const std::vector<std::vector<std::uint8_t>> kDispatchThroughTable = {
    {0x87},        // ADD A,A
    {0x5F},        // LD E,A
    {0x16, 0x00},  // LD D,0
    {0x19},        // ADD HL,DE
    {0x7E},        // LD A,(HL)
    {0x23},        // INC HL
    {0x66},        // LD H,(HL)
    {0x6F},        // LD L,A
};

// Bodies that a restart vector may hold in its eight bytes in place of a
// jump; each of their instructions is one byte.
const std::vector<std::vector<std::uint8_t>> kRestartBodies = {
    {0x7E, 0x23, 0xC9},        // LD A,(HL)  INC HL  RET
    {0xE3, 0x23, 0xE3, 0xC9},  // EX (SP),HL  INC HL  EX (SP),HL  RET
    {0xB7, 0xC8, 0x3C, 0xC9},  // OR A  RET Z  INC A  RET
};

constexpr std::string_view kTextWords[] = {"ROM", "BIOS", "ERROR", "DISK", "READY", "DRIVE", "COPYRIGHT", "VERSION",
                                           "OK", "BAD", "SECTOR", "LOAD", "BOOT", "PRINTER", "MEMORY", "TAPE"};

constexpr std::uint32_t kRestartSpacing = 8;
constexpr std::uint32_t kFirstRestart = 0x08;
constexpr std::uint32_t kInterruptRestart = 0x38;  // RST 38h, the interrupt of mode 1
constexpr std::uint32_t kNmiAddress = 0x66;
constexpr int kJumpTableEntries = 17;  // as a CP/M 2.2 BIOS
constexpr std::uint8_t kErasedByte = 0xFF;
constexpr std::uint32_t kRamStart = 0xC000;
constexpr std::uint32_t kAddressSpace = 0x10000;

// A routine never takes more than this (body, ending and the table of
// pointers that may follow it): the generator keeps room for every routine
// it has promised.
constexpr std::size_t kMostRoutineBytes = 128;
constexpr std::size_t kBodyBytes = 64;
constexpr int kMostCallDepth = 10;  // well below the 60 nested transfers of the flow analysis

// How a routine ends. Most end as chance has it (Return: a return, a tail
// jump, or one of the two below); the cold start and the first entry of the
// jump table take the two ways that hide code from the flow, so that every
// image beyond the smallest shows both.
enum class Ending : std::uint8_t { Return, ReturnFromInterrupt, ReturnFromNmi, ThroughTable, ThroughLoadedAddress };

struct Routine {
    int label;
    Ending ending;
    int depth;               // calls from the nearest entry
    bool fromStart = false;  // reached by calls and jumps from address 0
};

class RomWriter {
public:
    RomWriter(std::size_t size, std::uint64_t seed) : size_(size), random_(seed) {}

    RomImage Build();

private:
    struct Fixup {
        std::uint32_t at;
        int label;
        bool relative;
    };

    std::uint32_t Here() const { return static_cast<std::uint32_t>(image_.bytes.size()); }
    std::size_t Room() const { return size_ - image_.bytes.size(); }
    std::size_t Promised() const { return pending_.size() * kMostRoutineBytes; }
    // Whether `routines` more can be promised while one is being written.
    bool Affords(std::size_t routines) const { return Room() >= (pending_.size() + routines + 1) * kMostRoutineBytes; }

    int NewLabel() {
        labels_.push_back(std::nullopt);
        return static_cast<int>(labels_.size()) - 1;
    }
    void Bind(int label) { labels_[static_cast<std::size_t>(label)] = Here(); }
    int Promise(Ending ending, int depth, std::optional<EntryKind> entry) {
        const int label = NewLabel();
        pending_.push_back({label, ending, depth});
        if (entry) entryLabels_.push_back({*entry, label});
        return label;
    }

    void Open(RomPartKind kind) { image_.parts.push_back({kind, Here(), Here()}); }
    void Put(std::uint8_t byte, ByteTruth truth) {
        image_.bytes.push_back(byte);
        image_.truth.push_back(truth);
        image_.parts.back().end = Here();
    }
    void Instruction(std::initializer_list<std::uint8_t> bytes) { Instruction(std::vector<std::uint8_t>(bytes)); }
    void Instruction(const std::vector<std::uint8_t>& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            Put(bytes[i], i == 0 ? ByteTruth::InstructionStart : ByteTruth::InstructionPart);
        }
    }
    // An instruction whose last two bytes are the address of `label`.
    void InstructionTo(std::vector<std::uint8_t> opcode, int label) {
        fixups_.push_back({Here() + static_cast<std::uint32_t>(opcode.size()), label, false});
        opcode.insert(opcode.end(), {0, 0});
        Instruction(opcode);
    }
    void RelativeTo(std::uint8_t opcode, int label) {
        fixups_.push_back({Here() + 1, label, true});
        Instruction({opcode, 0});
    }
    void DataByte(std::uint8_t byte) { Put(byte, ByteTruth::Data); }
    void DataWord(std::uint32_t word) {
        DataByte(static_cast<std::uint8_t>(word & 0xFF));
        DataByte(static_cast<std::uint8_t>((word >> 8) & 0xFF));
    }

    std::uint8_t RandomByte() { return static_cast<std::uint8_t>(random_.Below(256)); }
    std::uint32_t VariableAddress();
    std::uint32_t ImmediateWord();
    void StraightLine();
    void StraightLines(std::uint32_t most);
    int Callee(const Routine& caller);
    void WriteRoutine(const Routine& routine);
    void WriteEnding(const Routine& routine);
    void WriteText(std::size_t most);
    void WriteData(std::size_t most);
    void WriteVectors();
    void Fill(std::uint32_t end, std::uint8_t byte);
    RomImage Finish();

    std::size_t size_;
    Random random_;
    RomImage image_;
    std::vector<std::optional<std::uint32_t>> labels_;
    std::vector<Fixup> fixups_;
    std::deque<Routine> pending_;
    std::vector<Routine> flowRoutines_;  // routines that calls and jumps may reach
    std::vector<std::uint32_t> dataAddresses_;
    std::vector<std::pair<EntryKind, int>> entryLabels_;
};

std::uint32_t RomWriter::VariableAddress() {
    if (size_ <= kRamStart) return kRamStart + random_.Below(kAddressSpace - kRamStart - 1);
    if (!dataAddresses_.empty()) return dataAddresses_[random_.Below(static_cast<std::uint32_t>(dataAddresses_.size()))];
    return random_.Below(kAddressSpace - 1);
}

std::uint32_t RomWriter::ImmediateWord() {
    if (!dataAddresses_.empty() && random_.Chance(50)) {
        return dataAddresses_[random_.Below(static_cast<std::uint32_t>(dataAddresses_.size()))];
    }
    return random_.Below(kAddressSpace);
}

void RomWriter::StraightLine() {
    const FormFamily& family = kStraightLineFamilies[random_.Below(std::size(kStraightLineFamilies))];
    std::vector<std::uint8_t> bytes;
    if (family.prefix == kIndexPrefix) {
        bytes.push_back(random_.Chance(50) ? 0xDD : 0xFD);
    } else if (family.prefix != kNoPrefix) {
        bytes.push_back(family.prefix);
    }
    bytes.push_back(static_cast<std::uint8_t>(family.first + family.step * random_.Below(family.count)));
    const auto word = [&](std::uint32_t value) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    };
    switch (family.tail) {
        case Tail::None:
            break;
        case Tail::Byte:
        case Tail::Displacement:
            bytes.push_back(RandomByte());
            break;
        case Tail::DisplacementByte:
            bytes.push_back(RandomByte());
            bytes.push_back(RandomByte());
            break;
        case Tail::Word:
            word(ImmediateWord());
            break;
        case Tail::Address:
            word(VariableAddress());
            break;
        case Tail::IndexBitOperation: {
            // The operation: a rotate or shift (not the 36 row), BIT, RES or SET, always on (IX+d).
            const std::uint32_t group = random_.Below(4);
            std::uint32_t operation = 0x06 + 8 * random_.Below(8);
            if (group == 0 && operation == 0x36) operation = 0x3E;
            if (group != 0) operation = 0x46 + 0x40 * (group - 1) + 8 * random_.Below(8);
            bytes.push_back(RandomByte());
            bytes.push_back(static_cast<std::uint8_t>(operation));
            break;
        }
    }
    Instruction(bytes);
}

void RomWriter::StraightLines(std::uint32_t most) {
    const std::uint32_t count = 1 + random_.Below(most);
    for (std::uint32_t i = 0; i < count; ++i) StraightLine();
}

// A routine for a call or a jump from `caller`: a new one while there is
// room and the calls are not too deep, else one written before at a greater
// depth, so that no chain of calls grows beyond kMostCallDepth. Routines
// reached from address 0 make most of the new ones, the others mostly call
// helpers written before, as the entries of a BIOS do. -1 when there is none.
int RomWriter::Callee(const Routine& caller) {
    const int depth = caller.depth + 1;
    if (depth < kMostCallDepth && Affords(1) && (pending_.size() < 4 || random_.Chance(caller.fromStart ? 70 : 25))) {
        const Routine callee{NewLabel(), Ending::Return, depth, caller.fromStart};
        pending_.push_back(callee);
        flowRoutines_.push_back(callee);
        return callee.label;
    }
    std::vector<int> deeper;
    for (const Routine& routine : flowRoutines_) {
        if (routine.depth > caller.depth && labels_[static_cast<std::size_t>(routine.label)]) {
            deeper.push_back(routine.label);
        }
    }
    if (deeper.empty()) return -1;
    return deeper[random_.Below(static_cast<std::uint32_t>(deeper.size()))];
}

void RomWriter::WriteRoutine(const Routine& routine) {
    Open(RomPartKind::Code);
    Bind(routine.label);
    const std::uint32_t start = Here();
    if (routine.ending != Ending::Return) {
        Instruction({kPushAf});
        Instruction({kPushHl});
    }
    // Steps in percent: straight-line 55, JR cc over a few 8, JP cc over a
    // few 5, a DJNZ loop 5, CALL (a quarter of them on a condition) 17, RET cc 10.
    while (Here() - start < kBodyBytes) {
        const std::uint32_t choice = random_.Below(100);
        if (choice < 55) {
            StraightLine();
        } else if (choice < 63) {
            const int over = NewLabel();
            RelativeTo(static_cast<std::uint8_t>(kJumpRelativeOnCondition + 8 * random_.Below(4)), over);
            StraightLines(4);
            Bind(over);
        } else if (choice < 68) {
            const int over = NewLabel();
            InstructionTo({static_cast<std::uint8_t>(kJumpOnCondition + 8 * random_.Below(8))}, over);
            StraightLines(4);
            Bind(over);
        } else if (choice < 73) {
            const int loop = NewLabel();
            Instruction({kLoadB, RandomByte()});
            Bind(loop);
            StraightLines(4);
            RelativeTo(kDecrementJumpNotZero, loop);
        } else if (choice < 90) {
            const int callee = Callee(routine);
            if (callee < 0) continue;
            const bool conditional = random_.Chance(25);
            InstructionTo({conditional ? static_cast<std::uint8_t>(kCallOnCondition + 8 * random_.Below(8)) : kCall},
                          callee);
        } else {
            Instruction({static_cast<std::uint8_t>(kReturnOnCondition + 8 * random_.Below(8))});
        }
    }
    WriteEnding(routine);
}

void RomWriter::WriteEnding(const Routine& routine) {
    switch (routine.ending) {
        case Ending::ReturnFromInterrupt:
            Instruction({kPopHl});
            Instruction({kPopAf});
            Instruction({kEnable});
            Instruction({kExtended, kReturnFromInterrupt});
            return;
        case Ending::ReturnFromNmi:
            Instruction({kPopHl});
            Instruction({kPopAf});
            Instruction({kExtended, kReturnFromNmi});
            return;
        case Ending::Return:
        case Ending::ThroughTable:
        case Ending::ThroughLoadedAddress:
            break;
    }
    // Chance in percent: a table of pointers 12, a loaded address 10, a tail
    // jump 15, RET the rest (and whatever finds no room).
    constexpr std::uint32_t kTableChoice = 0;
    constexpr std::uint32_t kLoadedAddressChoice = 12;
    constexpr std::uint32_t kTailJumpChoice = 22;
    constexpr std::uint32_t kReturnChoice = 37;
    const std::uint32_t choice = routine.ending == Ending::ThroughTable           ? kTableChoice
                                 : routine.ending == Ending::ThroughLoadedAddress ? kLoadedAddressChoice
                                                                                  : random_.Below(100);
    // Through a table of pointers: routines reached by no call or jump.
    if (choice < kLoadedAddressChoice) {
        const std::uint32_t count = 2 + random_.Below(7);
        if (Affords(count)) {
            const int table = NewLabel();
            InstructionTo({kLoadHl}, table);
            for (const std::vector<std::uint8_t>& instruction : kDispatchThroughTable) Instruction(instruction);
            Instruction({kJumpThroughHl});
            Open(RomPartKind::Pointers);
            Bind(table);
            for (std::uint32_t i = 0; i < count; ++i) {
                fixups_.push_back({Here(), Promise(Ending::Return, 0, EntryKind::PointerTable), false});
                DataWord(0);
            }
            return;
        }
    }
    // An address loaded into HL, then jumped through or pushed as a return address.
    if (choice < kTailJumpChoice && Affords(1)) {
        const int target = Promise(Ending::Return, 0, EntryKind::LoadedAddress);
        InstructionTo({kLoadHl}, target);
        if (random_.Chance(50)) {
            Instruction({kJumpThroughHl});
        } else {
            Instruction({kPushHl});
            Instruction({kReturn});
        }
        return;
    }
    if (choice < kReturnChoice) {
        const int callee = Callee(routine);
        if (callee >= 0) {
            InstructionTo({kJump}, callee);
            return;
        }
    }
    Instruction({kReturn});
}

void RomWriter::WriteText(std::size_t most) {
    Open(RomPartKind::Text);
    dataAddresses_.push_back(Here());
    std::string text;
    while (text.size() < 4 || random_.Chance(60)) {
        if (!text.empty()) text += ' ';
        text += kTextWords[random_.Below(std::size(kTextWords))];
    }
    text.resize(std::min(text.size(), most - 1));
    const std::uint32_t end = random_.Below(3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool last = i + 1 == text.size();
        DataByte(static_cast<std::uint8_t>(text[i] | (last && end == 0 ? 0x80 : 0)));
    }
    if (end == 1) DataByte(0x00);
    if (end == 2) DataByte('$');
}

void RomWriter::WriteData(std::size_t most) {
    if (most < 8) {
        Open(RomPartKind::Bytes);
        for (std::size_t i = 0; i < most; ++i) DataByte(kErasedByte);
        return;
    }
    switch (random_.Below(4)) {
        case 0:
            WriteText(most);
            return;
        case 1: {
            Open(RomPartKind::Bytes);
            dataAddresses_.push_back(Here());
            const std::size_t count = std::min<std::size_t>(4 + random_.Below(45), most);
            for (std::size_t i = 0; i < count; ++i) DataByte(RandomByte());
            return;
        }
        case 2: {
            Open(RomPartKind::Words);
            dataAddresses_.push_back(Here());
            const std::size_t count = std::min<std::size_t>(2 + random_.Below(11), most / 2);
            for (std::size_t i = 0; i < count; ++i) DataWord(ImmediateWord());
            return;
        }
        default: {
            Open(RomPartKind::Bytes);
            const std::size_t count = std::min<std::size_t>(4 + random_.Below(61), most);
            for (std::size_t i = 0; i < count; ++i) DataByte(kErasedByte);
            return;
        }
    }
}

void RomWriter::Fill(std::uint32_t end, std::uint8_t byte) {
    if (Here() >= end) return;
    Open(RomPartKind::Bytes);
    while (Here() < end) DataByte(byte);
}

// 0000h: DI, JP to the cold start; the restarts; a text up to the NMI
// handler at 0066h; then the table of jumps.
void RomWriter::WriteVectors() {
    Open(RomPartKind::Code);
    entryLabels_.push_back({EntryKind::Start, NewLabel()});
    Bind(entryLabels_.back().second);
    Instruction({kDisable});
    const Routine coldStart{NewLabel(), Ending::ThroughTable, 0, true};
    pending_.push_back(coldStart);
    InstructionTo({kJump}, coldStart.label);
    for (std::uint32_t vector = kFirstRestart; vector <= kInterruptRestart; vector += kRestartSpacing) {
        Fill(vector, kErasedByte);
        Open(RomPartKind::Code);
        entryLabels_.push_back({EntryKind::Restart, NewLabel()});
        Bind(entryLabels_.back().second);
        if (vector == kInterruptRestart) {
            InstructionTo({kJump}, Promise(Ending::ReturnFromInterrupt, 0, EntryKind::Handler));
        } else if (random_.Chance(70)) {
            InstructionTo({kJump}, Promise(Ending::Return, 0, EntryKind::Handler));
        } else {
            const auto& body = kRestartBodies[random_.Below(static_cast<std::uint32_t>(kRestartBodies.size()))];
            for (const std::uint8_t byte : body) Instruction({byte});
        }
    }
    Fill(kInterruptRestart + kRestartSpacing, kErasedByte);
    WriteText(kNmiAddress - Here());
    Fill(kNmiAddress, kErasedByte);
    const Routine nmi{NewLabel(), Ending::ReturnFromNmi, 0};
    entryLabels_.push_back({EntryKind::Nmi, nmi.label});
    Open(RomPartKind::Code);
    Bind(nmi.label);
    Instruction({kPushAf});
    Instruction({kPushHl});
    StraightLines(4);
    WriteEnding(nmi);
    Open(RomPartKind::Code);
    for (int i = 0; i < kJumpTableEntries; ++i) {
        entryLabels_.push_back({EntryKind::JumpTable, NewLabel()});
        Bind(entryLabels_.back().second);
        InstructionTo({kJump}, Promise(i == 0 ? Ending::ThroughLoadedAddress : Ending::Return, 0, EntryKind::JumpTable));
    }
}

// The vectors promise up to 25 routines (cold start, seven handlers, the
// jump table), which the smallest image holds with the vectors themselves.
static_assert((1 + 7 + kJumpTableEntries) * kMostRoutineBytes + 0x100 <= kSmallestRomImage);

RomImage RomWriter::Build() {
    if (size_ < kSmallestRomImage || size_ > kAddressSpace) throw std::invalid_argument("ROM image size out of range");
    WriteVectors();
    while (!pending_.empty()) {
        const Routine routine = pending_.front();
        pending_.pop_front();
        WriteRoutine(routine);
        const std::size_t spare = Room() - Promised();
        if (spare > 0 && random_.Chance(85)) WriteData(std::min<std::size_t>(spare, 96));
    }
    while (Room() > 0) WriteData(std::min<std::size_t>(Room(), 64));
    return Finish();
}

RomImage RomWriter::Finish() {
    for (const Fixup& fixup : fixups_) {
        const std::optional<std::uint32_t> target = labels_[static_cast<std::size_t>(fixup.label)];
        if (!target) throw std::logic_error("ROM image: a label was never placed");
        if (fixup.relative) {
            const std::int64_t distance = std::int64_t{*target} - (std::int64_t{fixup.at} + 1);
            if (distance < -128 || distance > 127) throw std::logic_error("ROM image: a relative jump too far");
            image_.bytes[fixup.at] = static_cast<std::uint8_t>(distance & 0xFF);
        } else {
            image_.bytes[fixup.at] = static_cast<std::uint8_t>(*target & 0xFF);
            image_.bytes[fixup.at + 1] = static_cast<std::uint8_t>(*target >> 8);
        }
    }
    for (const auto& [kind, label] : entryLabels_) {
        image_.entries.push_back({kind, static_cast<std::uint16_t>(*labels_[static_cast<std::size_t>(label)])});
    }
    std::stable_sort(image_.entries.begin(), image_.entries.end(),
                     [](const RomEntry& a, const RomEntry& b) { return a.address < b.address; });
    std::erase_if(image_.parts, [](const RomPart& part) { return part.first == part.end; });
    if (image_.bytes.size() != size_) throw std::logic_error("ROM image: the parts do not fill the image");
    return std::move(image_);
}

}  // namespace

RomImage MakeRomImage(std::size_t size, std::uint64_t seed) { return RomWriter(size, seed).Build(); }

std::string ControlFileFor(const RomImage& rom) {
    const auto hex = [](std::uint32_t value) {
        constexpr std::string_view kDigits = "0123456789ABCDEF";
        std::string text = "H";
        do {
            text.insert(text.begin(), kDigits[value % 16]);
            value /= 16;
        } while (value != 0);
        return "0" + text;
    };
    std::string text = "; entry points\r\n";
    for (const RomEntry& entry : rom.entries) text += "CODE " + hex(entry.address) + "\r\n";
    text += "; texts and tables\r\n";
    for (const RomPart& part : rom.parts) {
        std::string_view word;
        switch (part.kind) {
            case RomPartKind::Code:
                continue;
            case RomPartKind::Text:
                word = "TEXT ";
                break;
            case RomPartKind::Bytes:
                word = "DATA ";
                break;
            case RomPartKind::Words:
                word = "WORDS ";
                break;
            case RomPartKind::Pointers:
                word = "POINTERS ";
                break;
        }
        text += std::string(word) + hex(part.first) + "-" + hex(part.end - 1) + "\r\n";
    }
    return text;
}

CodeShares SharesShownAsCode(const RomImage& rom, const std::vector<bool>& shownAsCode) {
    std::size_t code = 0;
    std::size_t codeFound = 0;
    std::size_t dataShown = 0;
    for (std::size_t i = 0; i < rom.truth.size(); ++i) {
        const bool isCode = rom.truth[i] != ByteTruth::Data;
        const bool shown = i < shownAsCode.size() && shownAsCode[i];
        code += isCode ? 1 : 0;
        codeFound += isCode && shown ? 1 : 0;
        dataShown += !isCode && shown ? 1 : 0;
    }
    const std::size_t data = rom.truth.size() - code;
    return {code == 0 ? 0 : static_cast<double>(codeFound) / static_cast<double>(code),
            data == 0 ? 0 : static_cast<double>(dataShown) / static_cast<double>(data)};
}

}  // namespace vexa::bench
