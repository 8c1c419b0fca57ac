// The generated ROM images: their truth holds, byte for byte, by the
// disassembler's own decoder, and their layout is what a ROM shows.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "disasm/control_file.h"
#include "rom_image.h"
#include "decode_line.h"

namespace vexa::bench {
namespace {

using disasm::testing::DecodeOne;
using disasm::testing::DecodeSetting;

// The smallest size MakeRomImage accepts, the largest (65537 throws), and one between that is no
// power of two.
constexpr std::size_t kSizes[] = {kSmallestRomImage, 10000, 65536};
constexpr std::uint64_t kSeeds[] = {1, 14};

// The low byte comes first, as the Z80 stores words: 34 12 reads as 0x1234. The index is not
// checked, so at + 1 must lie inside the image.
std::uint32_t Word(const RomImage& rom, std::uint32_t at) { return rom.bytes[at] | (rom.bytes[at + 1] << 8); }

// The address an instruction at `at` jumps or calls to, if it is a direct
// jump or call (JR, DJNZ, JP, CALL, with or without a condition).
std::optional<std::uint32_t> TransferTarget(const RomImage& rom, std::uint32_t at) {
    const std::uint8_t opcode = rom.bytes[at];
    // The mask 0xE7 drops the two condition bits, so 20, 28, 30 and 38 (JR NZ, Z, NC, C) all match
    // 0x20; 10 is DJNZ and 18 is JR.
    if (opcode == 0x10 || opcode == 0x18 || (opcode & 0xE7) == 0x20) {
        // The displacement is signed and counts from the end of the two-byte instruction: at
        // 0x100, FE is -2 and gives 0x100 again. The sum is not cut to 16 bits, so a jump to below
        // 0 becomes a huge number, which the caller's bound check rejects.
        return at + 2 + static_cast<std::int8_t>(rom.bytes[at + 1]);
    }
    // The mask 0xC7 drops the three condition bits: C2, CA up to FA are the conditional JP, C4, CC
    // up to FC the conditional CALL. The prefixes CB, DD, ED and FD match none of these tests.
    if (opcode == 0xC3 || opcode == 0xCD || (opcode & 0xC7) == 0xC2 || (opcode & 0xC7) == 0xC4) return Word(rom, at + 1);
    return std::nullopt;
}

// Walks the image by the truth alone, from one instruction start to the next, and asks the decoder
// about each instruction found. A wrong length therefore shows up at its own address and does not
// shift the rest of the walk.
TEST(RomImage, EveryInstructionTheTruthMarksDecodesToItsLength) {
    for (const std::size_t size : kSizes) {
        for (const std::uint64_t seed : kSeeds) {
            const RomImage rom = MakeRomImage(size, seed);
            ASSERT_EQ(rom.bytes.size(), size);
            ASSERT_EQ(rom.truth.size(), size);
            std::uint32_t at = 0;
            while (at < size) {
                if (rom.truth[at] == ByteTruth::Data) {
                    ++at;
                    continue;
                }
                // The loop below consumes all parts of an instruction, so a part met here would
                // have no start before it.
                ASSERT_EQ(rom.truth[at], ByteTruth::InstructionStart) << "size " << size << " at " << at;
                std::uint32_t end = at + 1;
                while (end < size && rom.truth[end] == ByteTruth::InstructionPart) ++end;
                // Up to eight bytes go to the decoder, more than the longest Z80 instruction has,
                // so the decoder finds the length itself. Near the end of the image there are
                // fewer.
                const std::vector<std::uint8_t> bytes(rom.bytes.begin() + at,
                                                      rom.bytes.begin() + std::min<std::size_t>(at + 8, size));
                const auto decoded = DecodeOne(bytes, DecodeSetting{'Z', false, false, static_cast<std::uint16_t>(at)});
                ASSERT_EQ(decoded.length, static_cast<int>(end - at)) << "at " << at << ": " << decoded.text;
                // A .8 line is data, so a matching length alone would not prove that an
                // instruction was decoded.
                ASSERT_FALSE(decoded.text.starts_with("|.8|")) << "at " << at << ": " << decoded.text;
                if (const auto target = TransferTarget(rom, at)) {
                    // Must stop the test on failure, because the next line uses the target as an
                    // index.
                    ASSERT_LT(*target, size) << "at " << at;
                    EXPECT_EQ(rom.truth[*target], ByteTruth::InstructionStart) << "target of " << at;
                }
                at = end;
            }
        }
    }
}

TEST(RomImage, PartsVectorsAndEntriesMatchTheTruth) {
    for (const std::size_t size : kSizes) {
        const RomImage rom = MakeRomImage(size, 7);
        std::uint32_t next = 0;
        std::size_t codeBytes = 0;
        for (const RomPart& part : rom.parts) {
            // With the check that no part is empty and the one after the loop that the last part
            // ends at the image's size, this proves that the parts cover the image in order,
            // without gap or overlap.
            ASSERT_EQ(part.first, next);
            ASSERT_LT(part.first, part.end);
            next = part.end;
            for (std::uint32_t at = part.first; at < part.end; ++at) {
                const bool code = rom.truth[at] != ByteTruth::Data;
                // Compares in both directions: a code part holds no data byte, and a part of
                // another kind, pointers included, holds nothing but data.
                ASSERT_EQ(code, part.kind == RomPartKind::Code) << "at " << at;
            }
            if (part.kind == RomPartKind::Code) {
                codeBytes += part.end - part.first;
                EXPECT_EQ(rom.truth[part.first], ByteTruth::InstructionStart) << "part at " << part.first;
            }
            if (part.kind == RomPartKind::Pointers) {
                // Pointers take two bytes each; an odd length would make the loop below read a
                // byte of the next part.
                ASSERT_EQ((part.end - part.first) % 2, 0u);
                for (std::uint32_t at = part.first; at < part.end; at += 2) {
                    ASSERT_LT(Word(rom, at), size);
                    EXPECT_EQ(rom.truth[Word(rom, at)], ByteTruth::InstructionStart) << "pointer at " << at;
                }
            }
        }
        EXPECT_EQ(next, size);
        // Mostly code, with data between: neither share degenerate.
        EXPECT_GT(codeBytes * 100, size * 40) << size;
        // Integer arithmetic keeps the bounds exact: for 10000 bytes, more than 4000 and fewer
        // than 9000 must be code.
        EXPECT_LT(codeBytes * 100, size * 90) << size;

        // The eight addresses that RST calls, 0x00 to 0x38 in steps of 8.
        for (std::uint32_t vector = 0; vector <= 0x38; vector += 8) {
            EXPECT_EQ(rom.truth[vector], ByteTruth::InstructionStart) << vector;
        }
        EXPECT_EQ(rom.bytes[0x38], 0xC3);  // JP to the interrupt handler
        // The Z80 enters a non-maskable interrupt at 0x66.
        EXPECT_EQ(rom.truth[0x66], ByteTruth::InstructionStart);
        std::set<EntryKind> kinds;
        std::uint32_t previous = 0;
        for (const RomEntry& entry : rom.entries) {
            kinds.insert(entry.kind);
            // Entries are sorted by address; two may share one address.
            EXPECT_GE(entry.address, previous);
            previous = entry.address;
            EXPECT_EQ(rom.truth[entry.address], ByteTruth::InstructionStart) << entry.address;
        }
        // The smallest image has room for little beyond its vectors and jump table.
        if (size > kSmallestRomImage) {
            EXPECT_EQ(kinds.size(), 7u) << "every kind of entry, size " << size;
        }
        const auto jumpTable = std::count_if(rom.entries.begin(), rom.entries.end(),
                                             [](const RomEntry& e) { return e.kind == EntryKind::JumpTable; });
        EXPECT_EQ(jumpTable, 34) << "17 jumps and their 17 targets";
    }
}

// Also pins the size limits: one byte below the smallest size and one above 64 KiB are refused
// with an exception.
TEST(RomImage, TheSeedDecidesTheImage) {
    EXPECT_EQ(MakeRomImage(8192, 3).bytes, MakeRomImage(8192, 3).bytes);
    EXPECT_NE(MakeRomImage(8192, 3).bytes, MakeRomImage(8192, 4).bytes);
    EXPECT_THROW(MakeRomImage(kSmallestRomImage - 1, 1), std::invalid_argument);
    EXPECT_THROW(MakeRomImage(65537, 1), std::invalid_argument);
}

TEST(RomImage, ItsControlFileIsReadAndAcceptedAndCoversEveryDataByte) {
    const RomImage rom = MakeRomImage(16384, 5);
    const std::string text = ControlFileFor(rom);
    const disasm::ControlFile file = disasm::ParseControlFile(text, "ROM.CTL");
    ASSERT_TRUE(file.errors.empty()) << file.errors.front().Text();
    const std::vector<disasm::ImageSpan> image = {{0, static_cast<std::uint32_t>(rom.bytes.size())}};
    const std::vector<disasm::ControlError> errors = disasm::CheckControlFile(file.directives, image, "ROM.CTL");
    ASSERT_TRUE(errors.empty()) << errors.front().Text();
    // Starts all false; the areas then mark their bytes, with the end of an area excluded.
    std::vector<bool> inArea(rom.bytes.size());
    for (const disasm::AreaRange& area : disasm::AreaRanges(file.directives, image)) {
        for (std::uint32_t at = area.first; at < area.end; ++at) inArea[at] = true;
    }
    for (std::size_t at = 0; at < rom.bytes.size(); ++at) {
        // Equality works both ways: a data byte outside the areas fails, and so does a code byte
        // inside one.
        ASSERT_EQ(inArea[at], rom.truth[at] == ByteTruth::Data) << "at " << at;
    }
    std::size_t entries = 0;
    // The comparison adds 1 for a Code directive and 0 for another, so the sum must equal the
    // number of entries.
    for (const disasm::Directive& directive : file.directives) entries += directive.kind == disasm::DirectiveKind::Code;
    EXPECT_EQ(entries, rom.entries.size());
}

// The bytes that a listing shows on instruction lines (not on directive lines).
std::vector<bool> ShownAsCode(const std::string& listing, std::size_t size) {
    std::vector<bool> shown(size);
    for (const std::string& line : disasm::testing::Lines(listing)) {
        // address TAB code bytes TAB ... the first field that is not empty is the mnemonic or directive.
        const std::size_t firstTab = line.find('\t');
        // Only a line that begins with a four-digit address has its first tab at index 4; a line
        // without a tab is skipped too.
        if (firstTab != 4) continue;
        const std::size_t secondTab = line.find('\t', firstTab + 1);
        const std::size_t word = line.find_first_not_of('\t', secondTab);
        if (secondTab == std::string::npos || word == std::string::npos || line[word] == '.') continue;
        const std::uint32_t address = std::stoul(line.substr(0, 4), nullptr, 16);
        // Two hex digits make a byte. In "0100", tab, "C30101", tab, the tabs are at 4 and 11, so
        // the length is (11 - 4 - 1) / 2 = 3 and bytes 0x100 to 0x102 are marked. The address
        // serves as the index, which holds only for an image that starts at 0.
        const std::size_t length = (secondTab - firstTab - 1) / 2;
        for (std::size_t i = 0; i < length && address + i < size; ++i) shown[address + i] = true;
    }
    return shown;
}

TEST(RomImage, AreaDetectionAloneShowsNoDataAsCode) {
    // The figure to improve on: the flow from address 0 alone. Printed, and
    // held to what that analysis promises: what it shows as code is code.
    for (const std::uint64_t seed : kSeeds) {
        const RomImage rom = MakeRomImage(65536, seed);
        const auto result = disasm::testing::RunImage("ROM/L /C:Z,8,0,N,Y",
                                                      std::string(rom.bytes.begin(), rom.bytes.end()), {}, "ROM.BIN");
        ASSERT_EQ(result.status, 0) << result.console;
        const CodeShares shares = SharesShownAsCode(rom, ShownAsCode(result.output, rom.bytes.size()));
        std::cout << "64 KiB ROM image, seed " << seed << ", flow from 0 alone: " << shares.codeFound * 100
                  << "% of the code found, " << shares.dataShownAsCode * 100 << "% of the data shown as code\n";
        // Without this, a listing that shows no code at all would pass the check for data below.
        EXPECT_GT(shares.codeFound, 0.0);
        EXPECT_EQ(shares.dataShownAsCode, 0.0);
    }
}

// The truth has three code bytes and five data bytes, and the first three bytes count as shown:
// two of code and one of data. Each share is divided by the total of its own kind, not by all
// eight bytes, which gives 2/3 and 1/5.
TEST(RomImage, SharesCountCodeAndDataApart) {
    RomImage rom;
    rom.truth = {ByteTruth::InstructionStart, ByteTruth::InstructionPart, ByteTruth::Data, ByteTruth::Data,
                 ByteTruth::InstructionStart, ByteTruth::Data, ByteTruth::Data, ByteTruth::Data};
    const CodeShares shares = SharesShownAsCode(rom, {true, true, true, false, false, false, false, false});
    EXPECT_DOUBLE_EQ(shares.codeFound, 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(shares.dataShownAsCode, 1.0 / 5.0);
}

}  // namespace
}  // namespace vexa::bench
