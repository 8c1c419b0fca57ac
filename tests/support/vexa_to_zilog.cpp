// VEXA through Z80_ZILOG in memory, and the runner for the GNU assembler.
#include "vexa_to_zilog.h"

#include "tests/support/in_memory_run.h"
#include "translate/to_zilog/to_zilog_translator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <unistd.h>

namespace vexa::test {

// The source goes in as an in-memory file, and "-" sends the translation to the standard output
// that the same file system keeps.
BackTranslation VexaToZilog(std::string_view vexa, std::string_view assembler) {
    MemoryFileSystem files;
    files.AddFile("in.asm", std::string(vexa));
    const testing::ProgramResult run = testing::RunProgramInMemory(
        [](const std::vector<std::string>& arguments, StandardStreams& streams, FileSystem& system) {
            return RunTranslatorProgram(to_zilog::toZilogProgram, arguments, streams, system);
        },
        {"--for", std::string(assembler), "-q", "in.asm", "-"}, "", files);
    BackTranslation result;
    result.zilog = files.StandardOutput();
    std::istringstream lines(result.zilog);
    for (std::string line; std::getline(lines, line);) {
        // A marker has its ^ in column 1. These lines stay in result.zilog as well.
        if (!line.empty() && line[0] == '^') result.unknownLines.push_back(line);
    }
    // A run that failed without marking a line would otherwise look like a faithful translation,
    // so its error text stands in for a marked line.
    if (run.status != 0 && result.unknownLines.empty()) result.unknownLines.push_back(run.err);
    return result;
}

std::optional<GnuAssembler> FindGnuAssembler() {
    for (const char* command : {"z80-unknown-coff-as", "z80-unknown-elf-as"}) {
        // command -v is built into the shell, hence std::system; status 0 means that the name was
        // found.
        const std::string probe = std::string("command -v ") + command + " >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) {
            std::string objcopy = command;
            // The final "as" gives way to the sibling tool's name: z80-unknown-coff-as becomes
            // z80-unknown-coff-objcopy.
            objcopy.replace(objcopy.size() - 2, 2, "objcopy");
            return GnuAssembler{command, objcopy};
        }
    }
    return std::nullopt;
}

Assembly Assemble(const GnuAssembler& tools, std::string_view source, bool z180) {
    namespace fs = std::filesystem;
    Assembly result;
    // The process number keeps test processes that run side by side apart. Calls within one
    // process share the folder, so they must follow one another.
    const fs::path directory = fs::temp_directory_path() / ("vexa_round_trip_" + std::to_string(::getpid()));
    fs::create_directories(directory);
    const fs::path input = directory / "source.s";
    const fs::path object = directory / "source.o";
    const fs::path image = directory / "source.bin";
    const fs::path messages = directory / "messages.txt";
    std::ofstream(input, std::ios::binary) << source;
    const std::string assemble = tools.assembler + (z180 ? " -march=z180+infc" : "") + " -o " + object.string() + " " +
                                 input.string() + " >" + messages.string() + " 2>&1";
    // Appends with >>, so that the assembler's own messages are kept.
    const std::string copy = tools.objcopy + " -O binary " + object.string() + " " + image.string() + " >>" +
                             messages.string() + " 2>&1";
    // After a failed assembly objcopy is not run, no image is written and bytes stays empty.
    result.ok = std::system(assemble.c_str()) == 0 && std::system(copy.c_str()) == 0;
    std::ostringstream bytes;
    bytes << std::ifstream(image, std::ios::binary).rdbuf();
    result.bytes = bytes.str();
    std::ostringstream said;
    said << std::ifstream(messages).rdbuf();
    result.messages = said.str();
    fs::remove_all(directory);
    return result;
}

}  // namespace vexa::test
