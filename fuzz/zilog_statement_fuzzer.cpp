// Statements of the differential tests' generator, chosen by the fuzz input
// and translated with and without "/x": every run must end in order, and a
// translation without an error mark goes back through Z80_ZILOG, which must
// end in order too. Whether they are the bytes of the source needs the real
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
        // Back through Z80_ZILOG: the run ends in order, and every line it
        // cannot write faithfully (a number that is none in VEXA, left for
        // the assembler to refuse) is marked, never dropped.
        const vexa::test::BackTranslation back = vexa::test::VexaToZilog(translation.output);
        if (!back.unknownLines.empty() && back.unknownLines.front().rfind("^ ", 0) != 0) {
            std::fprintf(stderr, "--- source ---\n%s--- Z80_ZILOG said ---\n%s\n", source.c_str(),
                         back.unknownLines.front().c_str());
        }
        vexa::fuzz::Require(back.unknownLines.empty() || back.unknownLines.front().rfind("^ ", 0) == 0,
                            "Z80_ZILOG translates an unmarked translation, or marks its lines", translation.run);
    }
    return 0;
}
