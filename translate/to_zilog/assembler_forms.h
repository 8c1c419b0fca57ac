// The Zilog-syntax assemblers that Z80_ZILOG writes for, and the forms that
// each of them takes: one row per assembler, asked by the translation.
#pragma once

#include <optional>
#include <string_view>

namespace vexa::to_zilog {

enum class TargetAssembler { Gnu, Pasmo, Z80asm };

struct AssemblerForms {
    TargetAssembler target;
    std::string_view name;  // as --for names it
    // It knows the HD64180's instructions (the GNU assembler with
    // -march=z180); the others get their bytes, the instruction in a comment.
    bool knowsHd64180;
    // A name defined again and again (VEXA "=="); empty: none.
    std::string_view redefinition;
    // Equality in a condition.
    std::string_view equality;
    std::string_view ifWord;
    std::string_view elseWord;
    std::string_view endifWord;
    // A macro is defined with its name in front of the word, and its
    // parameters are named in the body as written (the GNU assembler wants a
    // backslash before each: not written).
    bool macros;
    std::string_view macroWord;
    std::string_view endMacroWord;
    std::string_view includeWord;
    std::string_view alignWord;  // empty: none
    // "?" in a VEXA name becomes this (it keeps "?" where it can).
    std::string_view questionMark;
    // A label whose name is a register or condition of the Zilog syntax,
    // "END" and the like cannot be written: these are refused.
    bool caseSensitive;
    // It reads a register name at the start of a name ("A_100" as A, then
    // junk) unless a sign stands before it: "+A_100".
    bool signBeforeName;
    // It takes an index displacement as a byte from 0 to 255 only: one that
    // names a value is written "(d) MOD 256".
    bool byteDisplacement;
    // Its ORG moves the address only, without filling the gap in the
    // image: the gap is filled with zeros before it, as the others do.
    bool orgLeavesGap;
    // It knows "IN F,(C)", the input that sets the flags only.
    bool knowsInFlags;
};

// The row of an assembler by its --for name, or nothing.
const AssemblerForms* FindAssembler(std::string_view name);
const AssemblerForms& FormsOf(TargetAssembler target);

// The assembler written for when none is chosen: z80asm's form is the one
// that the most of them read (the GNU assembler too; pasmo refuses a
// negative index displacement that a name gives, loudly).
constexpr TargetAssembler kDefaultAssembler = TargetAssembler::Z80asm;

// The names --for takes, for the help text and messages: "gas|pasmo|z80asm".
std::string_view AssemblerChoices();

}  // namespace vexa::to_zilog
