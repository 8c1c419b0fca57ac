// The Zilog translator over arbitrary command lines and typed answers (names,
// "/D" anywhere, lines longer than 255 characters, standard input that ends
// at any prompt). Input: the arguments one per line, a NUL, then standard
// input.
#include <cstdint>

#include "command_line_check.h"
#include "translate/zilog/zilog_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::CheckTranslatorCommandLine(vexa::zilog::RunZilogTranslator, data, size);
    return 0;
}
