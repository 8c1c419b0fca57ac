// The disassembler over arbitrary command lines and typed answers (names,
// "/L", "/O", "/D" and "/C:" anywhere, lines longer than 255 characters).
// Input: the arguments one per line, a NUL, then standard input.
#include <cstdint>

#include "command_line_check.h"
#include "disasm/disassembler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexa::fuzz;
    const CommandLineInput input = SplitCommandLine(data, size);
    vexa::MemoryFileSystem files;
    PrepareFiles(files);
    const auto before = Snapshot(files);
    const RunOutcome run = RunInMemory(vexa::disasm::RunDisassembler, input.arguments, input.typed, files);
    Require(run.status == 0 || run.status == 1 || run.status == 2, "exit status 0, 1 or 2", run);
    if (run.status == 0) {
        Require(run.console.find("\nLines") != std::string::npos, "a finished run shows its counts", run);
    }
    CheckFiles(files, before, run);
    return 0;
}
