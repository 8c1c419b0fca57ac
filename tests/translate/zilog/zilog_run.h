// The Zilog suites' runs of Z80_VEXA, through the shared in-memory runner.
#pragma once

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
