// The errors that end a disassembler run with "FATAL: " and a message.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vexa::disasm {

enum class FatalCode {
    AreaTreeTruncated,
    CannotOpen,
    CannotCreate,
    AnalyzeStackOverflow,
    CannotResetSource,
    CommandLineEmpty,
};

// Thrown by StopRun; the run reports it, closes the files and returns a
// non-zero status.
class FatalStop : public std::runtime_error {
public:
    explicit FatalStop(FatalCode code) : std::runtime_error("fatal error"), code_(code) {}
    FatalCode Code() const { return code_; }

private:
    FatalCode code_;
};

[[noreturn]] void StopRun(FatalCode code);

// The message after "FATAL: "; `fileName` completes the messages on files.
std::string FatalMessage(FatalCode code, std::string_view fileName);

}  // namespace vexa::disasm
