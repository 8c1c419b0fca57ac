// Z80_NUMO: translates VEXA source from the LOAD dialect into the MOVE dialect.
#include <iostream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "translate/dialect/dialect_translator.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    vexa::Console console(std::cin, std::cout);
    vexa::DiskFileSystem files;
    return vexa::RunDialectTranslator(arguments, console, files);
}
