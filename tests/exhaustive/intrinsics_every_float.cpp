// Every float through every fast intrinsic against its reference form: the
// bits must be equal for all 2^32 arguments. Also counts the arguments that
// took the reference path and lists some where the plain double result,
// rounded to single, would have differed (the cases the check exists for).
//
// One of the exhaustive checks: ctest -C Exhaustive -L exhaustive runs it on
// 4 threads; by hand, build/zantrix_intrinsics_every_float [threads].

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "core/numeric.h"

namespace {

using namespace zantrix;

// One row of the check: the float routine under test, the reference it must match bit for bit, and
// the double version used only for the two statistics, never for pass or fail.
struct Function {
    const char* name;
    float (*fast)(float);
    float (*reference)(float);
    double (*plain)(double);
};

// Adapts the two-output sinCosF to the one-argument pointer in Function; the cosine is computed
// and dropped, and sinCosC does the reverse.
float sinCosS(float x) {
    float s, c;
    sinCosF(x, s, c);
    return s;
}
float sinCosC(float x) {
    float s, c;
    sinCosF(x, s, c);
    return c;
}

// The sincos rows reuse the references of sin and cos, so each half of sinCosF is held to the same
// bits as the single functions. The lambdas pick the double overload and, capturing nothing,
// convert to plain function pointers.
const Function kFunctions[] = {
    {"sin", sinF, reference::sinF, [](double d) { return std::sin(d); }},
    {"cos", cosF, reference::cosF, [](double d) { return std::cos(d); }},
    {"sincos.sin", sinCosS, reference::sinF, [](double d) { return std::sin(d); }},
    {"sincos.cos", sinCosC, reference::cosF, [](double d) { return std::cos(d); }},
    {"atan", atanF, reference::atanF, [](double d) { return std::atan(d); }},
    {"log", logF, reference::logF, [](double d) { return std::log(d); }},
    {"sqrt", sqrtF, reference::sqrtF, [](double d) { return std::sqrt(d); }},
};

}  // namespace

int main(int argc, char** argv) {
    const unsigned threads =
        argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : std::thread::hardware_concurrency();
    int failures = 0;
    for (const Function& f : kFunctions) {
        // Fresh for each function and shared by reference among its workers, hence atomic.
        std::atomic<uint64_t> next{0}, mismatches{0}, fallbacks{0}, traps{0};
        std::mutex printing;
        auto work = [&] {
            constexpr uint64_t kChunk = 1u << 20;
            // Each fetch_add hands one thread a distinct block of 2^20 arguments, 4096 blocks in
            // all. The counter needs 64 bits: 2^32 would wrap to 0 in 32 bits and the loop would
            // never end.
            for (uint64_t start; (start = next.fetch_add(kChunk)) < (uint64_t{1} << 32);) {
                for (uint64_t b = start; b < start + kChunk; ++b) {
                    const float x = floatFromBits(static_cast<uint32_t>(b));
                    const float want = f.reference(x);
                    const float got = f.fast(x);
                    const double d = f.plain(static_cast<double>(x));
                    if (nearFloatHalfway(d)) ++fallbacks;
                    // Comparing bits rather than values tells -0 from +0 and lets identical NaNs
                    // count as equal.
                    if (floatBits(got) != floatBits(want)) {
                        // The post-increment gives every mismatch its own ordinal, so at most ten
                        // are printed across all threads while counting goes on.
                        if (mismatches++ < 10) {
                            std::lock_guard<std::mutex> lock(printing);
                            std::printf("%s MISMATCH x=0x%08" PRIx64
                                        " fast=0x%08x reference=0x%08x\n",
                                        f.name, b, floatBits(got), floatBits(want));
                        }
                    }
                    // NaN and infinite references are left out, so a differing NaN pattern, as for
                    // the log of a negative number, is not counted.
                    if (std::isfinite(want) &&
                        floatBits(static_cast<float>(d)) != floatBits(want)) {
                        if (traps++ < 4) {
                            std::lock_guard<std::mutex> lock(printing);
                            std::printf("%s plain double differs at x=0x%08" PRIx64
                                        " double->0x%08x reference=0x%08x\n",
                                        f.name, b, floatBits(static_cast<float>(d)),
                                        floatBits(want));
                        }
                    }
                }
            }
        };
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
        // The workers hold references to this iteration's locals, so all must finish before the
        // totals are read and the locals go away.
        for (auto& t : pool) t.join();
        std::printf("%-11s mismatches %" PRIu64 ", reference path %" PRIu64
                    ", plain double would differ %" PRIu64 "\n",
                    f.name, mismatches.load(), fallbacks.load(), traps.load());
        std::fflush(stdout);
        // Only mismatches fail the run, and the remaining functions are still checked.
        if (mismatches.load() != 0) failures = 1;
    }
    return failures;
}
