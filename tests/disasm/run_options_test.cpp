// The command line, the pre-set answers and the set-up dialogue, driven
// through whole runs on a small image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decode_line.h"
#include "disasm/command_line.h"

namespace vexa::disasm::testing {
namespace {

// The whole line must be equal, tabs included, so "\t.END" is not found where the listing has
// "\t\t\t\t.END".
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The search resumes one character after each hit, so overlapping occurrences would count
// separately.
int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// One row is one whole run. The output name must match exactly, the output lines may stand in any
// order but must match whole, and the console texts are searched for as parts of the console
// output.
struct DialogueCase {
    const char* title;
    const char* commandLine;
    const char* input;
    const char* outputName;
    // Lines the output must hold, and texts the console must show.
    std::vector<std::string> outputLines;
    // An empty list checks nothing, which rows use when only the output file matters.
    std::vector<std::string> consoleTexts;
};

// Held as the line of an .ASM file; in a listing the same text follows three TABs, so the listing
// row puts them in front.
const char* const kBannerLine = "; Z80 VEXA DISASSEMBLER   1.0   6-II-1994";

// Input lines answer processor, I/O width, start address, debugger mode and area detection, in
// that order, and an empty line takes the default where there is one. Entries after /C: are used
// before the console, so a row with Z,8 and an address needs just two more lines. The address is
// kept to 16 bits: 16'1FFFF becomes 16'FFFF. Without the 16' prefix it is decimal and ends at the
// first other character: 12AB gives 12, shown as 16'C.
const DialogueCase kDialogueCases[] = {
    {"plain name, answers from the console", "PROG", "Z\n8\n\n\n\n", "PROG.ASM",
     {kBannerLine, "\t.TITLE\tPROG.ASM", "\t.PROC\tZ80", "\t.PROCSET Z80,IO8BIT", "\t.BASE\t10'10", "\t.LOC\t16'0"},
     {"Select (I=I8080/5, H=HD64180, Z=Z80/NSC800): I/O width (8 or 16 bits): Start address", "Disassemble all.\n",
      "Command line options:\n  /C:71,N,N,0,Y - command line entries: 71, N, N, 0, Y\n"
      "  name/L        - generate listing file name.LST (else name.ASM)\n  name/O        - other output file name.ASM\n",
      "\n1st pass\n", "\n2nd pass\n", "Lines/Symbols: 1/1\n"}},
    {"lower-case listing option", "prog/l", "\n8\n\n\n\n", "PROG.LST",
     {std::string("\t\t\t") + kBannerLine, "\t\t\t\t.TITLE\tPROG.LST", "\t\t\t\t.PROCSET Z80,IO8BIT",
      "0000\t00\t\t\tNOP", "\t\t\t\t.END"},
     {}},
    {"other output name", "PROG OUT/O", "\n8\n\n\n\n", "OUT.ASM", {"\t.TITLE\tOUT.ASM"}, {}},
    {"device output without extension", "PROG PRN:/L", "\n8\n\n\n\n", "PRN:", {"\t\t\t\t.TITLE\tPRN:"}, {}},
    {"blank before the listing option", "PROG /L", "\n8\n\n\n\n", ".LST", {"\t\t\t\t.TITLE\t.LST"}, {}},
    {"options written together before /L", "PROG OUT/D/L", "\n8\n\n\n\n", "OUT.LST", {"\t\t\t\t.TITLE\tOUT.LST"}, {}},
    {"name stops at the full stop", "PROG.BIN", "\n8\n\n\n\n", "PROG.ASM", {"\t.TITLE\tPROG.ASM"}, {}},
    {"HD64180 with 16-bit I/O from entries", "PROG /C:H,16,16'8000,N,Y", "", "PROG.ASM",
     {"\t.PROCSET HD64180,IO16BIT", "\t.LOC\t16'8000"},
     {"Select (I=I8080/5, H=HD64180, Z=Z80/NSC800): H\nI/O width (8 or 16 bits): 16\n"
      "Start address (decimal or 16'hexadecimal, 0=return): 16'8000\n"
      "Disassemble as debugger in one pass ? (Y/N=return) N\nDetect program and data areas ? (Y/N=return) Y\n"}},
    {"8080 asks no I/O width", "PROG /C:I,16'100", "\n\n", "PROG.ASM",
     {"\t.PROC\tI8080", "\t.PROCSET I8085", "\t.LOC\t16'100"},
     {"Select (I=I8080/5, H=HD64180, Z=Z80/NSC800): I\nStart address (decimal or 16'hexadecimal, 0=return): 16'100\n"}},
    {"empty first entry reads the console", "PROG /C:,8", "h\n\n\n\n", "PROG.ASM", {"\t.PROCSET HD64180,IO8BIT"},
     {"I/O width (8 or 16 bits): 8\n"}},
    {"start address wraps", "PROG /C:Z,8,16'1FFFF", "\n\n", "PROG.ASM", {"\t.LOC\t16'FFFF"}, {}},
    {"start address takes leading digits", "PROG /C:Z,8,12AB", "\n\n", "PROG.ASM", {"\t.LOC\t16'C"}, {}},
    {"start address prefix alone", "PROG /C:Z,8,16'", "\n\n", "PROG.ASM", {"\t.LOC\t16'0"}, {}},
    {"lower-case hexadecimal digits", "PROG", "Z\n8\n16'ab\n\n\n", "PROG.ASM", {"\t.LOC\t16'AB"}, {}},
    {"ten entries shown", "PROG /D /C:Z,8", "\n\n\n", "PROG.ASM", {},
     {" 1: Z\n 2: 8\n 3: \n 4: \n 5: \n 6: \n 7: \n 8: \n 9: \n10: \nZ80 VEXA"}},
    {"entries beyond ten land in the tenth", "PROG /D /C:A,B,C,D,E,F,G,H,I,J,K,L", "Z\n8\n\n\n\n", "PROG.ASM", {},
     {" 9: I\n10: L\n"}},
    {"entries are cut to fifteen characters", "PROG /D /C:ABCDEFGHIJKLMNOPQ", "Z\n8\n\n\n\n", "PROG.ASM", {},
     {" 1: ABCDEFGHIJKLMNO\n"}},
    {"debugger mode", "PROG /C:Z,8,0,Y", "", "PROG.ASM", {"\tNOP"},
     {"Disassemble in one pass. No symbol list. No addresses.\n", "\nLines: 1\n"}},
};

TEST(CommandLine, ControlFileDeeperAnalysisAndHexRecords) {
    struct Case {
        const char* line;
        const char* codeFile;
        const char* outputFile;
        const char* controlFile;
        bool deep;
    };
    // Names come out in upper case. A control file without an extension gets .CTL, as does one
    // that ends in a full stop (rom. becomes ROM.CTL), while names.txt keeps its own. Only /A sets
    // the deeper analysis: the fifth /C: entry, Y, leaves it off.
    const Case cases[] = {
        {"prog", "PROG.BIN", "PROG.ASM", "", false},
        {"prog /f:prog", "PROG.BIN", "PROG.ASM", "PROG.CTL", false},
        {"prog /F:names.txt /A", "PROG.BIN", "PROG.ASM", "NAMES.TXT", true},
        {"prog /F:rom. /C:Z,8,0,N,Y", "PROG.BIN", "PROG.ASM", "ROM.CTL", false},
        {"prog out/l /f:x /a /h", "PROG.HEX", "OUT.LST", "X.CTL", true},
        {"rom /H", "ROM.HEX", "ROM.ASM", "", false},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = ParseCommandLine(vexa::testing::Arguments(c.line));
        EXPECT_EQ(parsed.codeFile.View(), c.codeFile) << c.line;
        EXPECT_EQ(parsed.outputFile.View(), c.outputFile) << c.line;
        EXPECT_EQ(parsed.controlFile, c.controlFile) << c.line;
        EXPECT_EQ(parsed.deepAnalysis, c.deep) << c.line;
        // The expectation is derived from the expected code file name, since /H both selects
        // hexadecimal input and changes .BIN to .HEX.
        EXPECT_EQ(parsed.hexInput, std::string(c.codeFile).ends_with(".HEX")) << c.line;
    }
}

TEST(Dialogue, CommandLinesAndAnswers) {
    for (const DialogueCase& c : kDialogueCases) {
        // The rows share one set of checks, so the title is what tells which row failed.
        SCOPED_TRACE(c.title);
        // The image is a single zero byte, a NOP. It is built by count because a "\0" literal
        // would convert to an empty string and so to an empty image.
        const RunResult result = RunImage(c.commandLine, std::string(1, '\0'), c.input);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.outputName, c.outputName);
        const auto lines = Lines(result.output);
        for (const std::string& line : c.outputLines) EXPECT_TRUE(HasLine(lines, line)) << line;
        for (const std::string& text : c.consoleTexts) {
            EXPECT_NE(result.console.find(text), std::string::npos) << text << "\nconsole:\n" << result.console;
        }
    }
}

// The table of cases accepts lines in any order; here the sequence and the blank lines between
// them are fixed too. The address is typed in decimal, so 256 must appear as 16'100.
TEST(Dialogue, HeaderLinesInOrder) {
    const RunResult result = RunImage("PROG", "", "Z\n8\n256\n\n\n");
    const auto lines = Lines(result.output);
    const std::vector<std::string> header = {kBannerLine, "", "\t.TITLE\tPROG.ASM", "\t.PROC\tZ80",
                                             "\t.PROCSET Z80,IO8BIT", "\t.BASE\t10'10", "", "\t.LOC\t16'100", ""};
    // Must stop the test on failure: the range built next takes nine lines and would run past the
    // end of a shorter output.
    ASSERT_GE(lines.size(), header.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9), header);
}

TEST(Dialogue, InvalidAnswersAreAskedAgainAndConsumeEntries) {
    // The help line's own example: 71, N, N, 0, Y are all refused by the
    // processor question, which then reads the console.
    const RunResult help = RunImage("PROG /C:71,N,N,0,Y", "", "Z\n8\n\n\n\n");
    // Five refused entries show the question five times, and the sixth showing is the one that the
    // console's Z answers.
    EXPECT_EQ(Count(help.console, "Select (I=I8080/5"), 6);
    EXPECT_NE(help.output.find(".PROCSET Z80,IO8BIT"), std::string::npos);

    // 08 and "8 " are not 8.
    const RunResult width = RunImage("PROG", "", "Z\n08\n8 \n\n8\n\n\n\n");
    // Four showings: 08, "8 " and the empty line are each refused, then 8 is accepted. The width
    // has no default, so an empty line is no answer here.
    EXPECT_EQ(Count(width.console, "I/O width (8 or 16 bits): "), 4);
    EXPECT_NE(width.output.find(".PROCSET Z80,IO8BIT"), std::string::npos);

    // A refused entry is used up: the next entry answers the repeated question.
    const RunResult entries = RunImage("PROG /C:Z,9,16,16'10", "", "\n\n");
    // Z answers the processor question, 9 is refused as a width, 16 is accepted, and 16'10 is left
    // for the start address. The two empty console lines serve the remaining questions.
    EXPECT_NE(entries.output.find(".PROCSET Z80,IO16BIT"), std::string::npos);
    // The line end belongs to the text searched for; without it 16'100 would match as well.
    EXPECT_NE(entries.output.find("\t.LOC\t16'10\r\n"), std::string::npos);
}

TEST(Dialogue, EndOfConsoleInput) {
    // Empty answers are defaults everywhere except for the I/O width.
    const RunResult defaults = RunImage("PROG /C:Z,8", "", "");
    EXPECT_EQ(defaults.status, 0);
    EXPECT_NE(defaults.console.find("Disassemble all."), std::string::npos);

    // The input ends where the width is due. As an empty answer is refused there, repeating the
    // question could never finish, so the run must end after asking once.
    const RunResult width = RunImage("PROG", "", "Z\n");
    EXPECT_NE(width.status, 0);
    EXPECT_EQ(Count(width.console, "I/O width (8 or 16 bits): "), 1);
    EXPECT_NE(width.console.find("standard input has ended"), std::string::npos);
}

TEST(Failures, FatalErrorsEndWithTheirMessageAndNonZeroStatus) {
    const RunResult empty = RunImage("", "", "");
    // The whole console text is compared, so neither a banner nor a question may appear before the
    // message.
    EXPECT_EQ(empty.console, "\nFATAL: Command line empty\n");
    EXPECT_EQ(empty.status, kExitFatal);
    EXPECT_EQ(empty.outputName, "");

    const RunResult missing = RunImage("OTHER", "", "");
    EXPECT_EQ(missing.console, "\nFATAL: Cannot open OTHER.BIN: no such file\n");
    EXPECT_EQ(missing.status, kExitFatal);
    // An empty output name means that no file was created: the code file is opened before the
    // output is.
    EXPECT_EQ(missing.outputName, "");

    const RunResult noDirectory = RunImage("PROG NODIR\\OUT/O", "", "");
    EXPECT_EQ(noDirectory.console, "\nFATAL: Error to create NODIR\\OUT.ASM: no such directory\n");
    EXPECT_EQ(noDirectory.status, kExitFatal);
}

TEST(Failures, OutputThatWouldReplaceTheCodeFileIsRefused) {
    // A 60-character name leaves no room for the extensions, so input and
    // output would be the same file.
    const std::string name(60, 'N');
    MemoryFileSystem files;
    // The file is stored under the bare name, because that is the name the run arrives at when no
    // extension fits.
    files.AddFile(name, std::string("\xC9", 1));
    const RunResult result = RunImage(name + " " + name + "/O", files, "");
    EXPECT_EQ(result.console, "\nFATAL: Error to create " + name + ": it is the input\n");
    EXPECT_EQ(result.status, kExitFatal);
    // The single code byte must survive, which shows that the refusal comes before the file is
    // emptied for writing.
    EXPECT_EQ(files.Contents(name), "\xC9");
}

// Names on the command line are turned to upper case, yet the stored path is in lower case and
// uses a slash. The run succeeds only if both differences are bridged when the code file is
// opened.
TEST(Failures, CaseOfNamesIsMatched) {
    MemoryFileSystem files;
    files.AddDirectory("src");
    files.AddFile("src/prog.bin", std::string(1, '\0'));
    const RunResult result = RunImage("src\\prog out/o", files, "Z\n8\n\n\n\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.outputName, "OUT.ASM");
}

// Each block has its own file system, so one fault cannot carry over into the next. A failed close
// ends as a fatal error, whereas failed reads and writes end with the separate run-failure status.
TEST(Failures, FileFaults) {
    {
        MemoryFileSystem files;
        files.AddFile("PROG.BIN", std::string(300, '\0'));
        files.SetCloseFails(true);
        const RunResult result = RunImage("PROG", files, "Z\n8\n\n\n\n");
        // The totals come before the error, so both passes had finished when closing the output
        // failed.
        EXPECT_NE(result.console.find("Lines/Symbols: 300/1\nError: O\n"), std::string::npos) << result.console;
        EXPECT_EQ(result.status, kExitFatal);
    }
    {
        MemoryFileSystem files;
        files.AddFile("PROG.BIN", std::string(300, '\0'));
        // Low enough for the output of 300 instructions to exceed it, so the failure comes while
        // the text is being written.
        files.SetWriteLimit(100);
        const RunResult result = RunImage("PROG", files, "Z\n8\n\n\n\n");
        EXPECT_EQ(result.status, kExitRunFailure);
        EXPECT_NE(result.console.find("Input/output error"), std::string::npos);
        // The status alone could hide a wrong message; the write error must not be reported in the
        // form of a fatal error.
        EXPECT_EQ(result.console.find("FATAL"), std::string::npos);
    }
    {
        MemoryFileSystem files;
        files.AddFile("PROG.BIN", std::string(300, '\0'));
        files.SetReadFails(true);
        const RunResult result = RunImage("PROG", files, "Z\n8\n\n\n\n");
        EXPECT_EQ(result.status, kExitRunFailure);
        EXPECT_NE(result.console.find("Input/output error"), std::string::npos);
    }
}

}  // namespace
}  // namespace vexa::disasm::testing
