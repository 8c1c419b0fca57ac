// Every byte value of every page through the real decoder, for each processor
// choice, against the checked-in table decode_table.txt. Each section names a
// page, the processor, and the bytes in front of the byte under test; the
// bytes 34 12 56 follow it, so an 8-bit operand reads 16'34, a 16-bit one
// 16'1234, a relative jump at 16'100 lands on 16'136.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "decode_line.h"

namespace vexa::disasm::testing {
namespace {

struct Section {
    std::vector<std::uint8_t> prefix;
    char processor;
};

const std::map<std::string, Section> kSections = {
    {"main Z80", {{}, 'Z'}},
    {"main HD64180", {{}, 'H'}},
    {"main I8080", {{}, 'I'}},
    {"CB Z80", {{0xCB}, 'Z'}},
    {"DD Z80", {{0xDD}, 'Z'}},
    {"FD Z80", {{0xFD}, 'Z'}},
    {"DDCB Z80", {{0xDD, 0xCB, 0x34}, 'Z'}},
    {"FDCB Z80", {{0xFD, 0xCB, 0x34}, 'Z'}},
    {"ED Z80", {{0xED}, 'Z'}},
    {"ED HD64180", {{0xED}, 'H'}},
};

TEST(DecodeTable, EveryByteOfEveryPageOnEveryProcessor) {
    std::ifstream file(std::string(VEXA_DISASM_TEST_DIR) + "/decode_table.txt");
    ASSERT_TRUE(file) << "decode_table.txt is missing";
    std::map<std::string, int> rowsPerSection;
    const Section* section = nullptr;
    std::string name;
    std::ostringstream mismatches;
    for (std::string row; std::getline(file, row);) {
        if (row.empty() || row[0] == '#') continue;
        if (row[0] == '[') {
            name = row.substr(1, row.find(']') - 1);
            const auto found = kSections.find(name);
            ASSERT_NE(found, kSections.end()) << "unknown section " << name;
            section = &found->second;
            continue;
        }
        ASSERT_NE(section, nullptr);
        std::istringstream fields(row);
        std::string byteText, text;
        int length = 0;
        fields >> byteText >> length >> text;
        std::string rest;
        std::getline(fields, rest);
        text += rest;
        const auto byte = static_cast<std::uint8_t>(std::stoi(byteText, nullptr, 16));
        ASSERT_EQ(byte, rowsPerSection[name]) << "rows out of order in " << name;
        ++rowsPerSection[name];
        std::vector<std::uint8_t> bytes = section->prefix;
        bytes.insert(bytes.end(), {byte, 0x34, 0x12, 0x56});
        const DecodedLine decoded = DecodeOne(bytes, {section->processor});
        if (decoded.length != length || decoded.text != text) {
            mismatches << name << " " << byteText << ": expected " << length << " " << text << ", got "
                       << decoded.length << " " << decoded.text << "\n";
        }
    }
    EXPECT_EQ(mismatches.str(), "");
    for (const auto& [sectionName, unused] : kSections) {
        EXPECT_EQ(rowsPerSection[sectionName], 256) << sectionName;
    }
}

}  // namespace
}  // namespace vexa::disasm::testing
