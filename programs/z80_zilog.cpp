// Z80_ZILOG: translates VEXA source into Zilog mnemonics for today's assemblers.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/unix_front_end.h"
#include "translate/to_zilog/to_zilog_translator.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // isatty(2) looks at descriptor 2, standard error, so the front end learns whether messages
    // reach a terminal even when standard output goes to a file or a pipe.
    vexa::StandardStreams streams{std::cin, std::cout, std::cerr, ::isatty(2) == 1};
    vexa::DiskFileSystem files;
    return vexa::RunTranslatorProgram(vexa::to_zilog::toZilogProgram, arguments, streams, files);
}
