// What a run keeps beside its text when the user asks for the
// cross-references or the page: who uses each label, and for every line of
// the second pass where it stands in the text and what its bytes became.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "disasm/cross_references.h"

namespace vexa::disasm {

struct DisassemblyRun;

// What a byte of the address space became, as the page's map shows it.
enum class ByteUse : std::uint8_t { Outside, Gap, Code, Data, Text, Fill, Count };

// An instruction or data line of the second pass.
struct LoggedLine {
    // Where the line begins in the output text.
    std::size_t offset = 0;
    std::uint16_t address = 0;
    std::uint8_t length = 0;
    ByteUse use = ByteUse::Code;
    // The first bytes of the line, as many as the page shows; `length` counts all.
    std::array<std::uint8_t, 16> bytes{};
};

struct RunViews {
    CrossReferences uses;
    std::vector<LoggedLine> lines;
};

// Whether the run keeps views: then its output is held in memory until the
// run ends (see FinishViews).
bool WantsViews(const DisassemblyRun& run);
// Holds the output and sets up the views; before the first line is written.
void StartViews(DisassemblyRun& run);
// After the last line: the output goes out, with the cross-references when
// asked, and the page is written.
void FinishViews(DisassemblyRun& run);

}  // namespace vexa::disasm
