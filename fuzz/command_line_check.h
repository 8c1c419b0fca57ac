// The file system that the command-line fuzz targets run on, and what every
// run over any command line and any typed answers must keep to.
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include "fuzz_support.h"

namespace vexa::fuzz {

// A few files and directories for names to hit: exact and differently cased
// names, a subdirectory, and directories standing where an output would go.
inline void PrepareFiles(MemoryFileSystem& files) {
    const std::string image("\x21\x00\x01\x7E\x23\xB7\x20\xFB\xC9", 9);
    const std::string source = "START:\tLD A,(HL)\n\tJR NZ,START\n\tRET\n";
    files.AddFile("PROG.BIN", image);
    files.AddFile("lower.bin", image);
    files.AddDirectory("DIR");
    files.AddFile("DIR/CODE.BIN", image);
    files.AddFile("DIR/TEXT.INP", source);
    files.AddFile("SRC.INP", source);
    files.AddFile("src.z80", source);
    files.AddFile("A", source);
    files.AddDirectory("OUT.ASM");
    files.AddDirectory("BUSY.OUT");
    // What a Unix user names: files in lower case, a control file, HEX records.
    files.AddFile("opense.rom", image);
    files.AddFile("t.vxl", "\tLOAD A,B\n");
    files.AddFile("my.ctl", "CODE 0 START\nDATA 8\n");
    files.AddFile("prog.hex", ":03000000210001DB\n:00000001FF\n");
}

inline std::map<std::string, std::string> Snapshot(const MemoryFileSystem& files) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : files.FileNames()) contents[name] = files.Contents(name);
    return contents;
}

// The files a run read were left as they were, and every file it wrote ends
// its lines with CR LF when the run ended with status 0.
inline void CheckFiles(const MemoryFileSystem& files, const std::map<std::string, std::string>& before,
                       const RunOutcome& run) {
    for (const std::string& opened : files.Opened()) {
        const auto& created = files.Created();
        Require(std::find(created.begin(), created.end(), opened) == created.end(),
                "an input is never replaced by the output", run);
        const auto it = before.find(opened);
        Require(it != before.end() && it->second == files.Contents(opened), "an input file stays unchanged", run);
    }
    if (run.status == 0) {
        for (const std::string& created : files.Created()) {
            Require(EndsEveryLineWithCrLf(files.Contents(created)), "output lines end with CR LF", run);
        }
    }
}

// One run of a translator over a fuzzed command line and typed answers: the
// run ends with status 0 or 1, shows its counts exactly when it created its
// output, and keeps to CheckFiles.
// The run function is named by its type, since each translator's run is
// overloaded (the classic and the Unix-style command line).
inline void CheckTranslatorCommandLine(RunFunction run, const std::uint8_t* data, std::size_t size) {
    const CommandLineInput input = SplitCommandLine(data, size);
    MemoryFileSystem files;
    PrepareFiles(files);
    const auto before = Snapshot(files);
    const RunOutcome outcome = RunInMemory(run, input.arguments, input.typed, files);
    Require(outcome.status == 0 || outcome.status == 1, "exit status 0 or 1", outcome);
    if (outcome.status == 0) {
        const bool counted = outcome.console.find("\nSource lines / errors: ") != std::string::npos;
        if (files.Created().empty()) {
            Require(!counted, "a translation creates its output", outcome);
        } else {
            Require(counted, "a finished run shows its counts", outcome);
        }
    }
    CheckFiles(files, before, outcome);
}

// One run of a whole program as its entry point runs it, over a fuzzed
// command line (either command line, chosen as the program chooses) with the
// fuzz input's standard input: it ends with status 0, 1 or 2 and never
// replaces or changes a file it read.
inline void CheckProgramCommandLine(const testing::ProgramFunction& program, const std::uint8_t* data,
                                    std::size_t size) {
    const CommandLineInput input = SplitCommandLine(data, size);
    MemoryFileSystem files;
    PrepareFiles(files);
    files.SetStandardInput(input.typed);
    const auto before = Snapshot(files);
    const testing::ProgramResult result = testing::RunProgramInMemory(program, input.arguments, input.typed, files);
    RunOutcome outcome;
    outcome.status = result.status;
    outcome.console = result.out + result.err;
    Require(outcome.status == 0 || outcome.status == 1 || outcome.status == 2, "exit status 0, 1 or 2", outcome);
    for (const std::string& opened : files.Opened()) {
        const auto& created = files.Created();
        Require(std::find(created.begin(), created.end(), opened) == created.end(),
                "an input is never replaced by the output", outcome);
        const auto it = before.find(opened);
        Require(it != before.end() && it->second == files.Contents(opened), "an input file stays unchanged", outcome);
    }
}

}  // namespace vexa::fuzz
