/*
 * Answers questions about the machine: usable processors, free memory, current load and vector
 * instructions. A question that cannot be answered gets a fixed value instead of an error: 1
 * processor, 0 bytes, -1 tasks, or no vector features. Only the vector features are kept after the
 * first query; the rest is asked again at each call.
 */
#include "core/machine.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace zantrix {

int processorCount() {
    cpu_set_t set;
    // The affinity mask holds just the processors this thread may run on, so the result can be
    // below onlineProcessorCount.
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
        // Lines with another label convert nothing and are skipped; without a match the result
        // stays 0.
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            bytes = static_cast<double>(kib) * 1024.0;
            break;
        }
    }
    std::fclose(f);
    return bytes;
}

int onlineProcessorCount() {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

int runningTaskCount() {
    // The fourth field of /proc/loadavg: running/existing tasks.
    const int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[128];
    // read adds no terminator, so one byte is left for it.
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return -1;
    text[n] = '\0';
    double averages[3];
    int running = 0, existing = 0;
    // "0.10 0.20 0.30 2/345 678" yields 2.
    if (std::sscanf(text, "%lf %lf %lf %d/%d", &averages[0], &averages[1], &averages[2], &running,
                    &existing) != 5 ||
        running < 1)
        return -1;
    return running;
}

namespace {

struct VectorFeatures {
    bool avx2 = false;
    bool fma = false;
};

VectorFeatures vectorFeatures() {
    VectorFeatures f;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return f;
    const bool avx = (c & bit_AVX) != 0, osxsave = (c & bit_OSXSAVE) != 0;
    const bool fma = (c & bit_FMA) != 0;
    // The system keeps the vector registers' upper halves across switches:
    // XMM and YMM state enabled in XCR0.
    if (!avx || !osxsave) return f;
    unsigned lo = 0, hi = 0;
    // xgetbv faults unless OSXSAVE is set, so the test above must come first.
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    // Both bits are needed: 7 passes, 3 does not.
    if ((lo & 6u) != 6u) return f;
    // This overwrites c, which is why the FMA bit was saved earlier.
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return f;
    f.avx2 = (b & bit_AVX2) != 0;
    f.fma = fma;
#endif
    return f;
}

const VectorFeatures& features() {
    // Initialised once, even when several threads make the first call together.
    static const VectorFeatures f = vectorFeatures();
    return f;
}

}  // namespace

bool processorHasAvx2() { return features().avx2; }

bool processorHasAvx2Fma() { return features().avx2 && features().fma; }

// Zero or a negative request means one thread per usable processor; a larger request is not
// capped.
int threadCountFor(int requested) { return requested >= 1 ? requested : processorCount(); }

}  // namespace zantrix
