// The disassembler as its entry point runs it, over arbitrary command lines:
// the choice between the two command lines, and the Unix-style one with its
// options, paths, standard input and output. Input: the arguments one per
// line, a NUL, then standard input.
#include <cstdint>

#include "command_line_check.h"
#include "disasm/unix_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::CheckProgramCommandLine(vexa::disasm::RunDisassemblerProgram, data, size);
    return 0;
}
