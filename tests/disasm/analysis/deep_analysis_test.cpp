// The deeper code analysis: each kind of candidate taken when it holds up
// and left alone when it does not, and the share of a ROM's code it finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "disasm/analysis/deep_analysis.h"
#include "rom_image.h"

namespace vexa::disasm {
namespace {

// Leaves `loaded` empty, which stands for an image without gaps; the random test below fills it in
// for every second image. The bytes arrive by value and are moved on, so a caller can hand over a
// temporary without a copy.
LoadedImage ImageOf(std::vector<std::uint8_t> bytes, std::uint32_t start) {
    LoadedImage image;
    image.start = start;
    image.bytes = std::move(bytes);
    return image;
}

// Bytes at their addresses, the rest of the image filled with `fill`.
struct Placed {
    // An address as the processor sees it, not an offset; Build subtracts the image's start from
    // it.
    std::uint32_t address;
    std::vector<std::uint8_t> bytes;
};

// Pieces are copied in order, so a later one wins where two overlap. The copy checks no bounds:
// each piece must begin at or after `start` and end within `size` bytes. A piece for 4040h in an
// image at 4000h lands at index 40h.
LoadedImage Build(std::uint32_t start, std::size_t size, std::uint8_t fill, const std::vector<Placed>& placed) {
    std::vector<std::uint8_t> bytes(size, fill);
    for (const Placed& p : placed) std::copy(p.bytes.begin(), p.bytes.end(), bytes.begin() + (p.address - start));
    return ImageOf(std::move(bytes), start);
}

// A snapshot that later marks in the map do not change. Index 0 is the image's start address, so
// the use of address a is at a - Start(). The counter is wider than 16 bits because End() of an
// image that reaches the top of memory is 10000h.
std::vector<ByteUse> UsesOf(const CodeMap& map) {
    std::vector<ByteUse> uses;
    for (std::uint32_t a = map.Start(); a < map.End(); ++a) uses.push_back(map.Use(a));
    return uses;
}

// Data and Unknown both give false, so this alone cannot tell a byte judged to be data from one
// not judged at all.
bool IsCode(const CodeMap& map, std::uint32_t address) {
    return map.Use(address) == ByteUse::InstructionStart || map.Use(address) == ByteUse::InstructionPart;
}

// One flag per byte from the image's start. The ROM images below start at 0, so the index is also
// the address and lines up with the truth that comes with the image.
std::vector<bool> CodeOf(const CodeMap& map) {
    std::vector<bool> code;
    for (std::uint32_t a = map.Start(); a < map.End(); ++a) code.push_back(IsCode(map, a));
    return code;
}

// The trusted flow from `entry`, then the analysis; the map before it too.
struct Analysed {
    // The map as it stands after both steps; `traced` is what the flow alone had marked.
    CodeMap map;
    std::vector<ByteUse> traced;
    DeepFindings findings;
};

// The snapshot has to be taken between the two calls, since FindMoreCode marks the same map. Tests
// that expect nothing to be found compare the final map with `traced`, which also catches marks
// left behind by a candidate that failed.
Analysed Analyse(const LoadedImage& image, std::uint16_t entry) {
    CodeMap map(image);
    const std::uint16_t entries[] = {entry};
    TraceFlows(image, {}, entries, map);
    std::vector<ByteUse> traced = UsesOf(map);
    DeepFindings findings = FindMoreCode(image, {}, map);
    return {std::move(map), std::move(traced), std::move(findings)};
}

constexpr std::uint8_t kRet = 0xC9;
// FFh is also the opcode of RST 38h, so a flow that runs into this fill still decodes. Cases that
// need bytes with no instruction use kNoInstruction instead.
constexpr std::uint8_t kErased = 0xFF;
// Bytes that decode to no instruction: a flow that reaches them fails.
const std::vector<std::uint8_t> kNoInstruction{0xED, 0x00, 0xED, 0x00};

// Besides address 0, which the flow already knows, there are eight places to try: the seven
// restarts 08h to 38h and the non-maskable interrupt at 66h. Three hold code and five are erased,
// which gives the 3 and 5 expected below.
TEST(DeepAnalysis, VectorsOfAnImageAtZeroAreTriedEachOnItsOwn) {
    // 0: JP 40h, 40h: RET. 08h: LD A,(HL); INC HL; RET. 38h: JP 50h, 50h:
    // EI; RETI. 66h: RETN. The other restarts hold the erased bytes.
    const std::vector<Placed> placed{{0x00, {0xC3, 0x40, 0x00}}, {0x08, {0x7E, 0x23, kRet}},
                                     {0x38, {0xC3, 0x50, 0x00}}, {0x40, {kRet}},
                                     {0x50, {0xFB, 0xED, 0x4D}},  {0x66, {0xED, 0x45}}};
    const Analysed atZero = Analyse(Build(0, 0x70, kErased, placed), 0);
    EXPECT_EQ(atZero.findings.vectors, 3);
    EXPECT_EQ(atZero.findings.rejected, 5) << "the five erased restarts";
    // 50h is no vector itself; it is marked because the jump at 38h leads there.
    for (const std::uint32_t address : {0x08u, 0x38u, 0x50u, 0x66u}) {
        EXPECT_EQ(atZero.map.Use(address), ByteUse::InstructionStart) << address;
    }
    // 53h and 68h are the bytes right after the RETI and the RETN. They stay unknown only if the
    // flow ends at those instructions instead of running on into the fill.
    for (const std::uint32_t address : {0x10u, 0x18u, 0x30u, 0x53u, 0x68u}) {
        EXPECT_EQ(atZero.map.Use(address), ByteUse::Unknown) << address;
    }

    // An image that ends before the last vectors: those are not tried.
    const LoadedImage shortImage = Build(0, 0x40, kErased, {placed.begin(), placed.begin() + 3});
    // In these 40h bytes 66h does not exist, so seven places are tried and neither count includes
    // it. The vector at 38h still counts although its jump to 50h now leaves the image: a jump out
    // of the image does not turn a candidate down.
    const Analysed cut = Analyse(shortImage, 0);
    EXPECT_EQ(cut.findings.vectors, 2);
    EXPECT_EQ(cut.findings.rejected, 5);

    // The same bytes elsewhere hold no vectors.
    std::vector<Placed> moved = placed;
    // Only the addresses move. The jump at the start is rewritten to 8040h so that the trusted
    // flow still reaches its RET; the one at 8038h keeps its old target, as nothing should try it.
    for (Placed& p : moved) p.address += 0x8000;
    moved[0].bytes = {0xC3, 0x40, 0x80};
    const Analysed elsewhere = Analyse(Build(0x8000, 0x70, kErased, moved), 0x8000);
    EXPECT_EQ(elsewhere.findings.vectors, 0);
    EXPECT_EQ(UsesOf(elsewhere.map), elsewhere.traced);
}

// A dispatcher at 4000h reads a code address from the table at 400Dh:
// LD HL,400Dh; ADD A,A; LD E,A; LD D,0; ADD HL,DE; LD A,(HL); INC HL;
// LD H,(HL); LD L,A; JP (HL). Routines (LD A,n; RET) at 4040h, 4048h and
// 4050h; erased bytes elsewhere.
const std::vector<std::uint8_t> kDispatcher{0x21, 0x0D, 0x40, 0x87, 0x5F, 0x16, 0x00,
                                            0x19, 0x7E, 0x23, 0x66, 0x6F, 0xE9};
// The dispatcher is 13 bytes long, so the table begins right behind its JP (HL). It doubles A and
// adds it to this address: with A = 1 it reads the word at 400Fh, which in most cases below is 48h
// 40h, the routine at 4048h.
constexpr std::uint32_t kTable = 0x400D;

TEST(DeepAnalysis, TablesOfCodeAddressesAreTakenWhereADispatcherReadsThem) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> code;  // at 4000h
        std::vector<std::uint8_t> table;
        // The address after the last byte of the table, holes inside it included: three words from
        // 400Dh end at 4013h.
        std::uint32_t tableEnd;  // 0: no table
        // Routines that must be marked. Any of the three that is not listed must stay unknown, so
        // a table that ends early may not pull in what lies behind it.
        std::vector<std::uint32_t> routines;
    };
    // LD HL,400Dh; CALL 4070h (RET); RET: the words are read, not jumped through.
    const std::vector<std::uint8_t> printer{0x21, 0x0D, 0x40, 0xCD, 0x70, 0x40, kRet};
    const std::vector<Case> cases{
        {"three routines", kDispatcher, {0x40, 0x40, 0x48, 0x40, 0x50, 0x40}, 0x4013, {0x4040, 0x4048, 0x4050}},
        {"two words are the least", kDispatcher, {0x40, 0x40, 0x48, 0x40}, 0x4011, {0x4040, 0x4048}},
        {"one word is too few", kDispatcher, {0x40, 0x40}, 0, {}},
        {"the table ends before a word that leads to no code",
         kDispatcher,
         {0x40, 0x40, 0x48, 0x40, 0x60, 0x40},
         0x4011,
         {0x4040, 0x4048}},
        {"words whose targets are no code", kDispatcher, {0x60, 0x40, 0x62, 0x40}, 0, {}},
        {"a fill of one byte that names a routine", kDispatcher, {0x40, 0x40, 0x40, 0x40}, 0, {}},
        {"text whose words name routines, read by a call", printer, {'@', '@', 'H', '@', 'P', '@'}, 0, {}},
        {"a hole: a word that names no byte of the image", kDispatcher, {0x40, 0x40, 0x00, 0xF0, 0x48, 0x40}, 0x4013,
         {0x4040, 0x4048}},
        {"holes at the end are not the table's", kDispatcher, {0x40, 0x40, 0x48, 0x40, 0x00, 0xF0}, 0x4011,
         {0x4040, 0x4048}},
        {"three holes in a row are too many", kDispatcher, {0x40, 0x40, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0x48, 0x40}, 0, {}},
        // LD HL,400Dh; LD (4078h),HL; JP 4020h: the dispatcher at 4020h
        // reads the table's address from the variable.
        {"the table's address kept in a variable", {0x21, 0x0D, 0x40, 0x22, 0x78, 0x40, 0xC3, 0x20, 0x40},
         {0x40, 0x40, 0x48, 0x40}, 0x4011, {0x4040, 0x4048}},
        {"another variable", {0x21, 0x0D, 0x40, 0x22, 0x7A, 0x40, 0xC3, 0x20, 0x40}, {0x40, 0x40, 0x48, 0x40}, 0, {}},
    };
    // LD HL,(4078h) and the dispatcher after its first instruction.
    std::vector<std::uint8_t> variableDispatcher{0x2A, 0x78, 0x40};
    // The first three bytes of kDispatcher, LD HL,400Dh, give way to LD HL,(4078h); the rest is
    // the same code. It is placed in each image, but only the two cases that jump to 4020h reach
    // it. The variable itself holds erased bytes, so the table's address can come only from the
    // store that the code makes.
    variableDispatcher.insert(variableDispatcher.end(), kDispatcher.begin() + 3, kDispatcher.end());
    for (const Case& c : cases) {
        // 4060h holds two pairs of bytes that are no instruction, so the words 4060h and 4062h
        // both lead to a candidate that fails.
        const LoadedImage image = Build(0x4000, 0x80, kErased,
                                        {{0x4000, c.code},
                                         {kTable, c.table},
                                         {0x4020, variableDispatcher},
                                         {0x4040, {0x3E, 0x01, kRet}},
                                         {0x4048, {0x3E, 0x02, kRet}},
                                         {0x4050, {0x3E, 0x03, kRet}},
                                         {0x4060, kNoInstruction},
                                         {0x4070, {kRet}}});
        const Analysed result = Analyse(image, 0x4000);
        // Without a table nothing at all may change, not even for a word that names a good
        // routine: in the case with a single word, 4040h stays unknown too.
        if (c.tableEnd == 0) {
            EXPECT_TRUE(result.findings.tables.empty()) << c.what;
            EXPECT_EQ(UsesOf(result.map), result.traced) << c.what;
            continue;
        }
        ASSERT_EQ(result.findings.tables.size(), 1u) << c.what;
        EXPECT_EQ(result.findings.tables[0].first, kTable) << c.what;
        EXPECT_EQ(result.findings.tables[0].end, c.tableEnd) << c.what;
        // Holes count as entries. In the case with one hole the table runs from 400Dh to 4013h,
        // which makes three entries although only two routines come of it.
        EXPECT_EQ(result.findings.pointerEntries, static_cast<int>(c.tableEnd - kTable) / 2) << c.what;
        // Stops at 4020h, where the second dispatcher lies. The bytes between the table's end and
        // there must stay unknown, so holes or bad words after the end are not marked as data.
        for (std::uint32_t a = kTable; a < 0x4020; ++a) {
            EXPECT_EQ(result.map.Use(a), a < c.tableEnd ? ByteUse::Data : ByteUse::Unknown) << c.what << " at " << a;
        }
        for (const std::uint32_t routine : {0x4040u, 0x4048u, 0x4050u}) {
            const bool listed = std::find(c.routines.begin(), c.routines.end(), routine) != c.routines.end();
            EXPECT_EQ(result.map.Use(routine), listed ? ByteUse::InstructionStart : ByteUse::Unknown)
                << c.what << " at " << routine;
        }
        EXPECT_EQ(result.map.Use(0x4060), ByteUse::Unknown) << c.what;
    }
}

// The trusted flow is a lone RET at 4000h and nothing refers to the rows, so they can be found
// only by their own shape. Taken together, the cases ask for at least three rows that hold: three
// with a bad one give nothing, four with a bad one give three.
TEST(DeepAnalysis, RowsOfJumpsAreJudgedOneByOne) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> rows;  // at 4010h
        // Rows expected to stand, 0 for none. The loop below walks this many rows from 4010h
        // without a break, so a case with a bad row between good ones does not fit here and is
        // tested separately after the loop.
        int jumpRows;
    };
    const std::vector<Case> cases{
        {"three rows", {0xC3, 0x40, 0x40, 0xC3, 0x48, 0x40, 0xC3, 0x50, 0x40}, 3},
        {"of three rows, one whose target is no code", {0xC3, 0x40, 0x40, 0xC3, 0x60, 0x40, 0xC3, 0x50, 0x40}, 0},
        {"two rows are too few", {0xC3, 0x40, 0x40, 0xC3, 0x48, 0x40}, 0},
    };
    for (const Case& c : cases) {
        const LoadedImage image = Build(0x4000, 0x80, kErased,
                                        {{0x4000, {kRet}},
                                         {0x4010, c.rows},
                                         {0x4040, {0x3E, 0x01, kRet}},
                                         {0x4048, {0x3E, 0x02, kRet}},
                                         {0x4050, {0x3E, 0x03, kRet}},
                                         {0x4060, kNoInstruction}});
        const Analysed result = Analyse(image, 0x4000);
        EXPECT_EQ(result.findings.jumpRows, c.jumpRows) << c.what;
        EXPECT_EQ(result.findings.jumpTables, c.jumpRows > 0 ? 1 : 0) << c.what;
        if (c.jumpRows == 0) {
            // The good rows go as well when too few remain, and with them their targets: 4040h and
            // 4048h stay unknown.
            EXPECT_EQ(UsesOf(result.map), result.traced) << c.what;
            continue;
        }
        for (std::uint32_t row = 0x4010; row < 0x4010 + 3 * static_cast<std::uint32_t>(c.jumpRows); row += 3) {
            EXPECT_EQ(result.map.Use(row), ByteUse::InstructionStart) << c.what << " at " << row;
            // The third byte of a row is the high half of its target, so this checks that the
            // whole instruction is marked and not just its opcode.
            EXPECT_EQ(result.map.Use(row + 2), ByteUse::InstructionPart) << c.what << " at " << row;
        }
        EXPECT_EQ(result.map.Use(0x4048), ByteUse::InstructionStart) << c.what;
    }
    // Of four rows, the one whose target is no code stays data; the others stand.
    const LoadedImage image = Build(0x4000, 0x80, kErased,
                                    {{0x4000, {kRet}},
                                     {0x4010, {0xC3, 0x40, 0x40, 0xC3, 0x60, 0x40, 0xC3, 0x48, 0x40, 0xC3, 0x50, 0x40}},
                                     {0x4040, {0x3E, 0x01, kRet}},
                                     {0x4048, {0x3E, 0x02, kRet}},
                                     {0x4050, {0x3E, 0x03, kRet}},
                                     {0x4060, kNoInstruction}});
    const Analysed result = Analyse(image, 0x4000);
    EXPECT_EQ(result.findings.jumpRows, 3);
    EXPECT_EQ(result.map.Use(0x4010), ByteUse::InstructionStart);
    // The row that was turned down is left Unknown, not marked Data, and the row behind it at
    // 4016h still counts.
    EXPECT_EQ(result.map.Use(0x4013), ByteUse::Unknown);
    EXPECT_EQ(result.map.Use(0x4016), ByteUse::InstructionStart);
    EXPECT_EQ(result.map.Use(0x4060), ByteUse::Unknown);
}

// The routine at 4040h can be reached only through the loaded value, so its mark shows whether the
// value was followed. The value must arrive unchanged: LD A,5 in between does no harm, while INC
// HL, LD H,A or EX DE,HL end the trail.
TEST(DeepAnalysis, AddressesLoadedIntoAPairAndJumpedThroughOrPushedAreTried) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> code;  // at 4000h
        bool found;
    };
    // A pushed address counts when a RET can take it as its return address; after POP DE it is
    // gone from the stack. A call is judged by what the called routine does: the bare RET at 4070h
    // keeps HL, the routine at 4008h loads it anew.
    const std::vector<Case> cases{
        {"LD HL,nn : JP (HL)", {0x21, 0x40, 0x40, 0xE9}, true},
        {"LD IX,nn : JP (IX)", {0xDD, 0x21, 0x40, 0x40, 0xDD, 0xE9}, true},
        {"LD HL,nn : LD A,5 : JP (HL)", {0x21, 0x40, 0x40, 0x3E, 0x05, 0xE9}, true},
        {"LD HL,nn : PUSH HL : RET", {0x21, 0x40, 0x40, 0xE5, kRet}, true},
        {"LD DE,nn : PUSH DE : JP to a RET", {0x11, 0x40, 0x40, 0xD5, 0xC3, 0x70, 0x40}, true},
        {"LD HL,nn : INC HL : JP (HL)", {0x21, 0x40, 0x40, 0x23, 0xE9}, false},
        {"LD HL,nn : LD H,A : JP (HL)", {0x21, 0x40, 0x40, 0x67, 0xE9}, false},
        {"LD HL,nn : EX DE,HL : JP (HL)", {0x21, 0x40, 0x40, 0xEB, 0xE9}, false},
        {"LD HL,nn : CALL a routine that keeps HL : JP (HL)", {0x21, 0x40, 0x40, 0xCD, 0x70, 0x40, 0xE9}, true},
        // 4008h: LD HL,0; RET
        {"LD HL,nn : CALL a routine that changes HL : JP (HL)",
         {0x21, 0x40, 0x40, 0xCD, 0x08, 0x40, 0xE9, 0x00, 0x21, 0x00, 0x00, kRet}, false},
        {"LD DE,nn : JP (HL)", {0x11, 0x40, 0x40, 0xE9}, false},
        {"LD HL,nn : PUSH HL : POP DE : RET", {0x21, 0x40, 0x40, 0xE5, 0xD1, kRet}, false},
        {"LD HL,nn : JP (HL) to no code", {0x21, 0x60, 0x40, 0xE9}, false},
        // JP 4003h; LD HL,nn; LD (4001h),HL; JP 4000h: the jump is set to nn.
        {"LD HL,nn : LD (operand of a JP),HL",
         {0xC3, 0x03, 0x40, 0x21, 0x40, 0x40, 0x22, 0x01, 0x40, 0xC3, 0x00, 0x40}, true},
        {"LD HL,nn : LD (nn),HL elsewhere", {0x21, 0x40, 0x40, 0x22, 0x71, 0x40, kRet}, false},
    };
    for (const Case& c : cases) {
        const LoadedImage image = Build(0x4000, 0x80, kErased,
                                        {{0x4000, c.code},
                                         {0x4040, {0x3E, 0x01, kRet}},
                                         {0x4060, kNoInstruction},
                                         {0x4070, {kRet}}});
        const Analysed result = Analyse(image, 0x4000);
        // Each case loads at most one address that could count, so the finding is 1 or 0.
        EXPECT_EQ(result.findings.loadedAddresses, c.found ? 1 : 0) << c.what;
        EXPECT_EQ(result.map.Use(0x4040), c.found ? ByteUse::InstructionStart : ByteUse::Unknown) << c.what;
        EXPECT_EQ(result.map.Use(0x4060), ByteUse::Unknown) << c.what;
    }
}

// RST 10h at 0 pushes 1, the address of its inline byte, and the routine raises that to 2 before
// it returns. The byte 3Eh counted from 2 leads to 40h; the next, 40h at address 3, is counted
// from 4 and leads to 44h.
TEST(DeepAnalysis, ARestartWhoseInlineByteLeadsToRoutinesMakesRelativeCalls) {
    // 0: four RST 10h, each followed by one byte; RET. 10h: EX (SP),HL;
    // INC HL; EX (SP),HL; RET (it passes over the byte). Counted from the
    // byte after it, each byte leads to 40h, 44h, 48h or 4Ch.
    const std::vector<std::uint8_t> calls{0xD7, 0x3E, 0xD7, 0x40, 0xD7, 0x42, 0xD7, 0x44, kRet};
    const std::vector<std::uint8_t> routine{0x3E, 0x01, kRet};
    const struct {
        const char* what;
        std::vector<Placed> routines;
        // When false, no target is marked, not even the three good ones: the bytes are judged
        // together as one habit of the restart.
        bool taken;
    } cases[] = {
        {"every byte leads to a routine", {{0x40, routine}, {0x44, routine}, {0x48, routine}, {0x4C, routine}}, true},
        {"one in four is too many to miss", {{0x40, routine}, {0x44, routine}, {0x48, routine}, {0x4C, kNoInstruction}},
         false},
    };
    for (const auto& c : cases) {
        std::vector<Placed> placed{{0x00, calls}, {0x10, {0xE3, 0x23, 0xE3, kRet}}};
        placed.insert(placed.end(), c.routines.begin(), c.routines.end());
        const LoadedImage image = Build(0, 0x60, kErased, placed);
        CodeMap map(image);
        // Analyse passes no InlineRoutines, so this test makes the two calls itself. The same
        // object goes to both, so that the flow and the analysis agree on which bytes follow a
        // restart inline.
        InlineRoutines routines(image, {});
        const std::uint16_t entries[] = {0};
        TraceFlows(image, {}, entries, map, &routines);
        const DeepFindings findings = FindMoreCode(image, {}, map, &routines);
        EXPECT_EQ(findings.relativeCalls, c.taken ? 4 : 0) << c.what;
        for (const std::uint32_t start : {0x40u, 0x44u, 0x48u}) {
            EXPECT_EQ(map.Use(start), c.taken ? ByteUse::InstructionStart : ByteUse::Unknown) << c.what << " at " << start;
        }
        // Holds in both cases: that the routine passes over the byte is enough to make it data,
        // wherever it leads. Decoded as code, 3Eh would be LD A,n and swallow the next RST 10h as
        // its operand.
        EXPECT_EQ(map.Use(0x01), ByteUse::Data) << c.what;
    }
}

// The gap begins right after the RET at 4006h. The two calls before it make 4020h and 4024h known,
// and calls to those are the evidence. Calls are counted, not different targets: the case that is
// taken calls 4020h twice and 4024h once.
TEST(DeepAnalysis, AGapAfterCodeIsTakenOnlyWithStrongEvidence) {
    // 4000h: CALL 4020h; CALL 4024h; RET: known. From 4007h: a routine that
    // no flow reaches, which calls known code three times (or twice), or a
    // table whose address bytes decode to calls on parity (no evidence).
    const std::vector<std::uint8_t> known{0xCD, 0x20, 0x40, 0xCD, 0x24, 0x40, kRet};
    const struct {
        const char* what;
        // The last case has its three calls too, but then jumps to 4038h. Sound code lies there,
        // yet no flow has reached it, so the gap is turned down.
        std::vector<std::uint8_t> gap;  // at 4007h
        bool taken;
    } cases[] = {
        {"three calls to known routines", {0x3E, 0x01, 0xCD, 0x20, 0x40, 0xCD, 0x24, 0x40, 0xCD, 0x20, 0x40, kRet}, true},
        {"two calls are too few", {0x3E, 0x01, 0xCD, 0x20, 0x40, 0xCD, 0x24, 0x40, 0x3C, 0x3C, 0x3C, kRet}, false},
        {"calls on parity and restarts", {0xEC, 0x20, 0x40, 0xE4, 0x24, 0x40, 0xFF, 0xEC, 0x20, 0x40, 0x3C, kRet}, false},
        {"a flow that leaves the gap for unknown bytes",
         {0xCD, 0x20, 0x40, 0xCD, 0x24, 0x40, 0xCD, 0x20, 0x40, 0xC3, 0x38, 0x40}, false},
    };
    for (const auto& c : cases) {
        const LoadedImage image = Build(0x4000, 0x40, kErased,
                                        {{0x4000, known}, {0x4007, c.gap}, {0x4020, {0x3E, 0x02, kRet}},
                                         {0x4024, {0x3E, 0x03, kRet}}, {0x4038, {0x3E, 0x04, kRet}}});
        const Analysed result = Analyse(image, 0x4000);
        EXPECT_EQ(result.findings.gaps, c.taken ? 1 : 0) << c.what;
        EXPECT_EQ(result.map.Use(0x4007), c.taken ? ByteUse::InstructionStart : ByteUse::Unknown) << c.what;
        // Must hold in each case: a trial that fails may not leave its marks at the jump's target.
        EXPECT_EQ(result.map.Use(0x4038), ByteUse::Unknown) << c.what;
    }
}

// The ones test the singular and the larger counts the plural. `tables` stays empty while
// pointerTables is 3, so the text has to come from the counts.
TEST(DeepAnalysis, FindingsReadAsOneLine) {
    DeepFindings findings;
    findings.vectors = 1;
    findings.pointerTables = 3;
    findings.pointerEntries = 41;
    findings.jumpTables = 1;
    findings.jumpRows = 17;
    findings.loadedAddresses = 12;
    findings.relativeCalls = 4;
    findings.gaps = 2;
    findings.rejected = 1;
    EXPECT_EQ(FindingsText(findings),
              "Deeper analysis: 1 vector, 3 tables of code addresses (41 entries), 1 jump table (17 rows), "
              "12 loaded addresses, 4 relative calls, 2 gaps; 1 candidate rejected");
    // Kinds with nothing found are still named, and zero takes the plural.
    EXPECT_EQ(FindingsText({}),
              "Deeper analysis: 0 vectors, 0 tables of code addresses (0 entries), 0 jump tables (0 rows), "
              "0 loaded addresses, 0 relative calls, 0 gaps; 0 candidates rejected");
}

// The remainders of i choose the kind of image, its start, the opcodes it is rich in, its gaps and
// the processor. The seed is fixed and mt19937 gives the same numbers everywhere, so an image
// number in a failure message is enough to build that image again.
TEST(DeepAnalysis, OnAnyBytesItKeepsWhatIsKnownAndMarksOnlyLoadedBytes) {
    // Random images of every size and place, some with many JP and LD rr,nn
    // opcodes, and ROM images; half of them with gaps of unloaded bytes; for
    // each processor.
    std::mt19937 random(20261216);
    DeepFindings found;  // over all images: each kind met at least once
    for (int i = 0; i < 300; ++i) {
        LoadedImage image;
        if (i % 5 == 4) {
            // A ROM image, with its tables and dispatchers, in part unloaded.
            image.bytes = bench::MakeRomImage(bench::kSmallestRomImage * (1 + i % 4), static_cast<std::uint64_t>(i)).bytes;
        } else {
            const std::size_t size = 1 + random() % (i % 10 == 0 ? 65536 : 2048);
            // The image must end at or below 10000h. The + 1 lets it touch the very top and keeps
            // the divisor from being zero: a size of 65536 leaves 1, so the start can only be 0.
            // Every third image starts at 0, since only there vectors are tried.
            image.start = i % 3 == 0 ? 0 : static_cast<std::uint32_t>(random() % (0x10000 - size + 1));
            image.bytes.resize(size);
            for (std::uint8_t& byte : image.bytes) {
                byte = static_cast<std::uint8_t>(random());
                // About one byte in four becomes a JP, which makes rows of jumps likely enough to
                // turn up by chance.
                if (i % 3 == 1 && random() % 4 == 0) byte = 0xC3;
                // Gives 01h, 11h or 21h, the opcodes of LD BC,nn, LD DE,nn and LD HL,nn. 31h, LD
                // SP,nn, is left out.
                if (i % 3 == 2 && random() % 4 == 0) byte = static_cast<std::uint8_t>(0x01 + 0x10 * (random() % 3));
            }
        }
        const std::size_t size = image.bytes.size();
        if (i % 2 == 0) {
            // About one byte in 64 counts as not loaded. For odd i the list stays empty.
            for (std::size_t k = 0; k < size; ++k) image.loaded.push_back(random() % 64 != 0);
        }
        // The cast relies on the values of Processor running from 0 to kProcessorCount - 1.
        const ProcessorSetting processor{static_cast<Processor>(i % kProcessorCount), false};
        CodeMap map(image);
        // The entry may fall on any byte of the image, an unloaded one included, and still fits in
        // 16 bits because the image ends by 10000h.
        const std::uint16_t entries[] = {static_cast<std::uint16_t>(image.start + random() % size)};
        TraceFlows(image, processor, entries, map);
        const std::vector<ByteUse> traced = UsesOf(map);
        const DeepFindings findings = FindMoreCode(image, processor, map);
        found.vectors += findings.vectors;
        found.pointerTables += findings.pointerTables;
        found.jumpTables += findings.jumpTables;
        found.loadedAddresses += findings.loadedAddresses;
        for (std::uint32_t a = map.Start(); a < map.End(); ++a) {
            const ByteUse use = map.Use(a);
            const ByteUse before = traced[a - map.Start()];
            // ASSERT leaves the test at the first wrong byte; EXPECT could print thousands of
            // lines for one bad image.
            if (before != ByteUse::Unknown) {
                ASSERT_EQ(use, before) << "image " << i << " at " << a;
            }
            if (use != ByteUse::Unknown) {
                ASSERT_TRUE(image.Holds(a)) << "image " << i << " at " << a;
            }
            // A table's end is exclusive. The check goes both ways: each byte of a reported table
            // is data, and no other byte is. That works because nothing here marks data before the
            // analysis and no InlineRoutines are passed.
            const bool inTable = std::any_of(findings.tables.begin(), findings.tables.end(),
                                             [&](const PointerTable& t) { return a >= t.first && a < t.end; });
            ASSERT_EQ(use == ByteUse::Data, inTable) << "image " << i << " at " << a;
        }
    }
    // Without these the checks in the loop could pass on images in which nothing was ever found.
    EXPECT_GT(found.vectors, 0);
    EXPECT_GT(found.pointerTables, 0);
    EXPECT_GT(found.jumpTables, 0);
    EXPECT_GT(found.loadedAddresses, 0);
}

TEST(DeepAnalysis, FindsMostCodeOfRomImagesAndShowsLittleDataAsCode) {
    // The flow from address 0 alone, then the analysis: per image, and over
    // all of them together.
    struct Size {
        std::size_t bytes;
        std::uint64_t seeds;  // 1 to seeds
    };
    // Twenty images in all. Each must meet the looser limits inside the loop, 90% and 2%; the
    // tighter ones at the end, 95% and 1%, apply to the bytes of all images together, where the
    // large images weigh most.
    constexpr Size kSizes[] = {{65536, 10}, {16384, 5}, {bench::kSmallestRomImage, 5}};
    std::size_t code = 0;
    std::size_t codeFound = 0;
    std::size_t data = 0;
    std::size_t dataShown = 0;
    for (const Size& size : kSizes) {
        for (std::uint64_t seed = 1; seed <= size.seeds; ++seed) {
            const bench::RomImage rom = bench::MakeRomImage(size.bytes, seed);
            const LoadedImage image = ImageOf(rom.bytes, 0);
            CodeMap map(image);
            const std::uint16_t start[] = {0};
            TraceFlows(image, {}, start, map);
            // Has to be worked out before FindMoreCode runs, as that adds to the same map.
            const bench::CodeShares alone = bench::SharesShownAsCode(rom, CodeOf(map));
            // The time is only printed. No limit is set on it, so a slow machine cannot fail the
            // test.
            const auto began = std::chrono::steady_clock::now();
            const DeepFindings findings = FindMoreCode(image, {}, map);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
            const bench::CodeShares deep = bench::SharesShownAsCode(rom, CodeOf(map));
            std::printf("%5zu bytes, seed %2llu: flow from 0 alone %5.1f%% of the code, %4.2f%% of the data; "
                        "with the analysis %5.1f%%, %4.2f%% (%.2f ms)\n  %s\n",
                        size.bytes, static_cast<unsigned long long>(seed), alone.codeFound * 100,
                        alone.dataShownAsCode * 100, deep.codeFound * 100, deep.dataShownAsCode * 100, ms,
                        FindingsText(findings).c_str());
            EXPECT_GT(deep.codeFound, alone.codeFound) << size.bytes << " bytes, seed " << seed;
            EXPECT_GE(deep.codeFound, 0.90) << size.bytes << " bytes, seed " << seed;
            EXPECT_LE(deep.dataShownAsCode, 0.02) << size.bytes << " bytes, seed " << seed;
            for (std::size_t a = 0; a < rom.truth.size(); ++a) {
                // Each byte adds one to `code` or `data` by its truth, and one to `codeFound` or
                // `dataShown` if the map shows it as code. A data byte shown as code thus counts
                // against the analysis, and a code byte it misses lowers the share found.
                const bool isCode = rom.truth[a] != bench::ByteTruth::Data;
                (isCode ? code : data) += 1;
                (isCode ? codeFound : dataShown) += IsCode(map, static_cast<std::uint32_t>(a)) ? 1 : 0;
            }
        }
    }
    const double codeShare = static_cast<double>(codeFound) / static_cast<double>(code);
    const double dataShare = static_cast<double>(dataShown) / static_cast<double>(data);
    std::printf("all images: %.2f%% of the code found, %.3f%% of the data shown as code\n", codeShare * 100,
                dataShare * 100);
    EXPECT_GE(codeShare, 0.95);
    EXPECT_LE(dataShare, 0.01);
}

TEST(DeepAnalysis, ASpectrumRomGainsItsRestartsAndInterruptHandlers) {
    // No truth comes with it: the share of the image shown as code is
    // printed, and what the analysis must add is what every such ROM has.
    std::ifstream in(std::string(VEXA_ROM_DIR) + "/opense.rom", std::ios::binary);
    // GTEST_SKIP returns from the test, so a machine without the ROM file reports a skip and not a
    // failure.
    if (!in) GTEST_SKIP() << "no Spectrum ROM installed";
    // The stream iterators read raw bytes and skip no white space; the empty braces stand for the
    // end of the stream.
    const LoadedImage image = ImageOf(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), 0);
    // An ASSERT because the last loop indexes the traced uses up to 16383, which a shorter file
    // would not fill.
    ASSERT_EQ(image.bytes.size(), 16384u);
    const Analysed result = Analyse(image, 0);
    std::size_t traced = 0;
    // Counts bytes and not instructions, so that it compares with CodeBytes() in the line printed
    // next.
    for (const ByteUse use : result.traced) traced += use == ByteUse::InstructionStart || use == ByteUse::InstructionPart;
    std::printf("Spectrum ROM: flow from 0 alone %.1f%% of the image shown as code, with the analysis %.1f%%\n  %s\n",
                100.0 * static_cast<double>(traced) / 16384, 100.0 * static_cast<double>(result.map.CodeBytes()) / 16384,
                FindingsText(result.findings).c_str());
    // The flow from 0 runs through the ROM's undocumented instructions
    // (LD IYH,D at 11D7h) instead of stopping there.
    EXPECT_GT(traced, 16384u / 4);
    // The interrupt of mode 1 and the non-maskable one, and the restart
    // that prints a character.
    for (const std::uint32_t vector : {0x38u, 0x66u, 0x10u}) {
        EXPECT_EQ(result.map.Use(vector), ByteUse::InstructionStart) << vector;
    }
    // The same promise as for the random images: what the trusted flow has marked, the analysis
    // leaves as it is.
    for (std::uint32_t a = 0; a < 16384; ++a) {
        if (result.traced[a] != ByteUse::Unknown) {
            ASSERT_EQ(result.map.Use(a), result.traced[a]) << a;
        }
    }
}

}  // namespace
}  // namespace vexa::disasm
