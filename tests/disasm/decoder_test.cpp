// Decoding cases beyond the exhaustive table: debugger mode, 16-bit I/O, an
// image that ends inside an instruction, and the references an instruction makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sstream>

#include "common/console.h"
#include "disasm/decoder.h"
#include "disasm/instruction_line.h"
#include "decode_line.h"

namespace vexa::disasm::testing {
namespace {

struct DecodeCase {
    std::vector<std::uint8_t> bytes;
    DecodeSetting setting;
    int length;
    const char* text;
};

const DecodeCase kCases[] = {
    {{0x18, 0xFE}, {'Z', false, true, 0x100}, 2, "|JUMP|R8^APC+16'0|; 16'100"},
    {{0x10, 0xF0}, {'Z', false, true, 0x110}, 2, "|DJ,NE|B,R8^APC-16'E|; 16'102"},
    {{0x38, 0x7F}, {'Z', false, true, 0x100}, 2, "|JUMP,CS|R8^APC+16'81|; 16'181"},
    {{0x20, 0x80}, {'Z', false, true, 0x100}, 2, "|JUMP,NE|R8^APC-16'7E|; 16'82"},
    {{0x18, 0xFE}, {'Z', false, false, 0x100}, 2, "|JUMP|R8^A_100"},
    {{0x18, 0x01}, {'Z', false, false, 0xFFFD}, 2, "|JUMP|R8^A_0"},
    {{0xDD, 0x34, 0xFB}, {'Z', false, true, 0x100}, 3, "|INC|{IX}+(-16'5)"},
    {{0x3A, 0x00, 0xC0}, {'Z', false, true, 0x100}, 3, "|MOVE|16'C000,A"},
    {{0xDB, 0x10}, {'Z', true, false, 0x100}, 2, "|MOVE|${A}P_10,A"},
    {{0xD3, 0x10}, {'H', true, false, 0x100}, 2, "|MOVE|A,${A}P_10"},
    {{0xED, 0x78}, {'Z', true, false, 0x100}, 2, "|MOVE|${BC},A"},
    {{0xED, 0x70}, {'H', true, false, 0x100}, 2, "|TEST|${BC}"},
    {{0xED, 0x74, 0x05}, {'H', true, false, 0x100}, 3, "|TEST|#I_5,${BC}"},
    {{0xED, 0x38, 0x05}, {'H', true, false, 0x100}, 3, "|MOVE|$P_5,A"},
    {{0xED, 0x39, 0x05}, {'H', true, false, 0x100}, 3, "|MOVE|A,$P_5"},
    // With 8-bit I/O those two would read as the Z80's shorter IN and OUT:
    // their bytes stay, also in the debugger mode.
    {{0xED, 0x38, 0x05}, {'H', false, true, 0x100}, 3, "|.8|16'ED,16'38,16'5|; IN0 A,(16'5)"},
    // Cut off by the end of the image: the bytes present as data.
    {{0xC3, 0x34}, {}, 2, "|.8|16'C3,16'34"},
    {{0xDD}, {}, 1, "|.8|16'DD"},
    {{0xDD, 0xCB}, {}, 2, "|.8|16'DD,16'CB"},
    {{0xDD, 0xCB, 0x05}, {}, 3, "|.8|16'DD,16'CB,16'5"},
    {{0xED}, {}, 1, "|.8|16'ED"},
    {{0xED, 0x43, 0x00}, {}, 3, "|.8|16'ED,16'43,16'0"},
    {{0xCB}, {}, 1, "|.8|16'CB"},
    {{0x3E}, {}, 1, "|.8|16'3E"},
    {{0xCB}, {'I'}, 1, "|.8|16'CB"},
    {{0xDD}, {'I'}, 1, "|.8|16'DD"},
};

TEST(Decoder, SpecialCases) {
    for (const DecodeCase& c : kCases) {
        const DecodedLine decoded = DecodeOne(c.bytes, c.setting);
        EXPECT_EQ(decoded.length, c.length) << c.text;
        EXPECT_EQ(decoded.text, c.text);
    }
}

// The address list (in its order of values) after decoding one instruction at
// 16'100 in the first pass,
// as "kind:value/from" items.
std::string References(const std::vector<std::uint8_t>& bytes, std::uint16_t address = 0x100) {
    std::istringstream in;
    std::ostringstream out;
    Console console(in, out);
    SymbolTable table;
    SymbolRecorder recorder(table, console, LabelStyle::Symbolic, Pass::First);
    const Decoded decoded = Decode(bytes, address, SettingOf({}));
    RecordInstruction(decoded, address, PositionAfter(address, decoded.length), recorder);
    std::ostringstream items;
    items << std::hex << std::uppercase;
    for (int e = table.First(SymbolClass::Address); e != kNoEntry; e = table.Entry(e).next) {
        const SymbolEntry& entry = table.Entry(e);
        items << int(entry.kind) << ":" << entry.value << "/" << entry.fromAddress << " ";
    }
    return items.str();
}

// Every instruction, cut after each of its bytes, becomes a data line of the
// bytes present; whole, it decodes as it does inside a longer image.
TEST(Decoder, CutOffAfterEveryByte) {
    const std::uint8_t kFill[] = {0x05, 0x06, 0x07};
    for (const char processor : {'Z', 'H', 'I'}) {
        for (int first = 0; first < 256; ++first) {
            const bool prefix = first == 0xDD || first == 0xFD || first == 0xED;
            for (int second = 0; second < (prefix ? 256 : 1); ++second) {
                std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(first)};
                if (prefix) bytes.push_back(static_cast<std::uint8_t>(second));
                bytes.insert(bytes.end(), std::begin(kFill), std::end(kFill));
                const DecodeSetting setting{processor};
                const DecodedLine whole = DecodeOne(bytes, setting);
                const std::vector<std::uint8_t> exact(bytes.begin(), bytes.begin() + whole.length);
                EXPECT_EQ(DecodeOne(exact, setting).text, whole.text) << Bytes(exact);
                for (int n = 1; n < whole.length; ++n) {
                    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + n);
                    const DecodedLine decoded = DecodeOne(cut, setting);
                    EXPECT_EQ(decoded.length, n) << processor << " " << whole.text;
                    EXPECT_EQ(decoded.text.substr(0, 4), "|.8|") << processor << " " << whole.text;
                }
            }
        }
    }
}

TEST(Decoder, TransfersAndPathEnds) {
    // Cut off: no reference at all.
    EXPECT_EQ(References({0xC3, 0x00}), "");
    EXPECT_EQ(References({0x18}), "");
    EXPECT_EQ(References({0xC3, 0x00, 0x02}), "8:103/100 2:200/100 ");
    EXPECT_EQ(References({0xCD, 0x00, 0x02}), "2:200/100 ");
    EXPECT_EQ(References({0xC2, 0x00, 0x02}), "2:200/100 ");
    EXPECT_EQ(References({0x18, 0x10}), "8:102/100 2:112/100 ");
    EXPECT_EQ(References({0xC9}), "8:101/100 ");
    EXPECT_EQ(References({0xC8}), "");
    EXPECT_EQ(References({0xE9}), "8:101/100 ");
    EXPECT_EQ(References({0xFD, 0xE9}), "8:102/100 ");
    EXPECT_EQ(References({0x21, 0x34, 0x12}), "1:1234/100 ");
    EXPECT_EQ(References({0x32, 0x34, 0x12}), "4:1234/100 ");
    // A path that ends with the byte at 16'FFFF ends at 65536, not at 0.
    EXPECT_EQ(References({0xC9}, 0xFFFF), "8:10000/FFFF ");
    EXPECT_EQ(References({0xC3, 0x00, 0x01}, 0xFFFD), "2:100/FFFD 8:10000/FFFD ");
    // An instruction that runs past the top wraps.
    EXPECT_EQ(References({0xC3, 0x00, 0x01}, 0xFFFE), "8:1/FFFE 2:100/FFFE ");
}

}  // namespace
}  // namespace vexa::disasm::testing
