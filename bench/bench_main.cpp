// Runs the three programs on generated workloads and prints per workload the
// median wall time, the median processor time (user + system), the
// throughput and the peak resident memory of the program run as its own
// process; beside them the median wall and processor times of the same run
// in-process (no process start, no disk: the input is read from memory and
// the output is counted and thrown away). On a machine shared with other
// work the processor times are the steadier figures.
//
// Under each workload the tools one would otherwise use on the same input
// (other disassemblers; sed and cat for the sources) run in turn with the
// program, run by run, so that both see the same load; the rows give their
// medians and the ratio of ours to theirs. A peer that is not installed is
// skipped with a line that says so. At the end the targets are checked
// against these ratios and peaks.
//
//   vexa_bench PROGRAMS_DIR [RUNS [CORPUS_DIR]]
//                                    measures (RUNS per workload, default 11),
//                                    with the real programs of CORPUS_DIR too
//   vexa_bench --write DIR [CORPUS_DIR]
//                                    only writes the inputs into DIR and prints
//                                    the command lines (for profiling)
#include <spawn.h>
#include <time.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "disasm/disassembler.h"
#include "translate/dialect/dialect_translator.h"
#include "translate/zilog/zilog_translator.h"
#include "rom_image.h"
#include "start_report.h"
#include "workloads.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum class Program { Disassembler, Zilog, Dialect };

constexpr const char* kExecutable[] = {"Z80_VEXADIS", "Z80_VEXA", "Z80_NUMO"};

struct InputFile {
    std::string name;
    std::function<std::string()> generate;
};

// Another tool run on the same input; its standard output goes to
// `outputFile` when one is named (so that writing costs as ours does).
struct Peer {
    std::string label;
    std::string executable;  // looked up in PATH
    std::vector<std::string> arguments;
    std::string outputFile;
    const char* package;  // the Debian package that brings it
};

// A bound on a ratio of median processor times, ours / the peer's.
struct RatioTarget {
    std::string peerLabel;
    double atMost;
};

struct Workload {
    std::string name;
    Program program;
    std::vector<std::string> arguments;
    std::string input;  // the input file's name
    double units;       // bytes or lines of input
    const char* unit;
    std::vector<Peer> peers = {};
    std::vector<RatioTarget> targets = {};
    double peakTargetMiB = 0;      // 0: none
    std::string codeShareOf = {};  // an output whose code lines are counted
};

// Peak memory bound of the 64 KiB disassembler runs and the 1,000,000-line
// translator runs.
constexpr double kPeakTargetMiB = 4;

// The disassemblers of the field on an image, origin 0 as ours. Plain
// z80dasm starts at 100H and refuses an image that then passes FFFFH.
std::vector<Peer> ImagePeers(const std::string& image, std::size_t size, bool listing) {
    std::vector<Peer> peers;
    peers.push_back({"dz80 -b", "dz80", {"-b", image}, "", "d52"});
    if (listing) peers.push_back({"dz80 -b -d", "dz80", {"-b", "-d", image}, "", "d52"});
    if (size + 0x100 <= 0x10000) peers.push_back({"z80dasm", "z80dasm", {"-o", "Z80DASM.ASM", image}, "", "z80dasm"});
    peers.push_back({"z80dasm -g 0", "z80dasm", {"-g", "0", "-o", "Z80DASM.ASM", image}, "", "z80dasm"});
    return peers;
}

// A stream edit of the same lines with two substitutions, and the floor:
// reading the lines and writing them unchanged.
std::vector<Peer> SourcePeers(const std::string& source, const std::string& from1, const std::string& to1,
                              const std::string& from2, const std::string& to2) {
    return {{"sed, two substitutions", "sed", {"-e", "s/" + from1 + "/" + to1 + "/", "-e", "s/" + from2 + "/" + to2 + "/", source},
             "SED.OUT", "sed"},
            {"cat", "cat", {source}, "CAT.OUT", "coreutils"}};
}

// The programs of a corpus of real binaries (its *.bin files, by name); none
// when no corpus is given or it is not there.
std::vector<std::string> CorpusPrograms(const fs::path& corpus) {
    std::vector<std::string> names;
    std::error_code error;
    if (corpus.empty() || !fs::is_directory(corpus, error)) return names;
    for (const auto& entry : fs::directory_iterator(corpus, error)) {
        if (entry.path().extension() == ".bin") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// In capitals, as the classic command line spells the names it is given.
std::string CorpusInputName(const std::string& program) {
    std::string name = "REAL_" + program + ".BIN";
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; });
    return name;
}

std::vector<InputFile> Inputs(const fs::path& corpus) {
    using namespace vexa::bench;
    std::vector<InputFile> inputs;
    inputs.push_back({"EMPTY.BIN", [] { return std::string(); }});
    for (std::size_t size : {16384u, 32768u, 65536u}) {
        inputs.push_back({"RANDOM" + std::to_string(size / 1024) + ".BIN", [size] { return RandomImage(size, 1); }});
    }
    inputs.push_back({"CODE.BIN", [] { return CodeImage(2); }});
    inputs.push_back({"ROM.BIN", [] {
                          const RomImage rom = MakeRomImage(65536, 1);
                          return std::string(rom.bytes.begin(), rom.bytes.end());
                      }});
    for (std::size_t lines : {250000u, 500000u, 1000000u}) {
        inputs.push_back({"ZILOG" + std::to_string(lines / 1000) + ".INP", [lines] { return ZilogSource(lines, 3); }});
    }
    inputs.push_back({"LOAD1000.INP", [] { return LoadDialectSource(1000000, 4); }});
    // Real programs have habits that generated code lacks (routine sizes,
    // label density, data between routines): each one repeated to 64 KiB.
    for (const std::string& program : CorpusPrograms(corpus)) {
        const fs::path file = corpus / (program + ".bin");
        inputs.push_back({CorpusInputName(program), [file] {
                              std::ifstream in(file, std::ios::binary);
                              return RepeatedTo(std::string(std::istreambuf_iterator<char>(in), {}), 65536);
                          }});
    }
    return inputs;
}

std::vector<Workload> Workloads(const fs::path& corpus) {
    // Processor Z, I/O width 8, start address 0, two passes, then "N" for
    // "Disassemble all." or "Y" for area detection.
    const std::string all = "/C:Z,8,0,N,N";
    const std::string areas = "/C:Z,8,0,N,Y";
    std::vector<Workload> workloads;
    workloads.push_back({"disassemble empty image (start-up)", Program::Disassembler, {"EMPTY", all}, "EMPTY.BIN", 0,
                         "bytes"});
    for (std::size_t size : {16384u, 32768u, 65536u}) {
        const std::string name = "RANDOM" + std::to_string(size / 1024);
        Workload w{"disassemble random " + std::to_string(size / 1024) + " KiB", Program::Disassembler,
                   {name, all}, name + ".BIN", static_cast<double>(size), "bytes", ImagePeers(name + ".BIN", size, false)};
        if (size == 65536) {
            w.targets = {{"dz80 -b", 1.0}};
            w.peakTargetMiB = kPeakTargetMiB;
        }
        workloads.push_back(w);
    }
    workloads.push_back({"disassemble code 64 KiB, all", Program::Disassembler, {"CODE", all}, "CODE.BIN", 65536,
                         "bytes", ImagePeers("CODE.BIN", 65536, false), {{"dz80 -b", 1.0}}, kPeakTargetMiB});
    // Area detection does more than the peer's one pass: 1.2 times its time.
    workloads.push_back({"disassemble code 64 KiB, areas", Program::Disassembler, {"CODE", areas}, "CODE.BIN", 65536,
                         "bytes", ImagePeers("CODE.BIN", 65536, false), {{"dz80 -b", 1.2}}, kPeakTargetMiB,
                         "CODE.ASM"});
    workloads.push_back({"disassemble code 64 KiB, areas, listing", Program::Disassembler, {"CODE", "CODE/L", areas},
                         "CODE.BIN", 65536, "bytes", ImagePeers("CODE.BIN", 65536, true), {{"dz80 -b -d", 1.2}},
                         kPeakTargetMiB});
    // A ROM whose code is mostly reached through vectors and tables: the
    // flow from 0 alone, and with the deeper analysis (its cost is to stay
    // within twice the first).
    workloads.push_back({"disassemble ROM 64 KiB, areas", Program::Disassembler, {"ROM", areas}, "ROM.BIN", 65536,
                         "bytes", ImagePeers("ROM.BIN", 65536, false), {}, kPeakTargetMiB, "ROM.ASM"});
    workloads.push_back({"disassemble ROM 64 KiB, areas, deeper analysis", Program::Disassembler,
                         {"ROM", "/A", areas}, "ROM.BIN", 65536, "bytes", ImagePeers("ROM.BIN", 65536, false), {},
                         kPeakTargetMiB, "ROM.ASM"});
    for (const std::string& program : CorpusPrograms(corpus)) {
        const std::string input = CorpusInputName(program);
        workloads.push_back({"disassemble " + program + " 64 KiB, all", Program::Disassembler,
                             {input.substr(0, input.size() - 4), all}, input, 65536, "bytes",
                             ImagePeers(input, 65536, false), {{"dz80 -b", 1.0}}, kPeakTargetMiB});
    }
    for (std::size_t lines : {250000u, 500000u, 1000000u}) {
        const std::string name = "ZILOG" + std::to_string(lines / 1000) + ".INP";
        Workload w{"translate Zilog " + std::to_string(lines / 1000) + "k lines", Program::Zilog,
                   {name, "ZILOG.OUT"}, name, static_cast<double>(lines), "lines",
                   SourcePeers(name, "LD", "LOAD", "JP", "JUMP")};
        if (lines == 1000000) {
            // cat is the floor that no translation reaches: shown, not a target.
            w.targets = {{"sed, two substitutions", 1.0}};
            w.peakTargetMiB = kPeakTargetMiB;
        }
        workloads.push_back(w);
    }
    workloads.push_back({"translate LOAD dialect 1000k lines", Program::Dialect, {"LOAD1000.INP", "MOVE.OUT"},
                         "LOAD1000.INP", 1000000, "lines", SourcePeers("LOAD1000.INP", "LOAD", "MOVE", "JUMP", "JP"),
                         {{"sed, two substitutions", 1.0}}, kPeakTargetMiB});
    return workloads;
}

void WriteFile(const fs::path& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(2);
    }
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What one run of a program cost, as the starter reports it.
using ProcessRun = StartReport;

// Runs programs through the starter (process_starter.cpp), a small process
// of its own that starts each program and reports its figures: started from
// this process, which holds the workloads, a program's peak would count this
// process's pages. The starter itself is started without a copy of this
// process's memory (posix_spawn).
class ProcessStarter {
public:
    explicit ProcessStarter(const std::string& starter) {
        int requests[2];
        int reports[2];
        if (pipe(requests) != 0) return;
        if (pipe(reports) != 0) {
            close(requests[0]);
            close(requests[1]);
            return;
        }
        // The starter gets the read end of the requests as file 3 and the
        // write end of the reports as file 4; this process keeps the others.
        fcntl(requests[1], F_SETFD, FD_CLOEXEC);
        fcntl(reports[0], F_SETFD, FD_CLOEXEC);
        const int requestEnd = fcntl(requests[0], F_DUPFD_CLOEXEC, 10);
        const int reportEnd = fcntl(reports[1], F_DUPFD_CLOEXEC, 10);
        close(requests[0]);
        close(reports[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, requestEnd, 3);
        posix_spawn_file_actions_adddup2(&actions, reportEnd, 4);
        char* argv[] = {const_cast<char*>(starter.c_str()), nullptr};
        const int spawned = posix_spawn(&child_, starter.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(requestEnd);
        close(reportEnd);
        if (spawned != 0) {
            close(requests[1]);
            close(reports[0]);
            child_ = 0;
            return;
        }
        requests_ = requests[1];
        reports_ = reports[0];
    }
    ~ProcessStarter() {
        if (child_ == 0) return;
        close(requests_);
        close(reports_);
        waitpid(child_, nullptr, 0);
    }
    ProcessStarter(const ProcessStarter&) = delete;
    ProcessStarter& operator=(const ProcessStarter&) = delete;

    bool Started() const { return child_ != 0; }

    // One run of a program in `directory`, standard input thrown away,
    // standard output into `outputFile` there (thrown away when empty); a
    // peer's warnings on standard error are thrown away too.
    ProcessRun Run(const std::string& executable, const std::vector<std::string>& arguments,
                   const fs::path& directory, const std::string& outputFile = {}, bool discardErrors = false) {
        std::string request;
        for (const std::string& field :
             {directory.string(), outputFile, std::string(discardErrors ? "1" : "0"), executable}) {
            request.append(field).push_back('\0');
        }
        for (const std::string& argument : arguments) request.append(argument).push_back('\0');
        const auto size = static_cast<std::uint32_t>(request.size());
        request.insert(0, reinterpret_cast<const char*>(&size), sizeof size);
        ProcessRun run{};
        if (!Started() || write(requests_, request.data(), request.size()) != static_cast<ssize_t>(request.size()) ||
            read(reports_, &run, sizeof run) != static_cast<ssize_t>(sizeof run)) {
            run = ProcessRun{};
            run.status = 127;
        }
        return run;
    }

private:
    pid_t child_ = 0;
    int requests_ = -1;
    int reports_ = -1;
};

// Files for the in-process runs: the one input, read from memory without a
// copy, and outputs that only count what is written to them.
class BenchFileSystem : public vexa::FileSystem {
public:
    BenchFileSystem(std::string name, const std::string& contents) : name_(std::move(name)), contents_(contents) {}

protected:
    class Input : public vexa::InputFile {
    public:
        explicit Input(std::string_view contents) : rest_(contents) {}
        std::size_t Read(char* buffer, std::size_t n) override {
            const std::size_t got = std::min(n, rest_.size());
            std::copy_n(rest_.data(), got, buffer);
            rest_.remove_prefix(got);
            return got;
        }
        bool Close() override { return true; }

    private:
        std::string_view rest_;
    };
    class Output : public vexa::OutputFile {
    public:
        void Write(std::string_view bytes) override { written_ += bytes.size(); }
        bool Close() override { return true; }

    private:
        std::size_t written_ = 0;
    };

    bool Exists(const std::string& path) override { return path.empty() || path == name_; }
    bool IsDirectory(const std::string& path) override { return path.empty(); }
    std::vector<std::string> List(const std::string&) override { return {name_}; }
    std::unique_ptr<vexa::InputFile> OpenExact(const std::string& path, int& failure) override {
        if (path != name_) {
            failure = ENOENT;
            return nullptr;
        }
        return std::make_unique<Input>(contents_);
    }
    std::unique_ptr<vexa::OutputFile> CreateExact(const std::string& path, int& failure) override {
        if (path == name_) {
            failure = EEXIST;
            return nullptr;
        }
        return std::make_unique<Output>();
    }
    bool SameExact(const std::string& a, const std::string& b) override { return a == b; }

private:
    std::string name_;
    const std::string& contents_;
};

// One whole run through the program's run function.
int RunInProcess(Program program, const std::vector<std::string>& arguments, vexa::FileSystem& files) {
    std::istringstream in;
    std::ostringstream out;
    vexa::Console console(in, out);
    switch (program) {
        case Program::Disassembler: return vexa::disasm::RunDisassembler(arguments, console, files);
        case Program::Zilog: return vexa::zilog::RunZilogTranslator(arguments, console, files);
        case Program::Dialect: return vexa::RunDialectTranslator(arguments, console, files);
    }
    return 2;
}

double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct InProcess {
    double wallSeconds = -1;
    double cpuSeconds = -1;
};

// The medians of `runs` in-process runs, measured in a child so that the
// input held in memory never counts in a program's peak. A run that does not
// end with status 0 gives -1.
InProcess MedianInProcess(const Workload& w, const fs::path& work, int runs) {
    InProcess result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return result;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string input = ReadFile(work / w.input);
        std::vector<double> wall;
        std::vector<double> cpu;
        bool ok = true;
        for (int i = 0; i <= runs; ++i) {
            BenchFileSystem files(w.input, input);
            const auto start = Clock::now();
            const double startCpu = ProcessorSeconds();
            ok = RunInProcess(w.program, w.arguments, files) == 0 && ok;
            // The first run only warms up.
            if (i > 0) {
                wall.push_back(std::chrono::duration<double>(Clock::now() - start).count());
                cpu.push_back(ProcessorSeconds() - startCpu);
            }
        }
        InProcess medians;
        if (ok) medians = {Median(wall), Median(cpu)};
        const ssize_t written = write(pipeEnds[1], &medians, sizeof medians);
        _exit(written == sizeof medians ? 0 : 1);
    }
    close(pipeEnds[1]);
    if (read(pipeEnds[0], &result, sizeof result) != sizeof result) result = InProcess{};
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return result;
}

// The full path of `name` found in PATH; empty when it is not there.
std::string FindInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = std::min(rest.find(':'), rest.size());
        const fs::path candidate = fs::path(std::string(rest.substr(0, colon))) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        rest.remove_prefix(std::min(colon + 1, rest.size()));
    }
    return {};
}

// Lines of a disassembly: instructions, and data (bytes, words, texts,
// fills, reserved space). Labels alone, equates and other directives count
// as neither.
struct LineShare {
    long code = 0;
    long data = 0;
};

LineShare CountCodeLines(const std::string& text) {
    LineShare share;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || line.starts_with(";")) continue;
        const std::size_t end = line.find_first_of("\t\r", tab + 1);
        const std::string mnemonic = line.substr(tab + 1, end == std::string::npos ? end : end - tab - 1);
        if (mnemonic.empty() || mnemonic == "=") continue;
        if (mnemonic[0] != '.') {
            ++share.code;
        } else if (mnemonic == ".8" || mnemonic == ".16" || mnemonic == ".ASCII" || mnemonic.starts_with(".FILL") ||
                   mnemonic.starts_with(".BLK")) {
            ++share.data;
        }
    }
    return share;
}

std::string LoadAverage() {
    std::string load = ReadFile("/proc/loadavg");
    const std::size_t third = load.find(' ', load.find(' ', load.find(' ') + 1) + 1);
    return third == std::string::npos ? "unknown" : load.substr(0, third);
}

struct Medians {
    double wall = 0;
    double cpu = 0;
    long peakKiB = 0;
    int status = 0;
};

Medians MediansOf(const std::vector<ProcessRun>& runs) {
    std::vector<double> wall;
    std::vector<double> cpu;
    Medians medians;
    for (const ProcessRun& run : runs) {
        wall.push_back(run.wallSeconds);
        cpu.push_back(run.cpuSeconds);
        medians.peakKiB = std::max(medians.peakKiB, run.peakKiB);
        if (run.status != 0) medians.status = run.status;
    }
    medians.wall = Median(wall);
    medians.cpu = Median(cpu);
    return medians;
}

struct TargetCheck {
    std::string text;
    double value;  // negative: not measured
    double atMost;
    bool runFailed = false;  // a run behind the figure did not end with status 0
};

int WriteInputs(const fs::path& directory, const fs::path& corpus) {
    fs::create_directories(directory);
    for (const InputFile& input : Inputs(corpus)) WriteFile(directory / input.name, input.generate());
    std::printf("inputs written to %s; the runs, from inside that directory:\n", directory.c_str());
    for (const Workload& w : Workloads(corpus)) {
        std::printf("  %-40s %s", w.name.c_str(), kExecutable[static_cast<int>(w.program)]);
        for (const std::string& argument : w.arguments) std::printf(" %s", argument.c_str());
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vexa_bench PROGRAMS_DIR [RUNS [CORPUS_DIR]]\n       vexa_bench --write DIR [CORPUS_DIR]\n");
        return 2;
    }
    if (std::string(argv[1]) == "--write") {
        if (argc < 3) return 2;
        return WriteInputs(argv[2], argc > 3 ? fs::path(argv[3]) : fs::path());
    }
    const fs::path corpus = argc > 3 ? fs::absolute(argv[3]) : fs::path();
    const fs::path programs = fs::absolute(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    // The starter is built beside the driver.
    const std::string starterPath = (fs::read_symlink("/proc/self/exe").parent_path() / "vexa_bench_start").string();
    if (access(starterPath.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "%s is missing (it is built with the driver)\n", starterPath.c_str());
        return 2;
    }
    const fs::path work = fs::temp_directory_path() / ("vexa_bench_" + std::to_string(getpid()));
    fs::create_directories(work);

    // The inputs are generated in a child process, so that this process stays
    // small: a child forked from it starts with its resident pages, and those
    // count in the peak of the program that the child becomes.
    const pid_t generator = fork();
    if (generator == 0) {
        for (const InputFile& input : Inputs(corpus)) WriteFile(work / input.name, input.generate());
        _exit(0);
    }
    int generated = 0;
    waitpid(generator, &generated, 0);
    if (!WIFEXITED(generated) || WEXITSTATUS(generated) != 0) {
        std::fprintf(stderr, "generating the inputs failed\n");
        return 2;
    }
    // A starter that ended shows as runs that failed, not as the end of the
    // bench.
    std::signal(SIGPIPE, SIG_IGN);
    ProcessStarter starter(starterPath);
    if (!starter.Started()) {
        std::fprintf(stderr, "cannot start %s\n", starterPath.c_str());
        return 2;
    }

    std::printf("%d runs per workload, ours and the peers in turn; medians. Load average before: %s\n", runs,
                LoadAverage().c_str());
    std::printf("%-40s %9s %9s %15s %9s %9s %9s %s\n", "", "process", "", "", "", "in-proc", "", "");
    std::printf("%-40s %9s %9s %15s %9s %9s %9s %s\n", "workload", "wall ms", "cpu ms", "throughput", "peak MiB",
                "wall ms", "cpu ms", "status");
    // The floor of every process figure: starting a program that does nothing.
    const std::string nothing = "/bin/true";
    if (fs::exists(nothing)) {
        std::vector<double> wall;
        std::vector<double> cpu;
        long peakKiB = 0;
        for (int i = 0; i <= runs; ++i) {
            const ProcessRun run = starter.Run(nothing, {}, work);
            if (i == 0) continue;
            wall.push_back(run.wallSeconds);
            cpu.push_back(run.cpuSeconds);
            peakKiB = std::max(peakKiB, run.peakKiB);
        }
        std::printf("%-40s %9.2f %9.2f %15s %9.2f\n", "(process start alone: /bin/true)", Median(wall) * 1000,
                    Median(cpu) * 1000, "", static_cast<double>(peakKiB) / 1024);
    }
    bool failed = false;
    std::vector<TargetCheck> checks;
    std::vector<std::pair<std::string, double>> scaling;  // Zilog rows: name, processor time
    for (const Workload& w : Workloads(corpus)) {
        const std::string executable = (programs / kExecutable[static_cast<int>(w.program)]).string();
        if (!fs::exists(executable)) {
            std::printf("%-40s (program not built)\n", w.name.c_str());
            continue;
        }
        struct PeerRuns {
            const Peer* peer;
            std::string path;
            std::vector<ProcessRun> runs;
        };
        std::vector<PeerRuns> peers;
        std::vector<std::string> missing;
        for (const Peer& peer : w.peers) {
            const std::string path = FindInPath(peer.executable);
            if (path.empty()) {
                missing.push_back(peer.label + ": " + peer.executable + " is not installed (package " + peer.package +
                                  "; scripts/install-deps.sh bench installs it), skipped");
            } else {
                peers.push_back({&peer, path, {}});
            }
        }
        // The first round warms the page cache; then ours and the peers take
        // turns, run by run.
        std::vector<ProcessRun> ours;
        for (int i = 0; i <= runs; ++i) {
            const ProcessRun run = starter.Run(executable, w.arguments, work);
            if (i > 0) ours.push_back(run);
            for (PeerRuns& peer : peers) {
                const ProcessRun peerRun = starter.Run(peer.path, peer.peer->arguments, work, peer.peer->outputFile, true);
                if (i > 0) peer.runs.push_back(peerRun);
            }
        }
        const Medians medians = MediansOf(ours);
        const InProcess inProcess = MedianInProcess(w, work, runs);
        char throughput[32] = "-";
        if (w.units > 0) std::snprintf(throughput, sizeof throughput, "%.2f M%s/s", w.units / medians.wall / 1e6, w.unit);
        std::printf("%-40s %9.2f %9.2f %15s %9.2f %9.2f %9.2f %d\n", w.name.c_str(), medians.wall * 1000,
                    medians.cpu * 1000, throughput, static_cast<double>(medians.peakKiB) / 1024,
                    inProcess.wallSeconds * 1000, inProcess.cpuSeconds * 1000, medians.status);
        failed = failed || medians.status != 0;
        if (w.program == Program::Zilog) scaling.emplace_back(w.name, medians.cpu);
        for (const PeerRuns& peer : peers) {
            const Medians theirs = MediansOf(peer.runs);
            const double wallRatio = medians.wall / theirs.wall;
            const double cpuRatio = theirs.cpu > 0 ? medians.cpu / theirs.cpu : 0;
            std::printf("  %-38s %9.2f %9.2f %15s %9.2f   ours/theirs: wall %.2fx, cpu %.2fx", peer.peer->label.c_str(),
                        theirs.wall * 1000, theirs.cpu * 1000, "", static_cast<double>(theirs.peakKiB) / 1024,
                        wallRatio, cpuRatio);
            if (theirs.status != 0) std::printf("  (status %d)", theirs.status);
            std::printf("\n");
            for (const RatioTarget& target : w.targets) {
                if (target.peerLabel != peer.peer->label) continue;
                char text[160];
                std::snprintf(text, sizeof text, "%s: cpu vs %s (wall %.2fx)", w.name.c_str(), target.peerLabel.c_str(),
                              wallRatio);
                checks.push_back({text, cpuRatio, target.atMost, medians.status != 0 || theirs.status != 0});
            }
        }
        for (const std::string& line : missing) std::printf("  %s\n", line.c_str());
        for (const RatioTarget& target : w.targets) {
            const bool measured = std::any_of(peers.begin(), peers.end(),
                                              [&](const PeerRuns& peer) { return peer.peer->label == target.peerLabel; });
            if (!measured) checks.push_back({w.name + ": cpu vs " + target.peerLabel, -1, target.atMost});
        }
        if (w.peakTargetMiB > 0) {
            checks.push_back({w.name + ": peak MiB", static_cast<double>(medians.peakKiB) / 1024, w.peakTargetMiB,
                              medians.status != 0});
        }
        if (!w.codeShareOf.empty()) {
            const LineShare share = CountCodeLines(ReadFile(work / w.codeShareOf));
            const long lines = share.code + share.data;
            std::printf("  share of code lines: %.1f%% (%ld instruction lines, %ld data lines)\n",
                        lines > 0 ? 100.0 * static_cast<double>(share.code) / static_cast<double>(lines) : 0.0,
                        share.code, share.data);
        }
    }
    std::printf("\nload average after the runs: %s\n", LoadAverage().c_str());
    std::printf("\ntargets (ratios are ours / theirs of median processor times measured in this run):\n");
    for (const TargetCheck& check : checks) {
        if (check.runFailed) {
            std::printf("  %-80s %6s  at most %.2f  NOT MET (a run failed)\n", check.text.c_str(), "-", check.atMost);
            continue;
        }
        if (check.value < 0) {
            std::printf("  %-80s %6s  at most %.2f  not measured (peer missing)\n", check.text.c_str(), "-",
                        check.atMost);
            continue;
        }
        // Judged on the figure as printed, so that 1.004 shows as 1.00 and met.
        const bool met = std::round(check.value * 100) <= std::round(check.atMost * 100);
        std::printf("  %-80s %6.2f  at most %.2f  %s\n", check.text.c_str(), check.value, check.atMost,
                    met ? "met" : "NOT MET");
    }
    if (scaling.size() >= 2) {
        std::printf("\nscaling, processor time of each Zilog row over the one before (2.00 is linear):");
        for (std::size_t i = 1; i < scaling.size(); ++i) {
            std::printf(" %.2f", scaling[i].second / scaling[i - 1].second);
        }
        std::printf("\n");
    }
    fs::remove_all(work);
    return failed ? 1 : 0;
}
