// Sources that are not sources, file names that cannot work, and standard
// input that ends at each prompt, through both translators: every source is
// translated line by line without a crash; every name problem ends with its
// message and the documented status.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "robustness_support.h"

namespace vexa::robustness {
namespace {

// The number of lines in a text whose lines end with LF, CR LF or a lone CR
// (a last line without a line end counts too).
long long CountLines(const std::string& text) {
    // A CR directly before an LF is left to the LF, so the pair counts once. In "a\r\nb\rc" the LF
    // gives 1, the lone CR 2, and the unfinished "c" makes 3.
    long long lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++lines;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++lines;
    }
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') ++lines;
    return lines;
}

// The seed is fixed, so every run tests the same bytes and a failure can be repeated. The unsigned
// arithmetic wraps by definition, and each step adds the low byte of the state shifted right by
// 16.
std::string Garbage() {
    std::string bytes;
    unsigned state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 16);
    }
    // The generated bytes need not cover every value, so each of the 256 values follows three
    // times in a row, making 20,768 bytes in all.
    for (int value = 0; value < 256; ++value) bytes += std::string(3, static_cast<char>(value));
    return bytes;
}

// Whole pieces are added until the length is reached, then the surplus is cut: ";c" to length 255
// grows to 256 characters and loses its last "c". The piece must not be empty unless the length is
// 0, or the loop would not end.
std::string Repeat(const std::string& piece, std::size_t length) {
    std::string text;
    while (text.size() < length) text += piece;
    return text.substr(0, length);
}

struct SourceCase {
    const char* what;
    std::string source;
    std::string lastLine;  // the last line of the output; "-" when not checked
};

// Each source is stored as SRC.INP and translated to DST.OUT in a file system of its own. The run
// must succeed whatever the source holds, report as many lines as CountLines finds, and write only
// CR LF line ends.
TEST(TranslatorInput, AnySourceTranslatesLineByLine) {
    const std::string comment255 = Repeat(";c", 255);
    const std::string comment256 = Repeat(";c", 256);
    const std::string comment10000 = Repeat(";c", 10000);
    std::string manyLines;
    for (int i = 0; i < 40000; ++i) manyLines += "\r\n";
    // The prefix counts towards the lengths named: a tab and "DEFB " are 6 characters, so 249 more
    // make 255. The source with NUL bytes passes its length, 20, because a plain literal would be
    // cut at the first NUL.
    const SourceCase cases[] = {
        {"empty source", "", "-"},
        {"binary garbage with NUL bytes", Garbage(), "-"},
        {"NUL bytes inside statements", std::string("\tLD A,\0B\n\t.B 1\0 2\n\0\n", 20), "-"},
        {"lone CR line ends", "; one\r; two\r; three", "; three"},
        {"mixed line ends", "; a\r\n; b\n; c\r; d\n\r\n", ""},
        {"last line without a line end", "; first\n; last", "; last"},
        {"only a line end", "\n", ""},
        {"comment line of 255 characters", comment255 + "\n", comment255},
        {"comment line of 256 characters", comment256 + "\n", comment256},
        {"comment line of 10,000 characters", comment10000, comment10000},
        {"byte list of 255 characters", "\tDEFB " + Repeat("1 ", 249) + "\n", "-"},
        {"byte list of 10,000 characters", "\t.B " + Repeat("1 ", 9996) + "\n", "-"},
        {"quotes of 10,000 characters", "\tDB '" + Repeat("''\"", 9995) + "\n", "-"},
        {"operands of 256 characters", "\tLD A," + Repeat("(", 250) + "\n", "-"},
        {"40,000 empty lines", manyLines, ""},
    };
    for (const Program program : kTranslators) {
        for (const SourceCase& test : cases) {
            SCOPED_TRACE(std::string(ProgramName(program)) + ": " + test.what);
            MemoryFileSystem files;
            files.AddFile("SRC.INP", test.source);
            const RunResult result = RunProgram(program, files, {"src", "dst"});
            EXPECT_EQ(result.status, 0) << result.console.substr(0, 2000);
            // The text looked for stops before the error count, since many of these sources may
            // hold errors. A failure prints just the end of a long console output, where it is cut
            // to 2000 characters.
            EXPECT_TRUE(Contains(result.console, "Source lines / errors: " + std::to_string(CountLines(test.source)) + " / "))
                << result.console.substr(result.console.size() > 2000 ? result.console.size() - 2000 : 0);
            const std::string output = files.Contents("DST.OUT");
            EXPECT_TRUE(EveryLineEndsWithCrLf(output));
            // An empty expected text is still checked: it demands that the output ends with a
            // blank line. Only "-" skips the check.
            if (std::string(test.lastLine) != "-") {
                const std::vector<std::string> lines = Lines(output);
                // This has to stop the test, because back() on an empty vector is undefined.
                ASSERT_FALSE(lines.empty());
                EXPECT_EQ(lines.back(), test.lastLine);
            }
            // What either translator wrote reads back into the dialect translator.
            MemoryFileSystem again;
            // The output is stored under the input's name in a new file system, so the same two
            // arguments serve for the second run.
            again.AddFile("SRC.INP", output);
            const RunResult reread = RunProgram(Program::Dialect, again, {"src", "dst"});
            EXPECT_EQ(reread.status, 0);
            EXPECT_TRUE(EveryLineEndsWithCrLf(again.Contents("DST.OUT")));
        }
    }
}

// An empty typed text means that standard input ends at once, while "\n" is an empty answer to a
// prompt.
struct NameCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string typed;
    int status;
    std::string console;  // a part of the console output
    // Compared as a prefix of the name, so the row with 300 letters can give just the first 80.
    std::string created;  // the output created, "" for none
};

// The rows tell two ways of stopping apart: input that ends while a name is still needed gives
// status 1, an empty answer gives status 0. They also expect names from the command line in
// capitals (DST.OUT) but typed names as typed (dst.OUT).
TEST(TranslatorInput, NamesPromptsAndTheEndOfStandardInput) {
    const NameCase cases[] = {
        {"odd characters in both names", {"odd#na$me", "o&t!"}, "", 0, "Source lines / errors: 1 / 0", "O&T!.OUT"},
        {"bytes above 127 in a name", {"\xE9t\xE9", "out"}, "", 0, "Source lines / errors: 1 / 0", "OUT.OUT"},
        {"/D inside a name", {"sr/dc", "dst"}, "", 0, "Source lines / errors: 1 / 0", "DST.OUT"},
        {"more than two names", {"src", "out", "put"}, "", 0, "Output filename: OUT PUT.OUT", "OUT PUT.OUT"},
        {"command line past 255 characters", {"src", std::string(300, 'y')}, "", 0, "Source lines / errors: 1 / 0",
         std::string(80, 'Y')},
        {"name of 300 characters, input ends", {std::string(300, 'n')}, "", 1, "Cannot open NNNN", ""},
        {"input in a subdirectory", {"dir\\text", "dst"}, "", 0, "Source lines / errors: 1 / 0", "DST.OUT"},
        {"missing input, input ends", {"missing", "dst"}, "", 1, "Cannot open MISSING.INP: no such file\n", ""},
        {"missing input, asked again", {"missing", "dst"}, "src\n", 0, "Source lines / errors: 1 / 0", "DST.OUT"},
        {"missing input, empty answer", {"missing", "dst"}, "\n", 0, "Cannot open MISSING.INP: no such file\n", ""},
        {"output in a missing directory, input ends", {"src", "nodir\\out"}, "", 1, "Cannot create NODIR\\OUT.OUT: no such directory\n",
         ""},
        {"output in a missing directory, asked again", {"src", "nodir\\out"}, "dst\n", 0,
         "Source lines / errors: 1 / 0", "dst.OUT"},
        {"output is a directory, empty answer", {"src", "busy"}, "\n", 0, "Cannot create BUSY.OUT: it is a directory\n", ""},
        {"output is the input, input ends", {"src", "src.inp"}, "", 1, "Cannot create SRC.INP: it is the input\n", ""},
        {"no names, input ends at once", {}, "", 1, "Run ended: ", ""},
        {"no names, input ends after the first", {}, "src", 1, "Run ended: ", ""},
        {"no names, input ends after the first line", {}, "src\n", 1, "Run ended: ", ""},
        {"no names, both typed, no last line end", {}, "src\ndst", 0, "Source lines / errors: 1 / 0", "dst.OUT"},
        {"no names, empty answer", {}, "\n", 0, "Input filename (.INP):  ", ""},
        {"input only, input ends", {"src"}, "", 1, "Run ended: ", ""},
        {"input only, empty answer", {"src"}, "\r\n", 0, "Output filename (.OUT): ", ""},
        {"only /D, names typed with CR", {"/d"}, "src\rdst\r", 0, "Source lines / errors: 1 / 0", "dst.OUT"},
    };
    const std::string source = "\tNOP\n";
    for (const Program program : kTranslators) {
        for (const NameCase& test : cases) {
            SCOPED_TRACE(std::string(ProgramName(program)) + ": " + test.what);
            // Files and directories are set up anew for each row, so the list of created files
            // holds only what this run made.
            MemoryFileSystem files;
            files.AddFile("SRC.INP", source);
            files.AddFile("ODD#NA$ME.INP", source);
            files.AddFile("\xE9t\xE9.inp", source);
            files.AddDirectory("BUSY.OUT");
            files.AddDirectory("DIR");
            files.AddFile("DIR/TEXT.INP", source);
            const RunResult result = RunProgram(program, files, test.arguments, test.typed);
            EXPECT_EQ(result.status, test.status) << result.console;
            EXPECT_TRUE(Contains(result.console, test.console)) << result.console;
            // A row without an output must leave no file behind and must not reach the summary
            // line either.
            if (test.created.empty()) {
                EXPECT_TRUE(files.Created().empty());
                EXPECT_FALSE(Contains(result.console, "Source lines"));
            } else {
                // A failure here ends the test before the first element is read from a list that
                // may be empty.
                ASSERT_EQ(files.Created().size(), 1u);
                EXPECT_EQ(files.Created()[0].substr(0, test.created.size()), test.created);
            }
            // Checked for every row, but it matters most where the output names the input: a
            // refused run must not have emptied the source.
            EXPECT_EQ(files.Contents("SRC.INP"), source);
        }
    }
}

// A name typed at a prompt may hold a NUL byte; on the disk the name would be
// cut there and another file opened or created than the one reported.
TEST(TranslatorInput, NamesWithANulByteNameNoFileOnTheDisk) {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
    // string holds the real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "vexa_nul_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string directory = pattern;
    // The temporary stream is destroyed at the end of the statement, which writes and closes the
    // file before it is opened below.
    std::ofstream(directory + "/SRC.INP") << "\tNOP\n";
    DiskFileSystem files;
    // The plain name must open first; otherwise the null result for the name with the NUL byte
    // would prove nothing.
    EXPECT_NE(files.OpenRead(directory + "/SRC.INP"), nullptr);
    // The explicit length keeps the NUL and what follows it in the string: 8 characters of name,
    // the NUL and the X make 10.
    EXPECT_EQ(files.OpenRead(directory + std::string("/SRC.INP\0X", 10)), nullptr);
    EXPECT_EQ(files.Create(directory + std::string("/DST\0.OUT", 9)), nullptr);
    // This is the name that would be left if the text were cut at the NUL.
    EXPECT_FALSE(std::filesystem::exists(directory + "/DST"));
    // The checks since the folder was made do not stop the test on failure, so the folder is
    // removed in that case too.
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace vexa::robustness
