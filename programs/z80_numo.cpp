// Z80_NUMO: translates VEXA source from the LOAD dialect into the MOVE dialect.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/unix_front_end.h"
#include "translate/dialect/dialect_translator.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    vexa::StandardStreams streams{std::cin, std::cout, std::cerr, ::isatty(2) == 1};
    vexa::DiskFileSystem files;
    return vexa::RunTranslatorProgram(vexa::dialectProgram, arguments, streams, files);
}
