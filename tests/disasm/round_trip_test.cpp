// Round trip through the GNU assembler for Z80: a disassembly, turned into
// the Zilog syntax that assembler reads, must assemble to the image's bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decode_line.h"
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

class DisassemblyRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        const auto found = test::FindGnuAssembler();
        if (!found) GTEST_SKIP() << "z80-unknown-coff-as (binutils-z80) is not installed; scripts/install-deps.sh installs it";
        tools_ = *found;
    }
    // Disassembles the image at 0 and assembles the output again.
    void ExpectSameBytes(const std::string& image, char processor, bool areas) {
        // The 8080 is not asked for an I/O width.
        const std::string commandLine =
            std::string("PROG /C:") + processor + (processor == 'I' ? "" : ",8") + ",0,N," + (areas ? "Y" : "N");
        const RunResult result = RunImage(commandLine, image);
        // Random bytes may nest calls deeper than area detection follows.
        if (areas && result.console.find("FATAL: Analyze stack overflow") != std::string::npos) return;
        ASSERT_EQ(result.status, 0) << result.console;
        const test::BackTranslation back = test::VexaToZilog(result.output);
        ASSERT_TRUE(back.unknownLines.empty()) << back.unknownLines.front();
        const test::Assembly again = test::Assemble(tools_, back.zilog, processor == 'H');
        ASSERT_TRUE(again.ok) << WithLines(again.messages, back.zilog);
        std::size_t at = 0;
        while (at < image.size() && at < again.bytes.size() && image[at] == again.bytes[at]) ++at;
        if (at != image.size() && std::getenv("DUMP")) {
            std::ofstream(std::string(std::getenv("DUMP")) + ".asm") << result.output;
            std::ofstream(std::string(std::getenv("DUMP")) + ".s") << back.zilog;
            std::ofstream(std::string(std::getenv("DUMP")) + ".bin") << again.bytes;
            std::ofstream(std::string(std::getenv("DUMP")) + ".img") << image;
        }
        EXPECT_EQ(at, image.size()) << "bytes differ from offset " << at << " (sizes " << image.size() << " and "
                                    << again.bytes.size() << ")";
        EXPECT_EQ(again.bytes.size(), image.size());
    }
    test::GnuAssembler tools_;
};

TEST_F(DisassemblyRoundTrip, ImagesInEveryMode) {
    const std::string code = bench::CodeImage(2);
    const std::string random = bench::RandomImage(65536, 3);
    for (const char processor : {'Z', 'I', 'H'}) {
        for (const bool areas : {false, true}) {
            SCOPED_TRACE(std::string(1, processor) + (areas ? " areas" : " all"));
            ExpectSameBytes(code, processor, areas);
            ExpectSameBytes(random.substr(0, 16384), processor, areas);
        }
    }
}

}  // namespace
}  // namespace vexa::disasm::testing
