// The disassembler with a control file of arbitrary text over an arbitrary
// image, with and without area detection and the deeper analysis. The first
// bytes choose:
//   0  flags: 1 detect areas, 2 listing, 4 deeper analysis, 8 an entry
//      point on the command line (bytes 3, 4), 16 the reasons (--why),
//      32 immediates below that same number are numbers, 64 undocumented
//      instructions named, 128 the control file of the run written
//   1, 2  the length of the control file's text, which follows; the rest is
//      the image, loaded at 16'100
// A run that writes its output keeps every label defined, and a listing
// shows every byte of the image once; a control file written by the run,
// fed back (without --why, whose comments it does not carry), gives the
// same output.
#include <cstdint>
#include <string>
#include <vector>

#include "disasm/unix_command_line.h"
#include "fuzz_support.h"
#include "tests/support/in_memory_run.h"
#include "tests/support/label_check.h"

namespace {

using vexa::fuzz::InputBytes;
using vexa::fuzz::Require;

constexpr std::size_t kLongestControlFile = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputBytes input(data, size);
    const std::uint8_t flags = input.Byte();
    const std::size_t controlLength = (input.Byte() | input.Byte() << 8) % kLongestControlFile;
    const unsigned entry = input.Byte() | input.Byte() << 8;
    std::string control;
    for (std::size_t i = 0; i < controlLength; ++i) control += static_cast<char>(input.Byte());
    const std::string image = input.Rest();

    std::vector<std::string> arguments{"-q", "--crlf", "-s", "0x100", "--control", "prog.ctl", "-o", "prog.out"};
    if ((flags & 1) != 0) arguments.push_back("-a");
    const bool listing = (flags & 2) != 0;
    if (listing) arguments.push_back("-l");
    if ((flags & 4) != 0) arguments.push_back("--deep");
    if ((flags & 16) != 0) arguments.push_back("--why");
    if ((flags & 8) != 0) {
        arguments.push_back("--entry");
        arguments.push_back(std::to_string(entry));
    }
    if ((flags & 32) != 0) {
        arguments.push_back("--numbers-below");
        arguments.push_back(std::to_string(entry));
    }
    if ((flags & 64) != 0) arguments.push_back("-u");
    const bool writesControl = (flags & 128) != 0 && (flags & 1) != 0;
    if (writesControl) {
        arguments.push_back("--write-control");
        arguments.push_back("written.ctl");
    }
    arguments.push_back("prog.bin");

    vexa::MemoryFileSystem files;
    files.AddFile("prog.bin", image);
    files.AddFile("prog.ctl", control);
    const vexa::testing::ProgramResult result =
        vexa::testing::RunProgramInMemory(vexa::disasm::RunDisassemblerProgram, arguments, "", files);
    vexa::fuzz::RunOutcome run;
    run.status = result.status;
    run.console = result.err;
    Require(run.status == 0 || run.status == 1, "exit status 0 or 1", run);
    if (run.status != 0) {
        Require(!files.HasFile("prog.out"), "a run that fails keeps no output", run);
        return 0;
    }
    const std::string output = files.Contents("prog.out");
    const vexa::testing::LabelFindings findings = vexa::testing::CheckLabels(output);
    if (!findings.Empty()) std::fprintf(stderr, "%s", findings.Describe().c_str());
    Require(findings.Empty(), "every label used is defined once, where its digits say", run);
    if (listing) {
        Require(vexa::fuzz::ListsEveryByte(output, image), "the listing shows every byte of the image once, in order", run);
    }
    if (!writesControl) return 0;
    Require(files.HasFile("written.ctl"), "a run with area detection writes its control file", run);
    if ((flags & 16) != 0) return 0;
    std::vector<std::string> again;
    // The same options, with the written file in place of the control file.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--write-control" || arguments[i] == "--control" || arguments[i] == "-o") {
            ++i;
            continue;
        }
        again.push_back(arguments[i]);
    }
    for (const char* more : {"--control", "written.ctl", "-o", "prog.out", "prog.bin"}) again.push_back(more);
    const vexa::testing::ProgramResult second =
        vexa::testing::RunProgramInMemory(vexa::disasm::RunDisassemblerProgram, again, "", files);
    run.console += second.err;
    Require(second.status == 0, "the written control file is accepted", run);
    Require(files.Contents("prog.out") == output, "the written control file gives the same output", run);
    return 0;
}
