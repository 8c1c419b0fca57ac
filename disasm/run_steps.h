// The steps of a run that both command lines share: the files, then, once
// the pre-set answers are in place, the set-up and the end.
#pragma once

#include <string_view>

#include "disasm/run_context.h"

namespace vexa::disasm {

// Opens the code file and creates the output; fatal when either cannot be,
// or when the output would replace a file the run reads (the code file, the
// control file of the options). The messages' details say why. The page to
// browse, when the options ask for one, is created too, under the same rules.
void OpenRunFiles(DisassemblyRun& run, std::string_view input, std::string_view output);

// The banner, the dialogue and the header of the output.
void SetUpRun(DisassemblyRun& run);
// Writes the control file of what the analysis decided, when asked to.
void WriteControlOutput(DisassemblyRun& run);
// Drops the outputs of a run that failed: their previous files stay.
void DiscardOutputs(DisassemblyRun& run);
// Closes what is open; false when closing an output failed.
bool CloseFiles(DisassemblyRun& run);

}  // namespace vexa::disasm
