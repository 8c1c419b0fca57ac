// The control file a run writes: what it holds, that fed back it gives the
// same output byte for byte (on a small image with every directive, on the
// real programs of the corpus and on the free ROM of opense-basic), and that
// it never replaces a file the run reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decode_line.h"
#include "tests/support/label_check.h"

namespace vexa::disasm::testing {
namespace {

struct Round {
    RunResult first;    // the run that writes OUT.CTL
    std::string written;
    RunResult again;    // the run from OUT.CTL
};

// Runs `options` with /W:OUT (and /F:PROG when `control` is given), then
// again from OUT.CTL with `againOptions`.
Round RunRound(const std::string& image, const std::string& control, const std::string& options,
               const std::string& againOptions) {
    MemoryFileSystem files;
    files.AddFile("PROG.BIN", image);
    if (!control.empty()) files.AddFile("PROG.CTL", control);
    Round round;
    round.first = RunImage("PROG /W:OUT" + std::string(control.empty() ? "" : " /F:PROG") + " " + options, files);
    round.written = files.HasFile("OUT.CTL") ? files.Contents("OUT.CTL") : "";
    round.again = RunImage("PROG /F:OUT " + againOptions, files);
    return round;
}

void ExpectSameOutput(const Round& round) {
    ASSERT_EQ(round.first.status, 0) << round.first.console;
    ASSERT_EQ(round.again.status, 0) << round.again.console << "\n" << round.written;
    ASSERT_EQ(round.first.outputName, "PROG.ASM");
    ASSERT_EQ(round.again.outputName, "PROG.ASM");
    EXPECT_EQ(round.again.output, round.first.output);
    if (round.again.output != round.first.output) {
        // The first line that differs, to see why.
        const std::vector<std::string> a = Lines(round.first.output), b = Lines(round.again.output);
        std::size_t line = 0;
        while (line < a.size() && line < b.size() && a[line] == b[line]) ++line;
        ADD_FAILURE() << "line " << line + 1 << ": " << (line < a.size() ? a[line] : "") << " | "
                      << (line < b.size() ? b[line] : "");
    }
}

// The classic command line writes its files with CR LF, the control file too.
bool Has(const std::string& text, const std::string& line) { return text.find(line + "\r\n") != std::string::npos; }

// Every kind of directive, carried over or decided by the analysis.
TEST(WrittenControlFile, HoldsWhatTheRunDecidedAndGivesTheSameOutput) {
    // 100h: CALL 118h, followed by three bytes the routine takes (INLINE);
    // LD A,(5C3DH); OUT (0FEH),A; LD HL,3 (a number); RST 8, followed by
    // bytes up to a zero; RET; six zeros.
    // 118h: EX (SP),HL; INC HL three times; EX (SP),HL; RET.
    // 11Eh: "HI",0,"LO",0; 124h: two words; 128h: a table of one pointer, to
    // 12Ah: RET.
    const std::string image(
        "\xCD\x18\x01" "\x02" "AB" "\x3A\x3D\x5C" "\xD3\xFE" "\x21\x03\x00" "\xCF" "\x41\x00" "\xC9"
        "\x00\x00\x00\x00\x00\x00"
        "\xE3\x23\x23\x23\xE3\xC9"
        "HI\0LO\0" "\x34\x12\x00\x01" "\x2A\x01" "\xC9",
        43);
    const std::string control =
        "; the user's own file\n"
        "NAME 100H START\n"
        "NAME 5C3DH ERR_SP\n"
        "PORT 0FEH ULA\n"
        "COMMENT 103H the count; and a semicolon\n"
        "INLINE 118H 3\n"
        "INLINE 8 UNTIL 0\n"
        "NUMBER 10BH\n"
        "TEXT 11EH-123H UNTIL 0\n"
        "WORDS 124H-127H\n"
        "POINTERS 128H-129H\n";
    const Round round = RunRound(image, control, "/C:Z,8,16'100,N,Y", "/C:Z,8,16'100,N,Y");
    ExpectSameOutput(round);
    const std::string& w = round.written;
    for (const char* line : {"PORT 16'FE ULA", "NAME 16'5C3D ERR_SP", "INLINE 16'118 3", "INLINE 16'8 UNTIL 16'0",
                             "PROGRAM 16'100-16'102 ; the start address", "NAME 16'100 START", "DATA 16'103-16'105",
                             "COMMENT 16'103 the count; and a semicolon",
                             "PROGRAM 16'106-16'10E ; after the inline bytes of the call at 16'100", "NUMBER 16'10B",
                             "DATA 16'10F-16'110", "PROGRAM 16'111-16'111 ; after the inline bytes of the call at 16'10E",
                             "DATA 16'112-16'117", "PROGRAM 16'118-16'11D ; the jump or call at 16'100",
                             "TEXT 16'11E-16'123 UNTIL 16'0", "WORDS 16'124-16'127", "POINTERS 16'128-16'129",
                             "PROGRAM 16'12A-16'12A ; entry 1 of the table of pointers at 16'128"}) {
        EXPECT_TRUE(Has(w, line)) << line << "\n" << w;
    }
    EXPECT_TRUE(vexa::testing::CheckLabels(round.again.output).Empty());
    // The user's entry point has its CODE line; the start address needs none.
    const Round entry = RunRound(image, control + "CODE 12AH\n", "/C:Z,8,16'100,N,Y", "/C:Z,8,16'100,N,Y");
    ExpectSameOutput(entry);
    EXPECT_TRUE(Has(entry.written, "CODE 16'12A")) << entry.written;
    EXPECT_FALSE(Has(entry.written, "CODE 16'100")) << entry.written;
}

// The image of a program of the corpus, or the free ROM; empty when absent.
std::string ReadImage(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Area detection from the entry points a user knows, and the deeper analysis
// on top: fed back, the written file gives the same output, also when the
// run from it leaves out the deeper analysis (the file holds what it found).
TEST(WrittenControlFile, TheRealProgramsOfTheCorpusAndTheFreeRomRunAgainTheSame) {
    const std::string rom = ReadImage(std::filesystem::path(VEXA_ROM_DIR) / "opense.rom");
    ASSERT_FALSE(rom.empty()) << "opense.rom is missing: scripts/install-deps.sh installs it";
    for (const std::string mode : {"", " /A"}) {
        SCOPED_TRACE("opense.rom" + mode);
        ExpectSameOutput(RunRound(rom, "", "/C:Z,8,0,N,Y" + mode, "/C:Z,8,0,N,Y" + mode));
        ExpectSameOutput(RunRound(rom, "CODE 38H\nCODE 66H\n", "/C:Z,8,0,N,Y" + mode, "/C:Z,8,0,N,Y"));
    }

    const char* override = std::getenv("VEXA_CORPUS_DIR");
    const std::filesystem::path corpus = override != nullptr ? std::filesystem::path(override) : std::filesystem::path(VEXA_CORPUS_DIR);
    std::ifstream index(corpus / "index.tsv");
    if (!index) GTEST_SKIP() << "no corpus at " << corpus << ": only the ROM was run";
    std::string line;
    std::getline(index, line);  // the header
    int programs = 0;
    while (std::getline(index, line)) {
        std::istringstream fields(line);
        std::string name, file, load, processor, ioWidth, entries;
        for (std::string* field : {&name, &file, &load, &processor, &ioWidth, &entries}) std::getline(fields, *field, '\t');
        const std::string image = ReadImage(corpus / file);
        ASSERT_FALSE(image.empty()) << corpus / file;
        std::string control;
        std::istringstream addresses(entries);
        for (std::string address; addresses >> address;) control += "CODE " + address + "H\n";
        const std::string answers = std::string("/C:") + (processor == "8080" ? "I" : processor == "hd64180" ? "H" : "Z") +
                                    (processor == "8080" ? "" : ioWidth == "16" ? ",16" : ",8") + ",16'" + load + ",N,Y";
        for (const std::string mode : {"", " /A"}) {
            SCOPED_TRACE(name + mode);
            ExpectSameOutput(RunRound(image, control, answers + mode, answers + mode));
            ExpectSameOutput(RunRound(image, control, answers + mode, answers));
        }
        ++programs;
    }
    EXPECT_GT(programs, 0);
}

// The written file never replaces a file that the run reads, nor its output;
// without area detection nothing is written, and the console says so.
TEST(WrittenControlFile, ReplacesNoFileOfTheRunAndNeedsAreaDetection) {
    struct Case {
        const char* commandLine;
        const char* message;
    };
    const Case cases[] = {
        {"PROG /W:PROG.BIN /C:Z,8,0,N,Y", "FATAL: Error to create PROG.BIN: it is the input"},
        {"PROG /F:PROG /W:PROG /C:Z,8,0,N,Y", "FATAL: Error to create PROG.CTL: it is the control file"},
        {"PROG /W:PROG.ASM /C:Z,8,0,N,Y", "FATAL: Error to create PROG.ASM: it is the output"},
    };
    for (const Case& c : cases) {
        MemoryFileSystem files;
        files.AddFile("PROG.BIN", std::string("\xC9", 1));
        files.AddFile("PROG.CTL", "CODE 0\n");
        files.AddFile("PROG.ASM", "old\n");
        const RunResult result = RunImage(c.commandLine, files);
        EXPECT_EQ(result.status, 1) << c.commandLine;
        EXPECT_NE(result.console.find(c.message), std::string::npos) << c.commandLine << "\n" << result.console;
        EXPECT_EQ(files.Contents("PROG.BIN"), std::string("\xC9", 1));
        EXPECT_EQ(files.Contents("PROG.CTL"), "CODE 0\n");
        EXPECT_EQ(files.Contents("PROG.ASM"), "old\n");
    }
    MemoryFileSystem files;
    files.AddFile("PROG.BIN", std::string("\xC9", 1));
    const RunResult all = RunImage("PROG /W:OUT /C:Z,8,0,N,N", files);
    EXPECT_EQ(all.status, 0) << all.console;
    EXPECT_NE(all.console.find("The control file OUT.CTL is written with area detection only: not written"),
              std::string::npos)
        << all.console;
    EXPECT_FALSE(files.HasFile("OUT.CTL"));
}

}  // namespace
}  // namespace vexa::disasm::testing
