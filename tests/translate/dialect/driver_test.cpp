// The whole program: banner and end texts, names, failures of files and of
// standard input, and input that is not LOAD source at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "run_helper.h"

namespace vexa::dialect {
namespace {

// Runs the whole translator against an in-memory file system and checks what a user would see: the
// exit status, the console text and the bytes of the output file. Tests that prepare files or
// failures fill a MemoryFileSystem first and pass it to RunOn; the others hand a source string to
// Translate, which wraps the same call. Later tests feed translated text back in, stretch lines,
// and compare the reported error count with the markers on pseudo-random input.
constexpr const char* kBanner =
    "\nZ80_NUMO   4-VIII-1989\n\n"
    "Translates a Z80 LOAD VEXA source to a Z80 MOVE VEXA source\n"
    "Attention: PELTOX .BASE default is 10!\n"
    "Z80_NUMO input_file output_file\n\n";

TEST(DialectRun, BannerNamesCountsAndEndTextWithoutHeaderLine) {
    MemoryFileSystem files;
    files.AddFile("PROG.INP", "");
    // The arguments are lower case without extensions, so the expected console text also covers
    // the upper-casing and the defaults .INP and .OUT.
    const RunResult empty = RunOn(files, {"prog", "out"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.console, std::string(kBanner) +
                                 "Input filename:  PROG.INP\nOutput filename: OUT.OUT\n"
                                 "\nSource lines / errors: 0 / 0\n\nEnd of Z80_NUMO\n");
    EXPECT_TRUE(files.HasFile("OUT.OUT"));
    EXPECT_EQ(empty.output, "");

    // Five source lines give two errors, and the marker lines add nothing to the line count. Error
    // 42 belongs to column 7, so six blanks stand before its caret.
    const RunResult errors = Translate("LOAD A\r\n; note\r\n\r\n  \tLOAD A,B\r\nX$ 1\r\n");
    EXPECT_EQ(errors.output, CrLf({"MOVE ,A", "      ^ 42", "; note", "", "  \tMOVE B,A", "X$ 1", "   ^ 11"}));
    EXPECT_NE(errors.console.find("\nMOVE A\n      ^ 42\nX$ 1\n   ^ 11\n\nSource lines / errors: 5 / 2\n\nEnd of Z80_NUMO\n"),
              std::string::npos)
        << errors.console;
}

TEST(DialectRun, AnOutputThatIsTheInputIsRefusedAndAskedAgain) {
    MemoryFileSystem files;
    files.AddFile("IN.INP", "\tLOAD A,B\n");
    // Both arguments name IN.INP once case and extension are settled. The typed OUT answers the
    // second prompt, and the input must come through unchanged.
    const RunResult result = RunOn(files, {"in", "in.inp"}, "OUT\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.console.find("Cannot create IN.INP: it is the input\nOutput filename (.OUT): "), std::string::npos);
    EXPECT_EQ(files.Contents("IN.INP"), "\tLOAD A,B\n");
    EXPECT_EQ(result.output, "\tMOVE B,A\r\n");
}

TEST(DialectRun, AFailedCloseOfTheOutputEndsWithAFailureStatus) {
    MemoryFileSystem files;
    files.AddFile("IN.INP", "\tNOP\n");
    // The source has no errors, so the failure status can come only from the close.
    files.SetCloseFails(true);
    const RunResult result = RunOn(files, {"in", "out"});
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.console.find("Cannot close output\n"), std::string::npos);
}

TEST(DialectRun, AFailedWriteEndsTheRunAtOnce) {
    MemoryFileSystem files;
    std::string source;
    // Each translated line takes 11 bytes with its CR LF, about 55,000 in all, far past the limit
    // set below.
    for (int i = 0; i < 5000; ++i) source += "\tLOAD A,B\n";
    files.AddFile("IN.INP", source);
    files.SetWriteLimit(1000);
    const RunResult result = RunOn(files, {"in", "out"});
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.console.find("Input/output error"), std::string::npos);
}

TEST(DialectRun, StandardInputThatEndsWhileANameIsNeededStopsTheRun) {
    MemoryFileSystem files;
    files.AddFile("IN.INP", "\tNOP\n");
    // Nothing is typed by default, so the first prompt already meets the end of standard input.
    const RunResult noNames = RunOn(files, {});
    EXPECT_NE(noNames.status, 0);
    EXPECT_NE(noNames.console.find("Run ended: "), std::string::npos);
    const RunResult noOutput = RunOn(files, {"in"});
    EXPECT_NE(noOutput.status, 0);
    // The name is given but cannot be opened; the run then has no typed answer to fall back on.
    const RunResult missing = RunOn(files, {"missing", "out"});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.console.find("Cannot open MISSING.INP: no such file\n"), std::string::npos);
    // The three runs share one file system, so this shows that none of them created an output.
    EXPECT_TRUE(files.Created().empty());

    // A typed empty answer still ends quietly.
    const RunResult quiet = RunOn(files, {"in"}, "\n");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.console.find("End of Z80_NUMO"), std::string::npos);
    EXPECT_TRUE(files.Created().empty());
}

TEST(DialectRun, MarkerLinesOfEitherTranslatorAreDroppedWhenReadBack) {
    const RunResult result = Translate(
        "\tNOP\n"
        "      ^ 42\n"
        "^ \tDB\t'AB'\n"   // the line shown above a marker when its content went out in lines of its own
        "^ \t    ^ 46\n"
        "\t  ^ 2 ; with a quote '\n"
        "^ '\n"
        "\tINC A\n");
    // The five marker lines vanish from the output but still count as source lines, hence 7 / 0
    // below.
    EXPECT_EQ(result.output, CrLf({"\tNOP", "\tINC A"}));
    EXPECT_NE(result.console.find("Source lines / errors: 7 / 0\n"), std::string::npos);
}

TEST(DialectRun, OwnOutputWithMarkersFedBackTranslatesWithoutMarkers) {
    const RunResult first = Translate("\tLOAD A\n\tINC A,B\n\tJUMP,NE,X\n\t.ASCII /a\"b/\n");
    ASSERT_EQ(first.output, CrLf({"\tMOVE ,A", "\t      ^ 42", "\tINC A,B", "\t     ^ 46", "\tJUMP,NE,X",
                                  "\t       ^ 45", "\t.ASCII \"a\"\"b\""}));
    MemoryFileSystem files;
    files.AddFile("IN.INP", first.output);
    const RunResult again = RunOn(files, {"in", "out"});
    EXPECT_EQ(again.status, 0);
    // The marker lines are gone; the translated lines are read as LOAD source
    // once more and bring their own errors: MOVE is no LOAD word, and a
    // string between double quotes ends at the first one inside it.
    EXPECT_EQ(again.output, CrLf({"\tMOVE ,A", "\t^ 46", "\tINC A,B", "\t     ^ 46", "\tJUMP,NE,X",
                                  "\t       ^ 45", "\t.ASCII \"a\"\"b\"", "\t          ^ 46"}));
}

TEST(DialectRun, LinesThatGrowPastTheOldLineLengthLoseNothing) {
    std::string items;
    for (int i = 0; i < 125; ++i) items += " 1";
    std::string strings(240, '"');
    const RunResult result = Translate("\t.B" + items + "\n" +                  // commas inserted
                                       "\t.ASCII /" + strings + "/\n" +         // double quotes doubled
                                       "1$:" + std::string(251, ' ') + "\n" +  // the local label's letter
                                       "\tLOAD A,B\n");
    // The first line grows from 253 to 377 characters, the second from 250 to 490 and the third
    // from 254 to 255.
    EXPECT_EQ(result.status, 0);
    std::string lines[4];
    std::size_t at = 0;
    for (std::string& line : lines) {
        const std::size_t end = result.output.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        line = result.output.substr(at, end - at);
        at = end + 2;
    }
    // Nothing may follow the fourth line, which also rules out marker lines.
    EXPECT_EQ(at, result.output.size());
    std::string list = "\t.8 1";
    for (int i = 1; i < 125; ++i) list += " ,1";
    EXPECT_EQ(lines[0], list);
    EXPECT_EQ(lines[1], "\t.ASCII \"" + std::string(480, '"') + "\"");
    EXPECT_EQ(lines[2], "A1$:" + std::string(251, ' '));
    EXPECT_EQ(lines[3], "\tMOVE B,A");
}

TEST(DialectRun, AnyTextTranslatesWithoutACrashAndEveryErrorIsMarked) {
    // Random lines over the characters that the rules look at, with some raw bytes.
    constexpr char alphabet[] = "LOADJUMPSETDBHXQ.$:;,'\"()#&!~%^= \t0123456789{}?_";
    // The fixed seed makes each run build the same source, so a failure can be repeated. The
    // unsigned product wraps at 32 bits, and the upper half is used because the low bits of such a
    // generator repeat quickly.
    std::uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    std::string source;
    for (int line = 0; line < 3000; ++line) {
        const unsigned length = next() % (line % 100 == 0 ? 400 : 40);
        if (line % 7 == 0) source += next() % 2 ? "\t." : "1$: ";
        for (unsigned i = 0; i < length; ++i) {
            // The -1 keeps the string's closing zero out of the choice. A raw byte may itself be a
            // line feed, so the source can hold more than 3000 lines.
            source += next() % 50 == 0 ? static_cast<char>(next() % 256) : alphabet[next() % (sizeof alphabet - 1)];
        }
        source += line % 3 == 0 ? "\r\n" : "\n";
    }
    const RunResult result = Translate(source);
    EXPECT_EQ(result.status, 0);
    const std::size_t report = result.console.find("Source lines / errors: ");
    ASSERT_NE(report, std::string::npos);
    // The label is 23 characters long and contains " / " itself, so the search starts behind it;
    // for "5 / 2" the number read is 2.
    const long long errors = std::stoll(result.console.substr(result.console.find(" / ", report + 23) + 3));
    long long markers = 0;
    std::size_t at = 0;
    while (at < result.output.size()) {
        const std::size_t end = result.output.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = result.output.substr(at, end - at);
        const std::size_t caret = line.find_first_not_of(" \t");
        // A marker has only blanks and tabs before "^ " and only digits after it, so a translated
        // line that merely contains a caret is not counted.
        if (caret != std::string::npos && line.compare(caret, 2, "^ ") == 0 &&
            line.find_first_not_of("0123456789", caret + 2) == std::string::npos) {
            ++markers;
        }
        at = end + 2;
    }
    // Without this floor, a run that found no errors would pass the comparison below as 0 == 0.
    EXPECT_GT(errors, 100);
    EXPECT_EQ(markers, errors);
}

}  // namespace
}  // namespace vexa::dialect
