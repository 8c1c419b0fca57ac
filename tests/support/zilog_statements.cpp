// The statement generator: templates of every instruction form, with their
// operands, numbers, texts and expressions spelt in every notation at random.
#include "zilog_statements.h"

// GCC 12 warns of an overlap in std::string's operator+ inlined into these
// small functions (its bug 105329); the strings never overlap.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <array>
#include <cctype>
#include <iterator>
#include <string>
#include <vector>

namespace vexa::test {

// The result is below n, which must not be 0 because it is the divisor of the last step.
std::size_t SeededChoices::Pick(std::size_t n) {
    // splitmix64: the same sequence from a seed with every standard library.
    state_ += 0x9E3779B97F4A7C15ULL;
    // The mixing works on a copy: the state itself moves on by the constant alone, whatever n was
    // asked for.
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<std::size_t>(z % n);
}

// Lets a byte buffer steer the generator. Once the bytes run out each pick is 0, the first option,
// so the statement still gets finished: an empty buffer makes GenerateStatement return a
// lower-case nop with a TAB and "; note" after it.
std::size_t ByteChoices::Pick(std::size_t n) {
    if (position_ >= size_) return 0;
    std::size_t value = data_[position_++];
    // One byte cannot reach options beyond 256, so a second is added below it: 12 and 34 (hex)
    // give 1234h. If one byte is left, it is used alone.
    if (n > 256 && position_ < size_) value = value << 8 | data_[position_++];
    return value % n;
}

// Both preludes define the names that Term and RelativeTarget use: here is 1, after the one-byte
// nop, value is 1234h and small is 5. They differ in the colon before equ. A name added to one of
// those tables needs a definition in both.
std::string_view AssemblerPrelude() { return "\tnop\nhere:\tnop\nvalue:\tequ 1234h\nsmall:\tequ 5\n"; }
std::string_view TranslatorPrelude() { return "\tnop\nhere:\tnop\nvalue\tequ 1234h\nsmall\tequ 5\n"; }

namespace {

// N comes from the array's type, so the pick stays in range when a table grows or shrinks.
template <typename T, std::size_t N>
const T& OneOf(Choices& choices, const T (&options)[N]) {
    return options[choices.Pick(N)];
}

// True for a pick of 0, thus about once in inEvery, and also whenever a ByteChoices has run out of
// bytes.
bool Chance(Choices& choices, std::size_t inEvery) { return choices.Pick(inEvery) == 0; }

// ---- numbers ----

std::string InBase(unsigned value, unsigned base) {
    // Digits come out lowest first and are put in front: 26 in base 16 gives A, then 1, so "1A".
    // The loop tests at its end so that 0 yields "0" and not an empty string.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value % base]);
        value /= base;
    } while (value != 0);
    return digits;
}

std::string Lower(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// A number in one of the notations of Zilog-syntax assemblers.
std::string Number(Choices& choices, unsigned value) {
    // Drawn before the notation is known, so it uses up a choice even when a plain decimal
    // follows.
    const bool lower = Chance(choices, 2);
    const auto cased = [lower](std::string text) { return lower ? Lower(text) : text; };
    const std::string hex = InBase(value, 16);
    // Cases 0 and 12 both give a plain decimal, which makes it twice as likely as any other
    // notation.
    switch (choices.Pick(13)) {
        case 0: return std::to_string(value);
        case 1: return std::to_string(value) + cased("D");
        // A number must begin with a digit or it would read as a name: 200 becomes 0C8H, while 26
        // stays 1AH. The next case puts the 0 in front regardless.
        case 2: return cased((std::isalpha(static_cast<unsigned char>(hex[0])) ? "0" : "") + hex + "H");
        case 3: return cased("0" + hex + "H");
        case 4: return cased("$" + hex);
        case 5: return cased("0X" + hex);
        case 6: return "%" + InBase(value, 2);
        case 7: return cased("0B" + InBase(value, 2));
        case 8: return cased(InBase(value, 2) + "B");
        case 9: return cased(InBase(value, 8) + "O");
        case 10: return cased(InBase(value, 8) + "Q");
        case 11: return cased("H'" + hex);
        default: return std::to_string(value);
    }
}

// A character constant.
std::string Character(Choices& choices) {
    static constexpr std::string_view kCharacters[] = {
        "a", "Z", "0", " ", ",", ";", "<", ">", "(", ")", "'", "\"", "\\", "$", "\\n", "\\r", "\\0", "\\\\", "\\\"",
        "\\'", "\\b", "\\x41", "''",
    };
    const std::string_view character = OneOf(choices, kCharacters);
    // The quote is chosen without a look at the character, so a quote inside its own kind, such as
    // ''', comes up too.
    const char quote = Chance(choices, 2) ? '\'' : '"';
    return quote + std::string(character) + quote;
}

// ---- expressions ----

constexpr std::string_view kBinaryOperators[] = {
    "+", "-", "*", "/", "&", "|", "^", "<<", ">>", "%", "<", ">", "=", "==", "!=", "<=", ">=", "&&", "||",
    " MOD ", " SHL ", " SHR ", " AND ", " OR ", " XOR ", ".SHR.", ".SHL.", ".AND.", ".OR.", ".MOD.", ".UGT.", ".ULT.",
};

// Declared ahead because Term and Expression call each other. Each round trip lowers depth by at
// least one, and that bounds the recursion.
std::string Expression(Choices& choices, unsigned limit, int depth);

// The limit is exclusive and holds for plain numbers alone; characters and names such as value can
// be larger.
std::string Term(Choices& choices, unsigned limit, int depth) {
    // At depth 0 only the first six cases, which do not recurse, can be picked.
    switch (choices.Pick(depth > 0 ? 9 : 6)) {
        case 0:
        case 1:
        case 2: return Number(choices, static_cast<unsigned>(choices.Pick(limit)));
        case 3: return Character(choices);
        case 4: {
            static constexpr std::string_view kNames[] = {"here", "HERE", "small", "Small", "value", "$"};
            return std::string(OneOf(choices, kNames));
        }
        case 5: return Number(choices, static_cast<unsigned>(choices.Pick(10)));
        case 6: return "(" + Expression(choices, limit, depth - 1) + ")";
        case 7: {
            static constexpr std::string_view kUnary[] = {"-", "~", "+", "!", "NOT ", "\\", "HIGH ", "LOW "};
            // The word operators carry their own blank, since NOT and here would otherwise run
            // together into one name. The operand is another Term, so signs can pile up, as in
            // -~5.
            return std::string(OneOf(choices, kUnary)) + Term(choices, limit, depth - 1);
        }
        // Without brackets the inner operators meet the outer ones: 1+2 as a left operand followed
        // by *3 gives 1+2*3, whose value depends on the reader's precedence rules.
        default: return Expression(choices, limit, depth - 1);
    }
}

std::string Expression(Choices& choices, unsigned limit, int depth) {
    std::string expression = Term(choices, limit, depth);
    if (depth <= 0 || Chance(choices, 2)) return expression;
    std::string op(OneOf(choices, kBinaryOperators));
    // "SH" finds the four spellings of SHL and SHR, with blanks or with dots. Shifts then take a
    // plain number from 0 to 7 as their count, not a Term, which could be a name as large as
    // 1234h.
    const bool shift = op.find("SH") != std::string::npos || op == "<<" || op == ">>";
    if (Chance(choices, 4)) op = " " + op + " ";
    // Small right operands keep shifts and divisions in range: a shift by
    // more than the width is read differently by every assembler.
    return expression + op + (shift ? Number(choices, static_cast<unsigned>(choices.Pick(8))) : Term(choices, 8, depth - 1));
}

// An operand value of 8 or 16 bits.
std::string Value8(Choices& choices) { return Expression(choices, 100, 2); }
// Plain numbers reach 65535 here but 99 in Value8. Neither limit binds the result: in Value8, 99*7
// is 693 and no longer fits a byte.
std::string Value16(Choices& choices) { return Expression(choices, 0x10000, 2); }

// ---- texts ----

std::string Text(Choices& choices) {
    const char quote = Chance(choices, 2) ? '\'' : '"';
    static constexpr std::string_view kPieces[] = {
        "Hello", "World", " ", ",", ";", "<", ">", "a", "Z", "9", "'", "\"", "''", "\"\"", "\\n", "\\r", "\\t",
        "\\0", "\\\\", "\\\"", "\\a", "\\b", "\\x41", "\\101", "\\e", "$", "#", "%", "(", ")", "\\",
    };
    std::string text(1, quote);
    // One to four pieces, so the text between the quotes is never left empty by the count. A piece
    // may itself be the enclosing quote and close the text early.
    const std::size_t pieces = 1 + choices.Pick(4);
    for (std::size_t i = 0; i < pieces; ++i) text += OneOf(choices, kPieces);
    // About one text in 40 stays open, and so does one whose ByteChoices has run out, because
    // Chance is then true.
    if (!Chance(choices, 40)) text.push_back(quote);
    return text;
}

// ---- instructions ----

constexpr std::string_view kRegisters[] = {"A", "B", "C", "D", "E", "H", "L"};
constexpr std::string_view kPairs[] = {"BC", "DE", "HL", "SP"};
constexpr std::string_view kStackPairs[] = {"BC", "DE", "HL", "AF", "IX", "IY"};
constexpr std::string_view kConditions[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
// JR has just these four conditions on the Z80; JP, CALL and RET draw from all eight above.
constexpr std::string_view kShortConditions[] = {"NZ", "Z", "NC", "C"};

// A quarter of the operands have no displacement, a quarter subtract a number up to 99 and half
// add an expression. A plain number stays inside the signed byte that the instruction holds, but
// an expression may leave it.
std::string Indexed(Choices& choices) {
    const std::string index = Chance(choices, 2) ? "IX" : "IY";
    switch (choices.Pick(4)) {
        case 0: return "(" + index + ")";
        case 1: return "(" + index + "-" + Number(choices, static_cast<unsigned>(choices.Pick(100))) + ")";
        default: return "(" + index + "+" + Expression(choices, 100, 1) + ")";
    }
}

// A register or memory operand of 8 bits.
std::string Operand8(Choices& choices) {
    // Half of the picks are registers; (HL) and the indexed forms get a quarter each.
    switch (choices.Pick(4)) {
        case 0: return "(HL)";
        case 1: return Indexed(choices);
        default: return std::string(OneOf(choices, kRegisters));
    }
}

std::string Address(Choices& choices) { return "(" + Value16(choices) + ")"; }

std::string RelativeTarget(Choices& choices) {
    // All targets lie close by, because a relative jump reaches only about 128 bytes either way. A
    // Value16 would mostly be out of reach.
    static constexpr std::string_view kTargets[] = {"here", "$", "$+2", "$-2", "$+1+1", "HERE"};
    return std::string(OneOf(choices, kTargets));
}

std::string Port(Choices& choices) { return "(" + Value8(choices) + ")"; }

// Gives the instruction in upper case with its first blank right after the mnemonic. Spelt relies
// on that blank to find where the mnemonic ends. Operands are combined freely, so some results are
// no real instruction and a reader has to refuse them.
std::string Instruction(Choices& choices) {
    static constexpr std::string_view kAlu[] = {"ADD", "ADC", "SUB", "SBC", "AND", "XOR", "OR", "CP"};
    static constexpr std::string_view kAlone[] = {
        "NOP", "HALT", "DI", "EI", "DAA", "CPL", "NEG", "CCF", "SCF", "RLCA", "RLA", "RRCA", "RRA", "RLD", "RRD",
        "EXX", "LDI", "LDIR", "LDD", "LDDR", "CPI", "CPIR", "CPD", "CPDR", "INI", "INIR", "IND", "INDR", "OUTI",
        "OTIR", "OUTD", "OTDR", "RET", "RETI", "RETN", "EX AF,AF'", "EX DE,HL", "EX (SP),HL", "EX (SP),IX",
        "JP (HL)", "JP (IX)", "JP (IY)", "LD SP,HL", "LD SP,IX", "LD A,I", "LD A,R", "LD I,A", "LD R,A",
        "LD A,(BC)", "LD A,(DE)", "LD (BC),A", "LD (DE),A", "IM 0", "IM 1", "IM 2", "IN F,(C)",
    };
    static constexpr std::string_view kShifts[] = {"RLC", "RL", "RRC", "RR", "SLA", "SRA", "SRL"};
    static constexpr std::string_view kBits[] = {"BIT", "SET", "RES"};
    static constexpr std::string_view kHd64180Alone[] = {"SLP", "OTIM", "OTIMR", "OTDM", "OTDMR"};
    // Drawn ahead of the switch, so it takes up a choice for every instruction. Moving it would
    // change what a given seed or byte buffer produces.
    const std::string alu(OneOf(choices, kAlu));
    // Cases 0 to 24 and the default, which is 25, are Z80 forms; 26 to 28 are for the HD64180. A
    // new case needs a larger count here, or it is never reached.
    switch (choices.Pick(29)) {
        // The HD64180's own instructions.
        case 26: return std::string(OneOf(choices, kHd64180Alone));
        case 27:
            switch (choices.Pick(4)) {
                case 0: return "IN0 " + std::string(OneOf(choices, kRegisters)) + "," + Port(choices);
                case 1: return "OUT0 " + Port(choices) + "," + std::string(OneOf(choices, kRegisters));
                case 2: return "MLT " + std::string(OneOf(choices, kPairs));
                default: return "TSTIO " + Value8(choices);
            }
        case 28: return "TST " + (Chance(choices, 2) ? Operand8(choices) : Value8(choices));
        case 0: return std::string(OneOf(choices, kAlone));
        case 1: return "LD " + Operand8(choices) + "," + std::string(OneOf(choices, kRegisters));
        case 2: return "LD " + std::string(OneOf(choices, kRegisters)) + "," + Operand8(choices);
        case 3: return "LD " + Operand8(choices) + "," + Value8(choices);
        case 4: return "LD A," + Address(choices);
        case 5: return "LD " + Address(choices) + ",A";
        case 6: {
            static constexpr std::string_view kWide[] = {"BC", "DE", "HL", "SP", "IX", "IY"};
            const std::string pair(OneOf(choices, kWide));
            switch (choices.Pick(3)) {
                // A value that is bracketed as a whole, such as (5), reads as a memory operand, so
                // this case can also produce the form of the next one.
                case 0: return "LD " + pair + "," + Value16(choices);
                case 1: return "LD " + pair + "," + Address(choices);
                default: return "LD " + Address(choices) + "," + pair;
            }
        }
        // All eight operations name the A here, even SUB, AND, XOR, OR and CP, whose Zilog form
        // omits it. Cases 9 and 10 omit it even for ADD, ADC and SBC, whose Zilog form has it.
        case 7: return alu + " A," + Operand8(choices);
        case 8: return alu + " A," + Value8(choices);
        case 9: return alu + " " + Operand8(choices);  // the accumulator implied
        case 10: return alu + " " + Value8(choices);
        case 11: {
            // Any of the four pairs may follow, so ADD IX,HL arises, which the Z80 does not have.
            static constexpr std::string_view kWideAlu[] = {"ADD HL,", "ADC HL,", "SBC HL,", "ADD IX,", "ADD IY,"};
            return std::string(OneOf(choices, kWideAlu)) + std::string(OneOf(choices, kPairs));
        }
        case 12: return (Chance(choices, 2) ? "INC " : "DEC ") + Operand8(choices);
        // The stack pairs include AF, so INC AF and DEC AF arise, which the Z80 does not have.
        case 13: return (Chance(choices, 2) ? "INC " : "DEC ") + std::string(OneOf(choices, kStackPairs));
        case 14: return (Chance(choices, 2) ? "PUSH " : "POP ") + std::string(OneOf(choices, kStackPairs));
        case 15: return std::string(OneOf(choices, kShifts)) + " " + Operand8(choices);
        case 16: return std::string(OneOf(choices, kBits)) + " " + Number(choices, static_cast<unsigned>(choices.Pick(8))) + "," + Operand8(choices);
        case 17: return "JP " + (Chance(choices, 2) ? std::string(OneOf(choices, kConditions)) + "," : "") + Value16(choices);
        case 18: return "CALL " + (Chance(choices, 2) ? std::string(OneOf(choices, kConditions)) + "," : "") + Value16(choices);
        case 19: return "JR " + (Chance(choices, 2) ? std::string(OneOf(choices, kShortConditions)) + "," : "") + RelativeTarget(choices);
        case 20: return "DJNZ " + RelativeTarget(choices);
        case 21: return "RET " + std::string(OneOf(choices, kConditions));
        case 22: {
            // RST takes the multiples of 8 up to 38H. The list repeats some in other notations:
            // 38H, 56, $38 and 0x38 are one restart, and 8*3 is 18H.
            static constexpr std::string_view kRestarts[] = {"0", "8", "10H", "18H", "20h", "28H", "30H", "38H", "56", "$38", "0x38", "8*3"};
            return "RST " + std::string(OneOf(choices, kRestarts));
        }
        case 23: return "IN A," + Port(choices);
        case 24: return "OUT " + Port(choices) + ",A";
        default:
            return Chance(choices, 2) ? "IN " + std::string(OneOf(choices, kRegisters)) + ",(C)"
                                      : "OUT (C)," + std::string(OneOf(choices, kRegisters));
    }
}

// ---- data, definitions, labels ----

std::string DataStatement(Choices& choices) {
    static constexpr std::string_view kByteWords[] = {"DB", "DEFB", "DEFM", "BYTE"};
    static constexpr std::string_view kWordWords[] = {"DW", "DEFW", "WORD"};
    // Half of the statements are byte lists, a quarter word lists and a quarter reserved space.
    switch (choices.Pick(4)) {
        case 0:
        case 1: {
            std::string statement = std::string(OneOf(choices, kByteWords)) + " ";
            const std::size_t items = 1 + choices.Pick(4);
            for (std::size_t i = 0; i < items; ++i) {
                if (i > 0) statement += Chance(choices, 3) ? ", " : ",";
                statement += Chance(choices, 2) ? Text(choices) : Value8(choices);
            }
            return statement;
        }
        case 2: {
            std::string statement = std::string(OneOf(choices, kWordWords)) + " ";
            const std::size_t items = 1 + choices.Pick(3);
            for (std::size_t i = 0; i < items; ++i) statement += (i > 0 ? "," : "") + Value16(choices);
            return statement;
        }
        default: {
            // The count runs from 1 to 4, so the space is never empty. Half of the statements add
            // a fill value.
            std::string statement = (Chance(choices, 2) ? "DS " : "DEFS ") + Number(choices, 1 + static_cast<unsigned>(choices.Pick(4)));
            if (Chance(choices, 2)) statement += "," + Value8(choices);
            return statement;
        }
    }
}

// Names that look like numbers, registers or mnemonics in part.
constexpr std::string_view kLabelNames[] = {
    "loop", "C26D", "SAR0H", "L1H", "LOOP2B", "ix1", "_start", ".local", "@tmp", "X2D", "next_1", "a1?", "ENDS",
};

std::string Spacing(Choices& choices) {
    static constexpr std::string_view kSpacings[] = {"\t", " ", "  ", "\t\t"};
    return std::string(OneOf(choices, kSpacings));
}

// A statement with any of its spellings: case, blanks, a comment.
std::string Spelt(Choices& choices, std::string statement) {
    switch (choices.Pick(3)) {
        // Lowers quoted texts as well, so "Hello" turns into "hello" and its bytes change with it.
        case 0: statement = Lower(statement); break;
        case 1: {
            // Only the mnemonic in lower case.
            const std::size_t blank = statement.find(' ');
            // Without a blank the search gives npos, and the size check alone ends the loop: NOP
            // is lowered as a whole.
            for (std::size_t i = 0; i < statement.size() && i < blank; ++i) {
                statement[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(statement[i])));
            }
            break;
        }
        default: break;
    }
    const std::size_t blank = statement.find(' ');
    // Replaces the blank after the mnemonic and no other, so blanks inside texts and expressions
    // stay. A statement without operands draws no choice here.
    if (blank != std::string::npos && Chance(choices, 3)) statement.replace(blank, 1, Spacing(choices));
    // After a text without its closing quote, the note falls inside that text instead of being a
    // comment.
    if (Chance(choices, 4)) statement += Spacing(choices) + "; note";
    return statement;
}

std::string Definition(Choices& choices) {
    static constexpr std::string_view kWords[] = {" EQU ", ": EQU ", " = ", ": DEFL ", " DEFL ", "\tequ\t", ":\tequ "};
    const std::string name(OneOf(choices, kLabelNames));
    // The DW puts the name's value into the bytes, so a name misread as a number, or a wrong
    // value, shows up in a comparison: a value of 5 gives 05 00.
    return name + std::string(OneOf(choices, kWords)) + Value16(choices) + "\n\tDW " + name + "\n";
}

std::string Labelled(Choices& choices) {
    const std::string name(OneOf(choices, kLabelNames));
    const std::string statement = Spelt(choices, Chance(choices, 3) ? DataStatement(choices) : Instruction(choices));
    // The first four layouts set the label with a colon, without one, on its own line and
    // indented, and a DW then writes its address. The last drops the name.
    switch (choices.Pick(5)) {
        case 0: return name + ":" + Spacing(choices) + statement + "\n\tDW " + name + "\n";
        case 1: return name + Spacing(choices) + statement + "\n\tDW " + name + "\n";
        case 2: return name + ":\n\t" + statement + "\n\tDW " + name + "\n";
        case 3: return "  " + name + ": " + statement + "\n\tDW " + name + "\n";
        default: return statement + "\n";  // a mnemonic or directive in column 1
    }
}

std::string Conditional(Choices& choices) {
    switch (choices.Pick(6)) {
        // The origin is 2 to 15 and the preludes fill two bytes, so after a prelude it never moves
        // back. DW $ then writes the location that resulted.
        case 4: return "\tORG " + Number(choices, 2 + static_cast<unsigned>(choices.Pick(14))) + "\n\tDB 1\n\tDW $\n";
        // The byte 2 after END shows in the image whether the reader went on past it.
        case 5: return "\tDB 1\n\tEND" + std::string(Chance(choices, 2) ? " here" : "") + "\n\tDB 2\n";
        case 0: return "\tIF " + Value8(choices) + "\n\tDB 1\n\tENDIF\n";
        // The branches write different bytes, so the image tells which one was taken.
        case 1: return "\tif " + Value8(choices) + "\n\tdb 1\n\telse\n\tdb 2\n\tendif\n";
        case 2: return "\tREPT 2\n\tNOP\n\tENDM\n";
        default: return "\tCOND " + Value8(choices) + "\n\tDB 1\n\tENDC\n";
    }
}

}  // namespace

std::string GenerateStatement(Choices& choices) {
    // Of 20 picks, ten are instructions, four data, two definitions, three labelled statements and
    // one a block or directive from Conditional. The result can span several lines, each ended by
    // a line feed.
    switch (choices.Pick(20)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        // The TAB keeps the mnemonic out of column 1, where it could be taken for a label; the
        // last layout of Labelled leaves it there.
        case 9: return "\t" + Spelt(choices, Instruction(choices)) + "\n";
        case 10:
        case 11:
        case 12:
        case 13: return "\t" + Spelt(choices, DataStatement(choices)) + "\n";
        case 14:
        case 15: return Definition(choices);
        case 16:
        case 17:
        case 18: return Labelled(choices);
        default: return Conditional(choices);
    }
}

}  // namespace vexa::test
