/*
 * Runs the disassembler on an in-memory file system and string streams, and returns what it wrote
 * as plain values. Single decoding sets up the run state by hand, in the order table, reader,
 * decoder, line assembly, while a whole run passes split arguments to the program's entry
 * function. The whole-run form that takes an image stores it and hands over to the form that takes
 * a prepared file system.
 */
#include "test_support.h"

#include <algorithm>

#include "disasm/decoder.h"
#include "disasm/line_output.h"
#include "disasm/run_options.h"
#include "disasm/symbol_table.h"

namespace vexa::disasm::testing {

Decoded DecodeOne(const std::vector<std::uint8_t>& bytes, const DecodeSetting& setting) {
    std::istringstream in;
    std::ostringstream out;
    Console console(in, out);
    MemoryFileSystem files;
    files.AddFile("IMAGE.BIN", Bytes(bytes));
    RunContext run(console, files);
    RunOptions& options = run.options;
    options.is8080 = setting.processor == 'I';
    options.isHD64180 = setting.processor == 'H';
    options.io16 = setting.io16;
    options.debuggerMode = setting.debuggerMode;
    options.startAddress = setting.address;
    options.secondPass = true;
    CreateSymbolTable(run);
    // The scratch entry is added after the table has been created, and only for debugger mode.
    if (setting.debuggerMode) CreateScratchEntry(run);
    run.reader.file = std::make_unique<ByteReader>(files.OpenRead("IMAGE.BIN"));
    // The reader and the line both start at the chosen address, so that relative targets and the
    // line's own address agree.
    run.reader.currentAddress = setting.address;
    run.line.lineAddress = setting.address;
    DecodeInstruction(run);
    AssembleLine(run);
    Decoded decoded;
    decoded.length = run.line.byteCount;
    decoded.text = run.line.lineText.Str();
    std::replace(decoded.text.begin(), decoded.text.end(), '\t', '|');
    decoded.console = out.str();
    return decoded;
}

RunResult RunWhole(const std::string& commandLine, MemoryFileSystem& files, const std::string& input) {
    std::vector<std::string> arguments;
    std::istringstream words(commandLine);
    for (std::string word; words >> word;) arguments.push_back(word);
    std::istringstream in(input);
    std::ostringstream out;
    Console console(in, out);
    // The caller's file system may already list created files, so a growing count is what shows
    // that this run made one.
    const std::size_t createdBefore = files.Created().size();
    RunResult result;
    result.status = RunDisassembler(arguments, console, files);
    result.console = out.str();
    if (files.Created().size() > createdBefore) {
        result.outputName = files.Created().back();
        // Read even when the status reports a failure, so partial output can be examined.
        result.output = files.Contents(result.outputName);
    }
    return result;
}

RunResult RunWhole(const std::string& commandLine, const std::string& image, const std::string& input,
                   const std::string& imageName) {
    MemoryFileSystem files;
    files.AddFile(imageName, image);
    return RunWhole(commandLine, files, input);
}

std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final CR LF leaves `start` at the end and adds no empty line, while an empty line in the
    // middle is kept: "a\r\n\r\n" gives "a" and "".
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace vexa::disasm::testing
