// Back-translation for the round-trip tests: VEXA source as Z80_VEXA writes
// it, turned into the Zilog syntax that the GNU assembler for Z80 reads, and
// a runner for that assembler, so that a test can compare the bytes of a
// source with the bytes of its translation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::test {

struct BackTranslation {
    std::string zilog;                       // one line per statement, "\n" ends
    std::vector<std::string> unknownLines;   // VEXA lines it has no Zilog form for
};

// Names come back in upper case (VEXA output upper-cases the names in
// operands); "?" in a name becomes "Q_", which the assembler takes.
BackTranslation VexaToZilog(std::string_view vexa);

// The GNU assembler for Z80 and its objcopy, when installed.
struct GnuAssembler {
    std::string assembler;  // path or command name of z80-unknown-coff-as
    std::string objcopy;
};
std::optional<GnuAssembler> FindGnuAssembler();

struct Assembly {
    bool ok = false;
    std::string bytes;     // the raw image of the text section
    std::string messages;  // what the assembler said
};
// Assembles a source; `z180` selects the HD64180 instruction set.
Assembly Assemble(const GnuAssembler& tools, std::string_view source, bool z180);

}  // namespace vexa::test
