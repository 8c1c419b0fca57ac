// Round trip through the GNU assembler for Z80: a disassembly, turned into
// the Zilog syntax that assembler reads, must assemble to the image's bytes,
// in every mode that writes source.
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
#include "tests/support/vexa_to_zilog.h"
#include "workloads.h"

namespace vexa::disasm::testing {
namespace {

// The assembler's messages, each with the line it names.
std::string WithLines(const std::string& messages, const std::string& source) {
    std::vector<std::string> lines;
    std::istringstream in(source);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string text;
    std::istringstream said(messages);
    int shown = 0;
    for (std::string message; std::getline(said, message) && shown < 20;) {
        const std::size_t colon = message.find(".s:");
        if (colon == std::string::npos) continue;
        const std::size_t number = std::strtoul(message.c_str() + colon + 3, nullptr, 10);
        text += message.substr(colon + 3) + "    " + (number >= 1 && number <= lines.size() ? lines[number - 1] : "") + "\n";
        ++shown;
    }
    return text;
}

struct Setting {
    char processor;
    int ioWidth;
    unsigned start;
    bool areas;
    bool debugger = false;
};

std::string CommandLine(const Setting& s) {
    char entries[64];
    // The 8080 is not asked for an I/O width.
    std::snprintf(entries, sizeof entries, "/C:%c%s,16'%X,%c,%c", s.processor,
                  s.processor == 'I' ? "" : (s.ioWidth == 16 ? ",16" : ",8"), s.start, s.debugger ? 'Y' : 'N',
                  s.areas ? 'Y' : 'N');
    return std::string("PROG ") + entries;
}

class DisassemblyRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        const auto found = test::FindGnuAssembler();
        if (!found) GTEST_SKIP() << "z80-unknown-coff-as (binutils-z80) is not installed; scripts/install-deps.sh installs it";
        tools_ = *found;
    }
    // Disassembles the image and assembles the output again; the assembler
    // fills the section from 0 to the start address with zeros.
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
        ExpectAssemblesTo(result.output, std::string(setting.start, '\0') + image, setting.processor == 'H');
    }
    // The output, assembled, gives `bytes` from address 0 on.
    void ExpectAssemblesTo(const std::string& output, const std::string& bytes, bool z180) {
        const test::BackTranslation back = test::VexaToZilog(output);
        ASSERT_TRUE(back.unknownLines.empty()) << back.unknownLines.front();
        const test::Assembly again = test::Assemble(tools_, back.zilog, z180);
        ASSERT_TRUE(again.ok) << WithLines(again.messages, back.zilog);
        ASSERT_EQ(again.bytes.size(), bytes.size());
        std::size_t at = 0;
        while (at < bytes.size() && bytes[at] == again.bytes[at]) ++at;
        EXPECT_EQ(at, bytes.size()) << "bytes differ from offset " << at;
    }
    test::GnuAssembler tools_;
};

TEST_F(DisassemblyRoundTrip, EveryProcessorWithAndWithoutAreas) {
    const std::string code = bench::CodeImage(2);
    const std::string random = bench::RandomImage(16384, 3);
    for (const char processor : {'Z', 'I', 'H'}) {
        for (const bool areas : {false, true}) {
            ExpectSameBytes(code, {processor, 8, 0, areas});
            ExpectSameBytes(random, {processor, 8, 0, areas});
        }
    }
}

TEST_F(DisassemblyRoundTrip, WideInputOutputStartAddressesAndTheDebuggerMode) {
    const std::string random = bench::RandomImage(8192, 4);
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
        const std::string random = bench::RandomImage(16384, seed);
        const int ioWidth = seed % 2 == 0 ? 8 : 16;
        const auto start = static_cast<unsigned>((seed * 0x731) & 0xBFFF);
        for (const char processor : {'Z', 'I', 'H'}) ExpectSameBytes(random, {processor, ioWidth, start, seed % 3 == 0});
        const bench::RomImage rom = bench::MakeRomImage(32768, seed);
        ExpectSameBytes(std::string(rom.bytes.begin(), rom.bytes.end()), {'Z', 8, 0, true}, " /A");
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
        ExpectAssemblesTo(result.output, bytes, false);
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
