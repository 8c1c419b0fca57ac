// Runs any of the three programs in-process: arguments, typed answers and a
// file system in memory in; status, console and the file created out. Used
// by every suite and by the fuzz targets.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "common/unix_front_end.h"

namespace vexa::testing {

// The run function of a program: arguments without the program name.
using RunFunction = int (*)(const std::vector<std::string>&, Console&, FileSystem&);

struct RunResult {
    int status = 0;
    std::string console;
    // The last file the run created ("" when none), and its contents.
    std::string outputName;
    std::string output;
};

RunResult RunInMemory(RunFunction run, const std::vector<std::string>& arguments, std::string_view typed,
                      MemoryFileSystem& files);

// A whole program as its entry point runs it (either command line), with
// standard input, output and error in memory; standard error is not a
// terminal.
using ProgramFunction = std::function<int(const std::vector<std::string>&, StandardStreams&, FileSystem&)>;

struct ProgramResult {
    int status = 0;
    std::string out;
    std::string err;
};

ProgramResult RunProgramInMemory(const ProgramFunction& program, const std::vector<std::string>& arguments,
                                 std::string_view typed, MemoryFileSystem& files);

// A command line split at blanks into arguments.
std::vector<std::string> Arguments(std::string_view commandLine);

}  // namespace vexa::testing
