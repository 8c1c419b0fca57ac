// Z80_VEXADIS: disassembles a raw memory image into VEXA source or a listing.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/unix_front_end.h"
#include "disasm/unix_command_line.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    vexa::StandardStreams streams{std::cin, std::cout, std::cerr, ::isatty(2) == 1};
    vexa::DiskFileSystem files;
    return vexa::disasm::RunDisassemblerProgram(arguments, streams, files);
}
