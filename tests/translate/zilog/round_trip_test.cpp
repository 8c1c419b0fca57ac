// Round trip through the GNU assembler for Z80: a source and its VEXA
// translation, turned back into Zilog syntax, must assemble to the same
// bytes. Run on the sources under sources/ and on generated sources that
// hold every instruction form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/vexa_to_zilog.h"
#include "zilog_run.h"

namespace vexa::zilog {
namespace {

const std::filesystem::path kSources = VEXA_ROUND_TRIP_DIR;

// A missing file reads as empty text rather than failing here; the check for empty bytes in
// ExpectSameBytes then stops the test.
std::string ReadSource(const std::string& name) {
    std::ostringstream text;
    text << std::ifstream(kSources / name, std::ios::binary).rdbuf();
    return text.str();
}

// Translates, back-translates and assembles both; the bytes must match.
void ExpectSameBytes(const test::GnuAssembler& tools, const std::string& source, bool extended, bool z180) {
    // The source is assembled first, so a form that the assembler itself refuses is not blamed on
    // the translation. Without the check for empty bytes, two empty results would count as a
    // match.
    const test::Assembly original = test::Assemble(tools, source, z180);
    ASSERT_TRUE(original.ok) << original.messages;
    ASSERT_FALSE(original.bytes.empty());

    // Both branches spell out the vector type because a bare braced list cannot be an operand of
    // the conditional operator.
    const Translation translation = TranslateSource(source, extended ? std::vector<std::string>{"/x"}
                                                                     : std::vector<std::string>{});
    ASSERT_EQ(ErrorCount(translation), 0) << translation.console;
    const test::BackTranslation back = test::VexaToZilog(translation.output);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    ASSERT_TRUE(back.unknownLines.empty()) << back.unknownLines.front();
    const test::Assembly again = test::Assemble(tools, back.zilog, z180);
    ASSERT_TRUE(again.ok) << again.messages << back.zilog;
    if (again.bytes == original.bytes) return;
    // Name the first source line whose bytes differ, by assembling growing
    // prefixes would be slow; the first differing offset is enough to look.
    std::size_t at = 0;
    while (at < original.bytes.size() && at < again.bytes.size() && original.bytes[at] == again.bytes[at]) ++at;
    // If one result is merely the beginning of the other, the offset equals the shorter size,
    // which is why both sizes are printed.
    ADD_FAILURE() << "bytes differ from offset " << at << " (sizes " << original.bytes.size() << " and "
                  << again.bytes.size() << ")\n" << back.zilog;
}

class RoundTrip : public ::testing::Test {
protected:
    // Runs before each test and fills tools_. A skip here also keeps the test body from running,
    // so no test sees an unset assembler.
    void SetUp() override {
        const auto found = test::FindGnuAssembler();
        if (!found) GTEST_SKIP() << "z80-unknown-coff-as (binutils-z80) is not installed; scripts/install-deps.sh installs it";
        tools_ = *found;
    }
    test::GnuAssembler tools_;
};

// ---- generated sources of every instruction form ----

const std::vector<std::string> kRegisters = {"A", "B", "C", "D", "E", "H", "L"};
// Z80Forms recognises a memory operand by its opening parenthesis, so every entry must begin with
// one. The indexed forms cover a positive, a negative and an omitted displacement.
const std::vector<std::string> kMemory = {"(HL)", "(IX+5)", "(IY-3)", "(IX)"};
// Used for the ADD, ADC and SBC forms with HL and also for MLT, so a pair added here must be valid
// in all of them; IX, for one, is not.
const std::vector<std::string> kPairs = {"BC", "DE", "HL", "SP"};
const std::vector<std::string> kConditions = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};

// Builds one long source by crossing operand lists with mnemonics. The add helper puts a tab in
// front, since a word in column 1 would be read as a label. TARGET, on the first line, serves the
// absolute jumps, calls and addresses.
std::string Z80Forms() {
    std::vector<std::string> lines = {"TARGET:\tNOP"};
    auto add = [&](const std::string& line) { lines.push_back("\t" + line); };
    std::vector<std::string> operands8 = kRegisters;
    operands8.insert(operands8.end(), kMemory.begin(), kMemory.end());
    for (const std::string& d : operands8) {
        for (const std::string& s : operands8) {
            // The Z80 has no load from memory to memory. Of the 11 by 11 pairs this drops 4 by 4,
            // which leaves 105 loads.
            if (d.front() == '(' && s.front() == '(') continue;
            add("LD " + d + "," + s);
        }
        add("LD " + d + ",12H");
        add("LD " + d + ",'a'");
    }
    for (const std::string r : {"BC", "DE", "HL", "SP", "IX", "IY"}) {
        add(std::string("LD ") + r + ",1234H");
        add(std::string("LD ") + r + ",(TARGET+2)");
        add(std::string("LD (TARGET+2),") + r);
    }
    for (const std::string line : {"LD A,(BC)", "LD A,(DE)", "LD (BC),A", "LD (DE),A", "LD A,(1234H)",
                                    "LD (1234H),A", "LD A,I", "LD A,R", "LD I,A", "LD R,A", "LD SP,HL", "LD SP,IX",
                                    "LD SP,IY", "EX DE,HL", "EX AF,AF'", "EXX", "EX (SP),HL", "EX (SP),IX",
                                    "EX (SP),IY", "LDI", "LDIR", "LDD", "LDDR", "CPI", "CPIR", "CPD", "CPDR", "DAA",
                                    "CPL", "NEG", "CCF", "SCF", "NOP", "HALT", "DI", "EI", "IM 0", "IM 1", "IM 2",
                                    "RLCA", "RLA", "RRCA", "RRA", "RLD", "RRD", "RET", "RETI", "RETN", "JP (HL)",
                                    "JP (IX)", "JP (IY)", "IN A,(0FEH)", "OUT (0FEH),A", "IN F,(C)", "INI", "INIR", "IND", "INDR",
                                    "OUTI", "OTIR", "OUTD", "OTDR", "JP TARGET", "JR $+2", "JR $-2",
                                    "CALL TARGET", "ADD HL,HL", "ADD IX,IX", "ADD IY,IY", "ADD IX,BC", "ADD IY,DE"}) {
        add(line);
    }
    for (const std::string r : {"BC", "DE", "HL", "AF", "IX", "IY"}) {
        add("PUSH " + r);
        add("POP " + r);
    }
    std::vector<std::string> alu = operands8;
    alu.push_back("12H");
    for (const std::string& x : alu) {
        // The operation string carries the accumulator where Zilog syntax writes it, as in "ADD
        // A,", and leaves it out for "SUB ".
        for (const std::string op : {"ADD A,", "ADC A,", "SUB ", "SBC A,", "AND ", "XOR ", "OR ", "CP "}) add(op + x);
    }
    for (const std::string& x : operands8) {
        add("INC " + x);
        add("DEC " + x);
        for (const std::string op : {"RLC ", "RL ", "RRC ", "RR ", "SLA ", "SRA ", "SRL "}) add(op + x);
        // The lowest, a middle and the highest bit stand for all eight.
        for (int bit : {0, 5, 7}) {
            for (const std::string op : {"BIT ", "SET ", "RES "}) add(op + std::to_string(bit) + "," + x);
        }
    }
    for (const std::string& rr : kPairs) {
        add("INC " + rr);
        add("DEC " + rr);
        add("ADD HL," + rr);
        add("ADC HL," + rr);
        add("SBC HL," + rr);
    }
    for (const std::string& r : kRegisters) {
        add("IN " + r + ",(C)");
        add("OUT (C)," + r);
    }
    for (const std::string& cc : kConditions) {
        add("JP " + cc + ",TARGET");
        add("CALL " + cc + ",TARGET");
        add("RET " + cc);
    }
    // Relative jumps reach a label close by.
    lines.push_back("NEAR:\tNOP");
    // A relative jump reaches only about 128 bytes either way, and TARGET is much further back by
    // now. These few two-byte jumps must stay close behind NEAR.
    add("JR NEAR");
    add("DJNZ NEAR");
    // JR has only these four conditions, so kConditions cannot be used here.
    for (const std::string cc : {"NZ", "Z", "NC", "C"}) add("JR " + cc + ",NEAR");
    // RST takes only the multiples of 8 from 0 to 38H.
    for (const std::string p : {"0", "8", "10H", "18H", "20H", "28H", "30H", "38H"}) add("RST " + p);
    std::string source;
    for (const std::string& line : lines) source += line + "\n";
    return source;
}

// These instructions do not exist on the plain Z80, so the source has to be assembled with the
// z180 flag set.
std::string Hd64180Forms() {
    std::string source = "\tNOP\n";
    // With register A they keep their bytes: as MOVE lines they would read
    // as the Z80's IN A,(n) and OUT (n),A.
    for (const std::string r : {"A", "B", "C", "D", "E", "H", "L"}) {
        source += "\tIN0 " + r + ",(20H)\n\tOUT0 (21H)," + r + "\n";
    }
    for (const std::string x : {"A", "B", "(HL)", "12H"}) source += "\tTST " + std::string(x) + "\n";
    for (const std::string& rr : kPairs) source += "\tMLT " + rr + "\n";
    source += "\tTSTIO 80H\n\tSLP\n\tOTIM\n\tOTDM\n\tOTIMR\n\tOTDMR\n";
    return source;
}

TEST_F(RoundTrip, EveryZ80InstructionForm) { ExpectSameBytes(tools_, Z80Forms(), false, false); }

TEST_F(RoundTrip, EveryHd64180InstructionForm) { ExpectSameBytes(tools_, Hd64180Forms(), false, true); }

TEST_F(RoundTrip, ClassicSourceWithTheMendedForms) {
    ExpectSameBytes(tools_, ReadSource("classic.z80"), false, false);
}

TEST_F(RoundTrip, RomSourceInTodaysNotationWithTheOption) {
    // The third argument passes "/x" to the translator, which this source needs for its number
    // prefixes and operators; without it lines would be marked and the error count would stop the
    // test.
    ExpectSameBytes(tools_, ReadSource("rom.z80"), true, false);
}

}  // namespace
}  // namespace vexa::zilog
