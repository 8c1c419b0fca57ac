// What the bench's process starter reports of one program's run.
#pragma once

struct StartReport {
    double wallSeconds;
    double cpuSeconds;  // user and system
    long peakKiB;       // peak resident memory
    int status;         // exit status, 128 + signal, or 127 when it could not be started
};
