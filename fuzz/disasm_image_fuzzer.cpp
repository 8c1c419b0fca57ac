// The disassembler over arbitrary images with arbitrary answers. The first
// bytes choose the answers and options, the rest is the image:
//   0  processor answer        1  I/O width answer     2, 3  start address
//   4  flags: 1 debugger, 2 detect areas, 4 listing, 8 answers as "/C:"
//      entries, 16 "/D", 32 start address in hexadecimal, 64 standard
//      input ends early, 128 the disk fills up
//   5  how many answers are lost, or the disk size in 64-byte units
#include <cstdint>
#include <string>
#include <vector>

#include "disasm/disassembler.h"
#include "fuzz_support.h"
#include "tests/support/label_check.h"

namespace {

using vexa::fuzz::InputBytes;
using vexa::fuzz::Require;

// Picked by remainder, so every byte value lands on an entry: 10 % 8 gives "I". "Q" is the one
// entry that gets a second processor answer after it.
constexpr const char* kProcessorAnswers[] = {"Z", "H", "I", "z", "h", "i", "", "Q"};
constexpr const char* kWidthAnswers[] = {"8", "16", "", "x8", "016", "16 "};

struct Outcome {
    vexa::fuzz::RunOutcome run;
    std::string output;
};

// Each call builds its own file system holding just PROG.BIN, so two calls with the same arguments
// differ only in the write limit. The output is read whatever the status, so a caller has to look
// at the status first.
Outcome Disassemble(const std::vector<std::string>& arguments, const std::string& typed, const std::string& image,
                    const std::string& outputName, std::size_t writeLimit) {
    vexa::MemoryFileSystem files;
    files.AddFile("PROG.BIN", image);
    files.SetWriteLimit(writeLimit);
    Outcome outcome;
    outcome.run = vexa::fuzz::RunInMemory(vexa::disasm::RunDisassembler, arguments, typed, files);
    outcome.output = files.Contents(outputName);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputBytes input(data, size);
    const std::uint8_t processor = input.Byte();
    const std::uint8_t width = input.Byte();
    const unsigned start = input.Byte() | input.Byte() << 8;
    const std::uint8_t flags = input.Byte();
    const std::uint8_t amount = input.Byte();
    const std::string image = input.Rest();

    std::vector<std::string> answers;
    const char* processorAnswer = kProcessorAnswers[processor % std::size(kProcessorAnswers)];
    answers.push_back(processorAnswer);
    // Comparing through std::string compares the text; two const char pointers would compare
    // addresses.
    if (processorAnswer == std::string("Q")) answers.push_back("Z");
    // The I/O width is not asked for the 8080/8085.
    if (processorAnswer != std::string("I") && processorAnswer != std::string("i")) {
        const char* widthAnswer = kWidthAnswers[width % std::size(kWidthAnswers)];
        answers.push_back(widthAnswer);
        // Anything but exactly "8" or "16" is followed by a plain "16", even near misses such as
        // "016" and the empty answer.
        if (widthAnswer != std::string("8") && widthAnswer != std::string("16")) answers.push_back("16");
    }
    char number[16];
    // A start of 256 becomes "16'100" or "256". The longest form, "16'FFFF", fits the buffer
    // easily.
    std::snprintf(number, sizeof number, (flags & 32) != 0 ? "16'%X" : "%u", start);
    answers.push_back(number);
    answers.push_back((flags & 1) != 0 ? "Y" : "N");
    answers.push_back((flags & 2) != 0 ? "y" : "n");
    // Drops zero to five answers from the end. The minimum keeps the subtraction from wrapping:
    // with "I" there are four answers, so losing five leaves none.
    if ((flags & 64) != 0) answers.resize(answers.size() - std::min<std::size_t>(amount % 6, answers.size()));

    std::vector<std::string> arguments{"prog"};
    const bool listing = (flags & 4) != 0;
    if (listing) arguments.push_back("out/l");
    if ((flags & 16) != 0) arguments.push_back("/d");
    std::string typed;
    if ((flags & 8) != 0) {
        std::string entries = "/C:";
        // Gives for example "/C:Z,8,256,N,n". Standard input stays empty in this case.
        for (std::size_t i = 0; i < answers.size(); ++i) entries += (i == 0 ? "" : ",") + answers[i];
        arguments.push_back(entries);
    } else {
        for (const std::string& answer : answers) typed += answer + "\n";
    }
    // Must match the file the arguments lead to, since the checks below read the output under this
    // name.
    const std::string outputName = listing ? "OUT.LST" : "PROG.ASM";

    const bool diskFills = (flags & 128) != 0;
    const std::size_t unlimited = static_cast<std::size_t>(-1);
    // The same byte that sets the lost answers sets the disk size: 3 gives 192 bytes, 0 a disk
    // with no room.
    const Outcome outcome = Disassemble(arguments, typed, image, outputName, diskFills ? amount * 64u : unlimited);
    const auto& run = outcome.run;
    Require(run.status == 0 || run.status == 1 || run.status == 2, "exit status 0, 1 or 2", run);
    if (run.status == 0) {
        Require(run.console.find("\nLines") != std::string::npos, "a finished run shows its counts", run);
        Require(vexa::fuzz::EndsEveryLineWithCrLf(outcome.output), "output lines end with CR LF", run);
        if (listing) Require(vexa::fuzz::ListsEveryByte(outcome.output, image), "the listing shows every byte once", run);
        const vexa::testing::LabelFindings findings = vexa::testing::CheckLabels(outcome.output);
        // Printed before the check, because a failed Require aborts and shows only the console.
        if (!findings.Empty()) std::fprintf(stderr, "%s", findings.Describe().c_str());
        Require(findings.Empty(), "every label used is defined once, where its digits say", run);
    }
    if (diskFills && run.status == 0) {
        // A small disk may still be large enough, so status 0 alone is no failure. A second run
        // without the limit shows what the complete output is, and the two must match.
        const Outcome whole = Disassemble(arguments, typed, image, outputName, unlimited);
        Require(whole.output == outcome.output, "a full disk is never reported as success", run);
    }
    return 0;
}
