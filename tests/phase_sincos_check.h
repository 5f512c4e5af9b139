#pragma once
// Checking the phase sine and cosine against the reference intrinsics, bit
// for bit, through the array form the far field calls; shared by the regular
// suite and the exhaustive check of every float.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/numeric.h"
#include "farfield/phase_sincos.h"

namespace zantrix::testing {

struct Tally {
    uint64_t checked = 0;
    uint64_t mismatches = 0;
    uint64_t referencePath = 0;  // results near a halfway point, or zeros
    double worstUlps = 0.0;      // of the double kernel against the extended function
};

// Distance of a double result from the extended-precision value, in units
// of the double's last place.
inline double ulpsOff(double d, long double exact) {
    const double ulp = std::nextafter(std::fabs(d), INFINITY) - std::fabs(d);
    return static_cast<double>(fabsl(static_cast<long double>(d) - exact) / ulp);
}

// Collects arguments and checks them in batches of `batch` through the
// array form, as the far field calls it (an odd batch ends in the last
// argument paired with itself).
class Checker {
public:
    explicit Checker(int batch) : batch_(batch) {}
    ~Checker() { flush(); }

    void add(float x) {
        args_.push_back(x);
        if (static_cast<int>(args_.size()) == batch_) flush();
    }
    const Tally& tally() {
        flush();
        return tally_;
    }

private:
    void flush() {
        const int n = static_cast<int>(args_.size());
        if (n == 0) return;
        std::vector<float> s(args_.size()), c(args_.size());
        phaseSinCos(args_.data(), s.data(), c.data(), n);
        for (int i = 0; i < n; ++i) {
            const float x = args_[static_cast<size_t>(i)];
            const float rs = reference::sinF(x);
            const float rc = reference::cosF(x);
            ++tally_.checked;
            if (floatBits(s[i]) != floatBits(rs) || floatBits(c[i]) != floatBits(rc)) {
                if (++tally_.mismatches <= 5) {
                    ADD_FAILURE() << "x = " << x << " (bits " << std::hex << floatBits(x)
                                  << "): sin " << floatBits(s[i]) << " against " << floatBits(rs)
                                  << ", cos " << floatBits(c[i]) << " against " << floatBits(rc);
                }
            }
        }
        // The double kernel's own error, pair by pair.
        for (int i = 0; i + 1 < n; i += 2) {
            double ds[2], dc[2];
            phase_kernel::sinCosDouble2(&args_[static_cast<size_t>(i)], ds, dc);
            for (int j = 0; j < 2; ++j) {
                const float x = args_[static_cast<size_t>(i + j)];
                if (!(std::fabs(x) <= kPhaseSinCosLimit)) continue;
                if (nearFloatHalfway(ds[j]) || nearFloatHalfway(dc[j])) ++tally_.referencePath;
                if (ds[j] != 0.0)
                    tally_.worstUlps = std::max(tally_.worstUlps, ulpsOff(ds[j], sinl(x)));
                tally_.worstUlps = std::max(tally_.worstUlps, ulpsOff(dc[j], cosl(x)));
            }
        }
        args_.clear();
    }

    int batch_;
    std::vector<float> args_;
    Tally tally_;
};

// Both signs of every float whose bits are a multiple of `stride` after
// `first`, up to the limit.
inline Tally checkStrided(uint32_t first, uint32_t stride, int batch) {
    Checker checker(batch);
    const uint32_t last = floatBits(kPhaseSinCosLimit);
    for (uint64_t u = first; u <= last; u += stride) {
        const float x = floatFromBits(static_cast<uint32_t>(u));
        checker.add(x);
        checker.add(-x);
    }
    return checker.tally();
}

}  // namespace zantrix::testing
