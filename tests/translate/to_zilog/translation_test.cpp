// Z80_ZILOG: statements and lines for each assembler, what it marks instead
// of changing, the stretches behind .LOC, its command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/in_memory_run.h"
#include "tests/support/real_assemblers.h"
#include "tests/support/vexa_to_zilog.h"
#include "disasm/unix_command_line.h"
#include "translate/to_zilog/to_zilog_translator.h"
#include "workloads.h"

namespace vexa::to_zilog {
namespace {

// The output without its header line.
std::string Body(const std::string& vexa, const std::string& assembler) {
    const std::string zilog = test::VexaToZilog(vexa, assembler).zilog;
    return zilog.substr(zilog.find('\n') + 1);
}

struct Case {
    std::string vexa;
    std::string gas;
    std::string pasmo;
    std::string z80asm;
};

void Expect(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(Body(c.vexa + "\n", "gas"), c.gas + "\n") << c.vexa;
        EXPECT_EQ(Body(c.vexa + "\n", "pasmo"), c.pasmo + "\n") << c.vexa;
        EXPECT_EQ(Body(c.vexa + "\n", "z80asm"), c.z80asm + "\n") << c.vexa;
    }
}

TEST(ToZilog, InstructionsInTheFormOfEachAssembler) {
    Expect({
        {"\tMOVE\t#I_9000,SP", "\tLD\tSP,I_9000", "\tLD\tSP,I_9000", "\tLD\tSP,+I_9000"},
        {"\tMOVE\t{IX}+O_D3,A", "\tLD\tA,(IX+O_D3)", "\tLD\tA,(IX+(O_D3) MOD 256)", "\tLD\tA,(IX+O_D3)"},
        {"\tMOVE\tA,{IY}-16'2D", "\tLD\t(IY-2DH),A", "\tLD\t(IY-2DH),A", "\tLD\t(IY-2DH),A"},
        {"\tDJ,NE\tB,R8^A_109", "\tDJNZ\tA_109", "\tDJNZ\tA_109", "\tDJNZ\t+A_109"},
        {"\tJUMP,PE\t16^A_1", "\tJP\tPE,A_1", "\tJP\tPE,A_1", "\tJP\tPE,+A_1"},
        {"\tRET,CS", "\tRET\tC", "\tRET\tC", "\tRET\tC"},
        {"\tMOVE\t$P_20,A", "\tIN\tA,(P_20)", "\tIN\tA,(P_20)", "\tIN\tA,(+P_20)"},
        {"\tTEST\t{HL}:#16'7", "\tBIT\t7H,(HL)", "\tBIT\t7H,(HL)", "\tBIT\t7H,(HL)"},
        {"\tRL\tA", "\tRLCA", "\tRLCA", "\tRLCA"},
        {"\tZRL\tA", "\tRLC\tA", "\tRLC\tA", "\tRLC\tA"},
        {"\tEX\tAF", "\tEX\tAF,AF'", "\tEX\tAF,AF'", "\tEX\tAF,AF'"},
        // What an assembler does not know: its bytes, the instruction in a comment.
        {"\tMUL\tB,C,BC", "\tMLT\tBC", "\tDEFB\t0EDH,04CH\t; MLT BC", "\tDEFB\t0EDH,04CH\t; MLT BC"},
        {"\tTEST\t#16'41,A", "\tTST\t41H", "\tDEFB\t0EDH,064H,41H\t; TST 41H", "\tDEFB\t0EDH,064H,41H\t; TST 41H"},
        {"\tTEST\t${C}", "\tIN\tF,(C)", "\tDEFB\t0EDH,070H\t; IN F,(C)", "\tIN\tF,(C)"},
        {"\tRIM\tA", "\tDEFB\t020H\t; RIM", "\tDEFB\t020H\t; RIM", "\tDEFB\t020H\t; RIM"},
        // A bit number defined further down: the assemblers need it at once.
        {"\tSET\t{IY}+O_1:#I_0", "\tDEFB\t0FDH,0CBH,(O_1) & 0FFH,0C6H+8*(I_0)\t; SET I_0,(IY+O_1)",
         "\tDEFB\t0FDH,0CBH,(O_1) MOD 256,0C6H+8*(I_0)\t; SET I_0,(IY+(O_1) MOD 256)",
         "\tDEFB\t0FDH,0CBH,(O_1) & 0FFH,0C6H+8*(+I_0)\t; SET +I_0,(IY+O_1)"},
        {"\tRST\tI_8", "\tDEFB\t0C7H+I_8\t; RST I_8", "\tDEFB\t0C7H+I_8\t; RST I_8", "\tDEFB\t0C7H+I_8\t; RST I_8"},
    });
}

TEST(ToZilog, DataDefinitionsLabelsAndComments) {
    Expect({
        {"T_117:\t.ASCII\t\"Hi \"\"VEXA\"\"<16'D>\"\t; text", "T_117:\tDEFB\t\"Hi \",34,\"VEXA\",34,0DH\t; text",
         "T_117:\tDEFB\t\"Hi \",34,\"VEXA\",34,0DH\t; text", "T_117:\tDEFB\t\"Hi \",34,\"VEXA\",34,0DH\t; text"},
        {"\t.8\t16'1,\"A\",2'101,8'17", "\tDEFB\t1H,65,101B,17Q", "\tDEFB\t1H,65,101B,17Q", "\tDEFB\t1H,65,101B,17Q"},
        {"\t.FILL.8\t16'8,16'0", "\tDEFS\t8H,0H", "\tDEFS\t8H,0H", "\tDEFS\t8H,0H"},
        {"O_D3\t=\t-16'2D", "O_D3:\tEQU\t-2DH", "O_D3:\tEQU\t-2DH", "O_D3:\tEQU\t-2DH"},
        {"?LOOP:\tNOP", "_Q_LOOP:\tNOP", "?LOOP:\tNOP", "_Q_LOOP:\tNOP"},
        {"X\t= Y .AND. 16'F0 .OR. .NOT. W", "X:\tEQU\tY & 0F0H | ~W", "X:\tEQU\tY & 0F0H | ~W", "X:\tEQU\t+Y & 0F0H | ~W"},
        {"\t.IF\tX .EQ. 1", "\t.if\tX == 1", "\tIF\tX = 1", "\tif\t+X == 1"},
        {"0100\t310090\t\t\tMOVE\t#I_9000,SP", "\tLD\tSP,I_9000\t; 0100 310090", "\tLD\tSP,I_9000\t; 0100 310090",
         "\tLD\tSP,+I_9000\t; 0100 310090"},
        {"\t.PROC\tZ80", "; .PROC\tZ80", "; .PROC\tZ80", "; .PROC\tZ80"},
    });
}

// The variables of a disassembly lie outside the image: their stretch
// defines their addresses and places no bytes; a stretch with bytes keeps
// its reserved storage, which places zeros before them.
TEST(ToZilog, AStretchWithoutBytesDefinesItsLabels) {
    const std::string variables = "\t.LOC\t16'8000\nV_8000:\t.BLK.8\t2\nV_8002:\t.BLK.16\t16'3\nV_8008:\t.BLK.8\t1\n\t.END\n";
    EXPECT_EQ(Body(variables, "pasmo"),
              "V_8000:\tEQU\t8000H\t; DEFS 2\nV_8002:\tEQU\t8002H\t; DEFS 2*(3H)\nV_8008:\tEQU\t8008H\t; DEFS 1\n\tEND\n");
    const std::string buffer = "\t.LOC\t16'100\nBUF:\t.BLK.8\t3\n\tNOP\n";
    EXPECT_EQ(Body(buffer, "pasmo"), "\tORG\t100H\nBUF:\tDEFS\t3\n\tNOP\n");
    // A second stretch with bytes: z80asm's ORG leaves no gap, so zeros fill it.
    const std::string two = "\t.LOC\t16'F0\n\tNOP\n\t.LOC\t16'100\n\tRET\n";
    EXPECT_EQ(Body(two, "z80asm"), "\tORG\t0F0H\n\tNOP\n\tDEFS\t100H-$\n\tORG\t100H\n\tRET\n");
    EXPECT_EQ(Body(two, "gas"), "\tORG\t0F0H\n\tNOP\n\tORG\t100H\n\tRET\n");
}

// What cannot be written faithfully is marked at its column, the run ends
// with status 1.
TEST(ToZilog, WhatCannotBeWrittenFaithfullyIsMarked) {
    struct Marked {
        std::string vexa;
        std::string assembler;
        std::size_t column;  // where the marker stands, from 0
    };
    const std::vector<Marked> cases = {
        {"C:\tNOP", "pasmo", 0},                 // a register name as a label
        {"\tMOVE\t#X .GT. 1,A", "gas", 9},        // a comparison outside .IF
        {"\tMOVE\t#X .HI. 1,A", "gas", 9},        // unsigned: no assembler has it
        {"\tMOVE\t#0B0,A", "gas", 7},             // no number of base 10
        {"X\t== 1", "z80asm", 2},                // no redefinition
        {"MAC\t.MACRO\tP", "gas", 4},            // the GNU assembler names parameters otherwise
        {"\tFROB\tA", "gas", 1},                 // an unknown word
        {"\tMOVE\t#1 2,A", "gas", 9},             // two terms
        {"\t.8\t1,APC", "pasmo", 6},              // APC after the first item
        {"\tMOVE\t#Z,A", "gas", 7},               // a condition as a name
    };
    for (const Marked& c : cases) {
        const test::BackTranslation back = test::VexaToZilog(c.vexa + "\n", c.assembler);
        ASSERT_EQ(back.unknownLines.size(), 2u) << c.vexa << "\n" << back.zilog;
        EXPECT_EQ(back.unknownLines[0], "^ " + c.vexa) << c.vexa;
        // The marker line keeps the tabs of the line: "^ " and the marker.
        EXPECT_EQ(back.unknownLines[1].find("^ 46", 2), c.column + 2) << c.vexa << "\n" << back.unknownLines[1];
    }
}

testing::ProgramResult RunZilog(const std::vector<std::string>& arguments, MemoryFileSystem& files) {
    return testing::RunProgramInMemory(
        [](const std::vector<std::string>& a, StandardStreams& streams, FileSystem& system) {
            return RunTranslatorProgram(toZilogProgram, a, streams, system);
        },
        arguments, "", files);
}

TEST(ToZilogCommandLine, StatusesAndTheFilesAFailingRunLeaves) {
    MemoryFileSystem files;
    files.AddFile("prog.asm", "\tNOP\n\tFROB\n");
    files.AddFile("old.z80", "previous\n");
    // An assembler it does not know: status 2, the output as it was.
    testing::ProgramResult run = RunZilog({"--for", "masm", "prog.asm", "old.z80"}, files);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--for masm: not one of gas|pasmo|z80asm"), std::string::npos) << run.err;
    EXPECT_EQ(files.Contents("old.z80"), "previous\n");
    // The output that is the input is refused.
    run = RunZilog({"prog.asm", "prog.asm"}, files);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("it is the input"), std::string::npos) << run.err;
    // Errors marked: status 1, the count on standard error.
    run = RunZilog({"--for", "pasmo", "prog.asm", "new.z80"}, files);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("1 error in 2 lines"), std::string::npos) << run.err;
    EXPECT_NE(files.Contents("new.z80").find("\tNOP\n^ \tFROB\n"), std::string::npos) << files.Contents("new.z80");
    // Standard streams; no classic command line: a name alone is a path.
    files.SetStandardInput("\tNOP\n");
    run = RunZilog({"-"}, files);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(files.StandardOutput(), "; Zilog mnemonics for z80asm (Z80_ZILOG)\n\tNOP\n");
}
// Z80_VEXADIS --syntax zilog writes what its VEXA output piped through
// Z80_ZILOG gives, in every mode, the listing too; --for alone is refused.
TEST(DisassemblerZilogSyntax, TheSameTextAsThePipe) {
    const std::string image = bench::CodeImage(2).substr(0, 4096);
    const auto disassemble = [&](std::vector<std::string> arguments, std::string& output) {
        MemoryFileSystem files;
        files.AddFile("prog.bin", image);
        arguments.insert(arguments.end(), {"-q", "-o", "out.txt", "prog.bin"});
        const testing::ProgramResult run = testing::RunProgramInMemory(disasm::RunDisassemblerProgram, arguments, "", files);
        output = files.Contents("out.txt");
        return run;
    };
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"-a"}, {"-a", "-l"}, {"-a", "--deep", "-l"}, {"-d"}, {"-p", "hd64180", "-s", "0x100"}}) {
        std::string vexa;
        ASSERT_EQ(disassemble(mode, vexa).status, 0);
        for (const char* assembler : {"gas", "pasmo", "z80asm"}) {
            std::vector<std::string> zilogMode = mode;
            zilogMode.insert(zilogMode.end(), {"--syntax", "zilog", "--for", assembler});
            std::string zilog;
            const testing::ProgramResult run = disassemble(zilogMode, zilog);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(zilog, test::VexaToZilog(vexa, assembler).zilog) << mode.size() << " " << assembler;
        }
    }
    std::string unused;
    EXPECT_EQ(disassemble({"--for", "gas"}, unused).status, 1);
    EXPECT_EQ(disassemble({"--syntax", "zilog", "--for", "masm"}, unused).status, 1);
    EXPECT_EQ(disassemble({"--syntax", "intel"}, unused).status, 1);
}

}  // namespace
}  // namespace vexa::to_zilog
