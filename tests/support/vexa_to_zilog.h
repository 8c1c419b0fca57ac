// For the round-trip tests: VEXA source turned into Zilog mnemonics by
// Z80_ZILOG in memory, and a runner for the GNU assembler, so that a test can
// compare the bytes of a source with the bytes of its translation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::test {

struct BackTranslation {
    std::string zilog;                       // Z80_ZILOG's output, "\n" ends each line
    std::vector<std::string> unknownLines;   // the lines it marked: no faithful Zilog form
};

// VEXA source through Z80_ZILOG, run in memory, for one assembler ("gas",
// "pasmo", "z80asm").
BackTranslation VexaToZilog(std::string_view vexa, std::string_view assembler = "gas");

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
