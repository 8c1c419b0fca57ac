// The three programs from their Unix-style command line, in memory: paths
// with directories and case kept, standard input and output, defaults in
// place of the questions, bad numbers and options, help, version, statuses;
// and the classic command line, which still leads to the same output.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/unix_front_end.h"
#include "disasm/unix_command_line.h"
#include "translate/dialect/dialect_translator.h"
#include "translate/zilog/zilog_translator.h"
#include "tests/support/in_memory_run.h"

namespace vexa {
namespace {

using Outcome = testing::ProgramResult;

// The program that a test drives. The two translators share one command line front end, while the
// disassembler has its own, which ends with other statuses for the same kind of mistake.
enum class Program { Disassembler, Zilog, Dialect };

// Runs one program in memory and hands back its status and what it wrote. typed holds the answers
// to its questions, while an input named "-" is set on the file system with SetStandardInput.
// files is taken by reference, so a test can read the outputs afterwards or run again over the
// same files.
Outcome RunProgram(Program program, MemoryFileSystem& files, const std::vector<std::string>& arguments,
                   const std::string& typed = "") {
    switch (program) {
        case Program::Disassembler:
            return testing::RunProgramInMemory(disasm::RunDisassemblerProgram, arguments, typed, files);
        case Program::Zilog:
            // RunTranslatorProgram takes the description of the translator as a first argument
            // that RunDisassemblerProgram does not have. The lambda binds it, which gives both the
            // same three-parameter shape for RunProgramInMemory.
            return testing::RunProgramInMemory(
                [](const auto& words, StandardStreams& streams, FileSystem& disk) {
                    return RunTranslatorProgram(zilog::zilogProgram, words, streams, disk);
                },
                arguments, typed, files);
        // Leaves the switch for the return below it, so every path returns a value. A new
        // enumerator without a case of its own would also land there and run as the dialect
        // translator.
        case Program::Dialect: break;
    }
    return testing::RunProgramInMemory(
        [](const auto& words, StandardStreams& streams, FileSystem& disk) {
            return RunTranslatorProgram(dialectProgram, words, streams, disk);
        },
        arguments, typed, files);
}

// Reads an expected result byte for byte; binary mode keeps its carriage returns on every
// platform. A file that cannot be opened yields an empty string and no error, so a test that
// searches the text should assert that it found something.
std::string Golden(const std::string& name) {
    std::ifstream in(std::string(VEXA_GOLDEN_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The golden files come with the CR LF line ends of the classic command line. The Unix-style one
// ends lines with LF unless --crlf is given, so expectations for it are stripped first.
std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// An empty part is found in every text. A table row with "" as its expected message therefore
// checks nothing about that stream, not that the stream stayed empty.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(DisassemblerCommandLine, WritesTheSameDisassemblyAsTheClassicCommandLine) {
    MemoryFileSystem files;
    files.AddDirectory("Src");
    files.AddDirectory("out dir");
    files.AddFile("Src/Demo.bin", Golden("disasm/areas_demo.bin"));
    // The options say what "/C:Z,8,16'100,N,Y" says in the classic run below: 0x100 is the start
    // address and -a stands for the closing Y. Processor and I/O width are left to their defaults,
    // which must come out as Z80 and 8 bits for the texts to agree.
    const Outcome run = RunProgram(Program::Disassembler, files, {"-s", "0x100", "-a", "-o", "out dir/Demo.asm", "Src/Demo.bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");  // quiet on success when standard error is no terminal
    std::string expected = WithoutCarriageReturns(Golden("disasm/areas_demo.asm"));
    const std::string classicTitle = ".TITLE\tAREAS_DEMO.ASM";
    // The title line names the output file, so it is the one line where the two runs may differ,
    // and it is rewritten before the comparison. The assertion guards the replace: without a
    // match, find would return npos and replace would throw.
    ASSERT_TRUE(Contains(expected, classicTitle));
    expected.replace(expected.find(classicTitle), classicTitle.size(), ".TITLE\tout dir/Demo.asm");
    EXPECT_EQ(files.Contents("out dir/Demo.asm"), expected);

    // The classic command line through the same program: byte for byte the golden file.
    MemoryFileSystem classic;
    // The classic command line folds names to upper case and adds the extension itself: areas_demo
    // opens AREAS_DEMO.BIN and creates AREAS_DEMO.ASM. The file must be stored under the folded
    // name to be found.
    classic.AddFile("AREAS_DEMO.BIN", Golden("disasm/areas_demo.bin"));
    const Outcome old = RunProgram(Program::Disassembler, classic, {"areas_demo", "/C:Z,8,16'100,N,Y"});
    EXPECT_EQ(old.status, 0);
    EXPECT_EQ(classic.Contents("AREAS_DEMO.ASM"), Golden("disasm/areas_demo.asm"));
    EXPECT_EQ(old.out, Golden("disasm/areas_demo.console"));
}

TEST(DisassemblerCommandLine, OptionsReachTheRun) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> expected;  // parts of the output
    };
    // The image is JP 3 followed by a NOP at address 3. Loaded at 0, the target lies inside the
    // image and gets the label A_3; loaded at 16'8000, the image covers 16'8000 to 16'8003 and the
    // target is written as the number 16'3. The processor rows also show that names are read in
    // either case and that several names share one processor set.
    const Case cases[] = {
        {{}, {".PROCSET Z80,IO8BIT\n", ".LOC\t16'0\n", "\tJUMP\t16^A_3\nA_3:\n"}},
        {{"-p", "HD64180", "--io", "16"}, {".PROCSET HD64180,IO16BIT\n"}},
        {{"--processor", "8080"}, {".PROC\tI8080\n", ".PROCSET I8085\n"}},
        {{"-p", "z180"}, {".PROCSET HD64180,IO8BIT\n"}},
        {{"-p", "I8085"}, {".PROC\tI8080\n"}},
        {{"-p", "nsc800"}, {".PROCSET Z80,IO8BIT\n"}},
        {{"-d", "--start=$8000"}, {".LOC\t16'8000\n", "\tJUMP\t16^16'3\n"}},
        {{"-l", "--crlf"}, {"\t\t\t\t.TITLE\tprog.LST\r\n", "0000\tC30300\t"}},
    };
    for (const Case& test : cases) {
        // The first row has no options, and front() on an empty vector is undefined, hence the
        // test for empty.
        SCOPED_TRACE(test.options.empty() ? "defaults" : test.options.front());
        MemoryFileSystem files;
        // The length has to be given: built from the literal alone, the string would end before
        // the first zero byte and hold two bytes instead of four.
        files.AddFile("prog.bin", std::string("\xC3\x03\x00\x00", 4));
        std::vector<std::string> arguments = test.options;
        // The options go between -q and the image name. No row names an output with -o, so the
        // disassembly is read from standard output below.
        arguments.insert(arguments.begin(), "-q");
        arguments.push_back("prog.bin");
        const Outcome run = RunProgram(Program::Disassembler, files, arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        for (const std::string& part : test.expected) EXPECT_TRUE(Contains(files.StandardOutput(), part)) << part;
    }
}

TEST(DisassemblerCommandLine, AControlFileEntryPointsAndHexRecordsReachTheRun) {
    // RET; LD A,1; RET: the flow from 0 leaves the routine at 1 as data.
    const std::string image("\xC9\x3E\x01\xC9", 4);
    // The same four bytes as one data record: 04 is the count, 0100 the address, 00 the type, then
    // C9 3E 01 C9 and the checksum 2A. The address comes from the record, so the --hex row expects
    // .LOC 16'100 and gives its entry point as 0x101 instead of 1.
    const std::string hex = ":04010000C93E01C92A\n:00000001FF\n";
    struct Case {
        std::vector<std::string> options;
        std::string expected;  // part of the output
        // Must not occur anywhere in the output. Without an entry point no MOVE may show up, since
        // the routine was not reached; with one, no .8 may remain, since its bytes are now
        // instructions.
        std::string absent;
    };
    // The rows reach the routine at 1 in different ways and must agree on its code. Prog.ctl gives
    // it the name SECOND, which replaces the made-up label; Code.ctl gives the address alone, so
    // the label is A_1 as with --entry.
    const Case cases[] = {
        {{"-a"}, "\tRET\n\t.ASCII\t", "MOVE"},
        // An entry point gets a label line, though no instruction names it.
        {{"-a", "--entry", "1"}, "\tRET\nA_1:\n\tMOVE\t#I_1,A\n\tRET\n", ".8"},
        {{"-a", "-e", "0x1", "--deep"}, "A_1:\n\tMOVE\t#I_1,A\n", ".8"},
        {{"-a", "--control", "Prog.ctl"}, "SECOND:\n\tMOVE\t#I_1,A\n", ".8"},
        {{"-a", "--hex", "-e", "0x101"}, ".LOC\t16'100\n\n\tRET\nA_101:\n\tMOVE\t#I_1,A\n", ".8"},
        {{"-a", "--control", "Code.ctl"}, "\tRET\nA_1:\n\tMOVE\t#I_1,A\n", ".8"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.options.back());
        MemoryFileSystem files;
        files.AddFile("prog.bin", image);
        files.AddFile("prog.hex", hex);
        files.AddFile("Prog.ctl", "CODE 1 SECOND\n");
        files.AddFile("Code.ctl", "CODE 1\n");
        std::vector<std::string> arguments = test.options;
        // With --hex the input is parsed as text records, so that row needs prog.hex; the others
        // need the raw image.
        const bool hexRecords = std::find(test.options.begin(), test.options.end(), "--hex") != test.options.end();
        arguments.push_back(hexRecords ? "prog.hex" : "prog.bin");
        const Outcome run = RunProgram(Program::Disassembler, files, arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(Contains(files.StandardOutput(), test.expected)) << files.StandardOutput();
        EXPECT_FALSE(Contains(files.StandardOutput(), test.absent)) << files.StandardOutput();
    }
    MemoryFileSystem files;
    files.AddFile("prog.bin", image);
    const Outcome withoutAreas = RunProgram(Program::Disassembler, files, {"--deep", "prog.bin"});
    EXPECT_EQ(withoutAreas.status, 0);
    EXPECT_EQ(withoutAreas.err, "Z80_VEXADIS: --deep works with --areas only: not used\n");
    // Without area detection the flow is not followed: an entry point of
    // the file is noted (its name still names its place), one of the
    // command line is an error.
    files.AddFile("prog.ctl", "DATA 3\nCODE 1 SECOND\n");
    const Outcome codeWithoutAreas = RunProgram(Program::Disassembler, files, {"-c", "prog.ctl", "prog.bin"});
    EXPECT_EQ(codeWithoutAreas.status, 0);
    EXPECT_EQ(codeWithoutAreas.err, "Z80_VEXADIS: prog.ctl line 2: CODE works with area detection only: not followed\n");
    EXPECT_TRUE(Contains(files.StandardOutput(), "SECOND:\n\tMOVE\t#I_1,A\n")) << files.StandardOutput();
    const Outcome entryWithoutAreas = RunProgram(Program::Disassembler, files, {"-e", "1", "prog.bin"});
    EXPECT_EQ(entryWithoutAreas.status, 1);
    EXPECT_EQ(entryWithoutAreas.err, "Z80_VEXADIS: Entry points (--entry) work with area detection only\n");
    // Three kinds of bad entry: 0x10000 is one past the highest 16-bit address, none.ctl does not
    // exist, and 0x40 is a valid address but lies outside the image, which covers 0 to 3.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--entry", "0x10000", "prog.bin"},
                                                 std::vector<std::string>{"-a", "--control", "none.ctl", "prog.bin"},
                                                 std::vector<std::string>{"-a", "--entry", "0x40", "prog.bin"}}) {
        MemoryFileSystem files;
        files.AddFile("prog.bin", image);
        const Outcome run = RunProgram(Program::Disassembler, files, bad);
        EXPECT_EQ(run.status, 1) << bad[1];
        EXPECT_FALSE(run.err.empty()) << bad[1];
    }
}

TEST(DisassemblerCommandLine, ImmediatesTheUserCallsNumbersAreNoLabels) {
    // LD BC,3; LD HL,6; RET: both immediates point into the image.
    const std::string image("\x01\x03\x00\x21\x06\x00\xC9", 7);
    struct Case {
        std::vector<std::string> options;
        std::string expected;  // the output from the first instruction on
    };
    // LD BC,3 fills bytes 0 to 2, LD HL,6 bytes 3 to 5, and RET stands at 6, so both values hit
    // the start of an instruction and become T_3 and T_6 by default. NUMBER 0 names the
    // instruction at address 0, not the value, and frees just its immediate. The limit 4 takes in
    // 3 but not 6; the limit 0x10000 takes in both, and works without -a.
    const Case cases[] = {
        {{"-a"}, "\tMOVE\t#T_3,BC\nT_3:\n\tMOVE\t#T_6,HL\nT_6:\n\tRET\n"},
        {{"-a", "-c", "prog.ctl"}, "\tMOVE\t#16'3,BC\n\tMOVE\t#T_6,HL\nT_6:\n\tRET\n"},
        {{"-a", "--numbers-below", "4"}, "\tMOVE\t#16'3,BC\n\tMOVE\t#T_6,HL\nT_6:\n\tRET\n"},
        {{"--numbers-below", "0x10000"}, "\tMOVE\t#16'3,BC\n\tMOVE\t#16'6,HL\n\tRET\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.options.back());
        MemoryFileSystem files;
        files.AddFile("prog.bin", image);
        files.AddFile("prog.ctl", "NUMBER 0\n");
        std::vector<std::string> arguments = test.options;
        arguments.push_back("prog.bin");
        const Outcome run = RunProgram(Program::Disassembler, files, arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string output = files.StandardOutput();
        // The comparison starts at the first MOVE to skip the header, then runs over exact text,
        // so a leftover T_3: or T_6: line between the instructions breaks it. The assertion comes
        // first because substr throws when given npos.
        const std::size_t first = output.find("\tMOVE\t#");
        ASSERT_NE(first, std::string::npos) << output;
        EXPECT_EQ(output.substr(first, test.expected.size()), test.expected) << output;
    }
    MemoryFileSystem files;
    files.AddFile("prog.bin", image);
    // The option is an exclusive limit, so 0x10000 is still allowed, as used above, and covers
    // every value up to 16'FFFF. 0x10001 is the first one refused.
    const Outcome tooLarge = RunProgram(Program::Disassembler, files, {"--numbers-below", "0x10001", "prog.bin"});
    EXPECT_EQ(tooLarge.status, 1);
    EXPECT_TRUE(Contains(tooLarge.err, "--numbers-below: not a number from 0 to 0x10000: 0x10001")) << tooLarge.err;
}

TEST(DisassemblerCommandLine, EveryNumberFormReadsTheSameAndABadOneIsAnError) {
    // Each spelling is 256: 8'400 is 4 times 64, and 2'100000000 is 2 to the power of 8. The image
    // is a single zero byte from standard input, as the start address is all that matters.
    for (const char* start : {"0x100", "0X100", "100h", "100H", "$100", "16'100", "8'400", "2'100000000", "256"}) {
        MemoryFileSystem files;
        files.SetStandardInput(std::string(1, '\0'));
        const Outcome run = RunProgram(Program::Disassembler, files, {"-s", start, "-"});
        EXPECT_EQ(run.status, 0) << start << run.err;
        EXPECT_TRUE(Contains(files.StandardOutput(), ".LOC\t16'100\n")) << start;
    }
    // Near misses of the accepted forms: 65536 and 0x10000 are one too large, 12ab has hexadecimal
    // digits but no marker, and 0x and h are markers without digits. Each must be refused before a
    // file is created or a byte of output is written.
    for (const char* start : {"zz", "", "0x10000", "65536", "-1", "12ab", "0x", "h", "1 2"}) {
        MemoryFileSystem files;
        files.AddFile("prog.bin", "x");
        const Outcome run = RunProgram(Program::Disassembler, files, {"--start", start, "prog.bin"});
        EXPECT_EQ(run.status, 1) << start;
        EXPECT_TRUE(Contains(run.err, "not an address")) << start << run.err;
        EXPECT_TRUE(files.Created().empty()) << start;
        EXPECT_EQ(files.StandardOutput(), "");
    }
}

TEST(DisassemblerCommandLine, HelpVersionAndBadCommandLines) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    // The closing line of a command line that cannot be understood. It sends the user to the help,
    // so it is tied to rows about options and not to those about files that cannot be opened or
    // created.
    const std::string hint = "Try 'Z80_VEXADIS --help' for more information.\n";
    // An empty out or err is not checked. 8080 refuses --io even with the valid width 8; -i with
    // "-" is refused, as the answers and the image would both come from standard input. A run
    // without arguments goes to the classic command line, which is why its FATAL message is
    // expected on standard output.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: Z80_VEXADIS [OPTIONS] IMAGE\n", ""},
        {{"-h"}, 0, "Manual: man Z80_VEXADIS\n", ""},
        {{"/?"}, 0, "Usage: Z80_VEXADIS [OPTIONS] IMAGE\n", ""},
        {{"-V"}, 0, "Z80_VEXADIS (Z80 VEXA tools) ", ""},
        {{"--version"}, 0, "Z80_VEXADIS (Z80 VEXA tools) ", ""},
        {{"--bogus", "prog.bin"}, 1, "", "--bogus"},
        {{"-q"}, 1, "", "an image file is needed\n" + hint},
        {{"-p", "6502", "prog.bin"}, 1, "", "6502"},
        {{"--io", "12", "prog.bin"}, 1, "", "12"},
        {{"-p", "8080", "--io", "8", "prog.bin"}, 1, "", "--io does not apply to 8080\n" + hint},
        {{"-d", "-a", "prog.bin"}, 1, "", hint},
        {{"-i", "-s", "5", "prog.bin"}, 1, "", hint},
        {{"-i", "-"}, 1, "", "--interactive"},
        {{"-q", "prog.bin", "extra"}, 1, "", "extra"},
        {{"-q", "missing.bin"}, 1, "", "Z80_VEXADIS: cannot open missing.bin: no such file\n"},
        {{"-q", "adir"}, 1, "", "Z80_VEXADIS: cannot open adir: it is a directory\n"},
        {{"-q", "locked.bin"}, 1, "", "Z80_VEXADIS: cannot open locked.bin: permission denied\n"},
        {{"-q", "-o", "adir", "prog.bin"}, 1, "", "Z80_VEXADIS: cannot create adir: it is a directory\n"},
        {{"-q", "-o", "no/such/dir.asm", "prog.bin"}, 1, "", "Z80_VEXADIS: cannot create no/such/dir.asm: no such directory\n"},
        {{"-q", "-o", "prog.bin", "prog.bin"}, 1, "", "Z80_VEXADIS: cannot create prog.bin: it is the input\n"},
        {{}, 1, "FATAL: Command line empty\n" + hint, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments.empty() ? "(none)" : test.arguments.front());
        MemoryFileSystem files;
        files.AddFile("prog.bin", "code");
        files.AddDirectory("adir");
        files.AddFile("locked.bin", "code");
        // The file exists but cannot be read, so its row gets the permission message and not the
        // one for a missing file.
        files.DenyReading("locked.bin");
        const Outcome run = RunProgram(Program::Disassembler, files, test.arguments);
        EXPECT_EQ(run.status, test.status);
        EXPECT_TRUE(Contains(run.out, test.out)) << run.out;
        EXPECT_TRUE(Contains(run.err, test.err)) << run.err;
        // A refused command line must leave nothing behind. The check of prog.bin after it applies
        // to each row, and counts most for the one that names the input as its output.
        if (test.status != 0) {
            EXPECT_TRUE(files.Created().empty());
        }
        EXPECT_EQ(files.Contents("prog.bin"), "code");
    }
}

TEST(DisassemblerCommandLine, InteractiveAsksTheQuestionsOnStandardError) {
    MemoryFileSystem files;
    files.AddFile("prog.bin", std::string(1, '\0'));
    // The typed lines answer the questions in order: h selects the HD64180, 16 the I/O width and
    // 16'20 the start address, and the first three are seen again in the output. The questions go
    // to standard error, which keeps them out of a disassembly written to standard output.
    const Outcome run = RunProgram(Program::Disassembler, files, {"-i", "-o", "out.asm", "prog.bin"}, "h\n16\n16'20\nn\nn\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "Select (I=I8080/5, H=HD64180, Z=Z80/NSC800): "));
    EXPECT_TRUE(Contains(files.Contents("out.asm"), ".PROCSET HD64180,IO16BIT\n"));
    EXPECT_TRUE(Contains(files.Contents("out.asm"), ".LOC\t16'20\n"));
    // Standard input that ends where the I/O width is needed ends the run.
    const Outcome ended = RunProgram(Program::Disassembler, files, {"-i", "-o", "new.asm", "prog.bin"}, "z\n");
    // Status 2 tells a run that broke off from a command line that was refused, which ends with 1
    // in this program. No new.asm may remain from the broken run.
    EXPECT_EQ(ended.status, 2);
    EXPECT_TRUE(Contains(ended.err, "Z80_VEXADIS: run ended: ")) << ended.err;
    EXPECT_FALSE(files.HasFile("new.asm"));
}

// -v shows on standard error what the classic console shows from the first
// pass on; without it a run that asks nothing is silent.
TEST(DisassemblerCommandLine, VerboseShowsWhatThePassesReport) {
    const std::string classicConsole = Golden("disasm/areas_demo.console");
    const std::size_t passes = classicConsole.find("\n1st pass\n");
    // What comes before the first pass in the golden console belongs to the classic start of the
    // run and has no counterpart under -v. Without this assertion a changed golden file would make
    // substr throw.
    ASSERT_NE(passes, std::string::npos);
    MemoryFileSystem files;
    files.AddFile("demo.bin", Golden("disasm/areas_demo.bin"));
    const Outcome verbose = RunProgram(Program::Disassembler, files, {"-v", "-s", "0x100", "-a", "demo.bin"});
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_EQ(verbose.err, classicConsole.substr(passes));
    const Outcome silent = RunProgram(Program::Disassembler, files, {"-s", "0x100", "-a", "demo.bin"});
    EXPECT_EQ(silent.err, "");

    // JP 4 into the middle of LD HL,nn: the second pass decodes JP 1234 there.
    files.AddFile("into.bin", std::string("\xC3\x04\x00\x21\xC3\x34\x12", 7));
    // The bytes 21 C3 34 at address 3 are LD HL,16'34C3, while reading from 4 gives C3 34 12,
    // which is JP 16'1234. That target turns up once decoding starts at 4, hence the message about
    // a new symbol.
    const Outcome warned = RunProgram(Program::Disassembler, files, {"--verbose", "-a", "into.bin"});
    ASSERT_EQ(warned.status, 0) << warned.err;
    EXPECT_TRUE(Contains(warned.err, "\nNew symbol in 2nd pass: 16'1234\n")) << warned.err;
    EXPECT_TRUE(Contains(warned.err, "\nLines/Symbols: ")) << warned.err;
    EXPECT_FALSE(Contains(warned.err, "Select (")) << warned.err;
}

const Program kTranslators[] = {Program::Zilog, Program::Dialect};

// Every program but Zilog gets the name Z80_NUMO, so this is meant for the entries of kTranslators
// and would misname the disassembler.
std::string NameOf(Program program) { return program == Program::Zilog ? "Z80_VEXA" : "Z80_NUMO"; }

TEST(TranslatorCommandLine, WritesTheSameTranslationAsTheClassicCommandLine) {
    for (const Program program : kTranslators) {
        const std::string folder = program == Program::Zilog ? "zilog" : "dialect";
        SCOPED_TRACE(folder);
        const std::string source = Golden(folder + "/monitor.inp");
        const std::string expected = Golden(folder + "/monitor.out");
        MemoryFileSystem files;
        files.AddDirectory("Src");
        files.AddDirectory("Out");
        files.AddFile("Src/Monitor.z80", source);
        const Outcome named = RunProgram(program, files, {"-q", "Src/Monitor.z80", "Out/Monitor.asm"});
        EXPECT_EQ(named.status, 0) << named.err;
        EXPECT_EQ(named.err, "");
        EXPECT_EQ(files.Contents("Out/Monitor.asm"), WithoutCarriageReturns(expected));

        // The second run feeds the same source through standard input and, with no output named,
        // writes to standard output. --crlf makes it match the golden file unchanged, while the
        // run before it had to match without carriage returns, so both line ends are covered.
        files.SetStandardInput(source);
        const Outcome piped = RunProgram(program, files, {"--crlf", "-"});
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(files.StandardOutput(), expected);

        MemoryFileSystem classic;
        classic.AddFile("MONITOR.INP", source);
        // Both words are the same because the classic command line adds the extensions: the first
        // becomes MONITOR.INP and the second MONITOR.OUT.
        const Outcome old = RunProgram(program, classic, {"monitor", "monitor"});
        EXPECT_EQ(old.status, 0);
        EXPECT_EQ(classic.Contents("MONITOR.OUT"), expected);
        EXPECT_TRUE(Contains(old.out, "Source lines / errors: "));
    }
}

TEST(TranslatorCommandLine, ErrorsInTheSourceGoToStandardErrorAndEndWithStatusOne) {
    for (const Program program : kTranslators) {
        SCOPED_TRACE(NameOf(program));
        MemoryFileSystem files;
        files.SetStandardInput("\tNOP\n\tNOP X\n");
        // The faulty line is shown with a caret under the X: a tab, then four columns for "NOP "
        // lead to it. Status 1 means that the translation was written, with the mark in it; the
        // translators keep 2 for runs that could not be done.
        const Outcome run = RunProgram(program, files, {"-"});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(Contains(run.err, "\tNOP X\n\t    ^ 46\n")) << run.err;
        EXPECT_TRUE(Contains(run.err, NameOf(program) + ": 1 error in 2 lines, marked in -\n")) << run.err;
        EXPECT_TRUE(Contains(files.StandardOutput(), "^ 46\n"));
    }
}

// -x turns on the notations that the classic command line turns on with /X;
// the dialect translator has no such notation and refuses the option.
TEST(TranslatorCommandLine, ExtendedNotationIsTheOptionX) {
    const std::string source = "start:  ld a,$FF\n.loop:  djnz .loop\n";
    MemoryFileSystem classic;
    classic.AddFile("SRC.INP", source);
    EXPECT_EQ(RunProgram(Program::Zilog, classic, {"src", "src", "/X"}).status, 0);
    // The classic run supplies the expected text, so the two command lines are held to each other
    // and not to a fixed copy. The assertion after it makes sure that .loop really became ?loop,
    // as two equally wrong outputs would agree too.
    const std::string expected = WithoutCarriageReturns(classic.Contents("SRC.OUT"));
    ASSERT_TRUE(Contains(expected, "?loop:")) << expected;

    for (const char* option : {"-x", "--extended"}) {
        SCOPED_TRACE(option);
        MemoryFileSystem files;
        files.SetStandardInput(source);
        const Outcome run = RunProgram(Program::Zilog, files, {option, "-"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(files.StandardOutput(), expected);
    }
    MemoryFileSystem plain;
    plain.SetStandardInput(source);
    EXPECT_EQ(RunProgram(Program::Zilog, plain, {"-q", "-"}).status, 1) << "without -x, .loop is an error";

    MemoryFileSystem dialect;
    dialect.SetStandardInput(source);
    // The refusal is a matter of the command line, hence status 2 and the pointer to the help,
    // whereas the Zilog run without -x read the source and ended with 1 for the error in it.
    const Outcome refused = RunProgram(Program::Dialect, dialect, {"-x", "-"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(Contains(refused.err, "Try 'Z80_NUMO --help'")) << refused.err;
}

TEST(TranslatorCommandLine, HelpVersionAndBadCommandLines) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    for (const Program program : kTranslators) {
        const std::string name = NameOf(program);
        SCOPED_TRACE(name);
        const std::string hint = "Try '" + name + " --help' for more information.\n";
        // The table is built anew for each translator because its messages carry the program's
        // name. Mistakes that end the disassembler with 1 end these programs with 2, as 1 is taken
        // by errors in the source. The last row spells the input as ./src.z80, which must still be
        // seen as the same file.
        const Case cases[] = {
            {{"--help"}, 0, "Usage: " + name + " [OPTIONS] [INPUT [OUTPUT]]\n", ""},
            {{"-h"}, 0, "Manual: man " + name + "\n", ""},
            {{"/?"}, 0, "Usage: " + name, ""},
            {{"-V"}, 0, name + " (Z80 VEXA tools) ", ""},
            {{"--version"}, 0, name + " (Z80 VEXA tools) ", ""},
            {{"--bogus", "src.z80"}, 2, "", hint},
            {{"-q", "a", "b", "c"}, 2, "", hint},
            {{"-q", "missing.z80"}, 2, "", name + ": cannot open missing.z80: no such file\n"},
            {{"-q", "adir", "out.asm"}, 2, "", name + ": cannot open adir: it is a directory\n"},
            {{"-q", "locked.z80"}, 2, "", name + ": cannot open locked.z80: permission denied\n"},
            {{"-q", "src.z80", "no/dir/out.asm"}, 2, "", name + ": cannot create no/dir/out.asm: no such directory\n"},
            {{"-q", "src.z80", "./src.z80"}, 2, "", name + ": cannot create ./src.z80: it is the input\n"},
        };
        for (const Case& test : cases) {
            SCOPED_TRACE(test.arguments.front());
            MemoryFileSystem files;
            files.AddFile("src.z80", "\tNOP\n");
            files.AddDirectory("adir");
            files.AddFile("locked.z80", "\tNOP\n");
            files.DenyReading("locked.z80");
            const Outcome run = RunProgram(program, files, test.arguments);
            EXPECT_EQ(run.status, test.status);
            EXPECT_TRUE(Contains(run.out, test.out)) << run.out;
            EXPECT_TRUE(Contains(run.err, test.err)) << run.err;
            // Holds for the help and version rows as well: no row of this table may create a file.
            EXPECT_TRUE(files.Created().empty());
            EXPECT_EQ(files.Contents("src.z80"), "\tNOP\n");
        }
    }
}

// What a new user types first: each goes to the command line that reads it
// as meant, while the classic command lines keep their dialogue.
TEST(CommandLineChoice, TheFirstCommandsOfANewUserWork) {
    MemoryFileSystem files;
    files.AddFile("opense.rom", std::string("\xF3\xC9", 2));
    files.AddFile("DEMO.BIN", std::string("\xC9", 1));
    files.AddFile("t.vxl", "\tLOAD A,B\n");
    files.AddFile("prog.z80", "\tLD A,B\n");

    // A lower-case name with its extension is taken as a path, not folded to OPENSE. The output
    // goes to standard output, so the title is made from the image's name with .ASM in place of
    // .rom; F3 is DI, written IOFF.
    const Outcome rom = RunProgram(Program::Disassembler, files, {"opense.rom"});
    EXPECT_EQ(rom.status, 0) << rom.err << rom.out;
    EXPECT_EQ(rom.err, "");
    EXPECT_TRUE(Contains(files.StandardOutput(), "\t.TITLE\topense.ASM\n\t.PROC\tZ80\n")) << files.StandardOutput();
    EXPECT_TRUE(Contains(files.StandardOutput(), "\tIOFF\n")) << files.StandardOutput();

    // The option stands after the file names and must still count. LOAD A,B becomes MOVE B,A
    // because the MOVE dialect names the source first.
    const Outcome numo = RunProgram(Program::Dialect, files, {"t.vxl", "out.asm", "-q"});
    EXPECT_EQ(numo.status, 0) << numo.err;
    EXPECT_EQ(files.Contents("out.asm"), "\tMOVE B,A\n");
    // The list must hold out.asm alone, which also proves that the disassembly of opense.rom
    // created no file. The check has to stay ahead of the next run, which adds prog.asm.
    EXPECT_EQ(files.Created(), std::vector<std::string>{"out.asm"});

    const Outcome vexa = RunProgram(Program::Zilog, files, {"prog.z80", "prog.asm"});
    EXPECT_EQ(vexa.status, 0) << vexa.err;
    EXPECT_EQ(vexa.out, "");
    EXPECT_EQ(files.Contents("prog.asm"), "\t.PROC\tZ80\n\tMOVE B,A\n");

    // The classic command line: DEMO opens DEMO.BIN and asks its questions.
    const Outcome classic = RunProgram(Program::Disassembler, files, {"DEMO"}, "Z\n8\n\nN\nN\n");
    EXPECT_EQ(classic.status, 0) << classic.out;
    EXPECT_TRUE(Contains(classic.out, "Select (I=I8080/5, H=HD64180, Z=Z80/NSC800): ")) << classic.out;
    EXPECT_TRUE(Contains(files.Contents("DEMO.ASM"), "\t.TITLE\tDEMO.ASM\r\n"));
    const Outcome answered = RunProgram(Program::Disassembler, files, {"DEMO.BIN", "OUT/L", "/C:Z,8,16'100,N,N"});
    EXPECT_EQ(answered.status, 0) << answered.out;
    EXPECT_TRUE(Contains(files.Contents("OUT.LST"), "0100\tC9\t\t\tRET\r\n")) << files.Contents("OUT.LST");
}

// No output may replace a file that the run reads: the image, the control
// file, the source; however the name is spelled.
TEST(CommandLineChoice, NoOutputReplacesAnInputOfTheRun) {
    struct Case {
        Program program;
        std::vector<std::string> arguments;
        int status;
        std::string message;  // on standard error (options) or standard output (classic)
    };
    // Besides an output that names an input, the rows cover two outputs with one name, -w and -o
    // both as out.asm, and -w without areas, which is refused for its own reason. In the classic
    // row nobody types the clash: R makes the output R.ASM, which /F: has already named as the
    // control file.
    const Case cases[] = {
        {Program::Disassembler, {"-s", "0x100", "-a", "-c", "my.ctl", "-o", "my.ctl", "r.bin"}, 1,
         "Z80_VEXADIS: cannot create my.ctl: it is the control file\n"},
        {Program::Disassembler, {"-a", "-c", "my.ctl", "-o", "./my.ctl", "r.bin"}, 1,
         "Z80_VEXADIS: cannot create ./my.ctl: it is the control file\n"},
        {Program::Disassembler, {"-o", "./r.bin", "r.bin"}, 1, "Z80_VEXADIS: cannot create ./r.bin: it is the input\n"},
        {Program::Disassembler, {"-a", "-c", "my.ctl", "-w", "./my.ctl", "r.bin"}, 1,
         "Z80_VEXADIS: cannot create ./my.ctl: it is the control file\n"},
        {Program::Disassembler, {"-a", "--write-control", "r.bin", "r.bin"}, 1,
         "Z80_VEXADIS: cannot create r.bin: it is the input\n"},
        {Program::Disassembler, {"-a", "-w", "out.asm", "-o", "out.asm", "r.bin"}, 1,
         "Z80_VEXADIS: cannot create out.asm: it is the output\n"},
        {Program::Disassembler, {"-w", "new.ctl", "r.bin"}, 1, "Z80_VEXADIS: --write-control works with --areas only\n"},
        {Program::Disassembler, {"--hex", "-o", "r.hex", "r.hex"}, 1,
         "Z80_VEXADIS: cannot create r.hex: it is the input\n"},
        {Program::Disassembler, {"R", "/F:R.ASM", "/C:Z,8,16'100,N,Y"}, 1,
         "FATAL: Error to create R.ASM: it is the control file\n"},
        {Program::Zilog, {"-q", "src.z80", "./src.z80"}, 2, "Z80_VEXA: cannot create ./src.z80: it is the input\n"},
        {Program::Dialect, {"-q", "src.z80", "src.z80"}, 2, "Z80_NUMO: cannot create src.z80: it is the input\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments.back());
        MemoryFileSystem files;
        files.AddFile("r.bin", std::string("\xC9", 1));
        // The classic row asks for R and opens R.BIN, while the options keep the case of r.bin, so
        // the image is stored under both names.
        files.AddFile("R.BIN", std::string("\xC9", 1));
        files.AddFile("r.hex", ":01010000C936\n:00000001FF\n");
        files.AddFile("my.ctl", "CODE 100H\n");
        files.AddFile("R.ASM", "CODE 100H\n");
        files.AddFile("src.z80", "\tNOP\n");
        // Comparing the names before and after shows that nothing was added or removed; the
        // contents above it show that no input was emptied by an attempt to create it.
        const auto before = files.FileNames();
        const Outcome run = RunProgram(test.program, files, test.arguments);
        EXPECT_EQ(run.status, test.status);
        EXPECT_TRUE(Contains(run.err + run.out, test.message)) << run.err << run.out;
        EXPECT_TRUE(files.Created().empty());
        EXPECT_EQ(files.Contents("my.ctl"), "CODE 100H\n");
        EXPECT_EQ(files.Contents("R.ASM"), "CODE 100H\n");
        EXPECT_EQ(files.Contents("src.z80"), "\tNOP\n");
        EXPECT_EQ(files.FileNames(), before);
    }
}

// An image that runs past 16'FFFF from its start address is refused before a
// line is written; one that ends at 16'FFFF is whole.
TEST(DisassemblerCommandLine, AnImagePastTheTopOfMemoryIsRefused) {
    struct Case {
        std::vector<std::string> arguments;
        std::string image;
        int status;
        std::string message;
    };
    // The limit is 16'10000 minus the start address: from 16'FFF0 that leaves 16 bytes, so 17 are
    // refused and 16 accepted, and from 0 the same holds for 65537 and 65536. The record at
    // 16'FFFF holds two bytes, so the second would fall on 16'10000. The classic row starts at
    // 16'FFFF, where one of its two bytes fits.
    const Case cases[] = {
        {{"-q", "-o", "big.asm", "big.bin"}, std::string(200000, '\0'), 1,
         "Z80_VEXADIS: big.bin runs past 16'FFFF: it holds 200000 bytes, and from its start address 16'0 at most "
         "65536 fit\n"},
        {{"-q", "-s", "0xFFF0", "-a", "-o", "big.asm", "big.bin"}, std::string(17, '\0'), 1,
         "at most 16 fit\n"},
        {{"-q", "-s", "0xFFF0", "-e", "0xFFF0", "-o", "big.asm", "big.bin"}, std::string(17, '\0'), 1,
         "at most 16 fit\n"},
        {{"-q", "-o", "big.asm", "-"}, std::string(65537, '\0'), 1, "Z80_VEXADIS: - runs past 16'FFFF"},
        {{"-q", "--hex", "-o", "big.asm", "big.bin"}, ":02FFFF0000C937\n:00000001FF\n", 1,
         "Z80_VEXADIS: big.bin line 1: bytes at 16'10000 lie above 64 KiB\n"},
        {{"big", "/C:Z,8,16'FFFF,N,N"}, std::string(2, '\0'), 1,
         "\nFATAL: BIG.BIN runs past 16'FFFF: it holds 2 bytes, and from its start address 16'FFFF at most 1 fit\n"},
        {{"-q", "-s", "0xFFF0", "-a", "-o", "big.asm", "big.bin"}, std::string(16, '\0'), 0, ""},
        {{"-q", "-o", "big.asm", "big.bin"}, std::string(65536, '\0'), 0, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message);
        MemoryFileSystem files;
        // The image is offered under the name for the options, under the folded name for the
        // classic command line and as standard input, so a row can use any of them without saying
        // which.
        files.AddFile("big.bin", test.image);
        files.AddFile("BIG.BIN", test.image);
        files.SetStandardInput(test.image);
        const Outcome run = RunProgram(Program::Disassembler, files, test.arguments);
        EXPECT_EQ(run.status, test.status) << run.err << run.out;
        EXPECT_TRUE(Contains(run.err + run.out, test.message)) << run.err << run.out;
        // Checks both directions at once: an accepted image must leave its output file, and a
        // refused one must not leave even an empty file.
        EXPECT_EQ(files.HasFile("big.asm") || files.HasFile("BIG.ASM"), test.status == 0);
    }
}

}  // namespace
}  // namespace vexa
