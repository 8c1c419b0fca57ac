// The steps of a run that both command lines share, once the files are open
// and the pre-set answers are in place.
#pragma once

#include "disasm/run_context.h"

namespace vexa::disasm {

// The banner, the dialogue and the header of the output.
void SetUpRun(DisassemblyRun& run);
// Closes what is open; false when closing the output failed.
bool CloseFiles(DisassemblyRun& run);

}  // namespace vexa::disasm
