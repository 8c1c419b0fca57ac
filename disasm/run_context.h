// The state of one disassembler run, held by the run and handed to the
// pass driver; the parts below them take values.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/bounded_text.h"
#include "common/console.h"
#include "common/file_system.h"
#include "common/text_file.h"
#include "disasm/analysis/areas.h"
#include "disasm/code_reader.h"
#include "disasm/analysis/image_plan.h"
#include "disasm/run_options.h"
#include "disasm/run_views.h"
#include "disasm/symbol_table.h"

namespace vexa::disasm {

struct DisassemblyRun {
    DisassemblyRun(Console& c, FileSystem& f) : console(c), files(f) {}

    Console& console;
    FileSystem& files;

    RunOptions options;
    CommandEntries entries;
    // The code file's name (with ".BIN"), kept for the second pass.
    BoundedText inputName{255};
    // First the code file's name, then the output's.
    BoundedText fileName{60};
    std::unique_ptr<TextWriter> output;
    // The page to browse, when asked for.
    std::unique_ptr<TextWriter> page;
    // The output's name as the run was given it.
    std::string outputName;
    // Kept when the cross-references or the page are asked for.
    std::unique_ptr<RunViews> views;
    // The output being created, as given: what a failure to create names.
    std::string creating;
    // The control file the run writes, if asked to.
    std::unique_ptr<TextWriter> controlOutput;
    CodeReader reader;

    SymbolTable symbols;
    // Set at the end of the first pass.
    ImageBounds image;
    AreaCursor areas;
    // When the image is planned before the passes: the image, which the
    // passes read from memory, and its plan.
    LoadedImage loadedImage;
    std::optional<ImagePlan> plan;
    // What the analysis between the passes reported on the console.
    std::string analysisReport;
    // The directives of the run's control file, which the plan was made from.
    std::vector<Directive> directives;
    // Notes on what the run does not use, as the console shows them.
    std::vector<std::string> notes;
};

}  // namespace vexa::disasm
