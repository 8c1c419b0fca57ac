// The dialect translator over arbitrary command lines and typed answers (names,
// "/D" anywhere, lines longer than 255 characters, standard input that ends
// at any prompt). Input: the arguments one per line, a NUL, then standard
// input.
#include <cstdint>

#include "command_line_check.h"
#include "translate/dialect/dialect_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexa::fuzz;
    const CommandLineInput input = SplitCommandLine(data, size);
    vexa::MemoryFileSystem files;
    PrepareFiles(files);
    const auto before = Snapshot(files);
    const RunOutcome run = RunInMemory(vexa::RunDialectTranslator, input.arguments, input.typed, files);
    Require(run.status == 0 || run.status == 1, "exit status 0 or 1", run);
    if (run.status == 0 && !files.Created().empty()) {
        Require(run.console.find("\nSource lines / errors: ") != std::string::npos, "a finished run shows its counts", run);
    }
    if (run.status == 0 && files.Created().empty()) {
        Require(run.console.find("\nSource lines / errors: ") == std::string::npos, "a translation creates its output", run);
    }
    CheckFiles(files, before, run);
    return 0;
}
