// Data lines of the second pass: text strings, byte lists and fills.
#pragma once

namespace vexa::disasm {

struct RunContext;

void WriteDataLine(RunContext& run);

}  // namespace vexa::disasm
