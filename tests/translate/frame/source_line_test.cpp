/*
 * Checks how one loaded line is scanned and edited, through a fixture that joins a line to a
 * console kept in strings. Columns count from 1 and the cursor is a column too, so the tests
 * compare the text as well as the place where the cursor ended. A read leaves the cursor behind
 * what it took; span edits and error marks then start from that cursor. Quotes, blanks and name
 * characters follow different rules under the two option sets, so the tables name the set for each
 * case.
 */
#include "translate/frame/source_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vexa {
namespace {

constexpr ScannerOptions kZilog{};
constexpr ScannerOptions kDialect{true, true, true};

// One scanner on a line, with the console captured.
struct Scanner {
    explicit Scanner(std::string_view text, const ScannerOptions& options = kZilog)
        : console(in, out), log(console), line(options, log) {
        line.Load(text);
    }
    // Members are built in the order they stand here: the console takes the streams, the log the
    // console and the line the log, so none may move above what it uses.
    std::istringstream in;
    std::ostringstream out;
    Console console;
    ConsoleLog log;
    SourceLine line;
};

TEST(SourceLine, LoadKeepsTheWholeLineAndAppendsTheEndMark) {
    Scanner s(std::string(300, 'x'));
    EXPECT_EQ(s.line.Text().Length(), 301);
    EXPECT_EQ(s.line.Statement(), std::string(300, 'x'));
    EXPECT_EQ(s.line.Text().At(301), SourceLine::kEndMark);
    Scanner blanks(" \t  ");
    blanks.line.SkipBlanks();
    // The four blanks fill columns 1 to 4; the end mark in column 5 stops the skip and counts as a
    // statement end.
    EXPECT_EQ(blanks.line.Cursor(), 5);
    EXPECT_TRUE(blanks.line.IsStatementEnd());
}

TEST(SourceLine, ReadNameUpperCasesAndStopsAtTheFirstCharacterNoNameHolds) {
    // nameEnd is the column behind the name: "ld a" gives 3. Where no name begins it stays 1 and
    // the cursor does not move. For the numeric local "12$:" it is 3, the column of the $ itself,
    // which is left unread; three digits before the $ make no name.
    struct Case {
        std::string_view text;
        ScannerOptions options;
        std::string_view name;
        int nameEnd;
        bool numericLocal;
    };
    const Case cases[] = {
        {"ld a", kZilog, "LD", 3, false},
        {"label_1?:", kZilog, "LABEL_1?", 9, false},
        {"1abc", kZilog, "", 1, false},
        {"_x1", kZilog, "", 1, false},
        {"?x", kZilog, "", 1, false},
        {" ld", kZilog, "", 1, false},
        {"_x1 A", kDialect, "_X1", 4, false},
        {"?x", kDialect, "?X", 3, false},
        {"12$:", kDialect, "12", 3, true},
        {"1$", kDialect, "1", 2, true},
        {"123$", kDialect, "", 1, false},
        {"1", kDialect, "", 1, false},
        {"1$", kZilog, "", 1, false},
    };
    for (const Case& c : cases) {
        Scanner s(c.text, c.options);
        const ScannedName name = s.line.ReadName();
        EXPECT_EQ(name.View(), c.name) << c.text;
        EXPECT_EQ(name.start, 1) << c.text;
        EXPECT_EQ(name.end, c.nameEnd) << c.text;
        EXPECT_EQ(s.line.Cursor(), c.nameEnd) << c.text;
        EXPECT_EQ(name.numericLocal, c.numericLocal) << c.text;
    }
    // The marks of the extended notation begin a name without making digits
    // a local label.
    ScannerOptions marks = kZilog;
    marks.marksBeginNames = true;
    Scanner s("_x1 1$", marks);
    EXPECT_EQ(s.line.ReadName().View(), "_X1");
    s.line.SkipBlanks();
    EXPECT_TRUE(s.line.ReadName().Empty());
}

TEST(SourceLine, ALongNameIsCutButTheCursorPassesAllOfIt) {
    Scanner s(std::string(40, 'q') + " x");
    const ScannedName name = s.line.ReadName();
    EXPECT_EQ(name.View(), std::string(32, 'Q'));
    // The column of the blank, not 33: otherwise the eight letters cut off would be read as the
    // next item.
    EXPECT_EQ(name.end, 41);
    EXPECT_EQ(s.line.Cursor(), 41);
}

TEST(SourceLine, ReadOperandFollowsTheQuoteAndBlankRules) {
    // A quote protects the one character behind it from ending the operand and from upper-casing,
    // so "'ab'" gives "'aB'". blankEnds decides whether "A ,B" yields "A" or "A " with the blank;
    // in the dialect set a blank ends "A B" even when blanks are said to belong. The cursor is
    // left on the character that ended the operand.
    struct Case {
        std::string_view text;
        ScannerOptions options;
        bool blankEnds;
        std::string_view operand;
        int cursor;
    };
    const Case cases[] = {
        {"A ,B", kZilog, true, "A", 2},
        {"A ,B", kZilog, false, "A ", 3},
        {"',',B", kZilog, true, "','", 4},
        {"';' ;x", kZilog, true, "';'", 4},
        {"'a'", kZilog, true, "'a'", 4},
        {"'ab'", kZilog, true, "'aB'", 5},
        {"(ix+5)", kZilog, true, "(IX+5)", 7},
        {"lab+1;c", kZilog, true, "LAB+1", 6},
        {"x'", kZilog, true, "X'", 3},
        {"' '", kZilog, true, "' '", 4},
        {"',B", kDialect, false, "',B", 4},
        {"A B", kDialect, false, "A", 2},
        {"'a+b", kDialect, true, "'a+B", 5},
    };
    for (const Case& c : cases) {
        Scanner s(c.text, c.options);
        const LineText operand = s.line.ReadOperand(c.blankEnds ? BlankInOperand::Ends : BlankInOperand::Belongs);
        EXPECT_EQ(operand.View(), c.operand) << c.text;
        EXPECT_EQ(s.line.Cursor(), c.cursor) << c.text;
        EXPECT_FALSE(s.line.HasError()) << c.text;
    }
}

TEST(SourceLine, AQuoteBeforeTheEndMarkIsError2WhereTheScannerSaysSo) {
    // The Zilog operand reader stops quietly; its statement skip reports it.
    Scanner zilog("ab'");
    EXPECT_EQ(zilog.line.ReadOperand().View(), "AB'");
    EXPECT_FALSE(zilog.line.HasError());
    Scanner skip("x ';' '");
    skip.line.SkipToStatementEnd();
    EXPECT_EQ(skip.line.ErrorNumber(), 2);
    // The text has seven characters, so column 8 is the end mark, where the character after the
    // last quote should have been.
    EXPECT_EQ(skip.line.ErrorColumn(), 8);
    EXPECT_TRUE(skip.line.AtEndMark());

    Scanner dialect("ab'", kDialect);
    EXPECT_EQ(dialect.line.ReadOperand().View(), "AB'");
    EXPECT_EQ(dialect.line.ErrorNumber(), 2);
    EXPECT_EQ(dialect.line.ErrorColumn(), 4);
}

TEST(SourceLine, SkipToStatementEndStepsOverQuotedCharacters) {
    Scanner zilog("DB ';', 'x' ; c");
    zilog.line.SkipToStatementEnd();
    // The semicolon in column 5 is quoted; the one in column 13 opens the comment.
    EXPECT_EQ(zilog.line.Cursor(), 13);
    // The dialect's quote carries one character and no closing quote.
    Scanner dialect("A ';B;c", kDialect);
    dialect.line.SkipToStatementEnd();
    EXPECT_EQ(dialect.line.Cursor(), 6);
    EXPECT_FALSE(dialect.line.HasError());
}

TEST(SourceLine, SeparatorsAndSmallTests) {
    Scanner s(" \t, x;");
    EXPECT_TRUE(s.line.SkipSeparator());
    // Blanks on both sides of the comma go with it: the x stands in column 5.
    EXPECT_EQ(s.line.Cursor(), 5);
    EXPECT_FALSE(s.line.Accept('X'));
    EXPECT_TRUE(s.line.Accept('x'));
    EXPECT_TRUE(s.line.IsStatementEnd());
    EXPECT_FALSE(s.line.SkipSeparator());

    Scanner digits("7a", kDialect);
    EXPECT_TRUE(digits.line.IsDigit());
    digits.line.Advance();
    EXPECT_FALSE(digits.line.IsDigit());
    digits.line.RequireBlank();
    EXPECT_EQ(digits.line.ErrorNumber(), 45);
    EXPECT_EQ(digits.line.ErrorColumn(), 2);
    Scanner blank("A \tB", kDialect);
    blank.line.Advance();
    blank.line.RequireBlank();
    EXPECT_EQ(blank.line.Cursor(), 4);
    EXPECT_FALSE(blank.line.HasError());
}

TEST(SourceLine, ReplaceAtAndReplaceSpanEditOnlyTheirSpan) {
    Scanner s("\tld\ta,b ; c");
    s.line.SkipBlanks();
    const ScannedName word = s.line.ReadName();
    s.line.ReplaceAt(word.start, 2, "MOVE");
    EXPECT_EQ(s.line.Statement(), "\tMOVE\ta,b ; c");
    // The cursor stood at 4, behind the name; two characters became four, so it moves on by two.
    EXPECT_EQ(s.line.Cursor(), 6);
    EXPECT_EQ(word.end, 4);  // a value: the edit does not move it
    s.line.SkipBlanks();
    const int p = s.line.Cursor();
    s.line.ReadOperand();
    s.line.SkipSeparator();
    s.line.ReadOperand();
    // Replaces everything from p up to the cursor, here columns 7 to 9, and leaves the cursor
    // behind the new text.
    s.line.ReplaceSpan(p, "B,A");
    EXPECT_EQ(s.line.Statement(), "\tMOVE\tB,A ; c");
    EXPECT_EQ(s.line.Cursor(), 10);

    s.line.InsertText(1, "L:");
    EXPECT_EQ(s.line.Cursor(), 12);
    // An insertion behind the cursor does not move it, unlike the one in column 1 above.
    s.line.InsertText(13, "!");
    EXPECT_EQ(s.line.Cursor(), 12);
    s.line.DeleteText(1, 2);
    EXPECT_EQ(s.line.Statement(), "\tMOVE\tB,A !; c");
    EXPECT_EQ(s.line.Cursor(), 10);
    s.line.DeleteText(9, 100);  // never the end mark
    EXPECT_EQ(s.line.Statement(), "\tMOVE\tB,");
    EXPECT_EQ(s.line.Cursor(), 9);
    EXPECT_TRUE(s.line.AtEndMark());
}

TEST(SourceLine, InsertionsKeepTheWholeLineAndTheEndMarkLast) {
    Scanner s(std::string(250, 'a'));
    s.line.SetCursor(100);
    s.line.InsertText(100, std::string(20, 'b'));
    EXPECT_EQ(s.line.Text().Length(), 271);
    EXPECT_EQ(s.line.Text().At(271), SourceLine::kEndMark);
    // Text inserted exactly at the cursor pushes it along: 100 + 20.
    EXPECT_EQ(s.line.Cursor(), 120);
    EXPECT_EQ(s.line.Statement(), std::string(99, 'a') + std::string(20, 'b') + std::string(151, 'a'));
    s.line.SetCursor(271);
    // The span is the single "a" in column 270; ten characters take its place and the end mark
    // moves from 271 to 280.
    s.line.ReplaceSpan(270, std::string(10, 'c'));
    EXPECT_EQ(s.line.Cursor(), 280);
    EXPECT_TRUE(s.line.AtEndMark());
    EXPECT_EQ(s.line.Statement().substr(265), "aaaa" + std::string(10, 'c'));
    // A count of 0 only inserts, here in front of the end mark, which moves to 284.
    s.line.ReplaceAt(280, 0, "dddd");
    EXPECT_EQ(s.line.Text().At(284), SourceLine::kEndMark);
    EXPECT_EQ(s.line.Text().At(283), 'd');
    EXPECT_EQ(s.line.Cursor(), 284);
    // A column past the end is held at the end mark, and reading past the end gives the end mark
    // too.
    s.line.SetCursor(1000);
    EXPECT_EQ(s.line.Cursor(), 284);
    EXPECT_EQ(s.line.At(300), SourceLine::kEndMark);
}

TEST(SourceLine, OnlyTheFirstErrorIsCountedShownAndMarked) {
    Scanner s("\tLD  A,B,C");
    s.log.consoleAtLineStart = false;  // a row of progress stars is open
    s.line.SetCursor(10);
    s.line.ReportError(46);
    s.line.SetCursor(3);
    s.line.ReportError(2);
    EXPECT_EQ(s.log.errorCount, 1);
    EXPECT_EQ(s.line.ErrorNumber(), 46);
    EXPECT_EQ(s.line.ErrorColumn(), 10);
    EXPECT_EQ(s.line.ErrorText().View(), "\tLD  A,B,C");
    // The open star row is closed by the first newline. The marker line repeats the tab of the
    // source and has a blank for each of columns 2 to 9, so the caret falls under column 10 at any
    // tab width.
    EXPECT_EQ(s.out.str(), "\n\tLD  A,B,C\n\t   " "     ^ 46\n");
    EXPECT_TRUE(s.log.consoleAtLineStart);
    // Loading clears the error of the line, but the count in the log runs on.
    s.line.Load("x");
    EXPECT_FALSE(s.line.HasError());
    s.line.ReportError(123);
    EXPECT_EQ(s.log.errorCount, 2);
    EXPECT_EQ(s.out.str().substr(s.out.str().size() - 8), "x\n^ 123\n");
}

}  // namespace
}  // namespace vexa
