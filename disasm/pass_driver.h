// The passes over the code file: the only code that moves the reader and
// decides between an instruction and a data line.
#pragma once

#include "disasm/run_context.h"

namespace vexa::disasm {

// The first pass (not in the debugger mode), the analysis between the
// passes, the second pass, the symbol list and the end lines.
void RunPasses(DisassemblyRun& run);
// The first pass and the analysis between the passes: the symbols, the
// image's bounds and the areas.
void RunFirstPass(DisassemblyRun& run);

}  // namespace vexa::disasm
