// Runs the three programs on generated workloads, each as its own process,
// and prints per workload the median wall time, the throughput and the peak
// resident memory.
//
//   vexa_bench PROGRAMS_DIR [RUNS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "workloads.h"

namespace {

namespace fs = std::filesystem;
using vexa::bench::CodeImage;
using vexa::bench::LoadDialectSource;
using vexa::bench::RandomImage;
using vexa::bench::ZilogSource;

struct Measurement {
    double seconds = 0;
    long peakKiB = 0;
    int status = 0;
};

// One run of a program in `directory`, with standard input and output
// thrown away.
Measurement RunOnce(const std::string& program, const std::vector<std::string>& arguments,
                    const fs::path& directory) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Measurement m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakKiB = usage.ru_maxrss;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m;
}

void WriteFile(const fs::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary).write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

struct Workload {
    std::string name;
    std::string program;
    std::vector<std::string> arguments;
    double units;  // bytes or lines of input
    const char* unit;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vexa_bench PROGRAMS_DIR [RUNS]\n");
        return 2;
    }
    const fs::path programs = fs::absolute(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const fs::path work = fs::temp_directory_path() / ("vexa_bench_" + std::to_string(getpid()));
    fs::create_directories(work);

    const std::string disassembler = (programs / "Z80_VEXADIS").string();
    const std::string zilog = (programs / "Z80_VEXA").string();
    const std::string dialect = (programs / "Z80_NUMO").string();

    // The inputs are generated in a child process, so that this process stays
    // small: a child forked from it starts with its resident pages, and
    // those would count in every program's peak.
    const pid_t generator = fork();
    if (generator == 0) {
        for (std::size_t size : {16384u, 32768u, 65536u}) {
            WriteFile(work / ("RANDOM" + std::to_string(size / 1024) + ".BIN"), RandomImage(size, 1));
        }
        WriteFile(work / "CODE.BIN", CodeImage(2));
        for (std::size_t lines : {250000u, 500000u, 1000000u}) {
            WriteFile(work / ("ZILOG" + std::to_string(lines / 1000) + ".INP"), ZilogSource(lines, 3));
        }
        WriteFile(work / "LOAD.INP", LoadDialectSource(1000000, 4));
        _exit(0);
    }
    int generated = 0;
    waitpid(generator, &generated, 0);

    std::vector<Workload> workloads;
    for (std::size_t size : {16384u, 32768u, 65536u}) {
        const std::string name = "RANDOM" + std::to_string(size / 1024);
        workloads.push_back({"disassemble random " + std::to_string(size / 1024) + " KiB", disassembler,
                             {name, "/C:Z,8,0,N,N"}, static_cast<double>(size), "bytes"});
    }
    workloads.push_back({"disassemble code 64 KiB, all", disassembler, {"CODE", "/C:Z,8,0,N,N"}, 65536, "bytes"});
    workloads.push_back({"disassemble code 64 KiB, areas", disassembler, {"CODE", "/C:Z,8,0,N,Y"}, 65536, "bytes"});
    workloads.push_back(
        {"disassemble code 64 KiB, areas, listing", disassembler, {"CODE", "CODE/L", "/C:Z,8,0,N,Y"}, 65536, "bytes"});
    for (std::size_t lines : {250000u, 500000u, 1000000u}) {
        const std::string name = "ZILOG" + std::to_string(lines / 1000) + ".INP";
        workloads.push_back({"translate Zilog " + std::to_string(lines / 1000) + "k lines", zilog,
                             {name, "ZILOG.OUT"}, static_cast<double>(lines), "lines"});
    }
    workloads.push_back({"translate LOAD dialect 1000k lines", dialect, {"LOAD.INP", "MOVE.OUT"}, 1000000, "lines"});

    std::printf("%-42s %12s %16s %12s %s\n", "workload", "median ms", "throughput", "peak MiB", "status");
    for (const Workload& w : workloads) {
        if (!fs::exists(w.program)) {
            std::printf("%-42s (program not built)\n", w.name.c_str());
            continue;
        }
        std::vector<double> times;
        long peak = 0;
        int status = 0;
        for (int i = 0; i < runs; ++i) {
            const Measurement m = RunOnce(w.program, w.arguments, work);
            times.push_back(m.seconds);
            peak = std::max(peak, m.peakKiB);
            status = std::max(status, m.status);
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("%-42s %12.2f %11.2f M%-4s %12.2f %d\n", w.name.c_str(), median * 1000, w.units / median / 1e6,
                    w.unit, static_cast<double>(peak) / 1024, status);
    }
    fs::remove_all(work);
    return 0;
}
