// Before the passes, when the user told more than the dialogue asks: the
// image read into memory (from bytes or from HEX records), the control file
// read and checked, and the image planned.
#pragma once

#include <string>

#include "disasm/run_context.h"

namespace vexa::disasm {

// A note on what the run does not use: on the console, and kept for the
// Unix-style command line, which shows it on standard error.
void ShowNote(DisassemblyRun& run, const std::string& note);

// Whether the run plans its image before the passes.
bool PlansImage(const RunOptions& options);

// Reads, checks and plans, after the dialogue; fatal (before any line is
// kept) when the HEX records or the control file cannot be used.
void PrepareImage(DisassemblyRun& run);

}  // namespace vexa::disasm
