/*
 * Checks how the Zilog translator splits source lines into label, statement, operands and comment
 * and writes them as VEXA lines. Most tests pass a table of sources through Lines, whose result
 * leaves out the header line; those that need the header, the status or the console text call
 * TranslateSource, and one runs the whole program on files in memory. A fault shows up as an extra
 * output line with a caret and a number, so the expected texts must agree to the column.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "zilog_run.h"

namespace vexa::zilog {
namespace {

struct Case {
    std::string_view zilog;   // one or more source lines
    std::string_view vexa;    // the output lines after the header, each ended by "\n"
};

void ExpectLines(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(Lines(c.zilog), c.vexa) << c.zilog;
}

// Goes through TranslateSource rather than Lines, because the header is the very thing checked.
TEST(ZilogLines, AnEmptySourceGivesTheHeaderLineOnly) {
    const Translation t = TranslateSource("");
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(t.output, "\t.PROC\tZ80\r\n");
}

// A name in column 1 is a label and gains a colon if it has none, while an indented label needs
// its own colon. A name before EQU or DEFL is a definition and takes no colon: EQU becomes "=",
// DEFL becomes "==".
TEST(ZilogLines, LabelsAndDefinitions) {
    ExpectLines({
        {"START LD A,B", "START: MOVE B,A\n"},
        {"START: LD A,B", "START: MOVE B,A\n"},
        {"start:ld a,b", "start:MOVE B,A\n"},
        {"  LOOP: DEC B", "  LOOP: DEC B\n"},
        {"\tLD A,B", "\tMOVE B,A\n"},
        {"LOOP:\tLD\tA,(HL)\t; get", "LOOP:\tMOVE\t{HL},A\t; get\n"},
        {"LABEL", "LABEL:\n"},
        {"LABEL ; here", "LABEL: ; here\n"},
        {"LABEL:", "LABEL:\n"},
        {"NOP", "NOP:\n^ 46\n"},  // a label, but the instruction for most assemblers: marked
        {"COUNT EQU 10H", "COUNT = 16'10\n"},
        {"COUNT\tequ\t10H ; ten", "COUNT\t=\t16'10 ; ten\n"},
        {"  COUNT EQU 10H", "  COUNT = 16'10\n"},
        {"X DEFL X+1", "X == X+1\n"},
        {"SIZE EQU END - START", "SIZE = END - START\n"},
        {".Z80", ";.Z80\n"},
        {"\t.z80 ; cpu", "\t;.z80 ; cpu\n"},
        {"; comment\t only", "; comment\t only\n"},
        {"   ", "   \n"},
        {"\n", "\n"},
    });
}

// The star counts only in column 1; an indented *EJECT is kept as written and marked. LIST and
// MACLIST both become .LIST, and only the "; mac" comment tells them apart.
TEST(ZilogLines, ControlLinesBeginWithAStar) {
    ExpectLines({
        {"*EJECT", "\t.CHAP\n"},
        {"*HEADING Part one", "\t.TITLE Part one\n"},
        {"*LIST ON", "\t.LIST TRUE\n"},
        {"*LIST OFF", "\t.LIST FALSE\n"},
        {"*MACLIST ON", "\t.LIST TRUE ; mac\n"},
        {"*MACLIST OFF", "\t.LIST FALSE ; mac\n"},
        {"*INCLUDE DEFS.INC", "\t.INS DEFS.INC\n"},
        {"* remark", "\t. remark\n"},
        {"*", "\t.\n"},
        {"*LIST", "\t.LIST\n"},
        {"*LIST INCLUDE X", "\t.LIST INS X\n"},
        {" *EJECT", " *EJECT\n ^ 46\n"},
        // Every listing section after the first closes the one before; so
        // does the end statement.
        {"*LIST ON\n*LIST OFF\n*MACLIST ON\n\tEND START ; go",
         "\t.LIST TRUE\n\t.ENDLIST\n\t.LIST FALSE\n\t.ENDLIST\n\t.LIST TRUE ; mac\n"
         "\t.ENDLIST\n\t.START\tSTART \n\t.END ; go\n"},
    });
}

// One END with an operand gives two lines, .START with the address and then .END, which keeps
// whatever followed the operand. An END without an operand gives .END alone.
TEST(ZilogLines, EndWritesTheStartAddressOnItsOwnLine) {
    ExpectLines({
        {"\tEND", "\t.END\n"},
        {"\tEND 100H", "\t.START\t16'100\n\t.END \n"},
        {"\tEND\n\tLD A,B\nL", "\t.END\n\tMOVE B,A\nL:\n"},  // nothing stops after the end
        {"\tEND S,X", "\t.START\tS\n\t.END ,X\n\t     ^ 46\n"},
    });
}

// A text of two or more characters gets its own .ASCII line and splits the list around it, while a
// single character stays an item: 'ab','c',1 gives .ASCII "ab" and then .8 "c",1. A double quote
// inside a text is doubled. A text that is never closed is marked 2, not 46.
TEST(ZilogLines, ByteListsPutTextsOnLinesOfTheirOwn) {
    ExpectLines({
        {"MSG: DB 1,2,'Hi',0DH,0AH", "MSG: .8 1,2\n\t.ASCII\t\"Hi\"\n\t.8\t16'D,16'A\n"},
        // The label of a text stays, on its own line in front of it.
        {"MSG: DB 'Hi',0", "MSG:\n\t.ASCII\t\"Hi\"\n\t.8\t0\n"},
        {"MSG DB 'Hi',0", "MSG:\n\t.ASCII\t\"Hi\"\n\t.8\t0\n"},
        {"  MSG: DB 'Hi'", "  MSG:\n\t.ASCII\t\"Hi\"\n"},
        {"\tDB 'Hi'", "\t.ASCII\t\"Hi\"\n"},
        {"\tDB 'Hi' ; greeting", "\t.ASCII\t\"Hi\" ; greeting\n"},
        {"\tdb 'a\"b','cd'", "\t.ASCII\t\"a\"\"b\"\n\t.ASCII\t\"cd\"\n"},
        {"\tDB 1, 'Hi' , 2", "\t.8 1\n\t.ASCII\t\"Hi\"\n\t.8\t2\n"},
        {"\tDB 'open", "\t.ASCII\t\"open\"\n^ \t.8 'open\n^ \t   ^ 2\n"},
        {"\tDB 'A','B'", "\t.8 \"A\",\"B\"\n"},
        {"T: DB 'ab','c',1", "T:\n\t.ASCII\t\"ab\"\n\t.8\t\"c\",1\n"},
        {"\tDB 'Hi' x", "\t.ASCII\t\"Hi\"\n^ \t.8\t x\n^ \t  \t ^ 46\n"},
    });
}

// The caret stands under the output line, not the source line, and the marker line repeats the
// tabs so that both line up. For LD A,B,C the output is MOVE B,A,C after a tab, and eight blanks
// bring the caret under the second comma. An unknown word without operands passes unmarked.
TEST(ZilogLines, ErrorsAreMarkedUnderTheirColumn) {
    ExpectLines({
        {"\tfoo a,b", "\tfoo a,b\n\t    ^ 46\n"},
        {"\tfoo", "\tfoo\n"},
        {"X: EQU 5", "X: EQU 5\n       ^ 46\n"},
        {".PHASE 100H", ".PHASE 100H\n       ^ 46\n"},
        {"\tLD A,B,C", "\tMOVE B,A,C\n\t        ^ 46\n"},
        {"\t+5", "\t+5\n\t^ 46\n"},
        {"*HEADING x '", "\t.TITLE x '\n\t          ^ 2\n"},
        {"\tMACRO A,'", "\t.MACRO A,'\n\t          ^ 2\n"},
        {"\tCPL A", "\tNOT\tA A\n\t   \t  ^ 46\n"},
    });
    // The console repeats each faulty line with its marker, then gives the totals: two lines read,
    // two errors.
    const Translation t = TranslateSource("\tfoo a,b\n\tLD A,B,C\n");
    EXPECT_NE(t.console.find("\tfoo a,b\n\t    ^ 46\n\tMOVE B,A,C\n\t        ^ 46\n\nSource lines / errors: 2 / 2\n"),
              std::string::npos)
        << t.console;
}

TEST(ZilogLines, ALineThatGrowsPastTheOldLineLengthLosesNothing) {
    // Blank-separated items each get a comma: the line grows past 255.
    std::string items;
    while (items.size() < 244) items += "1 ";
    // The prefix takes 6 characters and 122 items of two characters take 244, which makes 250,
    // still within the old length.
    const std::string source = "\tDEFB " + items;
    ASSERT_EQ(source.size(), 250u);
    std::string expected = "\t.8 1";
    // The first item is already in place, so 121 more follow at three characters each: 5 + 363 + 1
    // blank gives 369 characters.
    for (int i = 1; i < 122; ++i) expected += " ,1";
    expected += " ";
    const Translation t = TranslateSource(source + "\r\n\tNOP\r\n");
    EXPECT_EQ(t.output, "\t.PROC\tZ80\r\n" + expected + "\r\n\tNOP\r\n");
    EXPECT_NE(t.console.find("Source lines / errors: 2 / 0"), std::string::npos);

    // The same with texts that grow by doubled quotes and by a long label.
    const std::string quotes = "\tDEFM '" + std::string(240, '"') + "'";
    // Each of the 240 quotes is doubled, so the text alone takes 480 characters.
    const std::string out = Lines(quotes);
    EXPECT_EQ(out, "\t.ASCII \"" + std::string(480, '"') + "\"\n");
}

TEST(ZilogLines, BannerAndNames) {
    MemoryFileSystem files;
    files.AddFile("PROG.INP", "\tNOP\n");
    // With only one argument the program asks for the output name, and "out" is the typed answer.
    // It gains .OUT but keeps its lower case, while the input name prog is found as PROG.INP. The
    // typed text is not part of the captured console, so the next message follows the prompt
    // directly.
    const testing::RunResult result = testing::RunInMemory(RunZilogTranslator, {"prog"}, "out\n", files);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.console,
              "\nZ80_VEXA   23-IV-1990\n\n"
              "Translates a Z80 Zilog source to a Z80 VEXA source.\n"
              "Supported processors: Z80, NSC800, HD64180.\n"
              "Z80_VEXA input_file output_file\n\n"
              "Output filename (.OUT): Input filename:  PROG.INP\nOutput filename: out.OUT\n\n"
              "Source lines / errors: 1 / 0\n");
    EXPECT_EQ(result.outputName, "out.OUT");
    EXPECT_EQ(result.output, "\t.PROC\tZ80\r\n\tNOP\r\n");
}

TEST(ZilogLines, AnyBytesTranslateWithoutHarm) {
    // Garbage of every byte value, long lines, NULs, all three line ends.
    std::string source;
    // A fixed seed gives the same garbage on every run, so a failure can be repeated. The
    // multiplication relies on unsigned arithmetic wrapping round.
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        const unsigned pick = (state >> 16) % 100;
        if (pick < 40) {
            source += static_cast<char>(state >> 24);
        } else {
            constexpr std::string_view pieces[] = {"'", " ", "\t", ",", "LD", "DB", "(", ")", "IX", "0", "H", ":",
                                                   "*LIST ", "END", "\n", "\r", "\r\n", "EQU", ";", "DEFB"};
            // Here pick runs from 40 to 99, and with 20 pieces each one is chosen by exactly three
            // values; DEFB, for instance, by 59, 79 and 99.
            source += pieces[pick % std::size(pieces)];
        }
    }
    const Translation t = TranslateSource(source);
    // The status must be 0 even for garbage, so it does not tell whether lines were marked; the
    // error count on the console does.
    EXPECT_EQ(t.status, 0);
    EXPECT_NE(t.console.find("Source lines / errors: "), std::string::npos);
    // Every output line fits a line.
    std::size_t start = 0;
    for (std::size_t end; (end = t.output.find("\r\n", start)) != std::string::npos; start = end + 2) {
        ASSERT_LE(end - start, 257u);  // a marker line may carry "^ " and a line
    }
}

}  // namespace
}  // namespace vexa::zilog
