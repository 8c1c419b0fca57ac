// Statements of the LOAD dialect through the whole translator: the line that
// comes out and the marker of its error.
#include <gtest/gtest.h>

#include <string>

#include "run_helper.h"

namespace vexa::dialect {
namespace {

struct Case {
    const char* load;
    const char* move;
    int error = 0;   // error number, 0 for none
    int column = 0;  // marker column
};

// The translated line, then the marker: the line's tabs kept, blanks
// elsewhere, "^ " and the number under the column.
std::string Expected(const Case& c) {
    const std::string move = c.move;
    std::string expected = move + "\r\n";
    if (c.error == 0) return expected;
    for (int position = 1; position < c.column; ++position) {
        expected += position <= static_cast<int>(move.size()) && move[position - 1] == '\t' ? '\t' : ' ';
    }
    return expected + "^ " + std::to_string(c.error) + "\r\n";
}

void ExpectTranslations(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        const RunResult result = Translate(std::string(c->load) + "\n");
        EXPECT_EQ(result.output, Expected(*c)) << c->load;
        EXPECT_EQ(result.status, 0);
    }
}

template <std::size_t N>
void ExpectTranslations(const Case (&cases)[N]) { ExpectTranslations(cases, cases + N); }

TEST(Instructions, ReversedPairs) {
    const Case cases[] = {
        {"LOAD A,B", "MOVE B,A"},
        {"LOAD HL,#D'100", "MOVE #10'100,HL"},
        {"LOAD A,(IX)+5", "MOVE {IX}+5,A"},
        {"LOAD A,'a", "MOVE \"a\",A"},
        {"LOAD A , B", "MOVE B,A"},
        {"load a,b", "MOVE B,A"},
        {"LOAD (HL),A ; keep", "MOVE A,{HL} ; keep"},
        {"\tLOAD\tA,$(C)\t;tabs", "\tMOVE\t${C},A\t;tabs"},
        {"LOAD A", "MOVE ,A", 42, 7},
        {"LOAD A,", "MOVE ,A", 42, 8},   // no second operand
        {"OR A, ;c", "OR ,A;c", 42, 7},
        {"LOAD ,A", "MOVE A,", 42, 6},   // no first one
        {"OR ,A", "OR ,A", 46, 4},       // no destination
        {"LOAD A B", "MOVE B,A", 42, 8},
        {"LOAD A,'", "MOVE ',A", 2, 9},
        {"ADD A,(HL)", "ADD {HL},A"},
        {"ADDC A,B", "ADDC B,A"},
        {"SUB A,#1", "SUB #1,A"},
        {"SUBC A,#H'0F", "SUBC #16'0F,A"},
        {"AND A,#B'1010", "AND #2'1010,A"},
        {"OR A,#~H'80", "OR #.NOT.16'80,A"},
        {"XOR A,A", "XOR A,A"},
        {"COMP A,#'0", "COMP #\"0\",A"},
    };
    ExpectTranslations(cases);
}

TEST(Instructions, AQuoteCarriesOneCharacterAndABlankEndsAnOperand) {
    const Case cases[] = {
        {"LOAD A,',", "MOVE \",\",A"},          // a quoted comma does not end the operand
        {"LOAD A,';", "MOVE \";\",A"},          // nor does a quoted semicolon start a comment
        {"LOAD A,''", "MOVE \"'\",A"},
        {"LOAD A,' ", "MOVE \" \",A"},
        {"LOAD A,'b'", "MOVE \"b\"',A", 2, 11},  // no closing quote: the second one is a constant of its own
        {"LOAD A,B C", "MOVE B,A C", 46, 10},
        {"LOAD A,(IX) +2", "MOVE {IX},A +2", 46, 13},
    };
    ExpectTranslations(cases);
}

TEST(Instructions, ExchangeBitAndDigitRotate) {
    const Case cases[] = {
        {"EX DE,HL", "EX DE,HL"},
        {"EX (SP),IX", "EX {SP},IX"},
        {"EX AF,AF'", "EX AF,AF'", 2, 10},  // a quote carries one character: here none is left
        {"EX AF", "EX AF"},
        {"SET (HL):3", "SET {HL}:#3"},
        {"TEST A:D'7", "TEST A:#10'7"},
        {"CLR (IX)+2:Q'7", "CLR {IX}+2:#8'7"},
        {"TEST ':", "TEST \":\""},  // a quoted colon is a character, not the bit separator
        {"SET (IX)+'':1", "SET {IX}+\"'\":#1"},  // a quote carried by a quote opens nothing
        {"TEST A:':", "TEST A:#\":\""},
        {"SET A", "SET A"},
        {"SET A:1,B", "SET A:#1,B", 46, 9},
        {"RLD A,(HL)", "RLD A{HL}"},
        {"RRD A,(HL)", "RRD A{HL}"},
        {"RLD A", "RLD A{HL}", 42, 6},
    };
    ExpectTranslations(cases);
}

TEST(Instructions, SingleOperandsAndRenamedWords) {
    const Case cases[] = {
        {"INC (IX)+2", "INC {IX}+2"},
        {"DEC HL", "DEC HL"},
        {"RST H'38", "RST 16'38"},
        {"RL (HL)", "RL {HL}"},
        {"RLC A", "RLC A"},
        {"RR B", "RR B"},
        {"RRC C", "RRC C"},
        {"ASR D", "ASR D"},
        {"INC A,B", "INC A,B", 46, 6},
        {"SRC A", "SR A"},
        {"SLC (HL)", "SL {HL}"},
        {"DA", "DAA"},
        {"DAA", "DAA"},
        {"NEG", "NEG"},
        {"CPL", "NOT"},
        {"CPLC", "NOTC"},
        {"IOF", "IOFF"},
        {"IOF 1", "IOFF 1", 46, 6},
        {"PUSH AF", "PUSH AF"},
        {"POP IX", "POP IX"},           // copied as written
        {"POP (IX)", "POP (IX)", 46, 5},  // but conversion would change it
        {"ZRL H'1", "ZRL H'1", 46, 5},
        {"NEG A ; x", "NEG A ; x"},
        {"DAA A,B", "DAA A,B"},
        {"DAA A,'x", "DAA A,'x", 46, 7},
        {"ZRR", "ZRR"},
        {"ZRLC A", "ZRLC A"},
        {"ZRRC A", "ZRRC A"},
        {"NOP", "NOP"},
        {"HALT X", "HALT X", 46, 6},  // not in the table: operands are left over
    };
    ExpectTranslations(cases);
}

TEST(Instructions, JumpsReturnsAndDecrementJump) {
    const Case cases[] = {
        {"JUMP,SC LAB", "JUMP,PL LAB"},
        {"JUMP.,NE 1$", "JUMP,NE R8^A1$"},
        {"JUMP .+5", "JUMP R8^+5"},  // the full stop is the relative mark
        {"JUMP\" FAR", "JUMP 16^FAR"},
        {"JUMP. LOOP", "JUMP R8^LOOP"},
        {"CALL LAB", "CALL LAB"},
        {"CALL,SS (HL)", "CALL,MI {HL}"},
        {"JUMP (IX)", "JUMP {IX}"},
        {"JUMP,NE,LAB", "JUMP,NE,LAB", 45, 8},
        {"JUMP,EQ\tLAB ; c", "JUMP,EQ\tLAB ; c"},
        {"RET", "RET"},
        {"RET,SS", "RET,MI"},
        {"RET ,SC", "RET ,PL"},
        {"RET,CS ; c", "RET,CS ; c"},
        {"DECJ,NE B,2$", "DJ,NE B,A2$"},
        {"DECJ B,LAB+1.", "DJ B,LAB+10'1"},
    };
    ExpectTranslations(cases);
}

// A malformed number is marked where it begins and written as it stands: it
// never becomes another number.
TEST(Statements, MalformedNumbersAreMarked) {
    const Case cases[] = {
        {"LOAD A,#1.2", "MOVE #1.2,A", 46, 9},
        {"\t.B\t#12.5", "\t.8\t#12.5", 46, 6},
        {"\t.B 1.5 2", "\t.8 1.5 ,2", 46, 5},
        {"LOAD A,#H'F.F", "MOVE #16'F.F,A", 46, 12},
        {"LOAD A,#D'1.5", "MOVE #10'1.5,A", 46, 12},
        {"X = B'12", "X = B'12", 46, 5},
        {"JUMP LAB1.", "JUMP LAB1.", 46, 10},
    };
    ExpectTranslations(cases);
}

// A line of the MOVE dialect, such as this program's own output, read again:
// every form that only the MOVE dialect has is marked, never converted once
// more; a line that reads alike in both dialects means the same in both.
TEST(Statements, FormsOfTheMoveDialectAreMarkedWhenReadAgain) {
    const Case cases[] = {
        {"X = 16'01", "X = 16'01", 46, 5},
        {"AND A,#16'0F", "AND #16'0F,A", 46, 8},
        {"AND #16'0F,A", "AND #16'0F,A", 46, 5},     // in the MOVE order: no destination
        {"ADD {HL},A", "ADD {HL},A", 46, 5},
        {"ADD B,A", "ADD B,A", 46, 5},
        {"SUBC DE,HL", "SUBC DE,HL", 46, 6},
        {"ADD A,A", "ADD A,A"},                      // the same both ways round
        {"ADD HL,HL", "ADD HL,HL"},
        {"ADD IX,BC", "ADD BC,IX"},
        {"MOVE B,A", "MOVE B,A", 46, 1},             // words that only the translation writes
        {"\tNOT", "\tNOT", 46, 2},
        {"NOTC", "NOTC", 46, 1},
        {"IOFF", "IOFF", 46, 1},
        {"SR A", "SR A", 46, 1},
        {"SL {HL}", "SL {HL}", 46, 1},
        {"DJ,NE B,A2$", "DJ,NE B,A2$", 46, 1},
        {"JUMP,PL LAB", "JUMP,PL LAB", 46, 6},       // conditions that only it spells
        {"RET,MI", "RET,MI", 46, 5},
        {"JUMP,NE R8^A1$", "JUMP,NE R8^A1$", 46, 11},  // its target marks
        {"JUMP 16^FAR", "JUMP 16^FAR", 46, 8},
        {"TEST A:#7", "TEST A:#7", 46, 8},           // its bit numbers
        {"SET {HL}:#3", "SET {HL}:#3", 46, 5},
        {"RLD A{HL}", "RLD A{HL}", 46, 5},
        {"RLD B,(HL)", "RLD A{HL}", 46, 5},
        {"LOAD A,\"a\"", "MOVE \"A\",A", 46, 8},    // its character constants
        {"LOAD HL,#APC", "MOVE #APC,HL", 46, 10},    // its location counter
        {"LOAD A,X.AND.1", "MOVE X.AND.1,A", 46, 9},  // its operators
        {"EX {SP},IX", "EX {SP},IX", 46, 4},
        {"\t.8\t16'FF", "\t.8\t16'FF", 46, 3},       // its directive words
        {"\t.8.16 1 ,2", "\t.8.16 1 ,2", 46, 3},
        {"\t.BLK.8 10", "\t.BLK.8 10", 46, 3},
        {"\t.FILL.16 4,0", "\t.FILL.16 4,0", 46, 3},
        {"\t.CHAP Title", "\t.CHAP Title", 46, 3},
        {"\t.LAYOUT\tHEX ; no OCT", "\t.LAYOUT\tHEX ; no OCT", 46, 3},
        {"\t.BASE 16", "\t.BASE 16", 46, 3},
        {"\t.APC 2", "\t.APC 2", 46, 3},
        {"\t.START\tSTART", "\t.START\tSTART", 46, 3},
        {"\t.ENDLIST", "\t.ENDLIST", 46, 3},
        {"\t.ASCII \"AB\"\"C\"", "\t.ASCII \"AB\"\"C\"", 46, 13},  // a doubled double quote ends the string
        {"\t.ASCII \"AB\"", "\t.ASCII \"AB\""},    // alike in both
        {"\t.ASCII \"A<16'D>\"", "\t.ASCII \"A<16'D>\"", 46, 11},  // its bytes by value
        {"\t.ASCII /a<b/ ; c", "\t.ASCII \"a<b\" ; c", 46, 11},
        {"\t.LOC 16'8000", "\t.LOC 16'8000", 46, 7},
        {"A1$: NOP", "A1$: NOP"},                    // a named local label, alike in both
        {"PUSH AF", "PUSH AF"},
    };
    ExpectTranslations(cases);
}

TEST(Statements, LabelsAssignmentsAndParameters) {
    const Case cases[] = {
        {"X = D'10", "X = 10'10"},
        {"X==H'FF", "X==16'FF"},
        {"X = .", "X = APC"},
        {"1$: LOAD A,B", "A1$: MOVE B,A"},
        {"12$:\tINC A", "A12$:\tINC A"},
        {"LOOP$: RET", "LOOP$: RET"},
        {"START: LAB2: INC A", "START: LAB2: INC A"},
        {"_X1: ?Y: NOP", "_X1: ?Y: NOP"},
        {"1$: 2$: NOP", "A1$: A2$: NOP"},
        {"LAB:", "LAB:"},
        {"1$ = 5", "A1$ = 5"},         // the symbol names the same as its uses
        {"12$==1$", "A12$==A1$"},
        {"LOOP$ = 5", "LOOP$ = 5"},
        {"LAB LOAD A,B", "LAB LOAD A,B", 46, 5},  // a label needs its colon
        {"X$ 5", "X$ 5", 11, 4},
        {"1$ 5", "1$ 5", 11, 4},
        {"X$", "X$", 11, 3},
        {"123$: NOP", "123$: NOP", 46, 1},  // three digits are no local label
        {"%1", "%1"},
        {"%1 = 5", "%1 = 5"},
        {"%A", "%A", 46, 1},
        {"+5", "+5", 46, 1},
    };
    ExpectTranslations(cases);
}

TEST(Directives, DataWordsAndLists) {
    const Case cases[] = {
        {"\t.B\t1,2,3", "\t.8\t1,2,3"},
        {"\t.BW 1 2 3", "\t.8.16 1 ,2 ,3"},
        {"\t.BBW 1,2,3", "\t.8.8.16 1,2,3"},
        {"\t.BBBW 1", "\t.8.8.8.16 1"},
        {"\t.BBBB 1", "\t.8.8.8.8 1"},
        {"\t.BBBBW 1", "\t.8.8.8.8.16 1"},
        {"\t.BBBBBW 1", "\t.8.8.8.8.8.16 1"},
        {"\t.W H'FF,1,", "\t.16 16'FF,1"},
        {"\t.W 1, ;c", "\t.16 1 ;c"},
        {"\t.WW 1", "\t.16.16 1"},
        {"\t.WBBBB 1", "\t.16.8.8.8.8 1"},
        {"\t.byte 'a,'b ; c", "\t.8 \"a\",\"b\" ; c"},
        {"\t.BYTE 1,,2", "\t.8 1,,2"},
        {"\t.WORD 1", "\t.8 1"},
        {"\t.L 1", "\t.32 1"},
        {"\t.FILLW 4,H'FFFF", "\t.FILL.16 4,16'FFFF"},
        {"\t.FILLB 4,0", "\t.FILL.8 4,0"},
        {"\t.FILLL 1,2", "\t.FILL.32 1,2"},
        {"\t.BLKB 10", "\t.BLK.8 10"},
        {"\t.BLKW 10.", "\t.BLK.16 10'10"},
        {"\t.BLKL 1", "\t.BLK.32 1"},
        {"\t.REV (HL) 1$", "\t.REV {HL} ,A1$"},
        {"\t.BBWW 1", "\t.BBWW 1"},  // not a listed combination
        {"LAB: .B 1", "LAB: .8 1"},
        {"\t.B", "\t.8"},
    };
    ExpectTranslations(cases);
}

TEST(Directives, StringsWordsAndExpressions) {
    const Case cases[] = {
        {"\t.ASCII /AB\"C/", "\t.ASCII \"AB\"\"C\""},
        {"\t.ASCIZ 'text'", "\t.ASCIZ \"text\""},
        {"\t.ASCIZE |x| ; c", "\t.ASCIZE \"x\" ; c"},
        {"\t.STRING \"abc\"", "\t.STRING \"abc\""},
        {"\t.ASCII /open", "\t.ASCII \"open"},
        {"\t.ASCII /a;b/", "\t.ASCII \"a;b\""},
        {"\t.ASCII", "\t.ASCII"},           // no delimiter: the line stays
        {"\t.ASCII   ", "\t.ASCII   "},
        {"\t.ASCII /ab/ x", "\t.ASCII \"ab\" x", 46, 14},
        {"\t.SBTTL Title here", "\t.CHAP Title here"},
        {"\t.PAGE", "\t.CHAP"},
        {"\t.HEX", "\t.LAYOUT\tHEX"},
        {"\t.OCT ; x", "\t.LAYOUT\tHEX ; no OCT ; x"},
        {"\t.LINES 60.", "\t.LAYOUT\tLENGTH 10'60"},
        {"\t.LOC H'8000", "\t.LOC 16'8000"},
        {"\t.RADIX 16", "\t.BASE 16"},
        {"\t.RDX D'8", "\t.BASE 10'8"},
        {"\t.PC 2", "\t.APC 2"},
        {"\t.IF X&1", "\t.IF X.AND.1"},
        {"\t.ALIGN 2", "\t.ALIGN 2"},
        {"\t.TITLE foo bar", "\t.TITLE foo bar"},  // not in the table
        {"\t.TITLE '", "\t.TITLE '", 2, 10},
        {"\t. B 1", "\t. B 1"},                  // no word
        {"\t.END", "\t.END"},
    };
    ExpectTranslations(cases);
}

TEST(Directives, ErrorMarkersKeepTheLineTabs) {
    // Text after an expression operand is left over: marked under the comma.
    EXPECT_EQ(Translate("\t.ALIGN 2,0\n").output, CrLf({"\t.ALIGN 2,0", "\t        ^ 46"}));
}

TEST(Directives, EndWritesTheStartAddressInALineOfItsOwn) {
    EXPECT_EQ(Translate("\t.END H'100\n").output, CrLf({"\t.START\t16'100", "\t.END "}));
    EXPECT_EQ(Translate("\t.END 1$+2\t; go\n").output, CrLf({"\t.START\tA1$+2", "\t.END \t; go"}));
    // An address in the MOVE dialect is marked on the end line.
    EXPECT_EQ(Translate("\t.END 16'100\n").output, CrLf({"\t.END 16'100", "\t     ^ 46"}));
}

TEST(Directives, EachListingSectionIsClosedBeforeTheNextAndBeforeTheEnd) {
    const RunResult result = Translate(
        "\t.LIST 1\n"
        "\tNOP\n"
        "\t.LIST 0\n"
        "\t.END START ;comment\n");
    EXPECT_EQ(result.output, CrLf({"\t.LIST 1", "\tNOP", "\t.ENDLIST", "\t.LIST 0", "\t.ENDLIST", "\t.START\tSTART",
                                   "\t.END  ;comment"}));
    // The flag lives for one run only.
    EXPECT_EQ(Translate("\t.END\n").output, CrLf({"\t.END"}));
}

}  // namespace
}  // namespace vexa::dialect
