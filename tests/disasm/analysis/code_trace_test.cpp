// Following the flow through an image in memory: what a trusted entry
// marks, and which candidates hold up.
#include <gtest/gtest.h>

#include <vector>

#include "disasm/analysis/code_trace.h"
#include "rom_image.h"

namespace vexa::disasm {
namespace {

LoadedImage ImageOf(std::vector<std::uint8_t> bytes, std::uint32_t start = 0) {
    LoadedImage image;
    image.start = start;
    image.bytes = std::move(bytes);
    return image;
}

std::vector<ByteUse> UsesOf(const CodeMap& map) {
    std::vector<ByteUse> uses;
    for (std::uint32_t a = map.Start(); a < map.End(); ++a) uses.push_back(map.Use(a));
    return uses;
}

constexpr ByteUse S = ByteUse::InstructionStart;
constexpr ByteUse P = ByteUse::InstructionPart;
constexpr ByteUse U = ByteUse::Unknown;
constexpr ByteUse D = ByteUse::Data;

TEST(CodeTrace, TrustedFlowsFollowJumpsCallsAndRestartsAndStopWhereTheyMust) {
    // 0: CALL 8; JR +2 (to 7); FF FF; 7: RET; 8: RST 10h; RET ... 10h: LD A,1; JP 0
    std::vector<std::uint8_t> bytes(0x16, 0xFF);
    const std::vector<std::uint8_t> code{0xCD, 0x08, 0x00, 0x18, 0x02, 0xFF, 0xFF, 0xC9, 0xD7, 0xC9};
    std::copy(code.begin(), code.end(), bytes.begin());
    const std::vector<std::uint8_t> restart{0x3E, 0x01, 0xC3, 0x00, 0x00};
    std::copy(restart.begin(), restart.end(), bytes.begin() + 0x10);
    const LoadedImage image = ImageOf(bytes);
    CodeMap map(image);
    const std::uint16_t entries[] = {0};
    EXPECT_EQ(TraceFlows(image, {}, entries, map), 7);
    const std::vector<ByteUse> expected{S, P, P, S, P, U, U, S, S, S, U, U, U, U, U, U, S, P, S, P, P, U};
    EXPECT_EQ(UsesOf(map), expected);
}

TEST(CodeTrace, TrustedFlowsGoOnAfterAnUndocumentedPrefixedInstruction) {
    // LD IYH,D (FD 62); INC A; RET: the notation has no form for the first,
    // the processor runs on after it.
    const LoadedImage image = ImageOf({0xFD, 0x62, 0x3C, 0xC9, 0x00});
    CodeMap map(image);
    const std::uint16_t entries[] = {0};
    EXPECT_EQ(TraceFlows(image, {}, entries, map), 3);
    EXPECT_EQ(UsesOf(map), (std::vector<ByteUse>{S, P, S, S, U}));
}

TEST(CodeTrace, TrustedFlowsStopAtDataGapsAndOverlaps) {
    // 0: LD A,1; LD B,2 -- named data at 2; the flow keeps what it decoded.
    LoadedImage image = ImageOf({0x3E, 0x01, 0x06, 0x02, 0xC9});
    CodeMap map(image);
    map.MarkData(2, 4);
    const std::uint16_t entries[] = {0};
    TraceFlows(image, {}, entries, map);
    EXPECT_EQ(UsesOf(map), (std::vector<ByteUse>{S, P, D, D, U}));

    // A gap in the loaded bytes cuts the instruction before it.
    LoadedImage gapped = ImageOf({0x00, 0x21, 0x34, 0x12, 0xC9});
    gapped.loaded = {true, true, true, false, true};
    CodeMap gappedMap(gapped);
    TraceFlows(gapped, {}, entries, gappedMap);
    EXPECT_EQ(UsesOf(gappedMap), (std::vector<ByteUse>{S, U, U, U, U}));

    // No flow runs on after RETI or RETN, though the decoder leaves them open.
    for (const std::uint8_t second : {0x4D, 0x45}) {
        const LoadedImage handler = ImageOf({0xED, second, 0x3E, 0x01});
        CodeMap handlerMap(handler);
        TraceFlows(handler, {}, entries, handlerMap);
        EXPECT_EQ(UsesOf(handlerMap), (std::vector<ByteUse>{S, P, U, U})) << int{second};
    }
}

TEST(CodeTrace, CandidatesAreTakenWholeOrNotAtAll) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint16_t entry;
        CandidateVerdict verdict;
    };
    // Every image has named data at 0x10-0x13 and a known instruction
    // (LD HL,nn) at 0x14.
    const std::vector<Case> cases{
        {"a routine that returns", {0x3E, 0x05, 0x3D, 0x20, 0xFD, 0xC9}, 0, CandidateVerdict::Accepted},
        {"a routine that jumps to known code", {0x3E, 0x05, 0xC3, 0x14, 0x00}, 0, CandidateVerdict::Accepted},
        {"a known instruction", {}, 0x14, CandidateVerdict::Known},
        {"outside the image", {}, 0x40, CandidateVerdict::NotInImage},
        {"bytes that are no instruction", {0x00, 0xED, 0x00, 0xC9}, 0, CandidateVerdict::NoInstruction},
        {"a flow into named data", {0x00, 0xC3, 0x11, 0x00}, 0, CandidateVerdict::IntoData},
        {"a conditional branch into named data", {0x20, 0x0E, 0xC9}, 0, CandidateVerdict::IntoData},
        {"a jump into the middle of a known instruction", {0xC3, 0x16, 0x00}, 0, CandidateVerdict::Misaligned},
        // The known LD HL,nn at 14h is a skip byte (DB 21H) that hides the
        // instruction at 15h from the flow that runs through it.
        {"a jump to the instruction a skip byte hides", {0xC3, 0x15, 0x00}, 0, CandidateVerdict::Accepted},
        {"a jump into the middle of its own instruction", {0x18, 0xFF}, 0, CandidateVerdict::Misaligned},
        // Its own skip bytes: LD A,1; DB 21H; LD A,2; RET with a jump to the
        // hidden LD A,2 found after, and before, the flow that runs into the 21H.
        {"a jump to what its own skip byte hides", {0x3E, 0x01, 0x28, 0x01, 0x21, 0x3E, 0x02, 0xC9}, 0,
         CandidateVerdict::Accepted},
        {"a flow into its own skip byte", {0x18, 0x03, 0x3E, 0x01, 0x21, 0x3E, 0x02, 0x20, 0xF9, 0xC9}, 0,
         CandidateVerdict::Accepted},
        {"a fill of one value", {0x00, 0x00, 0x00, 0x00, 0xC9}, 0, CandidateVerdict::SameByteRun},
        {"a fill across instructions", {0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0xC9}, 0, CandidateVerdict::SameByteRun},
        {"a nibble moved by four shifts", {0x3E, 0x10, 0x29, 0x29, 0x29, 0x29, 0xC9}, 0, CandidateVerdict::Accepted},
        {"a multiplication by 32 in five shifts", {0x87, 0x87, 0x87, 0x87, 0x87, 0xC9}, 0, CandidateVerdict::Accepted},
        {"seven shifts after a load of the same value", {0x3E, 0x87, 0x87, 0x87, 0x87, 0x87, 0x87, 0x87, 0xC9}, 0,
         CandidateVerdict::SameByteRun},
        {"a fill of a one-byte instruction", {0xE5, 0xE5, 0xE5, 0xE5, 0xE5, 0xE5, 0xE5, 0xE5, 0xC9}, 0,
         CandidateVerdict::SameByteRun},
        {"a handler that ends in RETI before bytes that are none", {0xED, 0x4D, 0xED, 0x00}, 0,
         CandidateVerdict::Accepted},
        {"a text", {'L', 'O', 'A', 'D', ' ', 'B', 'I', 'O', 'S', 0xC9}, 0, CandidateVerdict::TextLike},
        {"a word of text among code", {0x3E, 'D', 'R', 'I', 'V', 'E', ' ', 0xD3, 0x10, 0xC9}, 0,
         CandidateVerdict::TextLike},
        {"cleared and erased bytes", {0x00, 0x3E, 0x01, 0xFF, 0x3C, 0xC9}, 0, CandidateVerdict::ErasedLike},
        {"a flow that falls into the end of the image", {}, 0x17, CandidateVerdict::RunsOffImage},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(0x18, 0xC9);
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin());
        bytes[0x14] = 0x21;
        bytes[0x17] = 0x00;  // NOP: the last byte, the flow runs past it
        const LoadedImage image = ImageOf(bytes);
        CodeMap map(image);
        map.MarkData(0x10, 0x14);
        map.MarkInstruction(0x14, 3);
        const std::vector<ByteUse> before = UsesOf(map);
        EXPECT_EQ(TryCandidate(image, {}, c.entry, map), c.verdict) << c.what;
        if (c.verdict != CandidateVerdict::Accepted) {
            EXPECT_EQ(UsesOf(map), before) << c.what;
        } else {
            EXPECT_EQ(map.Use(c.entry), ByteUse::InstructionStart) << c.what;
            // Marked beyond its first instruction, whatever that one's length.
            EXPECT_NE(map.Use(1), ByteUse::Unknown) << c.what;
        }
    }
}

TEST(CodeTrace, CandidatesOfOneTrialStandOrFallTogether) {
    // 0: LD A,1; RET. 3: INC A; RET. 5: no instruction.
    const LoadedImage image = ImageOf({0x3E, 0x01, 0xC9, 0x3C, 0xC9, 0xED, 0x00, 0xC9, 0xC9, 0xC9});
    CodeMap map(image);
    CandidateTrials trials(image, {});
    const std::uint16_t withBad[] = {0, 5};
    EXPECT_EQ(trials.Try(withBad, map), CandidateVerdict::NoInstruction);
    EXPECT_EQ(UsesOf(map), std::vector<ByteUse>(10, U));
    const std::uint16_t good[] = {0, 3};
    EXPECT_EQ(trials.Try(good, map), CandidateVerdict::Accepted);
    EXPECT_EQ(UsesOf(map), (std::vector<ByteUse>{S, P, S, S, S, U, U, U, U, U}));
    EXPECT_EQ(trials.Try(good, map), CandidateVerdict::Known);

    // Taking back the later marks leaves the earlier ones.
    const std::size_t marked = map.MarkedStarts().size();
    map.MarkInstruction(5, 2);
    map.MarkInstruction(7, 1);
    map.TakeBack(marked);
    EXPECT_EQ(UsesOf(map), (std::vector<ByteUse>{S, P, S, S, S, U, U, U, U, U}));
    EXPECT_EQ(map.MarkedStarts().size(), marked);
}

TEST(CodeTrace, FromEveryTrueEntryTheWholeCodeOfARomImageAndNoData) {
    for (const std::uint64_t seed : {1u, 14u}) {
        const bench::RomImage rom = bench::MakeRomImage(65536, seed);
        const LoadedImage image = ImageOf(rom.bytes);
        CodeMap map(image);
        for (const bench::RomPart& part : rom.parts) {
            if (part.kind != bench::RomPartKind::Code) map.MarkData(part.first, part.end);
        }
        std::vector<std::uint16_t> entries;
        for (const bench::RomEntry& entry : rom.entries) entries.push_back(entry.address);
        TraceFlows(image, {}, entries, map);
        std::vector<bool> shown(rom.bytes.size());
        for (std::uint32_t a = 0; a < rom.bytes.size(); ++a) {
            shown[a] = map.Use(a) == ByteUse::InstructionStart || map.Use(a) == ByteUse::InstructionPart;
            if (rom.truth[a] == bench::ByteTruth::InstructionStart) {
                ASSERT_EQ(map.Use(a), ByteUse::InstructionStart) << "seed " << seed << " at " << a;
            }
        }
        const bench::CodeShares shares = bench::SharesShownAsCode(rom, shown);
        EXPECT_EQ(shares.codeFound, 1.0) << "seed " << seed;
        EXPECT_EQ(shares.dataShownAsCode, 0.0) << "seed " << seed;
    }
}

}  // namespace
}  // namespace vexa::disasm
