// Forms that sources of today's assemblers hold and that a translation once
// changed without a word: each is translated to what it means, or marked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zilog_run.h"

namespace vexa::zilog {
namespace {

struct BothCase {
    std::string_view source;
    std::string_view plain;     // without the option
    std::string_view extended;  // with "/x"
};

void ExpectBoth(std::initializer_list<BothCase> cases) {
    for (const BothCase& c : cases) {
        EXPECT_EQ(Lines(c.source), c.plain) << c.source;
        EXPECT_EQ(Lines(c.source, {"/x"}), c.extended) << c.source << " (/x)";
    }
}

TEST(UserSources, AMnemonicInColumnOneIsTheInstructionOrMarked) {
    ExpectBoth({
        {"nop", "nop:\n^ 46\n", "\tnop\n"},
        {"ret", "ret:\n^ 46\n", "\tRET\n"},
        {"ld a,b", "ld: a,b\n^ 46\n", "\tMOVE B,A\n"},
        {"reti", "reti:\n^ 46\n", "\treti\n"},
        // A colon makes any word a label; other words in column 1 stay labels.
        {"nop: nop", "nop: nop\n", "nop: nop\n"},
        {"START LD A,B", "START: MOVE B,A\n", "START: MOVE B,A\n"},
    });
}

TEST(UserSources, ShortFormsWithTheAccumulatorImplied) {
    ExpectBoth({
        {"\tADD B", "\tADD B,A\n", "\tADD B,A\n"},
        {"\tADC B", "\tADDC B,A\n", "\tADDC B,A\n"},
        {"\tSBC B", "\tSUBC B,A\n", "\tSUBC B,A\n"},
        {"\tadd 2", "\tADD #2,A\n", "\tADD #2,A\n"},
        {"\tADD (HL) ; x", "\tADD {HL},A ; x\n", "\tADD {HL},A ; x\n"},
        {"\tSUB A,B", "\tSUB B,A\n", "\tSUB B,A\n"},
        // The one assembler that takes "AND A,B" reads "AND A": marked.
        {"\tAND A,B", "\tAND A,A,B\n\t       ^ 46\n", "\tAND A,A,B\n\t       ^ 46\n"},
        // The two-operand forms are as before.
        {"\tADD HL,DE", "\tADD DE,HL\n", "\tADD DE,HL\n"},
        {"\tSUB A", "\tSUB A,A\n", "\tSUB A,A\n"},
    });
}

TEST(UserSources, OnlyAWholeParenthesisedOperandIsMemory) {
    ExpectBoth({
        {"\tLD A,(2)+(3)", "\tMOVE #(2)+(3),A\n", "\tMOVE #(2)+(3),A\n"},
        {"\tLD A,((2)+(3))", "\tMOVE (2)+(3),A\n", "\tMOVE (2)+(3),A\n"},
        {"\tJP (X)+1", "\tJUMP\t(X)+1\n", "\tJUMP\t(X)+1\n"},
        {"\tLD A,(IXPOS)", "\tMOVE IXPOS,A\n", "\tMOVE IXPOS,A\n"},
        {"\tLD A,(IX)+1", "\tMOVE #(IX)+1,A\n", "\tMOVE #(IX)+1,A\n"},
        {"\tLD A,(')')", "\tMOVE \")\",A\n", "\tMOVE \")\",A\n"},
        {"\tOUT (1)+(2),A", "\tMOVE A,(1)+(2)\n", "\tMOVE A,(1)+(2)\n"},
    });
}

TEST(UserSources, DoubleQuotedTextsKeepTheirCase) {
    ExpectBoth({
        {"\tDB \"Hello, World\",0", "\t.ASCII\t\"Hello, World\"\n\t.8\t0\n", "\t.ASCII\t\"Hello, World\"\n\t.8\t0\n"},
        {"\tLD A,\"x\"", "\tMOVE #\"x\",A\n", "\tMOVE #\"x\",A\n"},
        {"\tSBC \"\"\"", "\tSUBC #\"\"\"\",A\n", "\tSUBC #\"\"\"\",A\n"},  // the double quote stands doubled
        {"\tCP \"\"\"\"", "\tCOMP #\"\"\"\",A\n", "\tCOMP #\"\"\"\",A\n"},
        {"\tDB \"a;b\"", "\t.ASCII\t\"a;b\"\n", "\t.ASCII\t\"a;b\"\n"},
        {"\tDEFM \"It's\"", "\t.ASCII \"It's\"\n", "\t.ASCII\t\"It's\"\n"},
        // Several characters where one must stand: marked, in either notation.
        {"\tLD A,\"ab\"", "\tMOVE #\"aB\",A\n\t       ^ 46\n", "\tMOVE #\"aB\",A\n\t       ^ 46\n"},
    });
}

TEST(UserSources, EscapesBecomeBytesWithTheOptionAndAreMarkedWhereAssemblersDiffer) {
    ExpectBoth({
        // A double-quoted text: escapes with the option; without it a
        // backslash means one thing to some assemblers and another to others.
        {"\tdb \"a\\r\\n\"", "\t.ASCII\t\"a\\r\\n\"\n^ \t.8 \"a\\r\\n\"\n^ \t     ^ 46\n",
         "\t.ASCII\t\"a<16'D><16'A>\"\n"},
        {"\tdb \"\\t\\a\\0\\101\\\\\",0", "\t.ASCII\t\"\\t\\a\\0\\101\\\\\"\n\t.8\t0\n\t    ^ 46\n",
         "\t.ASCII\t\"<16'9><16'7><16'0><16'41><16'5C>\"\n\t.8\t0\n"},
        {"\tdb \"say \\\"hi\\\"\"", "\t.ASCII\t\"say \\\"\n^ \t.8 \"say \\\"hi\\\"\"\n^ \t        ^ 46\n",
         "\t.ASCII\t\"say <16'22>hi<16'22>\"\n"},
        {"\tld a,\"\\n\"", "\tMOVE #\"\\N\",A\n\t        ^ 46\n", "\tMOVE #10'10,A\n"},
        // Escapes that C and the assemblers read differently are marked.
        {"\tdb \"\\x41\"", "\t.ASCII\t\"\\x41\"\n^ \t.8 \"\\x41\"\n^ \t    ^ 46\n",
         "\t.ASCII\t\"\\x41\"\n^ \t.8 \"\\x41\"\n^ \t    ^ 46\n"},
        {"\tld a,\"\\b\"", "\tMOVE #\"\\B\",A\n\t        ^ 46\n", "\tMOVE #\"\\b\",A\n\t        ^ 46\n"},
        // In single quotes too, one assembler reads an escape and the
        // others a character.
        {"\tdb 'a\\n'", "\t.ASCII\t\"a\\n\"\n^ \t.8 'a\\n'\n^ \t     ^ 46\n", "\t.ASCII\t\"a\\n\"\n^ \t.8 'a\\n'\n^ \t     ^ 46\n"},
        {"\tDEFM /a\\n/", "\t.ASCII \"a\\n\"\n", "\t.8 /A.NOT.N/\n\t     ^ 46\n"},
        // A delimiter that begins an expression: a list of bytes for today's assemblers.
        {"\tDEFM 0x24", "\t.ASCII \"x24\n\t       ^ 46\n", "\t.8 16'24\n"},
        {"\tld a,'\\'", "\tMOVE #\"\\\",A\n", "\tMOVE #\"\\\",A\n\t        ^ 46\n"},
        // "<" begins a byte by its number inside a VEXA string.
        {"\tDB 'a<b'", "\t.ASCII\t\"a<16'3C>b\"\n", "\t.ASCII\t\"a<16'3C>b\"\n"},
        {"\tDEFM 'a<b'", "\t.ASCII \"a<16'3C>b\"\n", "\t.ASCII\t\"a<16'3C>b\"\n"},
    });
}

TEST(UserSources, ExpressionsThatAssemblersReadDifferentlyAreMarked) {
    ExpectBoth({
        // Operator words, which VEXA would take for names.
        {"\tDB 5 AND 3", "\t.8 5 AND 3\n\t     ^ 46\n", "\t.8 5 AND 3\n\t     ^ 46\n"},
        {"\tDEFW HIGH 9", "\t.16 HIGH ,9\n\t    ^ 46\n", "\t.16 HIGH ,9\n\t    ^ 46\n"},
        // Two operator characters, one operator for those that read it.
        {"\tLD A,(1&&2)", "\tMOVE 1.AND..AND.2,A\n\t         ^ 46\n", "\tMOVE 1.AND..AND.2,A\n\t         ^ 46\n"},
        // A comparison is -1 or 1, as the assembler has it; in a condition
        // only whether it is 0 counts.
        {"\tLD A,X=1", "\tMOVE #X.EQ.1,A\n\t        ^ 46\n", "\tMOVE #X.EQ.1,A\n\t        ^ 46\n"},
        {"\tIF X=1", "\t.IF X.EQ.1\n", "\t.IF X.EQ.1\n"},
        // What Zilog's notation has no use for; with the option, the radix
        // letter, which one assembler reads as the alternate register.
        {"\tLD A,1|2", "\tMOVE #1|2,A\n\t        ^ 46\n", "\tMOVE #1.OR.2,A\n"},
        {"\tLD A,H'1F", "\tMOVE #16'1F,A\n", "\tMOVE #16'1F,A\n\t       ^ 46\n"},
        // "^" is OR in Zilog's notation, exclusive OR for today's assemblers;
        // "\\" is NOT in Zilog's notation only.
        {"\tLD A,1^2", "\tMOVE #1.OR.2,A\n\t        ^ 46\n", "\tMOVE #1.OR.2,A\n\t        ^ 46\n"},
        {"\tLD A,\\1", "\tMOVE #.NOT.1,A\n", "\tMOVE #.NOT.1,A\n\t       ^ 46\n"},
        // A NOT before a term and an operator: how tightly it binds is the
        // assembler's.
        {"\tDB \\(X)*5", "\t.8 .NOT.(X)*5\n\t   ^ 46\n", "\t.8 .NOT.(X)*5\n\t   ^ 46\n"},
        {"\tDB ~X*5,~(X)", "\t.8 ~X*5,~(X)\n\t   ^ 46\n", "\t.8 .NOT.X*5,.NOT.(X)\n\t   ^ 46\n"},
        // After a text, a later item of DB stands on a line of its own, where
        // APC is another address.
        {"\tDB $,'ab',$", "\t.8 APC\n\t.ASCII\t\"ab\"\n\t.8\tAPC\n\t  \t^ 46\n",
         "\t.8 APC\n\t.ASCII\t\"ab\"\n\t.8\tAPC\n\t  \t^ 46\n"},
    });
}

TEST(UserSources, MacroParametersStayAsWrittenWhereARegisterMayStand) {
    const std::string_view source =
        "STORE MACRO REG,IDX\n"
        "\tLD (IX+IDX),REG\n"
        "\tLD A,REG+1\n"
        "\tPUSH reg\n"
        "\tLD A,(IDX)\n"
        "\tRL REG\n"
        "\tOUT0 (10H),REG\n"
        "\tENDM\n"
        "\tLD A,REG\n";
    const std::string_view expected =
        "STORE: .MACRO REG,IDX\n"
        "\tMOVE REG,{IX}+IDX\n"
        "\tMOVE #REG+1,A\n"      // a value in an expression
        "\tPUSH REG\n"
        "\tMOVE IDX,A\n"         // "(HL)" or an address: marked
        "\t       ^ 46\n"
        "\tRLC REG\n"            // register A has a form of its own: marked
        "\t    ^ 46\n"
        "\tMOVE REG,$16'10\n"    // so has the HD64180's OUT0 of register A
        "\t           ^ 46\n"
        "\t.ENDMACRO\n"
        "\tMOVE #REG,A\n";       // after the macro, a name as any other
    EXPECT_EQ(Lines(source), expected);
    EXPECT_EQ(Lines("print: macro string\n\tld hl,string\n\tendm\n", {"/x"}),
              "print: .MACRO string\n\tMOVE STRING,HL\n\t.ENDMACRO\n");
}

TEST(UserSources, ConditionalsRepeatsAndSegmentsAreTranslatedOrMarkedAlike) {
    const std::string_view source =
        "\tIF 1\n\tELSE\n\tENDIF\n\tREPT 3\n\tNOP\n\tENDM\n\tCSEG\n\tDSEG\n\tIRP X,<1,2>\n\tENDM\n";
    const std::string_view expected =
        "\t.IF 1\n\tELSE\n\t^ 46\n\t.ENDIF\n\tREPT 3\n\t^ 46\n\tNOP\n\tENDM\n\t^ 46\n\tCSEG\n\t^ 46\n"
        "\tDSEG\n\t^ 46\n\tIRP X,<1,2>\n\t^ 46\n\tENDM\n\t^ 46\n";
    EXPECT_EQ(Lines(source), expected);
    EXPECT_EQ(Lines(source, {"/x"}), expected);
}

}  // namespace
}  // namespace vexa::zilog
