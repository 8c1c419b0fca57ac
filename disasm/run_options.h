// The answers and flags of one disassembler run, and the answers pre-set on
// the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/bounded_text.h"
#include "disasm/processor.h"

namespace vexa::disasm {

struct RunOptions {
    // The .PROC and .PROCSET operands.
    BoundedText procName{60};
    BoundedText procSet{60};
    ProcessorSetting processor;
    std::uint16_t startAddress = 0;
    bool debuggerMode = false;
    bool disassembleAll = false;
    bool listing = false;
    bool showEntries = false;
    // In front of every line that the passes write: a listing's empty columns.
    BoundedText indent{20};

    // What the user tells beyond the dialogue: a control file, entry points,
    // the deeper analysis, a code file of Intel HEX records. Any of them has
    // the image planned before the passes.
    std::string controlFile;
    std::vector<std::uint16_t> entryPoints;
    bool deepAnalysis = false;
    bool hexInput = false;
    // A comment before every program area that says how it was found.
    bool why = false;
    // 16-bit immediates below this value are written as numbers, not labels
    // (0: none is).
    std::uint32_t numbersBelow = 0;
    // Every line that defines a label says which lines use it.
    bool crossReferences = false;
    // A page to browse (HTML) is written here too; empty: none.
    std::string pageFile;
    // The lines of undocumented instructions name them in a comment.
    bool undocumented = false;
    // Where the control file of what the analysis decided is written (empty:
    // nowhere); with area detection it has the image planned.
    std::string writeControl;
};

// The answers pre-set with "/C:".
struct CommandEntries {
    static constexpr int kCount = 10;
    static constexpr int kEntryCapacity = 15;
    std::vector<BoundedText> entry = std::vector<BoundedText>(kCount, BoundedText(kEntryCapacity));
    // Number (1-based) of the entry that the next question takes; 0 when the
    // command line has no "/C:".
    int nextEntry = 0;
};

// Exit statuses of a run.
constexpr int kExitOk = 0;
constexpr int kExitFatal = 1;          // a FATAL error, or the output could not be closed
constexpr int kExitRunFailure = 2;     // input/output failure, end of console input, no memory

}  // namespace vexa::disasm
