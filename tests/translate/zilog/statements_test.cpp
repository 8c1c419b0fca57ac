/*
 * Checks the Zilog translator one statement at a time, by exact text, with no option given. Rows
 * pair a Zilog statement with the VEXA text it must become, grouped into words without operands,
 * operand rules and directives. A shared helper loops over a table, runs the whole translator
 * afresh for each row and compares the output after its header line. No state passes from row to
 * row, so ENDM or ENDC can stand in a row without the line that would open it.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "zilog_run.h"

namespace vexa::zilog {
namespace {

struct Case {
    std::string_view zilog;
    // Compared character for character, so tabs and blanks count. It holds no final line end, but
    // may hold a line break where an error mark line must follow.
    std::string_view vexa;
};

// Each statement stands tab-indented, so that it has no label.
void ExpectStatements(const Case* begin, const Case* end) {
    // The range is half-open, and an empty one passes without checking anything.
    for (const Case* c = begin; c != end; ++c) {
        std::string source = "\t";
        source.append(c->zilog);
        std::string expected = "\t";
        expected.append(c->vexa);
        // The source has no line end, yet the output line does. After a row with an error mark
        // this ends the mark line.
        expected.push_back('\n');
        // Lines drops the header and turns CR LF into LF; without the header it returns a "no
        // header: " text, which cannot match. A mismatch does not stop the loop, and the statement
        // printed tells which row failed.
        EXPECT_EQ(Lines(source), expected) << c->zilog;
    }
}

// RLA must give RLC A, while RL A in the operand table gives ZRLC A: on the Z80 these are separate
// instructions that set the flags differently, so the two spellings must not be merged.
TEST(TranslateStatement, WordsWithoutOperands) {
    const Case cases[] = {
        {"CCF", "NOTC"},       {"DI", "IOFF"},         {"EI", "ION"},           {"HALT", "WAIT"},
        {"SCF", "SETC"},       {"SLP", "SLEEP"},       {"OTDM", "OUTDM"},       {"OTDR", "OUTDR"},
        {"OTIM", "OUTIM"},     {"OTIR", "OUTIR"},      {"OTDMR", "OUTDMR"},     {"OTIMR", "OUTIMR"},
        {"CPL", "NOT\tA"},     {"DAA", "DAA\tA"},      {"NEG", "NEG\tA"},       {"RLA", "RLC\tA"},
        {"RRA", "RRC\tA"},     {"RLCA", "RL\tA"},      {"RRCA", "RR\tA"},       {"RLD", "RLD\tA{HL}"},
        {"RRD", "RRD\tA{HL}"}, {"EXX", "EX\tBL"},      {"halt", "WAIT"},
        {"CPL ; complement", "NOT\tA ; complement"},
        // Recognised and left as written, also in lower case.
        {"NOP", "NOP"},   {"nop", "nop"},   {"CPD", "CPD"},   {"CPI", "CPI"},   {"CPDR", "CPDR"},
        {"CPIR", "CPIR"}, {"IND", "IND"},   {"INI", "INI"},   {"INDR", "INDR"}, {"INIR", "INIR"},
        {"LDD", "LDD"},   {"LDI", "LDI"},   {"LDDR", "LDDR"}, {"LDIR", "LDIR"}, {"OUTD", "OUTD"},
        {"OUTI", "OUTI"}, {"RETI", "RETI"}, {"RETN", "RETN"}, {"ldir", "ldir"},
    };
    ExpectStatements(std::begin(cases), std::end(cases));
}

// Operands swap to source first: LD A,(IX+2) becomes MOVE {IX}+2,A. A value gains "#" but an
// address does not, and 0AH loses its leading zero as 16'A. A blank may stand for the comma, as in
// LD A B.
TEST(TranslateStatement, OperandRules) {
    const Case cases[] = {
        {"LD A,(IX+2)", "MOVE {IX}+2,A"},
        {"LD A,(IX-0AH)", "MOVE {IX}-16'A,A"},
        {"ld a,(hl)", "MOVE {HL},A"},
        {"LD (LABEL+1),A", "MOVE A,LABEL+1"},
        {"LD HL,LABEL+1", "MOVE #LABEL+1,HL"},
        {"LD A,'x'", "MOVE #\"x\",A"},
        {"LD A", "MOVE ,A"},
        {"LD A B", "MOVE B,A"},
        {"LD\tA , B\t; c", "MOVE\tB,A\t; c"},
        {"ADD HL,DE", "ADD DE,HL"},
        {"ADC A,5", "ADDC #5,A"},
        {"SBC HL,BC", "SUBC BC,HL"},
        {"CP 10", "COMP #10,A"},
        {"CP ';'", "COMP #\";\",A"},
        {"AND 0FH", "AND #16'F,A"},
        {"OR B", "OR B,A"},
        {"XOR A", "XOR A,A"},
        {"SUB (HL)", "SUB {HL},A"},
        {"TST B", "TEST B,A"},
        {"TSTIO 80H", "TEST #16'80,${C}"},
        {"INC (HL)", "INC {HL}"},
        {"DEC IX", "DEC IX"},
        {"PUSH AF", "PUSH AF"},
        {"POP BC", "POP BC"},
        {"SLA B", "SL B"},
        {"SRA (HL)", "ASR {HL}"},
        {"SRL A", "SR A"},
        {"RL A", "ZRLC A"},
        {"RR C", "RRC C"},
        {"RLC A", "ZRL A"},
        {"RRC (IX+1)", "RR {IX}+1"},
        {"rr a ; x", "ZRRC A ; x"},
        {"BIT 7,A", "TEST A:#7"},
        {"SET 0,(HL)", "SET {HL}:#0"},
        {"RES 3,(IY+4)", "CLR {IY}+4:#3"},
        {"RST 38H", "RST 16'38"},
        {"MLT BC", "MUL B,C,BC"},
        {"MLT SP", "MUL S,P,SP"},
        {"MLT (HL)", "MUL (HL)"},
        {"EX DE,HL", "EX HL,DE"},
        {"EX AF,AF'", "EX AF"},
        {"EX (SP),IX", "EX IX,{SP}"},
        {"EX (SP),HL", "EX HL,{SP}"},
        {"IN A,(0FEH)", "MOVE $16'FE,A"},
        {"IN (C)", "TEST ${C}"},
        {"IN (C) ; flags", "TEST ${C} ; flags"},
        {"IN F,(C)", "TEST ${C}"},
        {"in f,(c) ; flags", "TEST ${C} ; flags"},
        {"IN0 B,(20H)", "MOVE $16'20,B"},
        // With register A the HD64180's forms keep their bytes (as MOVE lines
        // they would be the Z80's IN A,(n) and OUT (n),A).
        {"IN0 A,(20H)", ".8\t16'ED,16'38,16'20"},
        {"OUT0 (CNTLA0),A ; c", ".8\t16'ED,16'39,CNTLA0 ; c"},
        {"OUT (C),A", "MOVE A,${C}"},
        {"OUT (10H),A", "MOVE A,$16'10"},
        {"OUT0 (20H),B", "MOVE B,$16'20"},
        {"JP NZ,LOOP", "JUMP,NE\tLOOP"},
        {"JP NZ LOOP", "JUMP,NE\tLOOP"},
        {"JP  PO , LOOP ; c", "JUMP,PO\tLOOP ; c"},
        {"JP (HL)", "JUMP\t{HL}"},
        {"JP (IX)", "JUMP\t{IX}"},
        {"JP 1000H ; c", "JUMP\t16'1000 ; c"},
        {"JR C,$+5", "JUMP,CS\tR8^APC+5"},
        {"JR LOOP", "JUMP\tR8^LOOP"},
        {"CALL Z,SUB1", "CALL,EQ\tSUB1"},
        {"CALL 1000H", "CALL\t16'1000"},
        {"RET NZ", "RET,NE"},
        {"RET", "RET"},
        {"RET PO", "RET,PO"},
        {"ret  m ; c", "RET,MI ; c"},
        {"IM 1", "IM1\t"},
        {"IM 2 ; c", "IM2\t ; c"},
        {"DJNZ LOOP", "DJ,NE\tB,LOOP"},
        {"DJNZ $-4", "DJ,NE\tB,APC-4"},
    };
    ExpectStatements(std::begin(cases), std::end(cases));
}

TEST(TranslateStatement, Directives) {
    // DEFB 1 2 gains a comma before the 2, while the blanks in LABEL + 2 separate nothing. In the
    // row for the unclosed text, the tab and seven blanks put "^" under the opening quote, since
    // ".ASCII " is seven characters long; the 2 after it is the error number.
    const Case cases[] = {
        {"ORG 0", ".LOC 0"},
        {"ORG 100H ; start", ".LOC 16'100 ; start"},
        {"DS 100H", ".BLK.8 16'100"},
        {"DEFS 10", ".BLK.8 10"},
        {"COND DEBUG", ".IF DEBUG"},
        {"ENDC", ".ENDIF"},
        {"MACRO p1,'x'", ".MACRO p1,'x'"},
        {"ENDM", ".ENDMACRO"},
        {"ASEG", "; ASEG"},
        {"aseg ; x", "; ASEG ; x"},
        {"DEFB 1,2", ".8 1,2"},
        {"DEFB 1 2", ".8 1 ,2"},
        {"DEFB 1,'A',0FFH ; c", ".8 1,\"A\",16'FF ; c"},
        {"DEFW L1,0", ".16 L1,0"},
        {"DW LABEL + 2", ".16 LABEL + 2"},
        {"DW 1 , 2", ".16 1 , 2"},
        {"DEFM 'Hello'", ".ASCII \"Hello\""},
        {"DEFM 'Hello' ; c", ".ASCII \"Hello\" ; c"},
        {"DEFM 'say \"hi\"'", ".ASCII \"say \"\"hi\"\"\""},
        {"DEFM /a'b/", ".ASCII \"a'b\""},
        {"DEFM 'open", ".ASCII \"open\n\t       ^ 2"},  // not closed: marked at its opening
        {"DEFM", ".ASCII"},
        {"DB 'A'", ".8 \"A\""},
        {"DB 1,2", ".8 1,2"},
        {"DB 1 + 2", ".8 1 + 2"},
        {"END", ".END"},
        {"end", ".END"},
    };
    ExpectStatements(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace vexa::zilog
