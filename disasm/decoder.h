// Decodes the instruction at the current address of the code file into the
// fields of the line record, naming every operand value through the symbol
// table.
#pragma once

#include "common/bounded_text.h"

namespace vexa::disasm {

struct RunContext;

void DecodeInstruction(RunContext& run);
void DecodeCbPage(RunContext& run);
// indexFlag: 0 for IX (prefix DD), 4 for IY (prefix FD).
void DecodeIndexPage(RunContext& run, int indexFlag);
void DecodeEdPage(RunContext& run);
// The first n bytes of the line (only those actually read) as a ".8" line.
void DataBytesLine(RunContext& run, int n);

BoundedText ImmediateOperand(RunContext& run);
BoundedText PortOperand(RunContext& run);
BoundedText IndexOperand(RunContext& run, int indexFlag);
BoundedText RelativeOperand(RunContext& run);

}  // namespace vexa::disasm
