// Names the three programs for the robustness suites, which run each of them
// through the shared in-memory runner on whatever they are fed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "disasm/disassembler.h"
#include "tests/support/in_memory_run.h"
#include "tests/support/output_lines.h"
#include "translate/dialect/dialect_translator.h"
#include "translate/zilog/zilog_translator.h"

namespace vexa::robustness {

using testing::EveryLineEndsWithCrLf;
using testing::Lines;
using testing::RunResult;

enum class Program { Disassembler, Zilog, Dialect };

// The switch has no default, so the empty string is returned only for a value outside the
// enumerators.
inline const char* ProgramName(Program program) {
    switch (program) {
        case Program::Disassembler: return "Z80_VEXADIS";
        case Program::Zilog: return "Z80_VEXA";
        case Program::Dialect: return "Z80_NUMO";
    }
    return "";
}

// An unknown value gives a null pointer, and RunInMemory calls what it is given without a check,
// so a new enumerator needs its case here.
inline testing::RunFunction RunFunctionOf(Program program) {
    switch (program) {
        case Program::Disassembler: return disasm::RunDisassembler;
        case Program::Zilog: return zilog::RunZilogTranslator;
        case Program::Dialect: return RunDialectTranslator;
    }
    return nullptr;
}

// The translator tests loop over this list, so a program added here must accept the same arguments
// and give the same messages as the others.
constexpr Program kTranslators[] = {Program::Zilog, Program::Dialect};

// What is typed is the whole of standard input; the default empty text means that input ends at
// the first prompt.
inline RunResult RunProgram(Program program, MemoryFileSystem& files, const std::vector<std::string>& arguments,
                            const std::string& typed = "") {
    return testing::RunInMemory(RunFunctionOf(program), arguments, typed, files);
}

inline bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace vexa::robustness
