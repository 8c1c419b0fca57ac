#include "temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace vexa {

namespace {

constexpr int kSlotCount = 8;
constexpr std::size_t kPathCapacity = 4096;
constexpr int kCleanupSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGXFSZ};

struct Slot {
    char path[kPathCapacity];
    volatile sig_atomic_t used;
};

// Process-wide by necessity (see the header); touched by the program only
// through the two functions below, by the handler only to read.
Slot slots[kSlotCount];
bool handlersInstalled = false;

extern "C" void RemoveTemporariesAndEnd(int signalNumber) {
    for (const Slot& slot : slots) {
        if (slot.used != 0) ::unlink(slot.path);
    }
    // End the way the signal would have ended the program unhandled, so the
    // parent sees the signal in the exit status.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

void InstallHandlers() {
    handlersInstalled = true;
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kCleanupSignals) sigaddset(&action.sa_mask, signalNumber);
    for (const int signalNumber : kCleanupSignals) {
        struct sigaction previous {};
        if (::sigaction(signalNumber, nullptr, &previous) != 0) continue;
        if (previous.sa_handler != SIG_DFL || (previous.sa_flags & SA_SIGINFO) != 0) continue;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace

int RegisterTemporaryFile(const std::string& path) {
    if (!handlersInstalled) InstallHandlers();
    if (path.size() >= kPathCapacity) return -1;
    for (int i = 0; i < kSlotCount; ++i) {
        Slot& slot = slots[i];
        if (slot.used != 0) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.used = 1;
        return i;
    }
    return -1;
}

void ForgetTemporaryFile(int slot) {
    if (slot >= 0 && slot < kSlotCount) slots[slot].used = 0;
}

}  // namespace vexa
