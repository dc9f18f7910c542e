#pragma once

// The processor time the whole process has used, in seconds: what a step costs on a machine
// shared with other work, where its wall time says more about the others than about it.

#include <time.h>

inline double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
