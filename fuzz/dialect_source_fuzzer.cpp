// The dialect translator over arbitrary source text, then over its own
// output (marker lines included). The first byte chooses "/D" (bit 0) and a
// file fault (see translation_check.h); the rest is the source.
//
// Besides what every run must do, the output read again must keep or mark
// every line: a line that came out without a mark either comes out again as
// it was or is marked, since what it holds is MOVE dialect, never converted
// a second time.
#include <cstdint>
#include <string>

#include "tests/support/read_again_check.h"
#include "translate/dialect/dialect_translator.h"
#include "translate/frame/vexa_notation.h"
#include "translation_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::InputBytes input(data, size);
    const std::uint8_t choice = input.Byte();
    const std::string source = input.Rest();
    const auto fault = static_cast<std::uint8_t>(choice & 0xFE);
    const auto translation =
        vexa::fuzz::CheckedTranslation(vexa::RunDialectTranslator, source, fault, (choice & 1) != 0);
    if (fault < 64) {
        const auto again = vexa::fuzz::CheckedTranslation(vexa::RunDialectTranslator, translation.output, 0, false);
        const auto changed = vexa::testing::LinesChangedWithoutMark(translation.output, again.output,
                                                                    {vexa::kEndListLine, vexa::kStartLinePrefix});
        if (!changed.empty()) {
            std::fprintf(stderr, "first changed line: %s\n", changed.front().c_str());
            vexa::fuzz::Violated("the output read again keeps or marks every line", again.run);
        }
    }
    return 0;
}
