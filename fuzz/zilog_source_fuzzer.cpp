// The Zilog translator over arbitrary source text; its output is then fed to
// the dialect translator, which must take it as well. The first byte chooses
// "/D" (bit 0), "/X" (bit 1) and a file fault (see translation_check.h, bits
// 1-7 shifted); the rest is the source.
#include <cstdint>

#include "translate/dialect/dialect_translator.h"
#include "translate/zilog/zilog_translator.h"
#include "translation_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::InputBytes input(data, size);
    const std::uint8_t choice = input.Byte();
    const std::string source = input.Rest();
    const auto fault = static_cast<std::uint8_t>(choice & 0xFE);
    const auto translation =
        vexa::fuzz::CheckedTranslation(vexa::zilog::RunZilogTranslator, source, fault, (choice & 1) != 0, (choice & 2) != 0);
    if (fault < 64) vexa::fuzz::CheckedTranslation(vexa::RunDialectTranslator, translation.output, 0, false);
    return 0;
}
