// Routines that take the bytes after their calls: what their code shows,
// and how a flow goes on after such a call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disasm/analysis/code_trace.h"
#include "disasm/analysis/inline_data.h"

namespace vexa::disasm {
namespace {

LoadedImage ImageOf(std::vector<std::uint8_t> bytes, std::uint32_t start = 0) {
    LoadedImage image;
    image.start = start;
    image.bytes = std::move(bytes);
    return image;
}

struct RoutineCase {
    std::string what;
    std::vector<std::uint8_t> routine;
    InlineArguments expected;
};

TEST(InlineData, TheRoutinesCodeShowsHowManyBytesFollowItsCalls) {
    const std::vector<RoutineCase> cases = {
        {"a plain routine", {0x3E, 0x01, 0xC9}, {}},
        {"one that saves and restores HL around its work", {0xE5, 0x21, 0x00, 0x40, 0x7E, 0xE1, 0xC9}, {}},
        // EX (SP),HL; INC HL; INC HL; EX (SP),HL; RET
        {"a fixed count, taken with EX (SP),HL", {0xE3, 0x23, 0x23, 0xE3, 0xC9}, {InlineKind::Count, 2}},
        // POP HL; LD A,(HL); INC HL; JP (HL)
        {"a fixed count, taken with POP HL and left through JP (HL)", {0xE1, 0x7E, 0x23, 0xE9}, {InlineKind::Count, 1}},
        // EX (SP),HL; loop: LD A,(HL); INC HL; OR A; JR NZ,loop; EX (SP),HL; RET
        {"a zero-terminated text", {0xE3, 0x7E, 0x23, 0xB7, 0x20, 0xFB, 0xE3, 0xC9}, {InlineKind::UntilByte, 0}},
        // POP HL; loop: LD A,(HL); INC HL; CP '$'; JR NZ,loop; JP (HL)
        {"a text ended by $", {0xE1, 0x7E, 0x23, 0xFE, 0x24, 0x20, 0xFA, 0xE9}, {InlineKind::UntilByte, '$'}},
        // EX (SP),HL; loop: LD A,(HL); INC HL; OR A; JP P,loop; EX (SP),HL; RET
        {"a text ended by bit 7", {0xE3, 0x7E, 0x23, 0xB7, 0xF2, 0x01, 0x00, 0xE3, 0xC9}, {InlineKind::UntilBit7, 0}},
        // EX (SP),HL; CALL print (HL over a zero-terminated text); EX (SP),HL; RET;
        // print: LD A,(HL); INC HL; OR A; RET Z; CP 0Ah; JR Z,print; JR print
        {"a text printed by a routine it calls with the pointer",
         {0xE3, 0xCD, 0x06, 0x00, 0xE3, 0xC9, 0x7E, 0x23, 0xB7, 0xC8, 0xFE, 0x0A, 0x28, 0xF8, 0x18, 0xF6},
         {InlineKind::UntilByte, 0}},
        // The same, the routine returning on '$' and on zero:
        // print: LD A,(HL); INC HL; CP '$'; RET Z; CP 0; RET Z; JR print
        {"a text printed up to $ or zero",
         {0xE3, 0xCD, 0x06, 0x00, 0xE3, 0xC9, 0x7E, 0x23, 0xFE, 0x24, 0xC8, 0xFE, 0x00, 0xC8, 0x18, 0xF6},
         {InlineKind::UntilByte, 0, '$'}},
        // POP HL; LD (4000h),HL; LD SP,8000h; JP 0: keeps where the bytes are
        {"an error routine that keeps the address of its message",
         {0xE1, 0x22, 0x00, 0x40, 0x31, 0x00, 0x80, 0xC3, 0x00, 0x00}, {InlineKind::Unknown}},
        // Six instructions of work, then POP HL; INC HL; PUSH HL; RET: taken too late to be believed
        {"a return address taken after the routine's first instructions",
         {0x3E, 0x01, 0x3E, 0x02, 0x3E, 0x03, 0x3E, 0x04, 0x3E, 0x05, 0x3E, 0x06, 0x3E, 0x07, 0xE1, 0x23, 0xE5, 0xC9},
         {}},
    };
    for (const RoutineCase& c : cases) {
        const LoadedImage image = ImageOf(c.routine);
        const InlineArguments found = ReadInlineArguments(image, {}, 0);
        EXPECT_EQ(static_cast<int>(found.kind), static_cast<int>(c.expected.kind)) << c.what;
        EXPECT_EQ(found.value, c.expected.value) << c.what;
        EXPECT_EQ(found.orByte, c.expected.orByte) << c.what;
    }
}

TEST(InlineData, TheBytesAfterACallAreCountedOrScannedUpToTheirTerminator) {
    const LoadedImage image = ImageOf({'H', 'I', 0x00, 0xC9, 'A', 'B' | 0x80, 0xC9});
    EXPECT_EQ(AfterInline(image, {InlineKind::None}, 0), 0u);
    EXPECT_EQ(AfterInline(image, {InlineKind::Count, 2}, 0), 2u);
    EXPECT_EQ(AfterInline(image, {InlineKind::UntilByte, 0}, 0), 3u);
    EXPECT_EQ(AfterInline(image, {InlineKind::UntilBit7}, 4), 6u);
    // A count or a terminator beyond the image, and an unknown count: the flow stops.
    EXPECT_EQ(AfterInline(image, {InlineKind::Count, 9}, 0), std::nullopt);
    EXPECT_EQ(AfterInline(image, {InlineKind::UntilByte, '$'}, 0), std::nullopt);
    EXPECT_EQ(AfterInline(image, {InlineKind::UntilByte, '$', 0}, 0), 3u);
    EXPECT_EQ(AfterInline(image, {InlineKind::Unknown}, 0), std::nullopt);
}

TEST(InlineData, AFlowGoesOnAfterTheTextOfAPrintCallAndStopsAfterAnUnknownOne) {
    // 0: CALL 10h; "OK",0; CALL 20h; 8: RET (after an unknown count: not reached)
    // 10h: EX (SP),HL; loop: LD A,(HL); INC HL; OR A; JR NZ,loop; EX (SP),HL; RET
    // 20h: POP HL; LD (4000h),HL; JP 0
    std::vector<std::uint8_t> bytes(0x28, 0xFF);
    const std::vector<std::uint8_t> main{0xCD, 0x10, 0x00, 'O', 'K', 0x00, 0xCD, 0x20, 0x00, 0xC9};
    const std::vector<std::uint8_t> print{0xE3, 0x7E, 0x23, 0xB7, 0x20, 0xFB, 0xE3, 0xC9};
    const std::vector<std::uint8_t> error{0xE1, 0x22, 0x00, 0x40, 0xC3, 0x00, 0x00};
    std::copy(main.begin(), main.end(), bytes.begin());
    std::copy(print.begin(), print.end(), bytes.begin() + 0x10);
    std::copy(error.begin(), error.end(), bytes.begin() + 0x20);
    const LoadedImage image = ImageOf(bytes);
    const std::uint16_t entries[] = {0};
    {
        CodeMap map(image);
        InlineRoutines routines(image, {});
        TraceFlows(image, {}, entries, map, &routines);
        EXPECT_EQ(map.Use(3), ByteUse::Data);
        EXPECT_EQ(map.Use(5), ByteUse::Data);
        EXPECT_EQ(map.Use(6), ByteUse::InstructionStart);
        EXPECT_EQ(map.Use(9), ByteUse::Unknown);
    }
    {
        // What the user tells stands before what the code shows.
        CodeMap map(image);
        InlineRoutines routines(image, {});
        routines.Tell(0x20, {InlineKind::Count, 0});
        TraceFlows(image, {}, entries, map, &routines);
        EXPECT_EQ(map.Use(9), ByteUse::InstructionStart);
    }
    {
        // Without the routines every call returns to the next byte, as before.
        CodeMap map(image);
        TraceFlows(image, {}, entries, map);
        EXPECT_EQ(map.Use(3), ByteUse::InstructionStart);
    }
}

TEST(InlineData, ACallToAddressZeroOutsideTheImageIsAResetThatDoesNotComeBack) {
    // At 100h: LD C,0; CALL 0; "Bye"
    const LoadedImage image = ImageOf({0x0E, 0x00, 0xCD, 0x00, 0x00, 'B', 'y', 'e'}, 0x100);
    CodeMap map(image);
    InlineRoutines routines(image, {});
    const std::uint16_t entries[] = {0x100};
    TraceFlows(image, {}, entries, map, &routines);
    EXPECT_EQ(map.Use(0x105), ByteUse::Unknown);
}

}  // namespace
}  // namespace vexa::disasm
