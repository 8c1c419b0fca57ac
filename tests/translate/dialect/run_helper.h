// The dialect suites' runs of Z80_NUMO, through the shared in-memory runner.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "tests/support/in_memory_run.h"
#include "tests/support/output_lines.h"
#include "translate/dialect/dialect_translator.h"

namespace vexa::dialect {

using vexa::testing::CrLf;
using vexa::testing::RunResult;

inline RunResult RunOn(MemoryFileSystem& files, const std::vector<std::string>& arguments, std::string_view typed = "") {
    return vexa::testing::RunInMemory(RunDialectTranslator, arguments, typed, files);
}

// Translates a whole source given as LF-separated lines: IN.INP to OUT.OUT.
inline RunResult Translate(const std::string& source) {
    MemoryFileSystem files;
    files.AddFile("IN.INP", source);
    return RunOn(files, {"in", "out"});
}

}  // namespace vexa::dialect
