// Z80_VEXA: translates a Zilog-mnemonic source into VEXA source.
#include <iostream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "translate/zilog/zilog_translator.h"

int main(int argc, char** argv) {
    // This must run before any input or output on the standard streams; from here on, their output
    // and that of C stdio may interleave in any order.
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    vexa::Console console(std::cin, std::cout);
    vexa::DiskFileSystem files;
    return vexa::zilog::RunZilogTranslator(arguments, console, files);
}
