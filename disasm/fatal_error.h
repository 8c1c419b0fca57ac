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
    // The detail names the page and says why.
    CannotCreatePage,
    AnalyzeStackOverflow,
    CannotResetSource,
    CommandLineEmpty,
    // The run's own message tells what is wrong.
    BadControlFile,
    BadHexFile,
    ImageTooLarge,
};

// Thrown by StopRun; the run reports it, closes the files and returns a
// non-zero status.
class FatalStop : public std::runtime_error {
public:
    explicit FatalStop(FatalCode code, std::string detail = {})
        : std::runtime_error("fatal error"), code_(code), detail_(std::move(detail)) {}
    FatalCode Code() const { return code_; }
    const std::string& Detail() const { return detail_; }

private:
    FatalCode code_;
    std::string detail_;
};

[[noreturn]] void StopRun(FatalCode code, std::string detail = {});

// The message after "FATAL: "; `fileName` completes the messages on files,
// followed by the detail (why) when there is one.
std::string FatalMessage(const FatalStop& stop, std::string_view fileName);

}  // namespace vexa::disasm
