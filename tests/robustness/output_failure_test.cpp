// Files and the console that fail under the programs: a full disk, a failed
// close, a failed read, a console that cannot be written. Each ends the run
// with a report and a non-zero status; a truncated output is never reported
// as success.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <streambuf>

#include "robustness_support.h"

namespace vexa::robustness {
namespace {

// What each program is given: an input large enough to fill many buffers.
struct Workload {
    Program program;
    // Stored in upper case with its extension, while the arguments give the bare lower-case name.
    std::string inputName;
    std::string input;
    std::vector<std::string> arguments;
    // Used both to read the result back from memory and to name the link to /dev/full.
    std::string outputName;
    int failureStatus;  // the status of a failed read or write
};

// The order is disassembler, zilog, dialect, and the test of the real programs pairs its own table
// with this one by index.
std::vector<Workload> Workloads() {
    std::string image;
    // 20000 bytes loaded at address 0 stay well below 64 KiB, so the image fits in memory.
    for (int i = 0; i < 20000; ++i) image += static_cast<char>(i % 64);  // loads and increments
    std::string zilog;
    std::string dialect;
    for (int i = 0; i < 5000; ++i) {
        // The running number keeps each label unique, from LOOP0 to LOOP4999.
        zilog += "LOOP" + std::to_string(i) + ":\tLD A,(IX+5)\t; comment\n";
        dialect += "\tLOAD A,(IX)+5\t; comment\n";
    }
    return {
        {Program::Disassembler, "PROG.BIN", image, {"prog", "/C:Z,8,0,N,N"}, "PROG.ASM", 2},
        {Program::Zilog, "SRC.INP", zilog, {"src", "dst"}, "DST.OUT", 1},
        {Program::Dialect, "SRC.INP", dialect, {"src", "dst"}, "DST.OUT", 1},
    };
}

// The status and console of a run, together with what its output file held afterwards.
struct Outcome {
    RunResult run;
    std::string output;
};

// Each call starts from a new file system, so a limit or a partial output never carries over into
// the next run.
Outcome RunWithLimit(const Workload& setup, std::size_t limit) {
    MemoryFileSystem files;
    files.AddFile(setup.inputName, setup.input);
    files.SetWriteLimit(limit);
    Outcome outcome;
    outcome.run = RunProgram(setup.program, files, setup.arguments);
    outcome.output = files.Contents(setup.outputName);
    return outcome;
}

TEST(OutputFailure, AFullDiskEndsTheRunWithAReportAndAFailureStatus) {
    for (const Workload& setup : Workloads()) {
        SCOPED_TRACE(ProgramName(setup.program));
        // The cast gives the largest size_t, a limit that no output reaches.
        const Outcome whole = RunWithLimit(setup, static_cast<std::size_t>(-1));
        ASSERT_EQ(whole.run.status, 0) << whole.run.console;
        // This keeps the fixed limits below meaningful: 65535 and 65536 have to be smaller than
        // the whole output, or the run would succeed.
        ASSERT_GT(whole.output.size(), 100000u);
        // A disk exactly as large as the output holds it all.
        const Outcome exact = RunWithLimit(setup, whole.output.size());
        EXPECT_EQ(exact.run.status, 0) << exact.run.console;
        EXPECT_EQ(exact.output, whole.output);
        // From nothing at all to all but the last byte. For an output of 120000 bytes the last two
        // limits are 60000 and 119999.
        for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                        whole.output.size() / 2, whole.output.size() - 1}) {
            SCOPED_TRACE(limit);
            const Outcome full = RunWithLimit(setup, limit);
            EXPECT_EQ(full.run.status, setup.failureStatus) << full.run.console;
            EXPECT_TRUE(Contains(full.run.console, "Input/output error: write failed")) << full.run.console;
            EXPECT_LT(full.output.size(), whole.output.size());
        }
    }
}

TEST(OutputFailure, AFailedCloseOrReadEndsWithAFailureStatus) {
    for (const Workload& setup : Workloads()) {
        SCOPED_TRACE(ProgramName(setup.program));
        MemoryFileSystem closing;
        closing.AddFile(setup.inputName, setup.input);
        closing.SetCloseFails(true);
        const RunResult closed = RunProgram(setup.program, closing, setup.arguments);
        // A failed close gives 1 for all three programs, also for the disassembler, whose failed
        // reads and writes give 2.
        EXPECT_EQ(closed.status, 1) << closed.console;
        EXPECT_TRUE(Contains(closed.console, setup.program == Program::Disassembler ? "Error: O" : "Cannot close output"))
            << closed.console;

        // A second file system keeps the failing close out of the read test.
        MemoryFileSystem reading;
        reading.AddFile(setup.inputName, setup.input);
        reading.SetReadFails(true);
        const RunResult read = RunProgram(setup.program, reading, setup.arguments);
        EXPECT_EQ(read.status, setup.failureStatus) << read.console;
        EXPECT_TRUE(Contains(read.console, "Input/output error: read failed")) << read.console;
    }
}

// Standard output that takes this many characters and then fails.
class FailingBuffer : public std::streambuf {
public:
    // No put area is ever set, so each character written arrives in overflow and is counted
    // singly.
    explicit FailingBuffer(std::size_t room) : room_(room) {}
    std::size_t written = 0;

protected:
    int_type overflow(int_type ch) override {
        // Returning eof makes the stream set badbit. With room 10 the first ten characters are
        // taken and the eleventh is refused; with room 0 the first one already is.
        if (written >= room_) return traits_type::eof();
        ++written;
        // not_eof guarantees a result that differs from eof, which would otherwise signal failure.
        return traits_type::not_eof(ch);
    }

private:
    std::size_t room_;
};

// Builds the Console itself so that the caller can choose the output stream. The input is empty,
// so the arguments have to answer every question the run cannot do without.
int RunOnConsole(const Workload& setup, std::ostream& out) {
    MemoryFileSystem files;
    files.AddFile(setup.inputName, setup.input);
    std::istringstream in;
    Console console(in, out);
    return RunFunctionOf(setup.program)(setup.arguments, console, files);
}

TEST(OutputFailure, AConsoleThatCannotBeWrittenEndsTheRun) {
    for (const Workload& setup : Workloads()) {
        std::ostringstream whole;
        ASSERT_EQ(RunOnConsole(setup, whole), 0);
        // The successful run measures the console output. Each room has to be smaller than this
        // size so that at least one character is refused; the fixed 10 therefore relies on each
        // program writing more than ten characters.
        const std::size_t size = whole.str().size();
        for (const std::size_t room : {std::size_t{0}, std::size_t{10}, size / 2, size - 1}) {
            SCOPED_TRACE(std::string(ProgramName(setup.program)) + " after " + std::to_string(room));
            FailingBuffer buffer(room);
            std::ostream out(&buffer);
            EXPECT_EQ(RunOnConsole(setup, out), setup.failureStatus);
            EXPECT_LE(buffer.written, room);
        }
    }
}

// The real programs writing into /dev/full through a link named like the
// output, in a directory of their own.
TEST(OutputFailure, TheRealProgramsReportAFullDevice) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    struct RealProgram {
        const char* path;
        std::vector<std::string> arguments;
    };
    // In the order of Workloads, since both are indexed by i below.
    const RealProgram programs[] = {
        {VEXA_DISASSEMBLER_PROGRAM, {"prog", "/C:Z,8,0,N,N"}},
        {VEXA_ZILOG_PROGRAM, {"src", "dst"}},
        {VEXA_DIALECT_PROGRAM, {"src", "dst"}},
    };
    const std::vector<Workload> setups = Workloads();
    for (std::size_t i = 0; i < setups.size(); ++i) {
        const Workload& setup = setups[i];
        SCOPED_TRACE(programs[i].path);
        std::string pattern = (std::filesystem::temp_directory_path() / "vexa_full_XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and pattern holds
        // the real directory name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const std::filesystem::path directory(pattern);
        {
            // The inner block closes the stream, which flushes the input to disk before the
            // program starts.
            std::ofstream input(directory / setup.inputName, std::ios::binary);
            input << setup.input;
        }
        // Opening the output name leads to /dev/full, where each write fails for lack of space.
        std::filesystem::create_symlink("/dev/full", directory / setup.outputName);
        // The programs get bare file names, so they have to run inside the directory; && keeps
        // them from starting if cd fails.
        std::string command = "cd '" + directory.string() + "' && '" + programs[i].path + "'";
        for (const std::string& argument : programs[i].arguments) command += " '" + argument + "'";
        // Questions meet the end of input at once. 2>&1 has to follow the redirection to the file,
        // or standard error would not go to console.txt.
        command += " </dev/null >console.txt 2>&1";
        // The result is a wait status, not an exit code, so it has to be unpacked with WIFEXITED
        // and WEXITSTATUS.
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        std::ifstream consoleFile(directory / "console.txt");
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string console((std::istreambuf_iterator<char>(consoleFile)), std::istreambuf_iterator<char>());
        EXPECT_EQ(WEXITSTATUS(raw), setup.failureStatus) << console;
        EXPECT_TRUE(Contains(console, "Input/output error: write failed")) << console;
        // remove_all deletes the link itself and does not follow it, so /dev/full is left alone.
        std::filesystem::remove_all(directory);
    }
}

}  // namespace
}  // namespace vexa::robustness
