/*
 * Runs whole translation sessions against a file system in memory and checks the exit status, the
 * console text and the files written. Each session gets its arguments and typed answers as
 * strings; the driver settles the input name, then the output name, writes the header and passes
 * the source line by line to a small translator. The translator edits the line or reports errors,
 * and the driver writes the result, adds the error markers and closes with the counts. The file
 * system belongs to the test, so it can be prepared with failures and looked at afterwards, or
 * used by several sessions.
 */
#include "translate/frame/translator_driver.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vexa {
namespace {

// A small translation that exercises what the driver offers a program:
// in-place edits, errors, lines written in front of the current line.
class TestTranslator : public LineTranslator {
public:
    void HeaderStep(TranslationContext& context) override { context.WriteOutputLine("HEADER"); }
    // Leaves the cursor where its reading stopped. The driver then expects only blanks up to the
    // statement end and reports error 46 otherwise, as for "foo bar"; a line that already has an
    // error gets no second one.
    void TranslateLine(TranslationContext& context) override {
        SourceLine& line = context.line;
        const ScannedName word = line.ReadName();
        // Names are read in upper case, so "ld" in the source matches as well.
        if (word == "LD") {
            line.ReplaceAt(word.start, 2, "MOVE");
        } else if (word == "ERR") {
            line.ReportError(7);
        } else if (word == "SPLIT") {
            context.WriteOutputLine("first");
            context.WriteOutputLine("second");
            // Keeps the driver from writing the current line behind the two written here. The
            // error reported next still brings it into the output, with "^ " in front of the
            // source and marker lines.
            context.run.writeLine = false;
            line.ReportError(9);
        } else if (word == "SKIP") {
            // Moves past the operands, so that the driver finds a statement end and no error 46.
            line.SkipToStatementEnd();
        }
    }
};

constexpr TranslatorOptions kOptions{"TEST   1-I-2000", "Purpose one.", "Purpose two.", "TEST input_file output_file", "", {}};

struct Result {
    int status;
    std::string console;
};

// The typed text stands for standard input, which ends after its last character. Typed answers are
// not part of the captured console text, so in the expected strings the next output follows a
// prompt directly.
Result RunSession(MemoryFileSystem& files, const std::vector<std::string>& arguments, const std::string& typed = "",
           const TranslatorOptions& options = kOptions) {
    std::istringstream in(typed);
    std::ostringstream out;
    Console console(in, out);
    TestTranslator translator;
    const int status = RunTranslator(options, translator, arguments, console, files);
    return {status, out.str()};
}

constexpr std::string_view kBanner =
    "\nTEST   1-I-2000\n\nPurpose one.\nPurpose two.\nTEST input_file output_file\n\n";

TEST(TranslatorDriver, TranslatesLineByLineWithMarkersAndCounts) {
    MemoryFileSystem files;
    // CR LF, a lone CR and a lone LF each end one line, and the last line needs no end: nine lines
    // in all. The output has CR LF throughout.
    files.AddFile("PROG.INP",
                  "  ld\r\n; comment\t\n\r\n \t \nERR x\nfoo bar\rSPLIT\n\tSKIP ';' ; c\nnop");
    const Result r = RunSession(files, {"prog", "out"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(files.Contents("OUT.OUT"),
              "HEADER\r\n"
              "  MOVE\r\n"
              "; comment\t\r\n"
              "\r\n"
              " \t \r\n"
              "ERR x\r\n"
              "   ^ 7\r\n"
              "foo bar\r\n"
              "    ^ 46\r\n"
              "first\r\n"
              "second\r\n"
              "^ SPLIT\r\n"
              "^      ^ 9\r\n"
              "\tSKIP ';' ; c\r\n"
              "nop\r\n");
    EXPECT_EQ(r.console, std::string(kBanner) +
                             "Input filename:  PROG.INP\n"
                             "Output filename: OUT.OUT\n"
                             "ERR x\n   ^ 7\n"
                             "foo bar\n    ^ 46\n"
                             "SPLIT\n     ^ 9\n"
                             "\n"
                             "Source lines / errors: 9 / 3\n");
}

TEST(TranslatorDriver, AnEmptySourceGivesTheHeaderOnly) {
    MemoryFileSystem files;
    files.AddFile("E.INP", "");
    const Result r = RunSession(files, {"e", "e"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(files.Contents("E.OUT"), "HEADER\r\n");
    EXPECT_NE(r.console.find("\nSource lines / errors: 0 / 0\n"), std::string::npos);
}

TEST(TranslatorDriver, TakesNamesFromTheCommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        std::string output;
        bool echo;
    };
    // The switch /d may stand anywhere and turns the echo on. Arguments after the second join the
    // output name with a blank, so "b" and "c" give "B C.OUT", and outer blanks are dropped. A dot
    // in the directory part already keeps the default extension off: "sub.dir\prog" stays without
    // .INP. A backslash reaches the file system as a slash.
    const Case cases[] = {
        {{"prog", "out"}, "PROG.INP", "OUT.OUT", false},
        {{"/d", "a.src", "b.asm"}, "A.SRC", "B.ASM", true},
        {{"a.src", "/D", "b.asm"}, "A.SRC", "B.ASM", true},
        {{"a.src", "b", "c"}, "A.SRC", "B C.OUT", false},
        {{"  a.src  ", "  b  "}, "A.SRC", "B.OUT", false},
        {{"sub.dir\\prog", "sub.dir\\x"}, "SUB.DIR/PROG", "SUB.DIR/X", false},
    };
    for (const Case& c : cases) {
        MemoryFileSystem files;
        // Without the directory the last case could not create its output, and the driver would
        // ask for another name.
        files.AddDirectory("SUB.DIR");
        files.AddFile("PROG.INP", "line\n");
        files.AddFile("A.SRC", "line\n");
        files.AddFile("SUB.DIR/PROG", "line\n");
        const Result r = RunSession(files, c.arguments);
        EXPECT_EQ(r.status, 0) << c.input;
        EXPECT_EQ(files.Opened(), std::vector<std::string>{c.input});
        EXPECT_EQ(files.Created(), std::vector<std::string>{c.output});
        EXPECT_EQ(files.Contents(c.output), "HEADER\r\nline\r\n");
        EXPECT_EQ(r.console.find("\nline\n") != std::string::npos, c.echo) << c.input;
    }
}

TEST(TranslatorDriver, PromptsForMissingNamesAndUsesTypedNamesAsTyped) {
    MemoryFileSystem files;
    files.AddFile("SRC.TXT", "upper\n");
    files.AddFile("src.txt", "lower\n");
    files.AddFile("PROG.INP", "x\n");
    // The command line is upper-cased, a typed name is not.
    const Result typed = RunSession(files, {}, "src.txt\nout\n");
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(files.Opened().back(), "src.txt");
    EXPECT_EQ(files.Contents("out.OUT"), "HEADER\r\nlower\r\n");
    EXPECT_EQ(typed.console, std::string(kBanner) +
                                 "Input filename (.INP):  Output filename (.OUT): "
                                 "Input filename:  src.txt\nOutput filename: out.OUT\n\n"
                                 "Source lines / errors: 1 / 0\n");

    const Result given = RunSession(files, {"src.txt", "o"});
    // The same name given as an argument is upper-cased first and so finds the other of the two
    // files.
    EXPECT_EQ(files.Opened().back(), "SRC.TXT");
    // A typed name that does not exist as typed is matched ignoring case.
    const Result matched = RunSession(files, {}, "prog\nout2\n");
    EXPECT_EQ(files.Opened().back(), "PROG.INP");
    // The console shows the name as typed with the extension added, not the name of the file that
    // was matched.
    EXPECT_NE(matched.console.find("Input filename:  prog.INP\n"), std::string::npos);
}

TEST(TranslatorDriver, AsksAgainForFilesThatCannotBeOpenedOrCreated) {
    MemoryFileSystem files;
    files.AddFile("PROG.INP", "keep\n");
    // The input is settled before the output name is tried, so "prog" answers the failed
    // MISSING.INP, and only then is NODIR\X.OUT refused. PROG.INP is refused as output although
    // the input was typed as prog, and "out" ends the questions.
    const Result r = RunSession(files, {"missing", "nodir\\x"}, "prog\nPROG.INP\nout\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.console.find("Cannot open MISSING.INP: no such file\nInput filename (.INP):  "
                             "Cannot create NODIR\\X.OUT: no such directory\nOutput filename (.OUT): "
                             "Cannot create PROG.INP: it is the input\nOutput filename (.OUT): "
                             "Input filename:  prog.INP\nOutput filename: out.OUT\n"),
              std::string::npos)
        << r.console;
    // The source was never replaced by an output of the same name.
    EXPECT_EQ(files.Contents("PROG.INP"), "keep\n");
    EXPECT_EQ(files.Created(), std::vector<std::string>{"out.OUT"});
}

TEST(TranslatorDriver, AnEmptyAnswerEndsQuietly) {
    // The empty answer comes at the first prompt, at the output prompt, and at the input prompt
    // repeated after a file that does not exist. Each time it is a normal end with status 0,
    // unlike the end of standard input.
    for (const char* typed : {"\n", "prog\n\n", "nothing\n\n"}) {
        MemoryFileSystem files;
        files.AddFile("PROG.INP", "x\n");
        const Result r = RunSession(files, {}, typed);
        EXPECT_EQ(r.status, 0) << typed;
        EXPECT_TRUE(files.Created().empty()) << typed;
        EXPECT_EQ(r.console.find("Source lines"), std::string::npos) << typed;
        EXPECT_EQ(r.console.back(), ' ') << typed;  // nothing after the last prompt
    }
}

TEST(TranslatorDriver, EndOfStandardInputWhileANameIsNeededFailsWithoutOutput) {
    // Input ends at the first prompt, after one or two input names that cannot be opened, at the
    // output prompt, and after an output name refused because it is the input.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, ""},
        {{"missing"}, ""},
        {{"missing"}, "also_missing\n"},
        {{"prog"}, ""},
        {{"prog", "prog.inp"}, ""},
    };
    for (const auto& [arguments, typed] : cases) {
        MemoryFileSystem files;
        files.AddFile("PROG.INP", "x\n");
        const Result r = RunSession(files, arguments, typed);
        EXPECT_NE(r.status, 0) << typed;
        EXPECT_TRUE(files.Created().empty());
        // The leading newline closes the line on which the unanswered prompt stands.
        EXPECT_NE(r.console.find("\nRun ended: standard input ended while a file name was needed\n"),
                  std::string::npos)
            << r.console;
    }
}

TEST(TranslatorDriver, ShowsAStarPer100LinesUnlessEchoing) {
    std::string source;
    for (int i = 0; i < 250; ++i) {
        source += 'l';
        source += std::to_string(i);
        source += '\n';
    }
    MemoryFileSystem files;
    files.AddFile("P.INP", source);
    const Result stars = RunSession(files, {"p", "p"});
    // 250 lines give a star at 100 and at 200. The newline in front of the counts ends the star
    // row; with no row open, as in the echo below, it shows as an empty line.
    EXPECT_NE(stars.console.find("Output filename: P.OUT\n**\nSource lines / errors: 250 / 0\n"), std::string::npos)
        << stars.console;
    const Result echo = RunSession(files, {"p", "p", "/d"});
    EXPECT_EQ(echo.console.find('*'), std::string::npos);
    EXPECT_NE(echo.console.find("Output filename: P.OUT\nl0\nl1\n"), std::string::npos);
    EXPECT_NE(echo.console.find("\nl249\n\nSource lines / errors: 250 / 0\n"), std::string::npos);
}

TEST(TranslatorDriver, AnErrorWhileStarsAreOpenStartsANewConsoleLine) {
    std::string source(150, '\n');
    source += "ERR\n";
    MemoryFileSystem files;
    files.AddFile("P.INP", source);
    const Result r = RunSession(files, {"p", "p"});
    EXPECT_NE(r.console.find("P.OUT\n*\nERR\n   ^ 7\n\nSource"), std::string::npos) << r.console;
}

TEST(TranslatorDriver, LongLinesAreTranslatedAndEchoedWhole) {
    const std::string longComment = "ld ;" + std::string(295, 'x');
    const std::string longName = std::string(255, 'y');
    MemoryFileSystem files;
    files.AddFile("P.INP", longComment + "\n" + longName);
    const Result r = RunSession(files, {"/d", "p", "p"});
    EXPECT_EQ(r.status, 0);
    // The 255 characters are read as one name and passed completely, so no error marker follows
    // the line.
    EXPECT_EQ(files.Contents("P.OUT"), "HEADER\r\nMOVE ;" + std::string(295, 'x') + "\r\n" + longName + "\r\n");
    // The echo shows the source line, still with "ld", and not the translated one.
    EXPECT_NE(r.console.find(longComment + "\n" + longName + "\n"), std::string::npos);
}

TEST(TranslatorDriver, CountsPrintTheirTrueValues) {
    std::string source;
    // More than a signed 16-bit counter can hold, which ends at 32767.
    for (int i = 0; i < 40000; ++i) source += "ERR\n";
    MemoryFileSystem files;
    files.AddFile("P.INP", source);
    const Result r = RunSession(files, {"p", "p"});
    EXPECT_NE(r.console.find("\nSource lines / errors: 40000 / 40000\n"), std::string::npos);
}

// An input file whose close fails.
class InputCloseFails : public MemoryFileSystem {
protected:
    // Passes reads on to the real file, so the translation runs normally and only the close
    // reports failure. It owns the inner file, which is released together with it.
    class FailingClose : public InputFile {
    public:
        explicit FailingClose(std::unique_ptr<InputFile> inner) : inner_(std::move(inner)) {}
        std::size_t Read(char* buffer, std::size_t n) override { return inner_->Read(buffer, n); }
        bool Close() override { return false; }

    private:
        std::unique_ptr<InputFile> inner_;
    };
    std::unique_ptr<InputFile> OpenExact(const std::string& path, int& failure) override {
        auto inner = MemoryFileSystem::OpenExact(path, failure);
        // A file that could not be opened must stay null: a wrapper around nothing would look like
        // an open file, and the driver would not ask again.
        if (!inner) return nullptr;
        return std::make_unique<FailingClose>(std::move(inner));
    }
};

TEST(TranslatorDriver, AFailedCloseOfTheOutputFailsTheRunButOfTheInputDoesNot) {
    // The fifth text is the closing line. Setting it shows that the close report comes between the
    // counts and that line.
    constexpr TranslatorOptions closing{"T", "a", "b", "c", "End of TEST", {}};
    MemoryFileSystem output;
    output.AddFile("P.INP", "x\n");
    output.SetCloseFails(true);
    const Result failed = RunSession(output, {"p", "p"}, "", closing);
    // A failed close may mean that output was lost, so the status is not 0; by the time the input
    // is closed it has been read in full, and the status stays 0.
    EXPECT_NE(failed.status, 0);
    EXPECT_NE(failed.console.find("Source lines / errors: 1 / 0\nCannot close output\n\nEnd of TEST\n"),
              std::string::npos)
        << failed.console;

    InputCloseFails input;
    input.AddFile("P.INP", "x\n");
    const Result kept = RunSession(input, {"p", "p"}, "", closing);
    EXPECT_EQ(kept.status, 0);
    EXPECT_NE(kept.console.find("Source lines / errors: 1 / 0\nCannot close input\n\nEnd of TEST\n"),
              std::string::npos);
    EXPECT_EQ(input.Contents("P.OUT"), "HEADER\r\nx\r\n");
}

TEST(TranslatorDriver, AFailedReadOrWriteEndsTheRunWithAReport) {
    MemoryFileSystem full;
    // Each empty line is written as CR LF, about 200000 bytes against a limit of 1000, so writing
    // fails during the run and the counts are not reached.
    full.AddFile("P.INP", std::string(100000, '\n'));
    full.SetWriteLimit(1000);
    const Result write = RunSession(full, {"p", "p"});
    EXPECT_NE(write.status, 0);
    EXPECT_NE(write.console.find("\nInput/output error: "), std::string::npos);
    EXPECT_EQ(write.console.find("Source lines"), std::string::npos);

    MemoryFileSystem unreadable;
    unreadable.AddFile("P.INP", "x\n");
    unreadable.SetReadFails(true);
    const Result read = RunSession(unreadable, {"p", "p"});
    EXPECT_NE(read.status, 0);
    EXPECT_NE(read.console.find("Input/output error: "), std::string::npos);
}

TEST(TranslatorDriver, AnyBytesAreCopiedWithoutHarm) {
    std::string source;
    // 37 is odd, so each block of 256 steps yields every byte value once, line ends and zero
    // included; i / 256 shifts the start of each of the 16 blocks by one.
    for (int i = 0; i < 4096; ++i) source += static_cast<char>((i * 37 + i / 256) & 0xFF);
    MemoryFileSystem files;
    files.AddFile("P.INP", source);
    const Result r = RunSession(files, {"p", "p"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.console.find("Source lines / errors: "), std::string::npos);
}

}  // namespace
}  // namespace vexa
