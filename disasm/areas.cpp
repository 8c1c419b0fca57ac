#include "disasm/areas.h"

#include "disasm/run_context.h"
#include "disasm/symbol_table.h"

namespace vexa::disasm {

namespace {

bool InImage(const RunOptions& options, std::uint32_t value) {
    return value >= options.startAddress && value < options.endAddress;
}

}  // namespace

void EndOfFirstPass(RunContext& run) {
    SymbolTable& table = run.symbols;
    // 16-bit immediates that point into the image become "T_" labels.
    for (int e = table.First(SymbolClass::Address); e != kNoEntry; e = table.Entry(e).next) {
        SymbolEntry& entry = table.Entry(e);
        if ((entry.kind & KindImmediate) != 0 && InImage(run.options, entry.value)) entry.marks |= MarkInImage;
    }
}

}  // namespace vexa::disasm
