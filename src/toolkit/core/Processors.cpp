/*
 * Reports the processors from the process's affinity mask, and compares the runnable-thread count
 * in /proc/loadavg with the number of online processors.
 */
#include "Processors.h"

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

int ProcessorsAvailable()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

bool MachineOvercommitted()
{
    int runnable = 0;
    // E.g. "0.52 0.48 0.40 9/812 1234" skips the three averages and reads 9.
    if (std::sscanf(ProcText("/proc/loadavg").c_str(), "%*f %*f %*f %d/", &runnable) != 1)
        return false;
    return runnable > sysconf(_SC_NPROCESSORS_ONLN);
}

std::string ProcText(const char* path)
{
    char text[128];
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    // Reads at most 127 bytes; a failed open or read gives empty text.
    const ssize_t length = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
    if (fd >= 0)
        close(fd);
    return std::string(text, length > 0 ? size_t(length) : 0);
}
