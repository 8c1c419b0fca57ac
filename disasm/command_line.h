// The classic command line, NAME [OUT/L | OUT/O] [/D] [/F:CTL] [/W:CTL] [/A]
// [/E] [/H] [/R] [/U] [/P:PAGE] [/C:a,b,...]: the code
// file, the output, and the answers pre-set for the dialogue.
#pragma once

#include <string>
#include <vector>

#include "common/bounded_text.h"
#include "disasm/run_options.h"

namespace vexa::disasm {

struct CommandLine {
    // NAME.BIN
    BoundedText codeFile{60};
    BoundedText outputFile{60};
    bool listing = false;
    // "/D": the pre-set answers are shown at start-up.
    bool showEntries = false;
    // "/F:NAME": the control file NAME.CTL; "/A": the deeper analysis;
    // "/H": the code file holds Intel HEX records (NAME.HEX); "/E": say why
    // each program area is one.
    std::string controlFile;
    bool deepAnalysis = false;
    bool hexInput = false;
    bool why = false;
    // "/R": the cross-references; "/P:NAME": the page to browse, NAME.HTM.
    bool crossReferences = false;
    std::string pageFile;
    // "/U": undocumented instructions are named in a comment.
    bool undocumented = false;
    // "/W:NAME": the control file NAME.CTL of what the analysis decided.
    std::string writeControl;
    CommandEntries entries;
};

// Arguments without the program name, joined and upper-cased; fatal when
// they are empty.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace vexa::disasm
