// What an analysis asks of an instruction, from its decoding: the pairs it
// changes, jumps through, pushes, loads, and what it does to the stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disasm/instruction_facts.h"

namespace vexa::disasm {
namespace {

// Feeds short byte sequences through the real decoder and checks what the analysis helpers
// conclude from the result. DecodeBytes places each sequence at 16'0100 and assumes a Z80 unless
// told otherwise, so the helpers see genuine Decoded values and not hand-made ones. Register pairs
// are bits of a mask: answers can be combined with |, and 0 means that no tracked pair is
// concerned. The last test asks about first bytes alone, without decoding.
Decoded DecodeBytes(const std::vector<std::uint8_t>& bytes, Processor processor = Processor::Z80) {
    ProcessorSetting setting;
    setting.processor = processor;
    return Decode(bytes, 0x100, setting);
}

TEST(InstructionFacts, ThePairsAnInstructionChanges) {
    // Changing one half counts as changing the pair, so INC D gives DE and DJNZ, which decrements
    // B, gives BC. AF is not tracked: POP AF gives 0. POP HL reports HL but not SP, so a caller
    // who cares about the stack pointer has to ask MovesStack as well. LD H,(IX+d) gives HL,
    // because with a displacement the prefix changes only the memory operand.
    const struct {
        std::vector<std::uint8_t> bytes;
        std::uint8_t written;
        const char* what;
    } cases[] = {
        {{0x21, 0x00, 0x40}, kPairHl, "LD HL,nn"},
        {{0x31, 0x00, 0x80}, kPairSp, "LD SP,nn"},
        {{0x03}, kPairBc, "INC BC"},
        {{0x14}, kPairDe, "INC D"},
        {{0x6F}, kPairHl, "LD L,A"},
        {{0x7E}, 0, "LD A,(HL)"},
        {{0x77}, 0, "LD (HL),A"},
        {{0x09}, kPairHl, "ADD HL,BC"},
        {{0xE1}, kPairHl, "POP HL"},
        {{0xF1}, 0, "POP AF"},
        {{0xE5}, 0, "PUSH HL"},
        {{0xE3}, kPairHl, "EX (SP),HL"},
        {{0xEB}, kPairDe | kPairHl, "EX DE,HL"},
        {{0xD9}, kPairBc | kPairDe | kPairHl, "EXX"},
        {{0x08}, 0, "EX AF,AF'"},
        {{0x10, 0xFE}, kPairBc, "DJNZ"},
        {{0xF9}, kPairSp, "LD SP,HL"},
        {{0xED, 0xB0}, kPairBc | kPairDe | kPairHl, "LDIR"},
        {{0xED, 0x52}, kPairHl, "SBC HL,DE"},
        {{0xED, 0x4B, 0x00, 0x40}, kPairBc, "LD BC,(nn)"},
        {{0xED, 0x78}, 0, "IN A,(C)"},
        {{0xED, 0x50}, kPairDe, "IN D,(C)"},
        {{0xCB, 0x7C}, 0, "BIT 7,H"},
        {{0xCB, 0xC4}, kPairHl, "SET 0,H"},
        {{0xFE, 0x24}, 0, "CP n"},
        {{0xDD, 0x21, 0x00, 0x40}, kPairIx, "LD IX,nn"},
        {{0xDD, 0x23}, kPairIx, "INC IX"},
        {{0xDD, 0x66, 0x05}, kPairHl, "LD H,(IX+d)"},
        {{0xDD, 0x77, 0x05}, 0, "LD (IX+d),A"},
        {{0xFD, 0xE1}, kPairIy, "POP IY"},
    };
    for (const auto& c : cases) EXPECT_EQ(PairsWritten(DecodeBytes(c.bytes)), c.written) << c.what;
}

TEST(InstructionFacts, WhatAnInstructionDoesWithTheValuesItNames) {
    // A 16-bit immediate may be an address and counts as AddressTaken, while an 8-bit one is a
    // Number, as is the displacement of an index register. Ports count as read or written like
    // memory. LD (IX+d),n names two values, the displacement first.
    const struct {
        std::vector<std::uint8_t> bytes;
        std::vector<UseKind> uses;  // by reference, in the order the bytes name them
        const char* what;
    } cases[] = {
        {{0xCD, 0x00, 0x40}, {UseKind::Call}, "CALL nn"},
        {{0xDC, 0x00, 0x40}, {UseKind::Call}, "CALL C,nn"},
        {{0xC3, 0x00, 0x40}, {UseKind::Jump}, "JP nn"},
        {{0x18, 0x05}, {UseKind::Jump}, "JR e"},
        {{0x10, 0xFE}, {UseKind::Jump}, "DJNZ e"},
        {{0x3A, 0x00, 0x80}, {UseKind::Read}, "LD A,(nn)"},
        {{0x32, 0x00, 0x80}, {UseKind::Write}, "LD (nn),A"},
        {{0x2A, 0x00, 0x80}, {UseKind::Read}, "LD HL,(nn)"},
        {{0xED, 0x73, 0x00, 0x80}, {UseKind::Write}, "LD (nn),SP"},
        {{0xDD, 0x22, 0x00, 0x80}, {UseKind::Write}, "LD (nn),IX"},
        {{0x21, 0x00, 0x80}, {UseKind::AddressTaken}, "LD HL,nn"},
        {{0xDB, 0x20}, {UseKind::Read}, "IN A,(n)"},
        {{0xD3, 0x20}, {UseKind::Write}, "OUT (n),A"},
        {{0x3E, 0x41}, {UseKind::Number}, "LD A,n"},
        {{0xDD, 0x7E, 0x05}, {UseKind::Number}, "LD A,(IX+d)"},
        {{0xDD, 0x36, 0x05, 0x41}, {UseKind::Number, UseKind::Number}, "LD (IX+d),n"},
    };
    for (const auto& c : cases) {
        const Decoded decoded = DecodeBytes(c.bytes);
        // Must stop the test on a mismatch, because the loop below asks for as many references as
        // the table lists.
        ASSERT_EQ(decoded.referenceCount, c.uses.size()) << c.what;
        for (std::size_t i = 0; i < c.uses.size(); ++i) {
            EXPECT_EQ(UseOfReference(decoded, static_cast<int>(i)), c.uses[i]) << c.what;
        }
    }
    // The 8080's direct loads and stores, and the HD64180's port instructions.
    EXPECT_EQ(UseOfReference(DecodeBytes({0x22, 0x00, 0x80}, Processor::I8080), 0), UseKind::Write);
    // ED 38 n is IN0 A,(n) and ED 39 n is OUT0 (n),A; the reference is the port in the third byte.
    EXPECT_EQ(UseOfReference(DecodeBytes({0xED, 0x38, 0x20}, Processor::HD64180), 0), UseKind::Read);
    EXPECT_EQ(UseOfReference(DecodeBytes({0xED, 0x39, 0x20}, Processor::HD64180), 0), UseKind::Write);
    // RST has no operand bytes, its target being part of the opcode, so this question is answered
    // from the mnemonic alone.
    EXPECT_EQ(UseOfOpcodeNumber(Mnemonic::Rst), UseKind::Call);
    EXPECT_EQ(UseOfOpcodeNumber(Mnemonic::Test), UseKind::Number);
}

TEST(InstructionFacts, JumpsPushesLoadsAndTheStack) {
    EXPECT_EQ(PairJumpedThrough(DecodeBytes({0xE9})), kPairHl);
    EXPECT_EQ(PairJumpedThrough(DecodeBytes({0xDD, 0xE9})), kPairIx);
    // The target of a direct JP is in the instruction, so no pair is jumped through.
    EXPECT_EQ(PairJumpedThrough(DecodeBytes({0xC3, 0x00, 0x40})), 0);
    EXPECT_EQ(PairPushed(DecodeBytes({0xD5})), kPairDe);
    // PUSH AF does push, but AF is not a tracked pair; 0 therefore does not mean that the stack is
    // left alone.
    EXPECT_EQ(PairPushed(DecodeBytes({0xF5})), 0);
    EXPECT_EQ(PairPushed(DecodeBytes({0xFD, 0xE5})), kPairIy);
    EXPECT_EQ(PairFromStack(DecodeBytes({0xC1})), kPairBc);
    // EX (SP),IX takes its new value from the stack just as a POP does.
    EXPECT_EQ(PairFromStack(DecodeBytes({0xDD, 0xE3})), kPairIx);
    EXPECT_EQ(PairFromStack(DecodeBytes({0xE5})), 0);
    EXPECT_TRUE(MovesStack(DecodeBytes({0xE5})));
    // Setting SP counts as moving the stack even though nothing is pushed or popped.
    EXPECT_TRUE(MovesStack(DecodeBytes({0x31, 0x00, 0x80})));
    EXPECT_FALSE(MovesStack(DecodeBytes({0x21, 0x00, 0x80})));
    EXPECT_TRUE(ExchangesDeHl(DecodeBytes({0xEB})));

    const std::optional<PairLoad> load = LoadOfPair(DecodeBytes({0x11, 0x34, 0x12}));
    ASSERT_TRUE(load);
    EXPECT_EQ(load->pair, kPairDe);
    // The low byte comes first: 34 12 is 16'1234.
    EXPECT_EQ(load->value, 0x1234);
    EXPECT_EQ(LoadOfPair(DecodeBytes({0xDD, 0x21, 0x34, 0x12}))->pair, kPairIx);
    // A load qualifies only when the instruction itself holds the pair's full new value. LD
    // HL,(nn) holds just the place of the value, and LD A,n fills no pair; a load of SP is left
    // out too.
    EXPECT_FALSE(LoadOfPair(DecodeBytes({0x31, 0x34, 0x12})));        // LD SP,nn
    EXPECT_FALSE(LoadOfPair(DecodeBytes({0x2A, 0x34, 0x12})));        // LD HL,(nn)
    EXPECT_FALSE(LoadOfPair(DecodeBytes({0x3E, 0x12})));              // LD A,n

    // 16-bit loads from and stores to a variable, in both directions and
    // through both encodings (2A/22 and ED 5B/ED 53).
    struct VariableCase {
        std::vector<std::uint8_t> bytes;
        std::uint8_t from;  // the pair PairFromVariable names, 0 for none
        std::uint8_t to;    // the pair PairToVariable names, 0 for none
    };
    // Direction decides which of the two functions answers, and at most one does. SP gives
    // neither, an immediate is no variable, and LD A,(nn) moves only 8 bits. The bytes 71 0C are
    // the address 16'0C71.
    const std::vector<VariableCase> variableCases{
        {{0x2A, 0x71, 0x0C}, kPairHl, 0},        // LD HL,(0C71h)
        {{0x22, 0x71, 0x0C}, 0, kPairHl},        // LD (0C71h),HL
        {{0xED, 0x5B, 0x71, 0x0C}, kPairDe, 0},  // LD DE,(0C71h)
        {{0xDD, 0x22, 0x71, 0x0C}, 0, kPairIx},  // LD (0C71h),IX
        {{0xED, 0x73, 0x71, 0x0C}, 0, 0},        // LD (0C71h),SP
        {{0x21, 0x71, 0x0C}, 0, 0},              // LD HL,0C71h
        {{0x3A, 0x71, 0x0C}, 0, 0},              // LD A,(0C71h)
    };
    for (const VariableCase& c : variableCases) {
        const Decoded decoded = DecodeBytes(c.bytes);
        const std::optional<PairVariable> from = PairFromVariable(decoded);
        const std::optional<PairVariable> to = PairToVariable(decoded);
        // An empty optional is turned into 0 so that one table column covers both outcomes. The
        // conversion to int makes the failure message show a number and not a character.
        EXPECT_EQ(from ? from->pair : 0, c.from) << int{c.bytes[0]};
        EXPECT_EQ(to ? to->pair : 0, c.to) << int{c.bytes[0]};
        if (from) {
            EXPECT_EQ(from->address, 0x0C71);
        }
        if (to) {
            EXPECT_EQ(to->address, 0x0C71);
        }
    }

    EXPECT_EQ(HalfNamed("C"), kPairBc);
    EXPECT_EQ(HalfNamed("A"), 0);
    // The braces mark an operand in memory; the bare name is the register itself and points
    // nowhere.
    EXPECT_EQ(PointerOf("{DE}"), kPairDe);
    EXPECT_EQ(PointerOf("DE"), 0);

    const std::optional<LoadThrough> through = LoadThroughPair(DecodeBytes({0xDD, 0x5E, 0x02}));  // LD E,(IX+2)
    ASSERT_TRUE(through);
    EXPECT_EQ(through->pointer, kPairIx);
    // Only E is loaded, but the answer is the pair it belongs to.
    EXPECT_EQ(through->loaded, kPairDe);
    // A store through HL, so there is nothing loaded to report.
    EXPECT_FALSE(LoadThroughPair(DecodeBytes({0x70})));  // LD (HL),B
}

TEST(InstructionFacts, TheOpcodeRowsSayWhichFirstBytesMayNameAnAddress) {
    // DD and ED name no address themselves but may begin an instruction that does, such as ED 4B
    // nn nn, so a scan by first byte must not drop them. Relative jumps count as well.
    for (const std::uint8_t b : {0x01, 0x21, 0x22, 0x3A, 0x10, 0x18, 0x38, 0xC3, 0xCD, 0xFC, 0xDD, 0xED}) {
        EXPECT_TRUE(MayNameAddress(b, Processor::Z80)) << int(b);
    }
    // 3E and D3 carry just an 8-bit value or port, and E9 takes its target from a register.
    for (const std::uint8_t b : {0x00, 0x7E, 0xC9, 0xE9, 0x3E, 0xD3}) EXPECT_FALSE(MayNameAddress(b, Processor::Z80)) << int(b);
    EXPECT_FALSE(MayNameAddress(0x18, Processor::I8080));  // no JR on the 8080
    EXPECT_TRUE(IsJumpToAddress(0xC3, Processor::Z80));
    EXPECT_TRUE(IsJumpToAddress(0xC3, Processor::I8080));
    // Only the unconditional jump qualifies: C2 is JP NZ,nn, which may fall through, and CD is a
    // call, which is expected to return.
    EXPECT_FALSE(IsJumpToAddress(0xC2, Processor::Z80));
    EXPECT_FALSE(IsJumpToAddress(0xCD, Processor::Z80));
}

}  // namespace
}  // namespace vexa::disasm
