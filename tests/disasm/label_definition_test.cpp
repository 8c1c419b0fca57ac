// Every label an output uses is defined once, where its digits say: the
// labels without a label line get equates at the end of the symbol list, a
// variable's label is defined once, and an instruction cut off by the end of
// the image becomes data. Checked on
// small images, on random and generated images in every mode, and on a real ROM.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "decode_line.h"
#include "tests/support/label_check.h"
#include "workloads.h"

namespace vexa::disasm::testing {
namespace {

using vexa::testing::CheckLabels;

const std::string kEmptyList = "\n\n\n\n\n\n\n";

struct SmallCase {
    std::string image;
    const char* commandLine;
    std::string body;
};

TEST(LabelDefinition, SmallImages) {
    const SmallCase cases[] = {
        // A target inside an instruction.
        {Bytes({0xC3, 0x01, 0x01}), "PROG", "\n|JUMP|16^A_101\n" + kEmptyList + "\nA_101|=|16'101\n|.END\nLines/Symbols: 1/2\n"},
        // Two labels at one address: the label line shows "T_", the jump names "A_".
        {Bytes({0x21, 0x00, 0x01, 0xC3, 0x00, 0x01}), "PROG",
         "\nT_100:\n|MOVE|#T_100,HL\n|JUMP|16^A_100\n" + kEmptyList + "\nA_100|=|16'100\n|.END\nLines/Symbols: 2/3\n"},
        // The same in a listing: the equate is indented like the other sections.
        {Bytes({0xC3, 0x01, 0x01}), "PROG PROG/L",
         "\n0100|C30101|||JUMP|16^A_101\n" + kEmptyList + "\n|||A_101|=|16'101\n||||.END\n|||Lines/Symbols: 1/2\n"},
        // Cut off by the end of the image: data, no symbol but the end address.
        {Bytes({0xC3, 0x34}), "PROG PROG/L", "\n0100|C334|||.8|16'C3,16'34\n" + kEmptyList + "||||.END\n|||Lines/Symbols: 1/1\n"},
        {Bytes({0x3E}), "PROG", "\n|.8|16'3E\n" + kEmptyList + "|.END\nLines/Symbols: 1/1\n"},
        {Bytes({0x00, 0xDD, 0xCB}), "PROG", "\n|NOP\n|.8|16'DD,16'CB\n" + kEmptyList + "|.END\nLines/Symbols: 2/1\n"},
        {Bytes({0xED}), "PROG", "\n|.8|16'ED\n" + kEmptyList + "|.END\nLines/Symbols: 1/1\n"},
        // Its label line is written as before any line.
        {Bytes({0x18, 0x00, 0xCD, 0x6C}), "PROG",
         "\n|JUMP|R8^A_102\nA_102:\n|.8|16'CD,16'6C\n" + kEmptyList + "|.END\nLines/Symbols: 2/3\n"},
        // A 16-bit and an 8-bit immediate with one value share one equate.
        {Bytes({0x21, 0x41, 0x00, 0x3E, 0x41}), "PROG",
         "\n|MOVE|#I_41,HL\n|MOVE|#I_41,A\n\n\n\nI_41|=|16'41\n\n\n\n\n|.END\nLines/Symbols: 2/3\n"},
        // A variable read as a byte and as a word: its label is defined by the first storage line only.
        {Bytes({0x3A, 0x00, 0x80, 0x2A, 0x00, 0x80}), "PROG",
         "\n|MOVE|V_8000,A\n|MOVE|V_8000,HL\n\n\n\n\n\n\n|.LOC|16'8000\nV_8000:|.BLK.8|1\n|.LOC|16'8000\n|.BLK.16|1\n\n"
         "|.END\nLines/Symbols: 2/3\n"},
    };
    for (const SmallCase& c : cases) {
        const RunResult result = RunImage(c.commandLine, c.image, "Z\n8\n16'100\nN\nN\n");
        ASSERT_EQ(result.status, 0) << result.console;
        EXPECT_EQ(Body(result.output), c.body) << c.commandLine << " " << c.image.size();
        EXPECT_TRUE(CheckLabels(result.output).Empty()) << CheckLabels(result.output).Describe();
    }
}

struct Mode {
    const char* name;
    bool listing;
    bool areas;
    bool deeper = false;
};
constexpr Mode kModes[] = {{"all", false, false},
                           {"areas", false, true},
                           {"listing", true, false},
                           {"listing with areas", true, true},
                           {"areas, deeper analysis", false, true, true},
                           {"listing with areas, deeper analysis", true, true, true}};

std::string CommandLine(const Mode& mode, char processor, unsigned start) {
    char entries[64];
    std::snprintf(entries, sizeof entries, "/C:%c%s,16'%X,N,%c", processor, processor == 'I' ? "" : ",8", start,
                  mode.areas ? 'Y' : 'N');
    return std::string("PROG ") + (mode.listing ? "PROG/L " : "") + (mode.deeper ? "/A " : "") + entries;
}

// Runs the image in every mode and checks the labels of every finished output.
void CheckEveryMode(const std::string& image, char processor, unsigned start, const std::string& what) {
    for (const Mode& mode : kModes) {
        const std::string commandLine = CommandLine(mode, processor, start);
        const RunResult result = RunImage(commandLine, image);
        if (result.status != 0) {
            // Deep nesting, or an image that wraps past the top of memory, ends area detection.
            // A planned image must fit below the top of memory.
            const bool known = result.console.find("FATAL: Analyze stack overflow") != std::string::npos ||
                               result.console.find("FATAL: Area tree truncated") != std::string::npos ||
                               (mode.deeper && result.console.find("runs past 16'FFFF") != std::string::npos);
            EXPECT_TRUE(mode.areas && known) << what << " " << commandLine << "\n" << result.console;
            continue;
        }
        const auto findings = CheckLabels(result.output);
        EXPECT_TRUE(findings.Empty()) << what << " " << commandLine << "\n" << findings.Describe();
    }
}

// Instructions that the end of an image cuts: jump, call, indexed store, indexed bit test.
const std::string kCutTails[] = {Bytes({0xC3}), Bytes({0xCD, 0x6C}), Bytes({0xDD, 0x36, 0x05}), Bytes({0xFD, 0xCB}),
                                 Bytes({0xED, 0x43})};

TEST(LabelDefinition, GeneratedImagesInEveryMode) {
    constexpr char kProcessors[] = {'Z', 'H', 'I'};
    constexpr unsigned kStarts[] = {0, 0x100, 0x8000, 0xF000};
    bench::Random random(10);
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        const std::string code = bench::CodeImage(seed);
        for (const char processor : kProcessors) {
            for (const unsigned start : kStarts) {
                // Up to the top of memory, not past it (an image that wraps to 0 is out of scope).
                const std::string noise = bench::RandomImage(1 + random.Below(1500), random.Next());
                CheckEveryMode(noise, processor, start, "random bytes");
                // Generated code from a random point on; it may start and end inside an instruction.
                const std::size_t from = random.Below(static_cast<std::uint32_t>(code.size() - 3000));
                std::string slice = code.substr(from, 500 + random.Below(2500));
                CheckEveryMode(slice, processor, start, "generated code");
                slice += kCutTails[random.Below(std::size(kCutTails))];
                CheckEveryMode(slice, processor, start, "generated code, cut");
            }
        }
    }
}

// An image whose last byte lies at 16'FFFF: its end is 65536, and the places
// near the top and the targets beyond it each get their label once. (An image
// that would run past the top is refused.)
TEST(LabelDefinition, ImagesThatEndAtTheTop) {
    bench::Random random(20);
    const std::string code = bench::CodeImage(4);
    for (const unsigned start : {0xF000u, 0xFFF0u, 0xC000u}) {
        const std::size_t size = 0x10000 - start;
        CheckEveryMode(bench::RandomImage(size, random.Next()), 'Z', start, "random bytes up to the top");
        CheckEveryMode(code.substr(0, size), 'Z', start, "generated code up to the top");
    }
    CheckEveryMode(bench::RandomImage(0x10000, random.Next()), 'Z', 0, "random bytes filling the memory");
}

TEST(LabelDefinition, RealRoms) {
    for (const char* name : {"opense.rom", "opense-stub.rom"}) {
        const std::filesystem::path path = std::filesystem::path(VEXA_ROM_DIR) / name;
        std::ifstream file(path, std::ios::binary);
        ASSERT_TRUE(file) << path << " is missing: scripts/install-deps.sh installs it";
        std::ostringstream image;
        image << file.rdbuf();
        ASSERT_EQ(image.str().size(), 16384u) << path;
        for (const Mode& mode : kModes) {
            const RunResult result = RunImage(CommandLine(mode, 'Z', 0), image.str());
            ASSERT_EQ(result.status, 0) << name << " " << mode.name << "\n" << result.console;
            const auto findings = CheckLabels(result.output);
            EXPECT_TRUE(findings.Empty()) << name << " " << mode.name << "\n" << findings.Describe();
        }
    }
}

}  // namespace
}  // namespace vexa::disasm::testing
