// Intel HEX input: records into segments, and every way a file can be wrong,
// with its line number; a file made by the GNU binutils for the Z80 as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "disasm/intel_hex.h"

namespace vexa::disasm {

// Checks ReadIntelHex on texts put together record by record, from well-formed files to single
// faults, and finally on a file written by objcopy. Record builds a line with a correct length and
// checksum, so a case can be wrong in one chosen respect; lines with a bad length, digit or
// checksum are spelled out by hand. A good text must give segments that are sorted and joined
// where they touch, and a bad one an error with its line and no segments.
void PrintTo(const HexError& error, std::ostream* out) { *out << "line " << error.line << ": " << error.message; }
// Shows the size and not the bytes, which keeps failures on long segments readable. Both printers
// stay outside the unnamed namespace because GoogleTest finds PrintTo by lookup in the namespace
// of the argument's type.
void PrintTo(const LoadSegment& segment, std::ostream* out) {
    *out << "{" << segment.address << ", " << segment.bytes.size() << " bytes}";
}

namespace {

// A record with its length and checksum worked out.
std::string Record(std::uint16_t offset, std::uint8_t type, const std::vector<std::uint8_t>& data) {
    // The length field is one byte, so data may hold at most 255 bytes.
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(offset >> 8),
                                       static_cast<std::uint8_t>(offset), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (const std::uint8_t byte : bytes) sum += byte;
    // The checksum makes the sum of all bytes a multiple of 256. For 02 01 00 00 41 BC the sum is
    // 16'100, its low byte is 0, and 16'100 - 0 is cut to 00 by the cast.
    bytes.push_back(static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
    std::string text = ":";
    char digits[3];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text + "\n";
}

const std::string kEnd = ":00000001FF\n";

TEST(ReadIntelHex, DataRecordsBecomeSegmentsInAddressOrder) {
    // The first record starts at 16'110, just where the second one, 16 bytes from 16'100, ends.
    // They must come out as one segment of 18 bytes in spite of their order in the text. Records
    // without bytes make no segment, and even a base above 64 KiB is accepted for them. 16'FFFF is
    // the last address allowed.
    const std::string text = Record(0x0110, 0, {0x04, 0x05}) +  // after the next record, touching it
                             Record(0x0100, 0, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                                0x0B, 0x0C, 0x0D, 0x0E, 0x0F}) +
                             Record(0x0000, 0, {}) +                     // no bytes
                             Record(0, 4, {0x00, 0x01}) + Record(0xFF00, 0, {}) +  // no bytes, above 64 KiB
                             Record(0, 4, {0x00, 0x00}) +
                             Record(0x0200, 0, {0xC9}) +                 // after a gap
                             Record(0x0000, 3, {0x00, 0x00, 0x01, 0x00}) +  // a start address: no use
                             Record(0x0000, 5, {0x00, 0x00, 0x01, 0x00}) + Record(0xFFFF, 0, {0x76}) + kEnd;
    const HexImage image = ReadIntelHex(text);
    ASSERT_FALSE(image.error) << image.error->message;
    std::vector<std::uint8_t> first;
    for (int i = 0; i < 16; ++i) first.push_back(static_cast<std::uint8_t>(i));
    first.push_back(0x04);
    first.push_back(0x05);
    EXPECT_EQ(image.segments, (std::vector<LoadSegment>{{0x100, first}, {0x200, {0xC9}}, {0xFFFF, {0x76}}}));
}

TEST(ReadIntelHex, AddressRecordsMoveTheBase) {
    // Segment 16'0010 puts offset 16'0F at 16'10F; a linear base of 0 sets it back.
    const std::string text = Record(0, 2, {0x00, 0x10}) + Record(0x000F, 0, {0xAA}) + Record(0, 4, {0x00, 0x00}) +
                             Record(0x0110, 0, {0xBB}) + kEnd;
    const HexImage image = ReadIntelHex(text);
    ASSERT_FALSE(image.error) << image.error->message;
    // 16'0010 * 16 + 16'0F = 16'10F, and the second byte lands on 16'110, so both share one
    // segment although they were reached from different bases.
    EXPECT_EQ(image.segments, (std::vector<LoadSegment>{{0x10F, {0xAA, 0xBB}}}));
}

TEST(ReadIntelHex, AcceptsLowerCaseBlankLinesCrLfAndCpmPaddingAfterTheEnd) {
    // Spaces before the colon are skipped, whereas a space inside a record is a fault in the next
    // test. The 16'1A bytes are CP/M's end-of-file filler and are accepted only because the end
    // record came first.
    const HexImage image = ReadIntelHex("\r\n  :0201000041bc00\r\n\r\n:00000001FF\r\n\x1A\x1A\x1A\x1A\n");
    ASSERT_FALSE(image.error) << image.error->message;
    EXPECT_EQ(image.segments, (std::vector<LoadSegment>{{0x100, {0x41, 0xBC}}}));
}

TEST(ReadIntelHex, ReportsTheFirstFaultWithItsLine) {
    // Occupies 16'100 and 16'101, which the overlap cases run into: 17 bytes from 16'0F0 reach
    // 16'100 with their last one.
    const std::string good = Record(0x100, 0, {0x3E, 0x01});  // line 1 of every case
    // The order of the checks shows in the messages: a wrong length also spoils the checksum, yet
    // the length is what gets reported. The largest base plus offset gives 16'FFFFFFFF, and the
    // 255 bytes from there must not wrap round to low memory. With two bytes at 16'FFFF the first
    // still fits, so the address reported is that of the second.
    const struct {
        std::string secondLine;
        const char* message;
    } cases[] = {
        {"0201000041BC00", "a record begins with ':'"},
        {":0201000041BG00", "'G' is not a hexadecimal digit"},
        {":02 01000041BC00", "' ' is not a hexadecimal digit"},
        {":0201000041BC0", "an odd number of hexadecimal digits"},
        {":", "the record is too short"},
        {":00000001", "the record is too short"},
        {":0301000041BC00", "the length field says 3, the record holds 2 data bytes"},
        {":0101000041BC00", "the length field says 1, the record holds 2 data bytes"},
        {":0201000041BC01", "checksum error: the record says 16'1, its bytes give 16'0"},
        {Record(0, 6, {}), "unknown record type 16'6"},
        {Record(0, 1, {0x00}), "an end record holds 0 data bytes, not 1"},
        {Record(0, 2, {0x10}), "an extended segment address record holds 2 data bytes, not 1"},
        {Record(0, 4, {0, 0, 0}), "an extended linear address record holds 2 data bytes, not 3"},
        {Record(0, 5, {0, 0}), "a start linear address record holds 4 data bytes, not 2"},
        {Record(0xFFFF, 0, {1, 2}), "bytes at 16'10000 lie above 64 KiB"},
        {Record(0, 4, {0, 1}) + Record(0, 0, {1}), "bytes at 16'10000 lie above 64 KiB"},
        {Record(0, 2, {0x10, 0x00}) + Record(0, 0, {1}), "bytes at 16'10000 lie above 64 KiB"},
        {Record(0, 4, {0xFF, 0xFF}) + Record(0xFFFF, 0, std::vector<std::uint8_t>(255)),
         "bytes at 16'FFFFFFFF lie above 64 KiB"},
        {Record(0x101, 0, {0}), "the byte at 16'101 is loaded already in line 1"},
        {Record(0x0F0, 0, std::vector<std::uint8_t>(17)), "the byte at 16'100 is loaded already in line 1"},
        {kEnd + Record(0x200, 0, {0}), "a record after the end record"},
        {"", "no end record"},
    };
    for (const auto& c : cases) {
        // Lines made by Record bring their own newline; those written by hand need one. The empty
        // case becomes a blank second line.
        const std::string text = good + c.secondLine + (c.secondLine.ends_with('\n') ? "" : "\n");
        // The fault is in the last line of each text, so the number of newlines is the line
        // expected in the error: 2 for most cases, 3 where a case adds two records.
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        const HexImage image = ReadIntelHex(text);
        ASSERT_TRUE(image.error) << c.secondLine;
        EXPECT_EQ(*image.error, (HexError{lines, c.message})) << c.secondLine;
        // The good first record must not survive an error further on.
        EXPECT_TRUE(image.segments.empty());
    }
    EXPECT_EQ(ReadIntelHex("").error, (HexError{1, "no end record"}));
}

// Runs a command; true when it ends with status 0.
bool RunQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

TEST(ReadIntelHex, ReadsWhatTheBinutilsWriteByteForByte) {
    // Without the tool there is nothing to compare with, so the test is skipped and does not fail.
    if (!RunQuietly("command -v z80-unknown-coff-objcopy")) GTEST_SKIP() << "z80-unknown-coff-objcopy is not installed";
    // The process number keeps runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vexa_intel_hex_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // 1000 bytes of every value, loaded at 16'FC00 so that the last record ends at the top of memory.
    std::vector<std::uint8_t> bytes(1000);
    // 7 is odd, so every full block of 256 bytes holds each value once, and i / 256 shifts one
    // block against the next: byte 0 is 0, byte 256 is 1. A block put in the wrong place would
    // therefore show.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // objcopy reads it.
    std::ofstream(folder / "image.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // 65536 - 1000 = 64536, or 16'FC18, which puts the last byte at 16'FFFF.
    const std::uint32_t load = 0x10000 - 1000;
    ASSERT_TRUE(RunQuietly("z80-unknown-coff-objcopy -I binary -O ihex --change-addresses " + std::to_string(load) + " " +
                    (folder / "image.bin").string() + " " + (folder / "image.hex").string()));
    std::stringstream text;
    text << std::ifstream(folder / "image.hex").rdbuf();
    // The text is in memory by now, so the folder can go before the assertions below, which may
    // end the test early.
    std::filesystem::remove_all(folder);
    const HexImage image = ReadIntelHex(text.str());
    ASSERT_FALSE(image.error) << image.error->line << ": " << image.error->message;
    // A record holds at most 255 bytes, so the 1000 bytes arrive in at least four records and have
    // to be joined into one segment.
    EXPECT_EQ(image.segments, (std::vector<LoadSegment>{{load, bytes}}));
}

}  // namespace
}  // namespace vexa::disasm
