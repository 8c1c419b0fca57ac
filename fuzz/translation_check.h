// What every translator run must do, whatever the source holds: end with
// status 0, write every line with CR LF, and report a full disk or a failed
// close with a non-zero status instead of a truncated output.
#pragma once

#include <string>

#include "fuzz_support.h"

namespace vexa::fuzz {

struct Translation {
    RunOutcome run;
    std::string output;
};

// Faults chosen by one byte: 0..63 none, 64..127 a failed close, 128.. a disk
// of (byte - 128) * 32 bytes.
// `extended` adds "/x" (the Zilog translator's option for today's notations).
inline Translation Translate(RunFunction program, const std::string& source, std::uint8_t fault, bool echo,
                             bool extended = false) {
    MemoryFileSystem files;
    files.AddFile("SRC.INP", source);
    if (fault >= 128) files.SetWriteLimit((fault - 128u) * 32u);
    if (fault >= 64 && fault < 128) files.SetCloseFails(true);
    std::vector<std::string> arguments{"src", "dst"};
    if (echo) arguments.insert(arguments.begin(), "/d");
    if (extended) arguments.push_back("/x");
    Translation translation;
    translation.run = RunInMemory(program, arguments, "", files);
    translation.output = files.Contents("DST.OUT");
    return translation;
}

inline Translation CheckedTranslation(RunFunction program, const std::string& source, std::uint8_t fault, bool echo,
                                      bool extended = false) {
    const Translation translation = Translate(program, source, fault, echo, extended);
    const RunOutcome& run = translation.run;
    if (fault < 64) {
        Require(run.status == 0, "any source translates with status 0", run);
        const std::string counts = "\nSource lines / errors: " + std::to_string(CountLines(source)) + " / ";
        Require(run.console.find(counts) != std::string::npos, "the run counts every source line", run);
        Require(EndsEveryLineWithCrLf(translation.output), "output lines end with CR LF", run);
    } else if (fault < 128) {
        Require(run.status != 0, "a failed close ends with a non-zero status", run);
    } else if (run.status == 0) {
        const Translation whole = Translate(program, source, 0, echo, extended);
        Require(whole.output == translation.output, "a full disk is never reported as success", run);
    }
    return translation;
}

}  // namespace vexa::fuzz
