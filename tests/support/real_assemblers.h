// The Zilog-syntax assemblers of the distribution that the differential
// tests compare the translator with: pasmo, z80asm and the GNU assembler for
// Z80. Each reads a source and gives its bytes, or refuses it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::test {

enum class AssemblerKind { Pasmo, Z80asm, Gnu };

struct RealAssembler {
    AssemblerKind kind;
    std::string name;     // as reports name it
    std::string command;  // the program
    std::string linker;   // the GNU assembler's linker; empty for the others
};

// The assemblers that are installed, in the order above.
std::vector<RealAssembler> FindRealAssemblers();

// The bytes that `source` assembles to, from address 0, or nothing when the
// assembler refuses it. `z180` selects the HD64180's instructions where the
// assembler knows them (the GNU assembler only).
std::optional<std::string> AssembleWith(const RealAssembler& assembler, std::string_view source, bool z180 = false);

}  // namespace vexa::test
