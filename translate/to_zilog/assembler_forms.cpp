// The forms of each assembler, as tried against the assemblers themselves.
#include "assembler_forms.h"

#include <algorithm>
#include <iterator>

namespace vexa::to_zilog {

namespace {

// Looks up how each supported assembler spells its directives and what it accepts, from one
// constant row per assembler. The command line's name leads to a row through FindAssembler, and an
// already chosen target through FormsOf.
constexpr AssemblerForms formsTable[] = {
    {TargetAssembler::Gnu, "gas", true, "DEFL", "==", ".if", ".else", ".endif", false, "", "", ".include", ".balign",
     "_Q_", true, false, false, false, true},
    {TargetAssembler::Pasmo, "pasmo", false, "DEFL", "=", "IF", "ELSE", "ENDIF", true, "MACRO", "ENDM", "INCLUDE", "",
     "?", false, false, true, false, false},
    {TargetAssembler::Z80asm, "z80asm", false, "", "==", "if", "else", "endif", true, "macro", "endm", "include", "",
     "_Q_", false, true, false, true, true},
};
static_assert(std::size(formsTable) == 3);

}  // namespace

const AssemblerForms* FindAssembler(std::string_view name) {
    const auto row = std::find_if(std::begin(formsTable), std::end(formsTable),
                                  [name](const AssemblerForms& forms) { return forms.name == name; });
    // The pointer refers to the constant table, so it stays valid and must not be freed. The match
    // is exact, case included.
    return row == std::end(formsTable) ? nullptr : row;
}

const AssemblerForms& FormsOf(TargetAssembler target) {
    // The result is not compared with the end, so a new enumerator needs its row first.
    return *std::find_if(std::begin(formsTable), std::end(formsTable),
                         [target](const AssemblerForms& forms) { return forms.target == target; });
}

// Written by hand: change it together with the names in the table.
std::string_view AssemblerChoices() { return "gas|pasmo|z80asm"; }

}  // namespace vexa::to_zilog
