// Sources whose translation must keep their bytes: names stay whole, "$"
// with hexadecimal digits is a number, texts in byte lists become bytes,
// and every form that cannot be carried over is marked rather than changed.
#include <gtest/gtest.h>

#include <string_view>

#include "zilog_run.h"

namespace vexa::zilog {
namespace {

void ExpectLines(std::initializer_list<LineCase> cases) {
    for (const LineCase& c : cases) EXPECT_EQ(Lines(c.source), c.output) << c.source;
}

TEST(ZilogFaithful, NamesStayWholeAndDollarHexIsANumber) {
    ExpectLines({
        {"\tJR NZ,C26D", "\tJUMP,NE\tR8^C26D\n"},
        {"\tOUT0 (SAR0H),H", "\tMOVE H,$SAR0H\n"},
        {"\tDW ADD16X", "\t.16 ADD16X\n"},
        {"\tJP LOOP2B", "\tJUMP\tLOOP2B\n"},
        {"\tLD A,$FF", "\tMOVE #16'FF,A\n"},
        {"\tJP $C3A0", "\tJUMP\t16'C3A0\n"},
        {"\tLD HL,$0FF", "\tMOVE #16'0FF,HL\n"},
        {"\tJR $+2", "\tJUMP\tR8^APC+2\n"},
        {"X\tEQU $1F+L1H", "X\t= 16'1F+L1H\n"},
        {"\tLD (IX+$10),A", "\tMOVE A,{IX}+16'10\n"},
    });
}

TEST(ZilogFaithful, TextsInByteListsBecomeTheirBytes) {
    ExpectLines({
        {"\tDEFB 'Preparing to boot'", "\t.ASCII\t\"Preparing to boot\"\n"},
        {"MSG: DEFB 'Hi',0DH,0AH", "MSG:\n\t.ASCII\t\"Hi\"\n\t.8\t16'D,16'A\n"},
        // Blanks separate the items as before; a text between them keeps its place.
        {"\tDEFB 1 'AB' 2", "\t.8 1\n\t.ASCII\t\"AB\"\n\t.8\t2\n"},
        {"\tDEFB 'x' 'yz'", "\t.8 \"x\"\n\t.ASCII\t\"yz\"\n"},
        {"\tDEFB 1 2", "\t.8 1 ,2\n"},
        {"\tDEFB 'a',1", "\t.8 \"a\",1\n"},
        // A comment after the last text stays with it, spaced as it was.
        {"MSG: DB 'Hi' ; greeting", "MSG:\n\t.ASCII\t\"Hi\" ; greeting\n"},
        {"\tDB 1,'Hi';tight", "\t.8 1\n\t.ASCII\t\"Hi\";tight\n"},
    });
}

TEST(ZilogFaithful, FormsThatCannotBeCarriedOverAreMarked) {
    ExpectLines({
        // A text where only a character constant can stand: at its opening quote.
        {"\tLD A,'AB'", "\tMOVE #\"A\"\",A\n\t       ^ 46\n"},
        {"\tDEFW 'no'", "\t.16 \"n\"\"\n\t    ^ 46\n"},
        {"\tCP 1+'AB'", "\tCOMP #1+\"A\"\",A\n\t       ^ 46\n"},
        // A text followed by more of an expression in a byte list.
        {"\tDB 'AB'+80H", "\t.ASCII\t\"AB\"\n^ \t.8\t+80H\n^ \t  \t^ 46\n"},
        // "$" joined to a name, and numbers that run on into a name.
        {"\tLD HL,$LOOP", "\tMOVE #APCLOOP,HL\n\t        ^ 46\n"},
        {"\tLD A,12G", "\tMOVE #12G,A\n\t         ^ 46\n"},
        {"\tJP $FFG", "\tJUMP\t16'FFG\n\t        ^ 46\n"},
    });
}

}  // namespace
}  // namespace vexa::zilog
