// The Zilog translator as its entry point runs it, over arbitrary command
// lines: the choice between the two command lines, and the Unix-style one
// with its options, paths, standard input and output. Input: the arguments
// one per line, a NUL, then standard input.
#include <cstdint>

#include "command_line_check.h"
#include "translate/zilog/zilog_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::CheckProgramCommandLine(
        [](const std::vector<std::string>& arguments, vexa::StandardStreams& streams, vexa::FileSystem& files) {
            return vexa::RunTranslatorProgram(vexa::zilog::zilogProgram, arguments, streams, files);
        },
        data, size);
    return 0;
}
