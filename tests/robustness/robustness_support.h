// Runs any of the three programs in-process on a file system in memory, and
// checks that hold for every run whatever it was fed.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "disasm/run_options.h"
#include "translate/dialect/dialect_translator.h"
#include "translate/zilog/zilog_translator.h"

namespace vexa::robustness {

enum class Program { Disassembler, Zilog, Dialect };

inline const char* ProgramName(Program program) {
    switch (program) {
        case Program::Disassembler: return "Z80_VEXADIS";
        case Program::Zilog: return "Z80_VEXA";
        case Program::Dialect: return "Z80_NUMO";
    }
    return "";
}

constexpr Program kTranslators[] = {Program::Zilog, Program::Dialect};

struct RunResult {
    int status = 0;
    std::string console;
};

inline RunResult RunProgram(Program program, MemoryFileSystem& files, const std::vector<std::string>& arguments,
                     const std::string& typed = "") {
    std::istringstream in(typed);
    std::ostringstream out;
    Console console(in, out);
    RunResult result;
    switch (program) {
        case Program::Disassembler: result.status = disasm::RunDisassembler(arguments, console, files); break;
        case Program::Zilog: result.status = zilog::RunZilogTranslator(arguments, console, files); break;
        case Program::Dialect: result.status = RunDialectTranslator(arguments, console, files); break;
    }
    result.console = out.str();
    return result;
}

inline bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Every line of an output text file ends with CR LF, the last one too.
inline bool EveryLineEndsWithCrLf(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    }
    return text.empty() || text.back() == '\n';
}

// The lines of an output text file, without their CR LF.
inline std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find("\r\n", begin);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(begin, end - begin));
        begin = end + 2;
    }
    return lines;
}

}  // namespace vexa::robustness
