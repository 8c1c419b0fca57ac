// Starts the programs that the bench measures and reports what each run
// cost, so that a program's figures hold only its own pages and time.
//
// Started once by the bench, it reads requests from file 3 and writes one
// StartReport (start_report.h) for each to file 4, until file 3 ends. A
// request is its length (a uint32_t) and that many bytes: strings, each
// ended by a zero byte: the directory, the file for standard output (empty:
// thrown away), "1" when standard error is thrown away, the program, and its
// arguments. Standard input is always thrown away.
//
// Why a process of its own: the peak that the kernel reports for a program
// counts the resident pages of the process that started it (they are what
// the program was until it loaded its own image). The bench holds its
// workloads and its library; this starter uses the C library alone and so
// stays near the floor of any process, which it puts under every peak. It
// lives through the whole bench: a process that has only just started takes
// longer to start another (about half a millisecond here).
#include <fcntl.h>
#include <spawn.h>
#include <stdint.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "start_report.h"

extern char** environ;

namespace {

constexpr int kRequests = 3;
constexpr int kReports = 4;
constexpr uint32_t kRequestCapacity = 64 * 1024;
constexpr int kArgumentCapacity = 256;

double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9; }
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

bool ReadAll(int file, char* to, size_t size) {
    while (size > 0) {
        const ssize_t got = read(file, to, size);
        if (got <= 0) return false;
        to += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// Runs the request's program and waits for it.
StartReport Run(char* request, uint32_t size) {
    StartReport report{};
    report.status = 127;
    char* strings[kArgumentCapacity + 4];
    int count = 0;
    for (uint32_t at = 0; at < size && count < kArgumentCapacity + 3;) {
        strings[count++] = request + at;
        while (at < size && request[at] != '\0') ++at;
        ++at;
    }
    if (count < 4 || request[size - 1] != '\0') return report;
    strings[count] = nullptr;
    const char* directory = strings[0];
    const char* output = strings[1][0] != '\0' ? strings[1] : "/dev/null";
    const bool discardErrors = strings[2][0] == '1';
    char** argv = strings + 3;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (discardErrors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return report;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return report;
    clock_gettime(CLOCK_MONOTONIC, &end);
    report.wallSeconds = Seconds(end) - Seconds(start);
    report.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    report.peakKiB = usage.ru_maxrss;
    report.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return report;
}

}  // namespace

int main() {
    // The programs started need neither file.
    if (fcntl(kRequests, F_SETFD, FD_CLOEXEC) != 0 || fcntl(kReports, F_SETFD, FD_CLOEXEC) != 0) return 2;
    char request[kRequestCapacity];
    for (;;) {
        uint32_t size = 0;
        if (!ReadAll(kRequests, reinterpret_cast<char*>(&size), sizeof size)) return 0;
        if (size == 0 || size > kRequestCapacity || !ReadAll(kRequests, request, size)) return 2;
        const StartReport report = Run(request, size);
        if (write(kReports, &report, sizeof report) != static_cast<ssize_t>(sizeof report)) return 2;
    }
}
