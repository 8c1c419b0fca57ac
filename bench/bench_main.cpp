// Runs the three programs on generated workloads and prints per workload the
// median wall time, the median processor time (user + system), the
// throughput and the peak resident memory of the program run as its own
// process; beside them the median wall and processor times of the same run
// in-process (no process start, no disk: the input is read from memory and
// the output is counted and thrown away). On a machine shared with other
// work the processor times are the steadier figures.
//
//   vexa_bench PROGRAMS_DIR [RUNS]   measures (RUNS per workload, default 11)
//   vexa_bench --write DIR           only writes the generated inputs into DIR
//                                    and prints the command lines (for profiling)
#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "disasm/run_options.h"
#include "translate/dialect/dialect_translator.h"
#include "translate/zilog/zilog_translator.h"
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

struct Workload {
    std::string name;
    Program program;
    std::vector<std::string> arguments;
    std::string input;  // the input file's name
    double units;       // bytes or lines of input
    const char* unit;
};

std::vector<InputFile> Inputs() {
    using namespace vexa::bench;
    std::vector<InputFile> inputs;
    inputs.push_back({"EMPTY.BIN", [] { return std::string(); }});
    for (std::size_t size : {16384u, 32768u, 65536u}) {
        inputs.push_back({"RANDOM" + std::to_string(size / 1024) + ".BIN", [size] { return RandomImage(size, 1); }});
    }
    inputs.push_back({"CODE.BIN", [] { return CodeImage(2); }});
    for (std::size_t lines : {250000u, 500000u, 1000000u}) {
        inputs.push_back({"ZILOG" + std::to_string(lines / 1000) + ".INP", [lines] { return ZilogSource(lines, 3); }});
    }
    inputs.push_back({"LOAD1000.INP", [] { return LoadDialectSource(1000000, 4); }});
    return inputs;
}

std::vector<Workload> Workloads() {
    // Processor Z, I/O width 8, start address 0, two passes, then "N" for
    // "Disassemble all." or "Y" for area detection.
    const std::string all = "/C:Z,8,0,N,N";
    const std::string areas = "/C:Z,8,0,N,Y";
    std::vector<Workload> workloads;
    workloads.push_back({"disassemble empty image (start-up)", Program::Disassembler, {"EMPTY", all}, "EMPTY.BIN", 0,
                         "bytes"});
    for (std::size_t size : {16384u, 32768u, 65536u}) {
        const std::string name = "RANDOM" + std::to_string(size / 1024);
        workloads.push_back({"disassemble random " + std::to_string(size / 1024) + " KiB", Program::Disassembler,
                             {name, all}, name + ".BIN", static_cast<double>(size), "bytes"});
    }
    workloads.push_back({"disassemble code 64 KiB, all", Program::Disassembler, {"CODE", all}, "CODE.BIN", 65536,
                         "bytes"});
    workloads.push_back({"disassemble code 64 KiB, areas", Program::Disassembler, {"CODE", areas}, "CODE.BIN", 65536,
                         "bytes"});
    workloads.push_back({"disassemble code 64 KiB, areas, listing", Program::Disassembler, {"CODE", "CODE/L", areas},
                         "CODE.BIN", 65536, "bytes"});
    for (std::size_t lines : {250000u, 500000u, 1000000u}) {
        const std::string name = "ZILOG" + std::to_string(lines / 1000) + ".INP";
        workloads.push_back({"translate Zilog " + std::to_string(lines / 1000) + "k lines", Program::Zilog,
                             {name, "ZILOG.OUT"}, name, static_cast<double>(lines), "lines"});
    }
    workloads.push_back({"translate LOAD dialect 1000k lines", Program::Dialect, {"LOAD1000.INP", "MOVE.OUT"},
                         "LOAD1000.INP", 1000000, "lines"});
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

struct ProcessRun {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
    int status = 0;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// One run of a program in `directory`, standard input and output thrown away.
ProcessRun RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
                      const fs::path& directory) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execv(executable.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    ProcessRun run;
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.peakKiB = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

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
    std::vector<std::string> List(const std::string&) override { return {name_}; }
    std::unique_ptr<vexa::InputFile> OpenExact(const std::string& path) override {
        if (path != name_) return nullptr;
        return std::make_unique<Input>(contents_);
    }
    std::unique_ptr<vexa::OutputFile> CreateExact(const std::string& path) override {
        if (path == name_) return nullptr;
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

int WriteInputs(const fs::path& directory) {
    fs::create_directories(directory);
    for (const InputFile& input : Inputs()) WriteFile(directory / input.name, input.generate());
    std::printf("inputs written to %s; the runs, from inside that directory:\n", directory.c_str());
    for (const Workload& w : Workloads()) {
        std::printf("  %-40s %s", w.name.c_str(), kExecutable[static_cast<int>(w.program)]);
        for (const std::string& argument : w.arguments) std::printf(" %s", argument.c_str());
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vexa_bench PROGRAMS_DIR [RUNS]\n       vexa_bench --write DIR\n");
        return 2;
    }
    if (std::string(argv[1]) == "--write") {
        if (argc < 3) return 2;
        return WriteInputs(argv[2]);
    }
    const fs::path programs = fs::absolute(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    const fs::path work = fs::temp_directory_path() / ("vexa_bench_" + std::to_string(getpid()));
    fs::create_directories(work);

    // The inputs are generated in a child process, so that this process stays
    // small: a child forked from it starts with its resident pages, and those
    // count in the peak of the program that the child becomes.
    const pid_t generator = fork();
    if (generator == 0) {
        for (const InputFile& input : Inputs()) WriteFile(work / input.name, input.generate());
        _exit(0);
    }
    int generated = 0;
    waitpid(generator, &generated, 0);
    if (!WIFEXITED(generated) || WEXITSTATUS(generated) != 0) {
        std::fprintf(stderr, "generating the inputs failed\n");
        return 2;
    }

    std::printf("%d runs per workload; medians.\n", runs);
    std::printf("%-40s %9s %9s %15s %9s %9s %9s %s\n", "", "process", "", "", "", "in-proc", "", "");
    std::printf("%-40s %9s %9s %15s %9s %9s %9s %s\n", "workload", "wall ms", "cpu ms", "throughput", "peak MiB",
                "wall ms", "cpu ms", "status");
    // The floor of every process figure: starting a program that does nothing.
    const std::string nothing = "/bin/true";
    if (fs::exists(nothing)) {
        std::vector<double> wall;
        std::vector<double> cpu;
        for (int i = 0; i <= runs; ++i) {
            const ProcessRun run = RunProcess(nothing, {}, work);
            if (i == 0) continue;
            wall.push_back(run.wallSeconds);
            cpu.push_back(run.cpuSeconds);
        }
        std::printf("%-40s %9.2f %9.2f\n", "(process start alone: /bin/true)", Median(wall) * 1000, Median(cpu) * 1000);
    }
    bool failed = false;
    for (const Workload& w : Workloads()) {
        const std::string executable = (programs / kExecutable[static_cast<int>(w.program)]).string();
        if (!fs::exists(executable)) {
            std::printf("%-40s (program not built)\n", w.name.c_str());
            continue;
        }
        RunProcess(executable, w.arguments, work);  // warms the page cache
        std::vector<double> wall;
        std::vector<double> cpu;
        long peak = 0;
        int status = 0;
        for (int i = 0; i < runs; ++i) {
            const ProcessRun run = RunProcess(executable, w.arguments, work);
            wall.push_back(run.wallSeconds);
            cpu.push_back(run.cpuSeconds);
            peak = std::max(peak, run.peakKiB);
            if (run.status != 0) status = run.status;
        }
        const double median = Median(wall);
        const InProcess inProcess = MedianInProcess(w, work, runs);
        char throughput[32] = "-";
        if (w.units > 0) std::snprintf(throughput, sizeof throughput, "%.2f M%s/s", w.units / median / 1e6, w.unit);
        std::printf("%-40s %9.2f %9.2f %15s %9.2f %9.2f %9.2f %d\n", w.name.c_str(), median * 1000,
                    Median(cpu) * 1000, throughput, static_cast<double>(peak) / 1024, inProcess.wallSeconds * 1000,
                    inProcess.cpuSeconds * 1000, status);
        failed = failed || status != 0;
    }
    fs::remove_all(work);
    return failed ? 1 : 0;
}
