/*
 * Runs the disassembler on in-memory input at two depths. DecodeOne takes one instruction through
 * decoding, spelling and line assembly, with its own console and symbol table on each call, so no
 * label carries over to the next. The RunImage overloads run the whole program instead; the one
 * given image bytes stores them in a new file system and hands over to the other. Body cuts a
 * run's output down to the part tests compare.
 */
#include "decode_line.h"

#include <sstream>

#include "common/console.h"
#include "disasm/decoder.h"
#include "disasm/disassembler.h"
#include "disasm/instruction_line.h"
#include "disasm/output_line.h"

namespace vexa::disasm::testing {

// A letter other than 'I' or 'H' selects the Z80, without an error.
ProcessorSetting SettingOf(const DecodeSetting& setting) {
    ProcessorSetting processor;
    processor.processor = setting.processor == 'I'   ? Processor::I8080
                          : setting.processor == 'H' ? Processor::HD64180
                                                     : Processor::Z80;
    processor.io16 = setting.io16;
    return processor;
}

std::uint32_t PositionAfter(std::uint16_t address, int length) {
    const std::uint32_t after = address + static_cast<std::uint32_t>(length);
    // Only an end exactly at the top stays 65536; anything beyond wraps to 16 bits: 16'FFFD plus 3
    // gives 65536, 16'FFFE plus 3 gives 1.
    return after == 65536 ? after : static_cast<std::uint16_t>(after);
}

DecodedLine DecodeOne(const std::vector<std::uint8_t>& bytes, const DecodeSetting& setting) {
    std::istringstream in;
    std::ostringstream out;
    Console console(in, out);
    SymbolTable table;
    const LabelStyle style = setting.debuggerMode ? LabelStyle::Numbers : LabelStyle::Symbolic;
    SymbolRecorder recorder(table, console, style, Pass::Second);
    const Decoded decoded = Decode(bytes, setting.address, SettingOf(setting));
    LineRecord line;
    line.Clear(setting.address);
    SpellInstruction(decoded, bytes, PositionAfter(setting.address, decoded.length), recorder, style, line);
    BoundedText text;
    AssembleLine(line, false, text);
    DecodedLine result;
    result.length = decoded.length;
    result.text = vexa::testing::ShowTabs(text.View());
    result.console = out.str();
    return result;
}

RunResult RunImage(const std::string& commandLine, MemoryFileSystem& files, const std::string& input) {
    return vexa::testing::RunInMemory(RunDisassembler, vexa::testing::Arguments(commandLine), input, files);
}

RunResult RunImage(const std::string& commandLine, const std::string& image, const std::string& input,
                   const std::string& imageName) {
    MemoryFileSystem files;
    files.AddFile(imageName, image);
    return RunImage(commandLine, files, input);
}

// Copies by iterator range, so zero bytes are kept and do not end the string.
std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Body(const std::string& output) {
    // The output must contain ".LOC"; without it find returns npos and substr throws
    // std::out_of_range.
    std::string body = output.substr(output.find(".LOC"));
    body = body.substr(body.find('\n') + 1);
    std::string shown;
    for (const char c : body) {
        if (c != '\r') shown += c == '\t' ? '|' : c;
    }
    return shown;
}

}  // namespace vexa::disasm::testing
