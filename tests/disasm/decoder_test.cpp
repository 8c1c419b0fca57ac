// Decoding cases beyond the exhaustive table: debugger mode, 16-bit I/O, an
// image that ends inside an instruction, and the references an instruction makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdio>
#include <sstream>

#include "common/console.h"
#include "disasm/decoder.h"
#include "disasm/instruction_line.h"
#include "disasm/output_line.h"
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

// With /U the lines of undocumented instructions name them in a comment, in
// the maker's mnemonics; without it, and for what the Z80 passes over or the
// HD64180 traps, they stay as they are.
TEST(Decoder, UndocumentedInstructionsAreNamedWhenAskedFor) {
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* options;
        const char* line;
    } cases[] = {
        {{0xCB, 0x30}, "/U /C:Z,8", "|.8|16'CB,16'30|; SLL B"},
        {{0xCB, 0x36}, "/U /C:Z,8", "|.8|16'CB,16'36|; SLL (HL)"},
        {{0xDD, 0x44}, "/U /C:Z,8", "|.8|16'DD,16'44|; LD B,IXH"},
        {{0xFD, 0x65}, "/U /C:Z,8", "|.8|16'FD,16'65|; LD IYH,IYL"},
        {{0xDD, 0x6F}, "/U /C:Z,8", "|.8|16'DD,16'6F|; LD IXL,A"},
        {{0xDD, 0x24}, "/U /C:Z,8", "|.8|16'DD,16'24|; INC IXH"},
        {{0xFD, 0x2D}, "/U /C:Z,8", "|.8|16'FD,16'2D|; DEC IYL"},
        {{0xDD, 0x85}, "/U /C:Z,8", "|.8|16'DD,16'85|; ADD A,IXL"},
        {{0xFD, 0x94}, "/U /C:Z,8", "|.8|16'FD,16'94|; SUB IYH"},
        {{0xFD, 0xBC}, "/U /C:Z,8", "|.8|16'FD,16'BC|; CP IYH"},
        {{0xED, 0x71}, "/U /C:Z,8", "|.8|16'ED,16'71|; OUT (C),0"},
        {{0xED, 0x4C}, "/U /C:Z,8", "|.8|16'ED,16'4C|; NEG"},
        {{0xED, 0x5D}, "/U /C:Z,8", "|.8|16'ED,16'5D|; RETN"},
        {{0xED, 0x7E}, "/U /C:Z,8", "|.8|16'ED,16'7E|; IM 2"},
        {{0xDD, 0xCB, 0x05, 0x00}, "/U /C:Z,8", "|.8|16'DD,16'CB,16'5,16'0|; LD B,RLC (IX+16'5)"},
        {{0xFD, 0xCB, 0xFE, 0x36}, "/U /C:Z,8", "|.8|16'FD,16'CB,16'FE,16'36|; SLL (IY-16'2)"},
        {{0xDD, 0xCB, 0x10, 0x41}, "/U /C:Z,8", "|.8|16'DD,16'CB,16'10,16'41|; BIT 0,(IX+16'10)"},
        {{0xDD, 0xCB, 0x80, 0xFF}, "/U /C:Z,8", "|.8|16'DD,16'CB,16'80,16'FF|; LD A,SET 7,(IX-16'80)"},
        {{0xDD, 0xCB, 0x01, 0x9A}, "/U /C:Z,8", "|.8|16'DD,16'CB,16'1,16'9A|; LD D,RES 3,(IX+16'1)"},
        // Debugger mode names them too.
        {{0xDD, 0x44}, "/U /C:Z,8,0,Y", "|.8|16'DD,16'44|; LD B,IXH"},
        // A prefix the processor passes over, a no-operation of the ED page,
        // an instruction cut off by the end of the image: no comment.
        {{0xDD, 0x00}, "/U /C:Z,8", "|.8|16'DD,16'0"},
        {{0xED, 0x77}, "/U /C:Z,8", "|.8|16'ED,16'77"},
        {{0xDD, 0xCB, 0x05}, "/U /C:Z,8", "|.8|16'DD,16'CB,16'5"},
        // Without /U, and on the HD64180, which traps them.
        {{0xDD, 0x44}, "/C:Z,8", "|.8|16'DD,16'44"},
        {{0xCB, 0x30}, "/U /C:H,8", "|.8|16'CB,16'30"},
    };
    for (const auto& c : cases) {
        const std::string options = c.options;
        const std::string answers = options.find(",Y") != std::string::npos ? options : options + ",0,N,N";
        const RunResult result = RunImage("PROG " + answers, Bytes(c.bytes));
        ASSERT_EQ(result.status, 0) << result.console;
        // The body begins with the empty line after the header.
        const std::string body = Body(result.output).substr(1);
        EXPECT_EQ(body.substr(0, body.find('\n')), c.line) << c.options;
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

// A fixed instruction is spelled from its step without decoding, and its
// fields are kept as text for the next one: the line must be the one its
// decoding spells, in both layouts and label styles, on every processor and
// I/O width; it must not end a path, and the number it names (if any) must be
// the one reference of its decoding, since the passes record that instead.
TEST(Decoder, FixedInstructionsSpellAsTheirDecoding) {
    std::istringstream in;
    std::ostringstream out;
    Console console(in, out);
    for (const LabelStyle style : {LabelStyle::Symbolic, LabelStyle::Numbers}) {
        for (const char processor : {'Z', 'H', 'I'}) {
            for (const bool io16 : {false, true}) {
                const ProcessorSetting setting = SettingOf({processor, io16});
                // One for the setting, as a pass keeps one for its run.
                FixedLineTexts texts(style);
                for (const int prefix : {-1, 0xCB, 0xED}) {
                    for (int byte = 0; byte < 256; ++byte) {
                        std::vector<std::uint8_t> bytes;
                        if (prefix >= 0) bytes.push_back(static_cast<std::uint8_t>(prefix));
                        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(byte), 0x34, 0x12, 0x56});
                        const FixedInstruction fixed = FindFixed(bytes, setting.processor);
                        if (fixed.step == nullptr) continue;
                        const Decoded decoded = Decode(bytes, 0x100, setting);
                        char shown[48];
                        std::snprintf(shown, sizeof shown, "%c io16=%d style=%d %02X %02X", processor, io16,
                                      static_cast<int>(style), bytes[0], bytes[1]);
                        EXPECT_EQ(decoded.length, fixed.length) << shown;
                        ASSERT_EQ(decoded.referenceCount, fixed.namesNumber ? 1 : 0) << shown;
                        if (fixed.namesNumber) {
                            const Reference& named = decoded.references[0];
                            EXPECT_EQ(named.value, fixed.number.value) << shown;
                            EXPECT_EQ(named.width, fixed.number.width) << shown;
                            EXPECT_EQ(named.kind, fixed.number.kind) << shown;
                            EXPECT_EQ(named.symbolClass, fixed.number.symbolClass) << shown;
                        }
                        EXPECT_FALSE(decoded.endsPath || decoded.notInstruction || decoded.keptAsBytes) << shown;
                        // The numbers were named before as bytes (LD A,3): the
                        // label must not depend on which entry holds them.
                        SymbolTable table;
                        for (std::uint32_t value = 0; value < 0x40; ++value) {
                            table.Record({value, 8, KindNone, SymbolClass::Immediate}, 0, Pass::First);
                        }
                        SymbolRecorder recorder(table, console, style, Pass::Second);
                        LineRecord general;
                        general.Clear(0x100);
                        SpellInstruction(decoded, bytes, 0x100 + decoded.length, recorder, style, general);
                        LineRecord quick;
                        quick.Clear(0x100);
                        SpellFixedInstruction(fixed, bytes, style, quick);
                        // As text, when it is spelled and when it is copied.
                        LineRecord first;
                        first.Clear(0x100);
                        texts.Spell(fixed, bytes, first);
                        LineRecord again;
                        again.Clear(0x100);
                        texts.Spell(fixed, bytes, again);
                        for (const bool listing : {false, true}) {
                            BoundedText expected;
                            AssembleLine(general, listing, expected);
                            for (const LineRecord* line : {&quick, &first, &again}) {
                                BoundedText actual;
                                AssembleLine(*line, listing, actual);
                                EXPECT_EQ(actual.Str(), expected.Str()) << shown;
                            }
                        }
                    }
                }
            }
        }
    }
}

// The passes take the fixed way for the plain register instructions and for
// those that name only a number of their opcode (a bit, a restart), and the
// general way for everything that reads operand bytes, names another value,
// ends a path or depends on the index register or the I/O width.
TEST(Decoder, WhichInstructionsAreFixed) {
    const struct {
        std::vector<std::uint8_t> bytes;
        char processor;
        int length;  // 0: not fixed
        int number;  // the number named, or -1
    } kCases[] = {
        {{0x78}, 'Z', 1, -1},       {{0x00}, 'Z', 1, -1},       {{0xEB}, 'Z', 1, -1},
        {{0xC0}, 'Z', 1, -1},       {{0xCB, 0x00}, 'Z', 2, -1}, {{0xED, 0x44}, 'Z', 2, -1},
        {{0xED, 0xB0}, 'Z', 2, -1}, {{0x01}, 'Z', 0, -1},       {{0x18}, 'Z', 0, -1},
        {{0xC9}, 'Z', 0, -1},       {{0xE9}, 'Z', 0, -1},       {{0xC7}, 'Z', 1, 0x00},
        {{0xCF}, 'Z', 1, 0x08},     {{0xFF}, 'I', 1, 0x38},     {{0xCB, 0x40}, 'Z', 2, 0},
        {{0xCB, 0x7E}, 'Z', 2, 7},  {{0xCB, 0xD9}, 'H', 2, 3},  {{0xDD, 0xCB, 0x05, 0x46}, 'Z', 0, -1},
        {{0xDD, 0x09}, 'Z', 0, -1}, {{0xED, 0x78}, 'Z', 0, -1}, {{0xED, 0x00}, 'Z', 0, -1},
        {{0xCB}, 'Z', 0, -1},       {{0xED, 0x4C}, 'H', 2, -1}, {{0xED, 0x4C}, 'Z', 0, -1},
        {{0xCB, 0x00}, 'I', 0, -1},
    };
    for (const auto& c : kCases) {
        const FixedInstruction fixed = FindFixed(c.bytes, SettingOf({c.processor}).processor);
        std::ostringstream shown;
        shown << c.processor << " " << std::hex << int(c.bytes[0]) << " " << (c.bytes.size() > 1 ? int(c.bytes[1]) : -1);
        EXPECT_EQ(fixed.step == nullptr ? 0 : fixed.length, c.length) << shown.str();
        EXPECT_EQ(fixed.namesNumber ? static_cast<int>(fixed.number.value) : -1, c.number) << shown.str();
    }
}

}  // namespace
}  // namespace vexa::disasm::testing
