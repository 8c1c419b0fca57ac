// Everything one disassembler run needs, handed to every operation.
#pragma once

#include <memory>
#include <string>

#include "common/bounded_text.h"
#include "common/console.h"
#include "common/file_system.h"
#include "common/text_file.h"
#include "disasm/areas.h"
#include "disasm/line_output.h"
#include "disasm/run_options.h"
#include "disasm/symbol_table.h"

namespace vexa::disasm {

struct RunContext {
    RunContext(Console& c, FileSystem& f) : console(c), files(f) {}

    Console& console;
    FileSystem& files;

    RunOptions options;
    CommandEntries entries;
    BoundedText commandLine{255};
    // The code file's name (with ".BIN"), kept for the second pass.
    BoundedText inputName{255};
    // First the code file's name, then the output's.
    BoundedText fileName{60};
    std::unique_ptr<TextWriter> output;

    LineRecord line;
    CodeReader reader;
    long long lineCount = 0;
    int starCountdown = 0;
    BoundedText hexText{20};

    SymbolTable symbols;
    AreaTree areas;
};

}  // namespace vexa::disasm
