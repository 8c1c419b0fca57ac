// The choice between the classic and the Unix-style command line, which the
// three programs share: what a Unix user types goes to the options, what the
// classic command line has always read stays with it.
#include "common/unix_front_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa {
namespace {

constexpr auto kClassic = CommandLineStyle::Classic;
constexpr auto kUnix = CommandLineStyle::Unix;

TEST(CommandLineChoice, WhatAUnixUserTypesGoesToTheOptions) {
    MemoryFileSystem files;
    files.AddFile("DEMO.BIN", "x");
    files.AddFile("PROG.BIN", "x");
    files.AddFile("opense.rom", "x");
    files.AddFile("prog.bin", "x");
    files.AddFile("DEMO.Z80", "x");
    files.AddFile("prog.z80", "x");
    files.AddFile("t.vxl", "x");
    files.AddDirectory("adir");
    files.AddDirectory("src");
    files.AddFile("src/prog.z80", "x");
    // The classic readings as the programs make them: the disassembler's
    // name up to its first odd character with .BIN, the translators' first
    // name upper-cased with .INP when it has no full stop.
    const std::vector<std::string_view> disassembler = {"/C:", "/F:", "/D", "/A", "/H", "/L", "/O"};
    const std::vector<std::string_view> translator = {"/D", "/X"};
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string_view> options;
        std::string firstFile;
        CommandLineStyle expected;
    };
    const Case cases[] = {
        // Nothing at all: the classic command line reports it.
        {{}, disassembler, "", kClassic},
        // An option, or "-" for a standard stream, anywhere.
        {{"-q", "opense.rom"}, disassembler, ".BIN", kUnix},
        {{"-"}, translator, "", kUnix},
        {{"t.vxl", "out.asm", "-q"}, translator, "T.VXL", kUnix},
        {{"DEMO", "--crlf"}, disassembler, "DEMO.BIN", kUnix},
        // An existing file that the classic reading would take for another.
        {{"opense.rom"}, disassembler, "OPENSE.BIN", kUnix},
        {{"prog.z80", "prog.asm"}, translator, "PROG.Z80", kUnix},
        {{"src/prog.z80", "out.asm"}, translator, "SRC/PROG.Z80", kUnix},
        {{"prog.bin"}, disassembler, "PROG.BIN", kUnix},
        // The classic command line as it has always been typed.
        {{"DEMO"}, disassembler, "DEMO.BIN", kClassic},
        {{"PROG.BIN"}, disassembler, "PROG.BIN", kClassic},
        {{"DEMO", "/C:Z,8,16'100,N,Y"}, disassembler, "DEMO.BIN", kClassic},
        {{"DEMO.Z80", "DEMO_VEXA"}, translator, "DEMO.Z80", kClassic},
        {{"prog", "prog"}, translator, "PROG.INP", kClassic},
        // A classic option keeps the classic reading, even after a name that
        // exists only in lower case.
        {{"prog.bin", "/c:Z,8,0,N,N"}, disassembler, "PROG.BIN", kClassic},
        {{"opense.rom", "/F:ROM"}, disassembler, "OPENSE.BIN", kClassic},
        {{"prog.z80", "out", "/d"}, translator, "PROG.Z80", kClassic},
        {{"/X", "prog.z80", "out"}, translator, "", kClassic},
        // The options are whole arguments: a path that holds "/D" is none.
        {{"src/prog.z80", "src/Done.asm"}, translator, "SRC/PROG.Z80", kUnix},
        // What names no existing file, or a directory, stays classic.
        {{"missing.rom"}, disassembler, "MISSING.BIN", kClassic},
        {{"adir"}, disassembler, "ADIR.BIN", kClassic},
        {{"OPENSE.ROM"}, disassembler, "OPENSE.BIN", kClassic},
    };
    for (const Case& test : cases) {
        std::string shown;
        for (const std::string& argument : test.arguments) shown += argument + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(ChooseCommandLine(test.arguments, {test.options, test.firstFile}, files), test.expected);
    }
}

}  // namespace
}  // namespace vexa
