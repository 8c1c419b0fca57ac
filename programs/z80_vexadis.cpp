// Z80_VEXADIS: disassembles a raw memory image into VEXA source or a listing.
#include <iostream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "disasm/disassembler.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    vexa::Console console(std::cin, std::cout);
    vexa::DiskFileSystem files;
    return vexa::disasm::RunDisassembler(arguments, console, files);
}
