// The frame of a disassembler run: the command line, the pre-set answers,
// the set-up dialogue, the header of the output, the one fatal-error routine
// and the closing of the files.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/bounded_text.h"
#include "common/console.h"
#include "common/file_system.h"

namespace vexa::disasm {

struct RunContext;

// The answers and flags of one run.
struct RunOptions {
    BoundedText procName{60};
    BoundedText procSet{60};
    bool is8080 = false;
    bool isHD64180 = false;
    bool io16 = false;
    std::uint16_t startAddress = 0;
    // Address just after the last byte. Held beyond 16 bits: an image whose
    // last byte lies at 16'FFFF ends at 65536.
    std::uint32_t endAddress = 0;
    bool debuggerMode = false;
    bool disassembleAll = false;
    bool secondPass = false;
    bool listing = false;
    bool showEntries = false;
    BoundedText indent{20};
    bool inputOpen = false;
    bool outputOpen = false;
};

// The answers pre-set with "/C:".
struct CommandEntries {
    static constexpr int kCount = 10;
    static constexpr int kEntryCapacity = 15;
    std::vector<BoundedText> entry = std::vector<BoundedText>(kCount, BoundedText(kEntryCapacity));
    // Number (1-based) of the entry that the next question takes; 0 when the
    // command line has no "/C:".
    int nextEntry = 0;
};

// Codes of FatalError.
enum FatalCode : int {
    kUnknownSymbolTable = 1,
    kAreaTreeTruncated = 2,
    kSymbolTableOverflow = 3,
    kCannotOpen = 4,
    kCannotCreate = 5,
    kAnalyzeStackOverflow = 6,
    kCannotResetSource = 7,
    kCommandLineEmpty = 9,
    kNewSymbolInSecondPass = 10,
};

// Thrown by FatalError; the run function reports it, closes the files and
// returns a non-zero status.
class FatalStop : public std::runtime_error {
public:
    explicit FatalStop(int code) : std::runtime_error("fatal error"), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

// Exit statuses of a run.
constexpr int kExitOk = 0;
constexpr int kExitFatal = 1;          // a FATAL error, or the output could not be closed
constexpr int kExitRunFailure = 2;     // input/output failure, end of console input, no memory

// The whole disassembler run: arguments without the program name.
int RunDisassembler(const std::vector<std::string>& arguments, Console& console, FileSystem& files);

[[noreturn]] void FatalError(int code);
// The message that FatalError prints after "FATAL: ".
std::string FatalMessage(const RunContext& run, int code);

void ParseCommandLine(RunContext& run, const std::vector<std::string>& arguments);
void SetUpRun(RunContext& run);
void AskProcessor(RunContext& run);
// The answer to the question just printed; `fromEndedConsole` tells that it
// was to be read from the console but the console input had ended.
BoundedText NextAnswer(RunContext& run, bool* fromEndedConsole = nullptr);
std::uint16_t ReadNumber(RunContext& run);
// Closes what is open; false when closing the output failed.
bool CloseFiles(RunContext& run);

constexpr const char* kBanner = "Z80 VEXA DISASSEMBLER   1.0   6-II-1994";

}  // namespace vexa::disasm
