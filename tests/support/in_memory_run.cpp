/*
 * Runs a program function against string streams and a file system owned by the caller, then
 * collects what it wrote. The streams live only for one call, while the files stay, so a caller
 * can prepare them before a run and inspect them afterwards.
 */
#include "tests/support/in_memory_run.h"

#include <sstream>

namespace vexa::testing {

RunResult RunInMemory(RunFunction run, const std::vector<std::string>& arguments, std::string_view typed,
                      MemoryFileSystem& files) {
    std::istringstream in{std::string(typed)};
    std::ostringstream out;
    Console console(in, out);
    // The file system may hold files created by earlier runs; only a longer list means that this
    // run created one.
    const std::size_t createdBefore = files.Created().size();
    RunResult result;
    result.status = run(arguments, console, files);
    result.console = out.str();
    if (files.Created().size() > createdBefore) {
        result.outputName = files.Created().back();
        result.output = files.Contents(result.outputName);
    }
    return result;
}

ProgramResult RunProgramInMemory(const ProgramFunction& program, const std::vector<std::string>& arguments,
                                 std::string_view typed, MemoryFileSystem& files) {
    std::istringstream in{std::string(typed)};
    std::ostringstream out;
    std::ostringstream err;
    StandardStreams streams{in, out, err, false};
    ProgramResult result;
    result.status = program(arguments, streams, files);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Any run of white space separates, and quotes do not group: a "b c" gives three arguments.
std::vector<std::string> Arguments(std::string_view commandLine) {
    std::vector<std::string> arguments;
    std::istringstream words{std::string(commandLine)};
    for (std::string word; words >> word;) arguments.push_back(word);
    return arguments;
}

}  // namespace vexa::testing
