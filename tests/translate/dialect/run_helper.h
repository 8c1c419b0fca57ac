// Runs Z80_NUMO in-process: source text in, output file and console out.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "translate/dialect/dialect_translator.h"

namespace vexa::dialect {

struct RunResult {
    int status = 0;
    std::string console;
    std::string output;  // the output file, CR LF line ends
};

inline RunResult RunOn(MemoryFileSystem& files, const std::vector<std::string>& arguments,
                       const std::string& typed = "") {
    std::istringstream in(typed);
    std::ostringstream out;
    Console console(in, out);
    RunResult result;
    result.status = RunDialectTranslator(arguments, console, files);
    result.console = out.str();
    result.output = files.Contents("OUT.OUT");
    return result;
}

// Translates a whole source given as LF-separated lines.
inline RunResult Translate(const std::string& source) {
    MemoryFileSystem files;
    files.AddFile("IN.INP", source);
    return RunOn(files, {"in", "out"});
}

// The lines joined with CR LF, as the output file holds them.
inline std::string CrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace vexa::dialect
