// The definitions, after the second pass, of the used symbols that no label
// line defines.
#pragma once

#include "disasm/symbol_table.h"

namespace vexa::disasm {

void WriteSymbolList(RunContext& run);
void WriteEquates(RunContext& run, SymbolClass cls, bool signedValues);

}  // namespace vexa::disasm
