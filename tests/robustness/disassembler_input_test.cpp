// Images and command lines that no user should feed the disassembler, and
// standard input that ends at each question: every run ends with its message
// and its documented status, never with a crash or an endless loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "robustness_support.h"

namespace vexa::robustness {
namespace {

RunResult Disassemble(MemoryFileSystem& files, const std::vector<std::string>& arguments,
                      const std::string& typed = "") {
    return RunProgram(Program::Disassembler, files, arguments, typed);
}

std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        hex += kDigits[value >> 4];
        hex += kDigits[value & 0xF];
    }
    return hex;
}

bool IsHexDigit(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'); }

// The code-byte column of a listing read back in order, each line checked to
// stand at the address where the bytes before it end (modulo 64 KiB).
std::string ListedBytes(const std::string& listing, unsigned start, std::string* fault) {
    std::string bytes;
    unsigned address = start;
    for (const std::string& line : Lines(listing)) {
        if (line.size() < 6 || line[4] != '\t' || !IsHexDigit(line[0])) continue;
        const unsigned lineAddress = std::stoul(line.substr(0, 4), nullptr, 16);
        if (lineAddress != address % 0x10000 && fault->empty()) *fault = "line at the wrong address: " + line;
        const std::size_t end = line.find('\t', 5);
        const std::string code = line.substr(5, end - 5);
        bytes += code;
        address += static_cast<unsigned>(code.size() / 2);
    }
    return bytes;
}

struct ImageCase {
    const char* what;
    std::string image;
    std::string entries;   // the "/C:" answers
    int status;
    std::string console;   // a part of the console output
    std::string output;    // a part of the output file
};

TEST(DisassemblerInput, ImagesOfEveryOddSize) {
    const std::string memory(65536, '\0');
    const std::string nops(65536 + 100, '\0');
    std::string large(70000, '\0');
    for (std::size_t i = 0; i < large.size(); i += 3) large[i] = '\x21';  // LD HL,nn: 16-bit immediates
    // An image that runs past 16'FFFF would have its addresses wrap to 0: it
    // is refused, in every mode, and no output is kept.
    const std::string pastTheTop = "FATAL: PROG.BIN runs past 16'FFFF: it holds ";
    const ImageCase cases[] = {
        {"empty image", "", "Z,8,0,N,N", 0, "Lines/Symbols: 0/", ".END\r\n"},
        {"empty image, debugger", "", "Z,8,0,Y", 0, "Lines: 0", ".LOC\t16'0\r\n"},
        {"empty image, areas", "", "Z,8,0,N,Y", 0, "Lines/Symbols: 0/", ".END\r\n"},
        {"one NOP", std::string(1, '\0'), "Z,8,0,N,N", 0, "Lines/Symbols: 1/", "NOP\r\n"},
        {"prefix alone", "\xDD", "Z,8,0,N,N", 0, "Lines/Symbols: 1/", ".8\t16'DD\r\n"},
        // An instruction cut off by the end of the image is written as its bytes.
        {"CB alone at the top of memory", "\xCB", "Z,8,16'FFFF,N,N", 0, "Lines/Symbols: 1/", "\t.8\t16'CB\r\n"},
        {"ED alone, HD64180", "\xED", "H,16,0,N,N", 0, "Lines/Symbols: 1/", "\t.8\t16'ED\r\n"},
        {"DD CB without its opcode", "\xDD\xCB\x05", "Z,8,0,N,N", 0, "Lines/Symbols: 1/", ".8\t16'DD,16'CB,16'5\r\n"},
        {"64 KiB of NOPs from 0", memory, "Z,8,0,N,N", 0, "Lines/Symbols: 65536/", "NOP\r\n"},
        {"64 KiB of NOPs from 0, areas", memory, "Z,8,0,N,Y", 0, "Lines/Symbols: 65536/", "NOP\r\n"},
        {"256 NOPs from 16'FF00, areas", std::string(256, '\0'), "Z,8,16'FF00,N,Y", 0, "Lines/Symbols: 256/", "NOP\r\n"},
        {"64 KiB and 100 NOPs from 0", nops, "Z,8,0,N,N", 1,
         pastTheTop + "65636 bytes, and from its start address 16'0 at most 65536 fit\n", ""},
        {"64 KiB and 100 NOPs, debugger", nops, "I,0,Y", 1, pastTheTop + "65636 bytes", ""},
        {"70000 bytes from 16'F000", large, "Z,8,16'F000,N,N", 1,
         pastTheTop + "70000 bytes, and from its start address 16'F000 at most 4096 fit\n", ""},
        {"70000 bytes from 16'F000, areas", large, "Z,8,16'F000,N,Y", 1, pastTheTop + "70000 bytes", ""},
        {"257 NOPs from 16'FF00", std::string(257, '\0'), "Z,8,16'FF00,N,N", 1, pastTheTop + "257 bytes", ""},
        {"2 bytes from 16'FFFF, areas", std::string(2, '\0'), "Z,8,16'FFFF,N,Y", 1, pastTheTop + "2 bytes", ""},
    };
    for (const ImageCase& test : cases) {
        SCOPED_TRACE(test.what);
        MemoryFileSystem files;
        files.AddFile("PROG.BIN", test.image);
        const RunResult result = Disassemble(files, {"prog", "/C:" + test.entries});
        EXPECT_EQ(result.status, test.status) << result.console;
        EXPECT_TRUE(Contains(result.console, test.console)) << result.console;
        const std::string output = files.Contents("PROG.ASM");
        EXPECT_EQ(files.HasFile("PROG.ASM"), test.status == 0);
        EXPECT_TRUE(Contains(output, test.output)) << output.substr(0, 2000);
        EXPECT_TRUE(EveryLineEndsWithCrLf(output));
    }
}

TEST(DisassemblerInput, AnImageUpToTheTopOfMemoryIsListedByteForByte) {
    std::string image;
    for (int i = 0; i < 0x100; ++i) image += static_cast<char>(i * 7 % 256);
    MemoryFileSystem files;
    files.AddFile("PROG.BIN", image);
    const RunResult result = Disassemble(files, {"prog", "out/l", "/C:Z,8,16'FF00,N,N"});
    ASSERT_EQ(result.status, 0) << result.console;
    std::string fault;
    EXPECT_EQ(ListedBytes(files.Contents("OUT.LST"), 0xFF00, &fault), Hex(image));
    EXPECT_EQ(fault, "");
}

// Every value of the byte after each prefix, on every processor choice:
// once followed by enough bytes for any instruction, once at the end of the
// image. The listing shows every byte of the image once, in order.
TEST(DisassemblerInput, EveryByteAfterEveryPrefixOnEveryProcessor) {
    const std::string prefixes[] = {"", "\xCB", "\xDD", "\xFD", "\xED", std::string("\xDD\xCB\x05"), "\xFD\xCB\xFB"};
    const char* settings[] = {"I", "Z,8", "Z,16", "H,8", "H,16"};
    for (const char* setting : settings) {
        for (const std::string& prefix : prefixes) {
            SCOPED_TRACE(std::string(setting) + " after " + Hex(prefix));
            std::string image;
            for (int value = 0; value < 256; ++value) image += prefix + static_cast<char>(value) + std::string(3, '\0');
            MemoryFileSystem files;
            files.AddFile("PROG.BIN", image);
            const RunResult whole = Disassemble(files, {"prog", "out/l", std::string("/C:") + setting + ",0,N,N"});
            ASSERT_EQ(whole.status, 0) << whole.console;
            std::string fault;
            EXPECT_EQ(ListedBytes(files.Contents("OUT.LST"), 0, &fault), Hex(image));
            EXPECT_EQ(fault, "");

            for (int value = 0; value < 256; ++value) {
                const std::string cut = prefix + static_cast<char>(value);
                MemoryFileSystem cutFiles;
                cutFiles.AddFile("PROG.BIN", cut);
                // Cut off by the top of memory.
                const unsigned start = 0x10000 - static_cast<unsigned>(cut.size());
                char answers[40];
                std::snprintf(answers, sizeof answers, "/C:%s,16'%X,N,N", setting, start);
                const RunResult ended = Disassemble(cutFiles, {"prog", "out/l", answers});
                ASSERT_EQ(ended.status, 0) << Hex(cut) << "\n" << ended.console;
                ASSERT_EQ(ListedBytes(cutFiles.Contents("OUT.LST"), start, &fault), Hex(cut));
                ASSERT_EQ(fault, "");
            }
        }
    }
}

struct CommandCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string typed;
    int status;
    std::string console;   // a part of the console output
    std::string created;   // the output created, "" for none
};

TEST(DisassemblerInput, CommandLinesAndNames) {
    const std::string image("\x3E\x41\xC9", 3);
    const std::string answers = "/C:Z,8,0,N,N";
    const CommandCase cases[] = {
        {"no arguments", {}, "", 1, "FATAL: Command line empty", ""},
        {"blanks only", {"  ", ""}, "", 1, "FATAL: Cannot open .BIN", ""},
        {"only options", {"/C:Z,8"}, "", 1, "FATAL: Cannot open .BIN", ""},
        {"name ends at an odd character", {"prog%x", answers}, "", 0, "Lines/Symbols: 2/", "PROG.ASM"},
        {"name with a full stop", {"prog.bin", answers}, "", 0, "Lines/Symbols: 2/", "PROG.ASM"},
        {"bytes above 127 end the name", {"prog\xE9\xFF", answers}, "", 0, "Lines/Symbols: 2/", "PROG.ASM"},
        {"missing code file", {"nothing", answers}, "", 1, "FATAL: Cannot open NOTHING.BIN", ""},
        {"name of 70 characters", {std::string(70, 'P'), answers}, "", 1, "FATAL: Cannot open PPPPPP", ""},
        {"code file in a subdirectory", {"dir\\code", answers}, "", 0, "Lines/Symbols: 2/", "DIR/CODE.ASM"},
        {"output in a missing directory", {"prog", "nodir\\out/o", answers}, "", 1,
         "FATAL: Error to create NODIR\\OUT.ASM", ""},
        {"output is a directory", {"busy", answers}, "", 1, "FATAL: Error to create BUSY.ASM", ""},
        {"options written together", {"prog", "out/d/l", answers}, "", 0, "10: ", "OUT.LST"},
        {"device name as output", {"prog", "prn:/l", answers}, "", 0, "Lines/Symbols: 2/", "PRN:"},
        {"option before any word", {"/l", "prog", answers}, "", 1, "FATAL: Cannot open .BIN", ""},
        // The options beyond the 255th character are lost: the I/O width is
        // asked from a console without input.
        {"command line past 255 characters", {"prog", std::string(300, 'X'), "out/l", answers}, "", 2,
         "Run ended: the I/O width", "PROG.ASM"},
        {"eleven and more entries", {"prog", "/C:Q,Q,Q,Q,Q,Q,Q,Q,Q,Q,Q,Z"}, "8\n\nN\nN\n", 0, "Lines/Symbols: 2/",
         "PROG.ASM"},
        {"entries of 20 characters", {"prog", "/C:ZZZZZZZZZZZZZZZZZZZZ,88888888888888888888,,N,N"}, "8\n", 0,
         "Lines/Symbols: 2/", "PROG.ASM"},
        {"invalid answers asked again", {"prog"}, "Q\n\n9\nx\n16\n99999999\nyes\n", 0, "Lines: 2", "PROG.ASM"},
    };
    for (const CommandCase& test : cases) {
        SCOPED_TRACE(test.what);
        MemoryFileSystem files;
        files.AddFile("PROG.BIN", image);
        files.AddFile("BUSY.BIN", image);
        files.AddDirectory("BUSY.ASM");
        files.AddDirectory("DIR");
        files.AddFile("DIR/CODE.BIN", image);
        const RunResult result = Disassemble(files, test.arguments, test.typed);
        EXPECT_EQ(result.status, test.status) << result.console;
        EXPECT_TRUE(Contains(result.console, test.console)) << result.console;
        if (test.created.empty()) {
            EXPECT_TRUE(files.Created().empty());
        } else {
            ASSERT_EQ(files.Created().size(), 1u);
            EXPECT_EQ(files.Created()[0], test.created);
        }
        EXPECT_EQ(files.Contents("PROG.BIN"), image);
    }
}

// Standard input that ends before each answer: an ended answer reads as
// empty, which every question but the I/O width accepts.
TEST(DisassemblerInput, StandardInputThatEndsAtEveryQuestion) {
    struct Case {
        std::vector<std::string> answers;  // the answers that are there before the end
        int status;
        std::string console;
    };
    const Case cases[] = {
        {{}, 2, "Run ended: the I/O width"},
        {{"Z"}, 2, "Run ended: the I/O width"},
        {{"H", "x"}, 2, "Run ended: the I/O width"},
        {{"Z", "16"}, 0, "Lines/Symbols: 2/"},
        {{"Z", "8", "16'100"}, 0, "Lines/Symbols: 2/"},
        {{"Z", "8", "0", "N"}, 0, "Lines/Symbols: 2/"},
        {{"Z", "8", "0", "Y"}, 0, "Lines: 2"},
        {{"I"}, 0, "Lines/Symbols: 2/"},
        {{"I", "0"}, 0, "Lines/Symbols: 2/"},
    };
    for (const Case& test : cases) {
        std::string typed;
        for (const std::string& answer : test.answers) typed += answer + "\n";
        for (const bool lastLineEnded : {true, false}) {
            // The last answer once with its line end, once without.
            const std::string input = lastLineEnded || typed.empty() ? typed : typed.substr(0, typed.size() - 1);
            SCOPED_TRACE(input);
            MemoryFileSystem files;
            files.AddFile("PROG.BIN", std::string("\x3E\x41\xC9", 3));
            const RunResult result = Disassemble(files, {"prog"}, input);
            EXPECT_EQ(result.status, test.status) << result.console;
            EXPECT_TRUE(Contains(result.console, test.console)) << result.console;
        }
    }
}

}  // namespace
}  // namespace vexa::robustness
