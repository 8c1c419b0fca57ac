// Whole in-memory runs of the Zilog translator for the tests.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "translate/zilog/zilog_translator.h"

namespace vexa::zilog {

struct Translation {
    int status = 0;
    std::string output;   // the output file, CR LF line ends
    std::string console;  // everything the run wrote to the console
};

// `arguments` follow the two names "t" "t" on the command line.
inline Translation TranslateSource(std::string_view source, const std::vector<std::string>& options = {}) {
    MemoryFileSystem files;
    files.AddFile("T.INP", std::string(source));
    std::istringstream in;
    std::ostringstream out;
    Console console(in, out);
    Translation result;
    std::vector<std::string> arguments{"t", "t"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    result.status = RunZilogTranslator(arguments, console, files);
    result.output = files.Contents("T.OUT");
    result.console = out.str();
    return result;
}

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
