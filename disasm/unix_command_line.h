// The disassembler's two command lines: the Unix-style one (options with
// defaults, paths as given, standard input and output) and the classic one
// of run_options.h, and the help text that describes both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "common/unix_front_end.h"
#include "disasm/processor.h"

namespace vexa::disasm {

// The settings of a run started from the Unix-style command line.
struct DisassemblerSettings {
    std::string image;         // a path, or FileSystem::kStandardStream
    std::string output{FileSystem::kStandardStream};
    Processor processor = Processor::Z80;
    bool io16 = false;
    std::uint16_t start = 0;
    bool areas = false;
    bool debugger = false;
    bool listing = false;
    bool interactive = false;  // ask the questions instead
    bool quiet = false;
    // The console text of the passes (analysis, warnings, counts) on standard error.
    bool verbose = false;
    bool crlf = false;
    std::string controlFile;   // empty: none
    std::vector<std::uint16_t> entries;
    bool deep = false;
    bool why = false;
    bool undocumented = false;
    std::string writeControl;  // empty: none
    bool hex = false;
    std::uint32_t numbersBelow = 0;  // 16-bit immediates below it are numbers
    bool crossReferences = false;
    std::string pageFile;            // the page to browse; empty: none
    bool zilogSyntax = false;        // --syntax zilog: through Z80_ZILOG's translation
    std::string assembler;           // --for: the assembler it writes for; empty: the default
};

// An address as 0x100, 100h, $100, 16'100 or decimal; nothing when the text
// is no such number or exceeds 16 bits.
std::optional<std::uint16_t> ParseAddress(std::string_view text);

// The whole program: picks the command line by its first argument.
int RunDisassemblerProgram(const std::vector<std::string>& arguments, StandardStreams& streams, FileSystem& files);

// A run with settings built by the Unix-style command line.
int RunDisassembler(const DisassemblerSettings& settings, StandardStreams& streams, FileSystem& files);

}  // namespace vexa::disasm
