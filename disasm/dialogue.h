// The set-up dialogue on the console: each question takes the next pre-set
// answer, or a line of the console when there is none.
#pragma once

#include "common/console.h"
#include "disasm/run_options.h"

namespace vexa::disasm {

// Prints the ten pre-set answers ("/D").
void ShowEntries(const CommandEntries& entries, Console& console);

// Asks the processor, the I/O width, the start address and the modes, and
// sets them in `options`; ends with the reminder of the command line options.
void AskQuestions(Console& console, CommandEntries& entries, RunOptions& options);

}  // namespace vexa::disasm
