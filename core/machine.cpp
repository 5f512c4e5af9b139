#include "core/machine.h"

#include <sched.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace zantrix {

int processorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

double availableMemoryBytes() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr) return 0;
    char line[256];
    double bytes = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        unsigned long long kib = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            bytes = static_cast<double>(kib) * 1024.0;
            break;
        }
    }
    std::fclose(f);
    return bytes;
}

int threadCountFor(int requested) { return requested >= 1 ? requested : processorCount(); }

}  // namespace zantrix
