// Statements of the differential tests' generator, chosen by the fuzz input
// and translated with and without "/x": every run must end in order, and a
// translation without an error mark must be VEXA that the back-translator
// has a Zilog form for on every line, so that it can be assembled and its
// bytes compared. Whether they are the bytes of the source needs the real
// assemblers, as processes: the differential test does that in CTest.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/vexa_to_zilog.h"
#include "tests/support/zilog_statements.h"
#include "translate/zilog/zilog_translator.h"
#include "translation_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::test::ByteChoices choices(data, size);
    std::string source(vexa::test::TranslatorPrelude());
    constexpr int kStatements = 8;
    for (int i = 0; i < kStatements && !choices.Exhausted(); ++i) source += vexa::test::GenerateStatement(choices);
    for (const bool extended : {false, true}) {
        const auto translation =
            vexa::fuzz::CheckedTranslation(vexa::zilog::RunZilogTranslator, source, 0, false, extended);
        // Marked: the report line counts errors.
        const std::string& console = translation.run.console;
        if (console.find("\nSource lines / errors: " + std::to_string(vexa::fuzz::CountLines(source)) + " / 0\n") ==
            std::string::npos) {
            continue;
        }
        const vexa::test::BackTranslation back = vexa::test::VexaToZilog(translation.output);
        if (!back.unknownLines.empty()) {
            std::fprintf(stderr, "--- source ---\n%s--- no Zilog form for ---\n%s\n", source.c_str(),
                         back.unknownLines.front().c_str());
        }
        vexa::fuzz::Require(back.unknownLines.empty(), "an unmarked translation has a Zilog form on every line",
                            translation.run);
    }
    return 0;
}
