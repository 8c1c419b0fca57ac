// The Zilog suites' runs of Z80_VEXA, through the shared in-memory runner.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "tests/support/in_memory_run.h"
#include "translate/zilog/zilog_translator.h"

namespace vexa::zilog {

using Translation = vexa::testing::RunResult;

// T.INP translated to T.OUT; `options` follow the two names.
inline Translation TranslateSource(std::string_view source, const std::vector<std::string>& options = {}) {
    MemoryFileSystem files;
    files.AddFile("T.INP", std::string(source));
    std::vector<std::string> arguments{"t", "t"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return vexa::testing::RunInMemory(RunZilogTranslator, arguments, "", files);
}

// The errors the run counted, from its report line; -1 without one. (The
// console also shows the erroneous lines, which may hold anything.)
inline int ErrorCount(const Translation& translation) {
    constexpr std::string_view kReport = "\nSource lines / errors: ";
    const std::size_t report = translation.console.rfind(kReport);
    if (report == std::string::npos) return -1;
    const std::size_t errors = translation.console.find(" / ", report + kReport.size());
    return errors == std::string::npos ? -1 : std::atoi(translation.console.c_str() + errors + 3);
}

// A source and the output lines that its translation must give.
struct LineCase {
    std::string_view source;
    std::string_view output;  // the lines after the header, "\n" each
};

// The output lines after the header line, each ended by "\n".
inline std::string Lines(std::string_view source, const std::vector<std::string>& options = {}) {
    std::string output = TranslateSource(source, options).output;
    constexpr std::string_view header = "\t.PROC\tZ80\r\n";
    if (output.compare(0, header.size(), header) != 0) return "no header: " + output;
    output.erase(0, header.size());
    std::string lines;
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n') continue;
        lines.push_back(output[i]);
    }
    return lines;
}

}  // namespace vexa::zilog
