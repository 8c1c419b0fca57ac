// Runs whose image is planned before the passes: a control file, entry
// points, Intel HEX records. Every output keeps its labels defined; the
// user's areas, names and comments show; what cannot be used ends the run
// before any output is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/disasm/decode_line.h"
#include "disasm/analysis/code_trace.h"
#include "disasm/analysis/image_plan.h"
#include "rom_image.h"
#include "tests/support/label_check.h"

namespace vexa::disasm::testing {
namespace {

using vexa::testing::CheckLabels;

std::string TextOf(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Bytes at their addresses.
struct Placed {
    std::size_t address;
    std::vector<std::uint8_t> bytes;
};

// The share of the ROM's code that the plan's program areas hold, and of
// its data.
bench::CodeShares PlannedShares(const bench::RomImage& rom, const std::string& controlText, bool deep) {
    LoadedImage image;
    image.bytes = rom.bytes;
    const ControlFile control = ParseControlFile(controlText, "ROM.CTL");
    EXPECT_TRUE(control.errors.empty());
    PlanRequest request;
    request.directives = control.directives;
    request.deepAnalysis = deep;
    const ImagePlan plan = PlanImage(image, request);
    std::vector<bool> shown(rom.bytes.size(), false);
    for (const Area& area : plan.areas) {
        for (std::uint32_t a = area.start; a < area.end; ++a) shown[a] = area.isProgram;
    }
    return bench::SharesShownAsCode(rom, shown);
}

TEST(PlannedRun, TheDeeperAnalysisFindsTheCodeOfARomAndAControlFileAllOfIt) {
    for (const std::uint64_t seed : {1u, 14u, 27u}) {
        const bench::RomImage rom = bench::MakeRomImage(65536, seed);
        const bench::CodeShares flowAlone = PlannedShares(rom, "", false);
        const bench::CodeShares deeper = PlannedShares(rom, "", true);
        const bench::CodeShares withFile = PlannedShares(rom, bench::ControlFileFor(rom), false);
        std::printf("seed %2llu: code found (data shown as code): flow from 0 %5.1f%% (%.2f%%), deeper analysis "
                    "%5.1f%% (%.2f%%), control file %5.1f%% (%.2f%%)\n",
                    static_cast<unsigned long long>(seed), 100 * flowAlone.codeFound, 100 * flowAlone.dataShownAsCode,
                    100 * deeper.codeFound, 100 * deeper.dataShownAsCode, 100 * withFile.codeFound,
                    100 * withFile.dataShownAsCode);
        EXPECT_EQ(flowAlone.dataShownAsCode, 0.0);
        EXPECT_GE(deeper.codeFound, 0.95);
        EXPECT_LE(deeper.dataShownAsCode, 0.01);
        EXPECT_EQ(withFile.codeFound, 1.0);
        EXPECT_EQ(withFile.dataShownAsCode, 0.0);
    }
}

TEST(PlannedRun, OutputsWithAControlFileKeepEveryLabelDefined) {
    const bench::RomImage rom = bench::MakeRomImage(16384, 1);
    for (const char* mode : {"/C:Z,8,0,N,Y", "/C:Z,8,0,N,N", "PROG/L /C:Z,8,0,N,Y", "/A /C:Z,8,0,N,Y"}) {
        MemoryFileSystem files;
        files.AddFile("PROG.BIN", TextOf(rom.bytes));
        files.AddFile("PROG.CTL", bench::ControlFileFor(rom) + "NAME 0 COLD_START\r\nCOMMENT 0 power on\r\n");
        const RunResult result = RunImage(std::string("PROG /F:PROG ") + mode, files);
        ASSERT_EQ(result.status, 0) << mode << "\n" << result.console;
        const auto findings = CheckLabels(result.output);
        EXPECT_TRUE(findings.Empty()) << mode << "\n" << findings.Describe();
        EXPECT_NE(result.output.find("; power on\r\n"), std::string::npos) << mode;
        EXPECT_NE(result.output.find("COLD_START:"), std::string::npos) << mode;
        EXPECT_NE(result.output.find("\t.16\t"), std::string::npos) << mode;
    }
}

TEST(PlannedRun, WhySaysHowEveryProgramAreaWasFound) {
    // 0: JP 10h; a fill; 8: RET (the restart vector); a fill; 10h: LD A,1;
    // RET; then a call with a zero-terminated text after it (14h: CALL 20h;
    // "OK",0; RET) reached from a table of pointers at 1Ch.
    std::vector<std::uint8_t> image(0x30, 0xFF);
    const std::vector<Placed> placed = {
        {0x00, {0xC3, 0x10, 0x00}},
        {0x08, {0xC9}},
        {0x10, {0x3E, 0x01, 0xC9}},
        {0x14, {0xCD, 0x20, 0x00, 'O', 'K', 0x00, 0xC9}},
        {0x1C, {0x14, 0x00}},
        {0x20, {0xE3, 0x7E, 0x23, 0xB7, 0x20, 0xFB, 0xE3, 0xC9}},
    };
    for (const Placed& p : placed) std::copy(p.bytes.begin(), p.bytes.end(), image.begin() + p.address);
    MemoryFileSystem files;
    files.AddFile("PROG.BIN", TextOf(image));
    files.AddFile("PROG.CTL", "POINTERS 1CH-1DH\n");
    const RunResult result = RunImage("PROG /F:PROG /A /E /C:Z,8,0,N,Y", files);
    ASSERT_EQ(result.status, 0) << result.console;
    for (const char* why : {"; why: the start address\r\n", "; why: the vector at 16'8\r\n",
                            "; why: the jump or call at 16'0\r\n", "; why: entry 1 of the table of pointers at 16'1C\r\n",
                            "; why: after the inline bytes of the call at 16'14\r\n",
                            "; why: the jump or call at 16'14\r\n"}) {
        EXPECT_NE(result.output.find(why), std::string::npos) << why << "\n" << result.output;
    }
    EXPECT_TRUE(CheckLabels(result.output).Empty()) << CheckLabels(result.output).Describe();
    // Without /E no reason is written.
    const RunResult plain = RunImage("PROG /F:PROG /A /C:Z,8,0,N,Y", files);
    EXPECT_EQ(plain.output.find("; why:"), std::string::npos);
}

TEST(PlannedRun, CodeThatTheProgramCopiesElsewhereIsFollowedWhereItRuns) {
    // 0: LD HL,41h; LD DE,to; LD BC,10h; LDIR; then JP to (or RET). At 41h
    // (no vector), the copy: LD A,1; CALL to+8; JP to; ... to+8 (49h): INC A; RET.
    const struct {
        const char* what;
        std::uint16_t to;
        bool jumpsThere;
        bool followed;
    } cases[] = {
        {"copied to 8000h and run there", 0x8000, true, true},
        {"copied but not jumped to", 0x8000, false, false},
        {"copied onto the image itself", 0x0010, true, false},
    };
    for (const auto& c : cases) {
        const auto low = static_cast<std::uint8_t>(c.to & 0xFF);
        const auto high = static_cast<std::uint8_t>(c.to >> 8);
        std::vector<std::uint8_t> image(0x60, 0xFF);
        const std::vector<Placed> placed = {
            {0x00, {0x21, 0x41, 0x00, 0x11, low, high, 0x01, 0x10, 0x00, 0xED, 0xB0}},
            {0x0B, c.jumpsThere ? std::vector<std::uint8_t>{0xC3, low, high} : std::vector<std::uint8_t>{0xC9}},
            {0x41, {0x3E, 0x01, 0xCD, static_cast<std::uint8_t>(low + 8), high, 0xC3, low, high}},
            {0x49, {0x3C, 0xC9}},
        };
        for (const Placed& p : placed) std::copy(p.bytes.begin(), p.bytes.end(), image.begin() + p.address);
        MemoryFileSystem files;
        files.AddFile("PROG.BIN", TextOf(image));
        files.AddFile("PROG.CTL", "; nothing to say\n");
        const RunResult result = RunImage("PROG /F:PROG /A /E /C:Z,8,0,N,Y", files);
        ASSERT_EQ(result.status, 0) << c.what << "\n" << result.console;
        const std::string why = "; why: the jump or call at 16'B to 16'8000, where the program copies these bytes to run\r\n";
        EXPECT_EQ(result.output.find(why) != std::string::npos, c.followed) << c.what << "\n" << result.output;
        // The called routine, where the copy's call goes.
        EXPECT_EQ(result.output.find("\tINC\tA\r\n") != std::string::npos, c.followed) << c.what << "\n" << result.output;
        EXPECT_TRUE(CheckLabels(result.output).Empty()) << c.what << CheckLabels(result.output).Describe();
    }
}

TEST(PlannedRun, InlineLinesSayWhatFollowsTheCallsOfARoutineOutsideTheImage) {
    // At 100h: RST 8 with a character and an offset after it (the routine
    // is copied to 8 at run time); CALL 9000h with a text up to "$"; RET.
    const std::vector<std::uint8_t> image{0xCF, 'A', 0x05, 0xCD, 0x00, 0x90, 'O', 'K', '$', 0xC9};
    MemoryFileSystem files;
    files.AddFile("PROG.BIN", TextOf(image));
    files.AddFile("PROG.CTL", "INLINE 8 2\nINLINE 9000H UNTIL '$'\n");
    // The terminator must be a number: a quoted character is refused.
    ASSERT_NE(RunImage("PROG /F:PROG /C:Z,8,16'100,N,Y", files).status, 0);
    files.AddFile("PROG.CTL", "INLINE 8 2\nINLINE 9000H UNTIL 24H\n");
    const RunResult result = RunImage("PROG /F:PROG /C:Z,8,16'100,N,Y", files);
    ASSERT_EQ(result.status, 0) << result.console;
    const std::string body = Body(result.output);
    const std::string expected =
        "\n"
        "|RST|I_8\n"
        "|.ASCII|\"A<16'5>\"\n"
        "|CALL|16^A_9000\n"
        "|.ASCII|\"OK$\"\n"
        "|RET\n";
    EXPECT_EQ(body.substr(0, expected.size()), expected) << body;
    EXPECT_TRUE(CheckLabels(result.output).Empty()) << CheckLabels(result.output).Describe();
}

TEST(PlannedRun, TheUsersAreasNamesAndCommentsShowWhereTheFileSaysSo) {
    // 0: JP 10h; 3: a table of two pointers (to 10h and 14h); 7: "HI" and
    // a byte; 0Ah: a word out of the image; 10h: LD HL,3; RET; 14h: RET.
    const std::vector<std::uint8_t> image{0xC3, 0x10, 0x00, 0x10, 0x00, 0x14, 0x00, 'H',  'I',  0x0D, 0x34, 0x12,
                                          0x00, 0x00, 0x00, 0x00, 0x21, 0x03, 0x00, 0xC9, 0xC9};
    const std::string control =
        "POINTERS 3-6\n"
        "TEXT 7-9 ; a message\n"
        "WORDS 0AH-0BH\n"
        "DATA 0CH-0FH\n"
        "NAME 3 HANDLERS\n"
        "CODE 10H FIRST_HANDLER\n"
        "COMMENT 14H the second handler\n";
    MemoryFileSystem files;
    files.AddFile("PROG.BIN", TextOf(image));
    files.AddFile("TABLES.CTL", control);
    const RunResult result = RunImage("PROG /F:tables /C:Z,8,0,N,Y", files);
    ASSERT_EQ(result.status, 0) << result.console;
    const std::string body = Body(result.output);
    const std::string expected =
        "\n"
        "|JUMP|16^FIRST_HANDLER\n"
        "HANDLERS:\n"
        "|.16|FIRST_HANDLER,A_14\n"
        "|.ASCII|\"HI<16'D>\"\n"
        "|.16|16'1234\n"
        "|.FILL.8|16'4,16'0\n"
        "FIRST_HANDLER:\n"
        "|MOVE|#HANDLERS,HL\n"
        "|RET\n"
        "; the second handler\n"
        "A_14:\n"
        "|RET\n";
    EXPECT_EQ(body.substr(0, expected.size()), expected) << body;
    EXPECT_TRUE(CheckLabels(result.output).Empty()) << CheckLabels(result.output).Describe();
}

// A name outside the image stands wherever its V_, A_ or I_ label would, and
// is defined once: by the variable's storage line, else a located label,
// else an equate; a port's name stands for its P_ label.
TEST(PlannedRun, NamesOutsideTheImageAndNamesOfPortsAreDefinedOnce) {
    const std::vector<std::uint8_t> image{
        0x3A, 0x3D, 0x5C,  // LD A,(5C3DH)
        0x22, 0x3D, 0x5C,  // LD (5C3DH),HL
        0x21, 0x3D, 0x5C,  // LD HL,5C3DH
        0xCD, 0x34, 0x12,  // CALL 1234H
        0xDB, 0xFE,        // IN A,(0FEH)
        0xD3, 0xFE,        // OUT (0FEH),A
        0x3A, 0x00, 0x90,  // LD A,(9000H)
        0xC3, 0x00, 0x90,  // JP 9000H
        0x21, 0x05, 0x00,  // LD HL,5 (where no name stands)
        0x3E, 0x05,        // LD A,5
    };
    const std::string control =
        "NAME 5C3DH ERR_SP\n"
        "NAME 1234H OTHER_ROM\n"
        "NAME 9000H SCREEN\n"
        "NAME 4000H UNUSED\n"
        "PORT 0FEH ULA\n"
        "PORT 1FH KEMPSTON\n";
    MemoryFileSystem files;
    files.AddFile("PROG.BIN", TextOf(image));
    files.AddFile("PROG.CTL", control);
    const RunResult result = RunImage("PROG /F:PROG /C:Z,8,16'100,N,N", files);
    ASSERT_EQ(result.status, 0) << result.console;
    const std::string body = Body(result.output);
    const std::string code =
        "\n"
        "|MOVE|ERR_SP,A\n"
        "|MOVE|HL,ERR_SP\n"
        "|MOVE|#ERR_SP,HL\n"
        "|CALL|16^OTHER_ROM\n"
        "|MOVE|$ULA,A\n"
        "|MOVE|A,$ULA\n"
        "|MOVE|SCREEN,A\n"
        "|JUMP|16^SCREEN\n"
        "|MOVE|#I_5,HL\n"
        "|MOVE|#I_5,A\n";
    EXPECT_EQ(body.substr(0, code.size()), code) << body;
    const std::string symbols =
        "KEMPSTON|=|16'1F\n"
        "ULA|=|16'FE\n"
        "\n"
        "UNUSED|=|16'4000\n"
        "\n"
        "|.LOC|16'5C3D\n"
        "ERR_SP:|.BLK.16|1\n"
        "|.LOC|16'5C3D\n"
        "|.BLK.8|1\n"
        "|.LOC|16'9000\n"
        "SCREEN:|.BLK.8|1\n"
        "\n"
        "|.LOC|16'1234\n"
        "OTHER_ROM:\n";
    EXPECT_NE(body.find(symbols), std::string::npos) << body;
    EXPECT_EQ(body.find("ERR_SP|="), std::string::npos) << body;
    EXPECT_TRUE(CheckLabels(result.output).Empty()) << CheckLabels(result.output).Describe();
}

std::string Quoted(const std::string& text) {
    std::string quoted(1, '"');
    quoted += text;
    quoted += '"';
    return quoted;
}

// A line of a text area takes what its field holds, escapes and all, and a
// string ends after the terminator that the TEXT line names.
TEST(PlannedRun, TextLinesFillTheirFieldAndEndAtTheTerminator) {
    using S = std::string;
    struct Case {
        const char* text;  // the TEXT line for the bytes after a RET at 0
        S bytes;
        std::vector<S> lines;
    };
    const Case cases[] = {
        {"TEXT 1", "Hi\r\nthere", {"\"Hi<16'D><16'A>there\""}},
        {"TEXT 1 UNTIL 0", S("AB\0CD\0", 6), {"\"AB<16'0>\"", "\"CD<16'0>\""}},
        {"text 1-6 until 24h", "AB$CD$", {"\"AB$\"", "\"CD$\""}},
        {"TEXT 1 UNTIL BIT7", "AB\xC3" "D\xC5", {"\"AB<16'C3>\"", "\"D<16'C5>\""}},
        {"TEXT 1", S(70, 'A'), {Quoted(S(58, 'A')), Quoted(S(12, 'A'))}},
        // Nine escapes of six characters fill a field of 60 with the quotes.
        {"TEXT 1", S(20, '\r') + "\x80", {Quoted(S(9, '.')), Quoted(S(9, '.')), "\"..<16'80>\""}},
    };
    for (const Case& c : cases) {
        MemoryFileSystem files;
        files.AddFile("PROG.BIN", "\xC9" + c.bytes);
        files.AddFile("PROG.CTL", std::string(c.text) + "\n");
        const RunResult result = RunImage("PROG /F:PROG /C:Z,8,0,N,Y", files);
        ASSERT_EQ(result.status, 0) << c.text << "\n" << result.console;
        std::string expected = "\n|RET\n";
        for (S line : c.lines) {
            // A dot stands for an escaped carriage return.
            for (std::size_t dot = line.find('.'); dot != S::npos; dot = line.find('.')) line.replace(dot, 1, "<16'D>");
            expected += "|.ASCII|" + line + "\n";
        }
        expected += "\n";
        const std::string body = Body(result.output);
        EXPECT_EQ(body.substr(0, expected.size()), expected) << c.text;
        EXPECT_TRUE(CheckLabels(result.output).Empty()) << CheckLabels(result.output).Describe();
    }
}

TEST(PlannedRun, WhatCannotBeUsedEndsTheRunBeforeAnyOutputIsKept) {
    struct Case {
        const char* what;
        const char* commandLine;
        std::string control;
        std::string hex;
        const char* message;
    };
    const std::vector<Case> cases{
        {"a line that cannot be read", "PROG /F:PROG /C:Z,8,0,N,Y", "CODE 0\nJUMP 5\n", "", "PROG.CTL line 2: "},
        {"a line that cannot be read and one outside the image", "PROG /F:PROG /C:Z,8,0,N,Y",
         "CODE 40H\nJUMP 5\n", "",
         "PROG.CTL line 1: address 16'40 lies outside the image\nPROG.CTL line 2: unknown directive 'JUMP'"},
        // The image: LD HL,0 at 0, then zeros.
        {"a comment inside an instruction", "PROG /F:PROG /C:Z,8,0,N,Y", "CODE 0\nCOMMENT 1 the low byte\n",
         "", "PROG.CTL line 2: COMMENT at 16'1 lies inside the instruction at 16'0"},
        {"a comment inside an instruction, everything code", "PROG /F:PROG /C:Z,8,0,N,N",
         "COMMENT 0 start\nCOMMENT 2 the high byte\n", "",
         "PROG.CTL line 2: COMMENT at 16'2 lies inside the instruction at 16'0"},
        {"an address outside the image", "PROG /F:PROG /C:Z,8,0,N,Y", "DATA 0-40\n", "", "PROG.CTL line 1: "},
        // The image: LD HL,0 at 0, then NOPs.
        {"a number where an instruction holds none", "PROG /F:PROG /C:Z,8,0,N,Y", "NUMBER 0\nNUMBER 3\n", "",
         "PROG.CTL line 2: the instruction at 16'3 holds no 16-bit number"},
        {"a number where no instruction begins", "PROG /F:PROG /C:Z,8,0,N,Y", "NUMBER 1\nNUMBER 2\n", "",
         "PROG.CTL line 1: no instruction begins at 16'1\nPROG.CTL line 2: no instruction begins at 16'2"},
        {"a missing control file", "PROG /F:NONE /C:Z,8,0,N,Y", "", "", "Cannot open NONE.CTL"},
        {"a checksum error", "PROG /H /C:Z,8,0,N,Y", "", ":0300000000000001\n:00000001FF\n", "PROG.HEX line 1: "},
        {"an image past the top of memory", "PROG /F:PROG /C:Z,8,16'FFF0,N,Y", "", "", "runs past 16'FFFF"},
    };
    for (const Case& c : cases) {
        MemoryFileSystem files;
        files.AddFile("PROG.BIN", '\x21' + std::string(31, '\0'));
        if (!c.control.empty()) files.AddFile("PROG.CTL", c.control);
        if (!c.hex.empty()) files.AddFile("PROG.HEX", c.hex);
        const RunResult result = RunImage(c.commandLine, files);
        EXPECT_EQ(result.status, 1) << c.what;
        const std::size_t fatal = result.console.find("FATAL: ");
        EXPECT_NE(fatal, std::string::npos) << c.what << "\n" << result.console;
        EXPECT_NE(result.console.find(c.message, fatal), std::string::npos) << c.what << "\n" << result.console;
        EXPECT_FALSE(files.HasFile("PROG.ASM")) << c.what;
    }
}

TEST(PlannedRun, HexRecordsLoadWhereTheySayAndAGapBecomesAPositionLine) {
    // F0h: two zeros and RET, which no flow reaches. 100h: LD A,1; JP 200h.
    // 200h: RET. Nothing between. The flow starts at the answer, 100h.
    const std::string hex =
        ":0300F0000000C944\n"
        ":05010000"
        "3E01C30002"
        "F6\n"
        ":01020000C934\n"
        ":00000001FF\n";
    MemoryFileSystem files;
    files.AddFile("PROG.HEX", hex);
    const RunResult result = RunImage("PROG /H /C:Z,8,16'100,N,Y", files);
    ASSERT_EQ(result.status, 0) << result.console;
    EXPECT_NE(result.console.find("HEX records give the load addresses"), std::string::npos) << result.console;
    EXPECT_NE(result.output.find("\t.LOC\t16'F0\r\n"), std::string::npos) << result.output;
    const std::string expected =
        "\n"
        "|.8|16'0,16'0,16'C9\n"
        "\n"
        "|.LOC|16'100\n"
        "\n"
        "|MOVE|#I_1,A\n"
        "|JUMP|16^A_200\n"
        "\n"
        "|.LOC|16'200\n"
        "\n"
        "A_200:\n"
        "|RET\n";
    const std::string body = Body(result.output);
    EXPECT_EQ(body.substr(0, expected.size()), expected) << body;
    EXPECT_TRUE(CheckLabels(result.output).Empty()) << CheckLabels(result.output).Describe();
}

TEST(PlannedRun, TheSameBytesAsHexRecordsOrRawGiveTheSameOutput) {
    // At 100h: CALL 107h; JP 100h; a byte; 107h: LD A,1; RET; bytes that
    // the first pass of area detection reads as an instruction.
    const std::vector<std::uint8_t> bytes{0xCD, 0x07, 0x01, 0xC3, 0x00, 0x01, 0xAA, 0x3E, 0x01, 0xC9, 0x21, 0x34, 0x12};
    const char* digits = "0123456789ABCDEF";
    std::string hex = ":";
    hex += digits[bytes.size() >> 4];
    hex += digits[bytes.size() & 15];
    hex += "010000";
    unsigned sum = static_cast<unsigned>(bytes.size()) + 0x01;
    for (const std::uint8_t b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
        sum += b;
    }
    const unsigned check = (0x100 - (sum & 0xFF)) & 0xFF;
    hex += digits[check >> 4];
    hex += digits[check & 15];
    hex += "\n:00000001FF\n";
    for (const char* more : {"", "/A "}) {
        MemoryFileSystem files;
        files.AddFile("PROG.HEX", hex);
        files.AddFile("PROG.BIN", TextOf(bytes));
        const RunResult fromHex = RunImage(std::string("PROG /H ") + more + "/C:Z,8,16'100,N,Y", files);
        const RunResult fromRaw = RunImage(std::string("PROG ") + more + "/C:Z,8,16'100,N,Y", files);
        ASSERT_EQ(fromHex.status, 0) << fromHex.console;
        EXPECT_EQ(fromHex.output, fromRaw.output) << more;
    }
}

}  // namespace
}  // namespace vexa::disasm::testing
