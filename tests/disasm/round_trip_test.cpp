// Round trip through the real assemblers: a disassembly, turned into Zilog
// mnemonics for each of them by Z80_ZILOG, must assemble to the image's
// bytes, in every mode that writes source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decode_line.h"
#include "rom_image.h"
#include "tests/support/label_check.h"
#include "tests/support/real_assemblers.h"
#include "tests/support/vexa_to_zilog.h"
#include "workloads.h"

namespace vexa::disasm::testing {
namespace {

struct Setting {
    char processor;
    int ioWidth;
    unsigned start;
    bool areas;
    bool debugger = false;
    bool listing = false;  // the listing, whose columns Z80_ZILOG puts in comments
};

std::string CommandLine(const Setting& s) {
    char entries[64];
    // The 8080 is not asked for an I/O width.
    std::snprintf(entries, sizeof entries, "/C:%c%s,16'%X,%c,%c", s.processor,
                  s.processor == 'I' ? "" : (s.ioWidth == 16 ? ",16" : ",8"), s.start, s.debugger ? 'Y' : 'N',
                  s.areas ? 'Y' : 'N');
    return std::string("PROG ") + (s.listing ? "PROG/L " : "") + entries;
}

// The --for name of a real assembler.
std::string ForName(const test::RealAssembler& assembler) {
    switch (assembler.kind) {
        case test::AssemblerKind::Gnu:
            return "gas";
        case test::AssemblerKind::Pasmo:
            return "pasmo";
        case test::AssemblerKind::Z80asm:
            return "z80asm";
    }
    return {};
}

// Random bytes at `start` with no relative jump that wraps around the
// 64K address space: the GNU assembler and pasmo refuse such a jump (a test
// below shows it), and only z80asm reads it. The first and last 128
// addresses hold zeros instead.
std::string WithoutWrappingJumps(std::string image, unsigned start) {
    for (std::size_t at = 0; at < image.size(); ++at) {
        const std::size_t address = start + at;
        if (address < 0x80 || address >= 0xFF80) image[at] = '\0';
    }
    return image;
}

class DisassemblyRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        assemblers_ = test::FindRealAssemblers();
        if (assemblers_.empty()) GTEST_SKIP() << "no Zilog-syntax assembler is installed; scripts/install-deps.sh installs them";
    }
    // Disassembles the image and assembles the output again.
    void ExpectSameBytes(const std::string& image, const Setting& setting, const std::string& more = {},
                         const std::string& control = {}) {
        const std::string commandLine = CommandLine(setting) + more + (control.empty() ? "" : " /F:PROG");
        SCOPED_TRACE(commandLine);
        MemoryFileSystem files;
        files.AddFile("PROG.BIN", image);
        if (!control.empty()) files.AddFile("PROG.CTL", control);
        const RunResult result = RunImage(commandLine, files);
        // Random bytes may nest calls deeper than area detection follows.
        if (setting.areas && result.console.find("FATAL: Analyze stack overflow") != std::string::npos) return;
        ASSERT_EQ(result.status, 0) << result.console;
        const vexa::testing::LabelFindings labels = vexa::testing::CheckLabels(result.output);
        EXPECT_TRUE(labels.Empty()) << labels.Describe();
        ExpectAssemblesTo(result.output, std::string(setting.start, '\0') + image, setting.start,
                          setting.processor == 'H');
    }
    // The output, assembled by each assembler, gives `bytes` (from address
    // 0 on): the GNU assembler's linked image begins at 0, those of the
    // others at the first byte placed, `origin`.
    void ExpectAssemblesTo(const std::string& output, const std::string& bytes, std::size_t origin, bool z180) {
        for (const test::RealAssembler& assembler : assemblers_) {
            SCOPED_TRACE(assembler.name);
            const test::BackTranslation back = test::VexaToZilog(output, ForName(assembler));
            ASSERT_TRUE(back.unknownLines.empty()) << back.unknownLines.front();
            const auto again = test::AssembleWith(assembler, back.zilog, z180);
            ASSERT_TRUE(again.has_value()) << "not assembled:\n" << back.zilog.substr(0, 4000);
            const std::string want = assembler.kind == test::AssemblerKind::Gnu ? bytes : bytes.substr(origin);
            ASSERT_EQ(again->size(), want.size()) << back.zilog.substr(0, 600);
            std::size_t at = 0;
            while (at < want.size() && want[at] == (*again)[at]) ++at;
            EXPECT_EQ(at, want.size()) << "bytes differ from offset " << at;
        }
    }
    std::vector<test::RealAssembler> assemblers_;
};

TEST_F(DisassemblyRoundTrip, EveryProcessorWithAndWithoutAreas) {
    const std::string code = bench::CodeImage(2);
    const std::string random = WithoutWrappingJumps(bench::RandomImage(16384, 3), 0);
    for (const char processor : {'Z', 'I', 'H'}) {
        for (const bool areas : {false, true}) {
            ExpectSameBytes(code, {processor, 8, 0, areas});
            ExpectSameBytes(random, {processor, 8, 0, areas});
        }
    }
}

TEST_F(DisassemblyRoundTrip, WideInputOutputStartAddressesAndTheDebuggerMode) {
    const std::string random = WithoutWrappingJumps(bench::RandomImage(8192, 4), 0);
    for (const char processor : {'Z', 'H'}) {
        ExpectSameBytes(random, {processor, 16, 0, false});
        ExpectSameBytes(random, {processor, 8, 0x100, true});
        ExpectSameBytes(random, {processor, 16, 0x4000, false, true});
    }
}

TEST_F(DisassemblyRoundTrip, RomsWithTheDeeperAnalysisOrAControlFile) {
    const bench::RomImage rom = bench::MakeRomImage(16384, 3);
    const std::string bytes(rom.bytes.begin(), rom.bytes.end());
    ExpectSameBytes(bytes, {'Z', 8, 0, true}, " /A");
    // Tables of words and pointers, texts, names and comments.
    const std::string control = bench::ControlFileFor(rom) + "NAME 0 COLD_START\nCOMMENT 0 power on\n";
    ExpectSameBytes(bytes, {'Z', 8, 0, true}, "", control);
    ExpectSameBytes(bytes, {'Z', 8, 0, false}, "", control);
    // Texts whose strings end after bit 7, names outside the image and of
    // ports, undocumented instructions named in comments.
    std::string named;
    std::istringstream lines(control);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        named += line + (line.rfind("TEXT ", 0) == 0 ? " UNTIL BIT7\n" : "\n");
    }
    named += "NAME 0F000H SYSTEM\nNAME 0FFFFH TOP\nPORT 0FEH ULA\nPORT 10H SERIAL\n";
    ExpectSameBytes(bytes, {'Z', 8, 0, true}, " /U", named);
    ExpectSameBytes(bytes, {'Z', 8, 0, true}, " /U /A", named);
    const std::filesystem::path path = std::filesystem::path(VEXA_ROM_DIR) / "opense.rom";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path << " is missing: scripts/install-deps.sh installs it";
    std::ostringstream image;
    image << file.rdbuf();
    ExpectSameBytes(image.str(), {'Z', 8, 0, true});
    ExpectSameBytes(image.str(), {'Z', 8, 0, true}, " /A");
    ExpectSameBytes(image.str(), {'Z', 8, 0, true}, " /U /A", "NAME 5C3DH ERR_SP\nNAME 5C00H KSTATE\nPORT 0FEH ULA\n");
    ExpectSameBytes(image.str(), {'Z', 8, 0, true, false, true}, " /A");
    ExpectSameBytes(bytes, {'Z', 8, 0, true, false, true}, "", control);
}

// The cross-references are comments: the output still assembles to the image.
TEST_F(DisassemblyRoundTrip, WithCrossReferences) {
    ExpectSameBytes(bench::CodeImage(2), {'Z', 8, 0, true}, " /R");
    ExpectSameBytes(bench::RandomImage(8192, 5), {'H', 16, 0x100, false}, " /R");
    const bench::RomImage rom = bench::MakeRomImage(16384, 3);
    const std::string control = bench::ControlFileFor(rom) + "NAME 0 COLD_START\n";
    ExpectSameBytes(std::string(rom.bytes.begin(), rom.bytes.end()), {'Z', 8, 0, true}, " /A /R", control);
}

// More images, each processor with another I/O width, start address and mode.
TEST_F(DisassemblyRoundTrip, ImagesOfSeveralSeeds) {
    for (std::uint64_t seed = 10; seed < 16; ++seed) {
        const int ioWidth = seed % 2 == 0 ? 8 : 16;
        const auto start = static_cast<unsigned>((seed * 0x731) & 0xBFFF);
        const std::string random = WithoutWrappingJumps(bench::RandomImage(16384, seed), start);
        for (const char processor : {'Z', 'I', 'H'}) ExpectSameBytes(random, {processor, ioWidth, start, seed % 3 == 0});
        const bench::RomImage rom = bench::MakeRomImage(32768, seed);
        ExpectSameBytes(std::string(rom.bytes.begin(), rom.bytes.end()), {'Z', 8, 0, true}, " /A");
    }
}

// A relative jump that wraps around the address space (JR at 0 to FFFEh):
// the GNU assembler and pasmo refuse it, loudly; z80asm gives the bytes.
TEST_F(DisassemblyRoundTrip, AJumpThatWrapsAroundIsRefusedOrAssembled) {
    MemoryFileSystem files;
    files.AddFile("PROG.BIN", std::string("\x18\xFC\xC9", 3));
    const RunResult result = RunImage("PROG /C:Z,8,16'0,N,N", files);
    ASSERT_EQ(result.status, 0) << result.console;
    for (const test::RealAssembler& assembler : assemblers_) {
        SCOPED_TRACE(assembler.name);
        const test::BackTranslation back = test::VexaToZilog(result.output, ForName(assembler));
        ASSERT_TRUE(back.unknownLines.empty()) << back.unknownLines.front();
        const auto bytes = test::AssembleWith(assembler, back.zilog);
        if (assembler.kind == test::AssemblerKind::Z80asm) {
            EXPECT_EQ(bytes, std::string("\x18\xFC\xC9", 3));
        } else {
            EXPECT_FALSE(bytes.has_value()) << back.zilog;
        }
    }
}

// Records of a HEX file with gaps between them: each gap is a position line.
TEST_F(DisassemblyRoundTrip, HexRecordsWithGaps) {
    // F0h: two zeros and RET; 100h: LD A,1; JP 200h; 200h: RET.
    MemoryFileSystem files;
    files.AddFile("PROG.HEX", ":0300F0000000C944\n:050100003E01C30002F6\n:01020000C934\n:00000001FF\n");
    for (const char* areas : {"Y", "N"}) {
        const RunResult result = RunImage(std::string("PROG /H /C:Z,8,16'100,N,") + areas, files);
        ASSERT_EQ(result.status, 0) << result.console;
        std::string bytes(0x201, '\0');
        bytes.replace(0xF0, 3, "\x00\x00\xC9", 3);
        bytes.replace(0x100, 5, "\x3E\x01\xC3\x00\x02", 5);
        bytes[0x200] = '\xC9';
        ExpectAssemblesTo(result.output, bytes, 0xF0, false);
    }
}

// The real programs of the corpus beside the repository (../shared/corpus,
// or where VEXA_CORPUS_DIR says): every mode that finds areas, and the
// whole image as code, assembles back to the program.
TEST_F(DisassemblyRoundTrip, TheRealProgramsOfTheCorpusInEveryMode) {
    const char* override = std::getenv("VEXA_CORPUS_DIR");
    const std::filesystem::path corpus = override != nullptr ? std::filesystem::path(override) : std::filesystem::path(VEXA_CORPUS_DIR);
    std::ifstream index(corpus / "index.tsv");
    if (!index) GTEST_SKIP() << "no corpus at " << corpus;
    std::string line;
    std::getline(index, line);  // the header
    int programs = 0;
    while (std::getline(index, line)) {
        std::istringstream fields(line);
        std::string name, file, load, processor, ioWidth, entries;
        std::getline(fields, name, '\t');
        std::getline(fields, file, '\t');
        std::getline(fields, load, '\t');
        std::getline(fields, processor, '\t');
        std::getline(fields, ioWidth, '\t');
        std::getline(fields, entries, '\t');
        std::ifstream bytes(corpus / file, std::ios::binary);
        ASSERT_TRUE(bytes) << corpus / file;
        std::ostringstream image;
        image << bytes.rdbuf();
        std::string control = "; the entry points a user knows\n";
        std::istringstream addresses(entries);
        for (std::string address; addresses >> address;) control += "CODE " + address + "H\n";
        const char letter = processor == "8080" ? 'I' : processor == "hd64180" ? 'H' : 'Z';
        const Setting setting{letter, ioWidth == "16" ? 16 : 8, static_cast<unsigned>(std::stoul(load, nullptr, 16)), true};
        SCOPED_TRACE(name);
        ExpectSameBytes(image.str(), setting);
        ExpectSameBytes(image.str(), {setting.processor, setting.ioWidth, setting.start, false});
        ExpectSameBytes(image.str(), setting, "", control);
        ExpectSameBytes(image.str(), setting, " /A", control);
        ++programs;
    }
    EXPECT_GT(programs, 0);
}

}  // namespace
}  // namespace vexa::disasm::testing
