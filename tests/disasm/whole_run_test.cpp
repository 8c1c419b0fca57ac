// Whole runs on generated images: any image disassembles, the listing shows
// every byte exactly once at increasing addresses, counts are true.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "decode_line.h"

namespace vexa::disasm::testing {
namespace {

// std::stoi throws when the text does not begin with a hexadecimal digit, so callers pass text
// already known to be a code column.
int HexValue(const std::string& digits) { return std::stoi(digits, nullptr, 16); }

// Checks a listing against its image: the code columns, read in order, give
// the image back, and each line starts where the one before ended.
void CheckListing(const std::string& listing, const std::string& image, int start) {
    std::string bytes;
    int expectedAddress = start;
    std::set<std::string> labels;
    bool inBody = false;
    for (const std::string& line : Lines(listing)) {
        // A code line has four address digits and then a TAB at index 4. Title and directive lines
        // of a listing begin with TABs and fail the digit test.
        if (line.size() > 5 && line[4] == '\t' && std::isxdigit(static_cast<unsigned char>(line[0]))) {
            inBody = true;
            // An image may end exactly at 0x10000 or run past it, and the address column then
            // starts again at 0.
            ASSERT_EQ(HexValue(line.substr(0, 4)), expectedAddress % 65536) << line;
            const std::size_t tab = line.find('\t', 5);
            const std::string code = line.substr(5, tab - 5);
            ASSERT_EQ(code.size() % 2, 0u) << line;
            ASSERT_GE(code.size(), 2u) << line;
            // Two to sixteen digits, that is one to eight bytes on a line.
            ASSERT_LE(code.size(), 16u) << line;
            for (std::size_t i = 0; i < code.size(); i += 2) bytes += static_cast<char>(HexValue(code.substr(i, 2)));
            expectedAddress += static_cast<int>(code.size() / 2);
        } else if (inBody && line.size() > 4 && line.rfind("\t\t\t", 0) == 0 && line.back() == ':' &&
                   line.find('\t', 3) == std::string::npos && bytes.size() < image.size()) {
            // A label line inside the disassembly: each label once.
            EXPECT_TRUE(labels.insert(line).second) << line;
        }
    }
    EXPECT_EQ(bytes.size(), image.size());
    // Compared as a plain truth value, which keeps up to 64 KiB of raw bytes out of a failure
    // message.
    EXPECT_TRUE(bytes == image);
}

TEST(WholeRun, RandomImagesListEveryByteOnce) {
    std::mt19937 random(11);
    // The 8080 is not asked for an I/O width, so its answer is one line shorter; an extra line
    // would be taken as the start address.
    const char* const answers[] = {"Z\n8\n", "H\n16\n", "I\n"};
    for (int round = 0; round < 30; ++round) {
        std::string image(static_cast<std::size_t>(random() % 3000), '\0');
        for (char& byte : image) byte = static_cast<char>(random());
        // Every fifth round places the image so that it ends exactly at 0x10000. The others start
        // below 0x8000 and hold fewer than 3000 bytes, so they stay clear of the end.
        const int start = round % 5 == 0 ? 0x10000 - static_cast<int>(image.size()) : static_cast<int>(random() % 0x8000);
        const std::string input = std::string(answers[round % 3]) + std::to_string(start) + "\nN\nN\n";
        const RunResult result = RunImage("PROG PROG/L", image, input);
        ASSERT_EQ(result.status, 0) << result.console;
        CheckListing(result.output, image, start);
    }
}

TEST(WholeRun, RandomImagesWithAreasOrInDebuggerMode) {
    std::mt19937 random(13);
    int completed = 0;
    for (int round = 0; round < 60; ++round) {
        std::string image(static_cast<std::size_t>(random() % 2000), '\0');
        // At least a quarter of the bytes become 0xC9, the Z80 RET, which ends code paths sooner
        // and lets more of the analyses complete.
        for (char& byte : image) byte = static_cast<char>(random() % 4 == 0 ? 0xC9 : random());
        const int start = round % 4 == 0 ? 0x10000 - static_cast<int>(image.size()) : static_cast<int>(random() % 0x10000);
        const bool debugger = round % 5 == 0;
        // Y selects debugger mode and ends the input; otherwise N declines it and Y asks for area
        // detection.
        const std::string input = "Z\n8\n" + std::to_string(start) + (debugger ? "\nY\n" : "\nN\nY\n");
        const RunResult result = RunImage("PROG PROG/L", image, input);
        // Deep nesting (more than 60 calls) or a wrapped image end the run with a fatal error.
        if (result.status != 0) {
            EXPECT_EQ(result.status, kExitFatal);
            const bool known = result.console.find("FATAL: Analyze stack overflow") != std::string::npos ||
                               result.console.find("FATAL: Area tree truncated") != std::string::npos;
            EXPECT_TRUE(known) << result.console;
            continue;
        }
        ++completed;
        // With area detection, a completed run on an image that passes 0x10000 is judged by its
        // status alone.
        if (debugger || start + image.size() <= 0x10000) CheckListing(result.output, image, start);
    }
    // Without this the test would pass even if every round ended in one of the accepted fatal
    // errors.
    EXPECT_GT(completed, 20);
}

TEST(WholeRun, CountsAreNotCutTo16Bits) {
    // 65536 one-byte NOPs give 65536 lines, a count that would read 0 if held in 16 bits.
    const RunResult result = RunImage("PROG", std::string(65536, '\0'), "Z\n8\n\n\n\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.console.find("Lines/Symbols: 65536/1\n"), std::string::npos);
    EXPECT_NE(result.output.find("\r\nLines/Symbols: 65536/1\r\n"), std::string::npos);
    // 655 stars per pass.
    EXPECT_NE(result.console.find("\n" + std::string(655, '*') + "\n"), std::string::npos);
}

TEST(WholeRun, EmptyImage) {
    const RunResult result = RunImage("PROG", "", "Z\n8\n\n\n\n");
    EXPECT_EQ(result.status, 0);
    // One symbol is counted even though no instruction was read.
    const std::string tail = "\t.LOC\t16'0\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\t.END\r\nLines/Symbols: 0/1\r\n";
    EXPECT_EQ(result.output.substr(result.output.size() - tail.size()), tail);
}

TEST(WholeRun, TwoHundredFiftyNopsShowTwoStarsPerPass) {
    // 250 lines complete two hundreds; the remaining 50 add no star.
    const RunResult result = RunImage("PROG", std::string(250, '\0'), "Z\n8\n\n\n\n");
    EXPECT_NE(result.console.find("\n1st pass\n**\n\n2nd pass\n**\nLines/Symbols: 250/1\n"), std::string::npos)
        << result.console;
}

// Its time is measured by the bench.
TEST(WholeRun, LargeImageListingHoldsEveryByte) {
    // 64 KiB of jumps, calls and loads: tens of thousands of references.
    std::mt19937 random(5);
    // Three bytes are added per opcode although some instructions are shorter, so decoding also
    // runs into the random bytes.
    const std::uint8_t opcodes[] = {0xC3, 0xCD, 0xC2, 0x21, 0x32, 0x18, 0x10, 0xDD, 0x3E, 0xC9};
    std::string image;
    while (image.size() < 65536) {
        image += static_cast<char>(opcodes[random() % std::size(opcodes)]);
        image += static_cast<char>(random());
        image += static_cast<char>(random());
    }
    // The loop adds three bytes at a time and stops at 65538, so two are cut off to fill the
    // address space exactly.
    image.resize(65536);
    const RunResult result = RunImage("PROG PROG/L", image, "Z\n8\n\n\n\n");
    ASSERT_EQ(result.status, 0) << result.console;
    CheckListing(result.output, image, 0);
}

}  // namespace
}  // namespace vexa::disasm::testing
