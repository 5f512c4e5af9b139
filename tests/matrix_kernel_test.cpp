#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "core/machine.h"
#include "core/numeric.h"
#include "matrix/kernel.h"

namespace zantrix {
namespace {

// A source wire's part of a precise kernel context (direction 0.6, 0, 0.8)
// with the pass's and half's signs; the offset and base distance unset.
BasicKernelContext<double> wireContext(double imageSign, int16_t groundSign, double halfDirection,
                                       double waveNumber) {
    BasicKernelContext<double> kc;
    kc.ux = 0.6;
    kc.uy = 0.0;
    kc.uz = 0.8;
    kc.waveNumber = waveNumber;
    kc.imageSign = imageSign;
    kc.groundSign = groundSign;
    kc.halfDirection = halfDirection;
    return kc;
}

struct Vec {
    double x, y, z;
};

// One quadrature point: where the source point lies relative to the interval
// start for a given pass and half, stated as a plain displacement.
struct KernelCase {
    const char* name;
    float imageSign;
    int16_t groundSign;
    float halfDirection;
    Vec displacement;  // source point minus interval start, for t = 0.5 on wire (0.6, 0, 0.8)
};

TEST(Kernel, AddsRetardedPotentialOfTheSourcePointForEveryPassAndHalf) {
    const KernelCase cases[] = {
        {"direct pass, half along the wire", 1.0f, 1, 2.0f, {0.3, 0.0, 0.4}},
        {"direct pass, half against the wire", 1.0f, 1, -2.0f, {-0.3, 0.0, -0.4}},
        {"image pass mirrors the vertical part", -1.0f, 1, 2.0f, {0.3, 0.0, -0.4}},
        {"image pass, half against the wire", -1.0f, 1, -2.0f, {-0.3, 0.0, 0.4}},
        {"ground pulse, image half: horizontal against, vertical with",
         1.0f,
         -1,
         -2.0f,
         {-0.3, 0.0, 0.4}},
        {"ground pulse, real half", 1.0f, 1, 2.0f, {0.3, 0.0, 0.4}},
    };
    const Vec offset{0.15, -0.2, 0.35};  // observation point minus interval start
    const double radius = 0.004;
    const float k = 6.2831855f;
    for (const KernelCase& c : cases) {
        SCOPED_TRACE(c.name);
        KernelContext kc;
        kc.ux = 0.6f;
        kc.uy = 0.0f;
        kc.uz = 0.8f;
        kc.waveNumber = k;
        kc.imageSign = c.imageSign;
        kc.groundSign = c.groundSign;
        kc.halfDirection = c.halfDirection;
        kc.ax = static_cast<float>(offset.x);
        kc.ay = static_cast<float>(offset.y);
        kc.az = static_cast<float>(offset.z);
        kc.baseDistance = static_cast<float>(offset.x * offset.x + offset.y * offset.y +
                                             offset.z * offset.z + radius * radius);
        kc.sumRe = 0.25f;  // the kernel adds to what is there
        kc.sumIm = -0.5f;
        accumulateKernel(kc, 0.5f);

        const double dx = offset.x - c.displacement.x;
        const double dy = offset.y - c.displacement.y;
        const double dz = offset.z - c.displacement.z;
        const double r = std::sqrt(dx * dx + dy * dy + dz * dz + radius * radius);
        const std::complex<double> expected = std::exp(std::complex<double>(0.0, -k * r)) / r;
        EXPECT_NEAR(kc.sumRe - 0.25, expected.real(), 1e-5 * std::abs(expected));
        EXPECT_NEAR(kc.sumIm + 0.5, expected.imag(), 1e-5 * std::abs(expected));
    }
}

TEST(Kernel, DistanceNeverFallsBelowTheRadiusOnTheWireAxis) {
    // Observation point on the axis of a wire along z, 0.3 m beyond the
    // interval start; with k = 0 each call adds exactly 1/R.
    const float radius = 0.001f;
    const float h = 0.3f;
    float smallest = 1.0e30f;
    for (int step = 0; step <= 600; ++step) {
        const float t = S(X(int{step}) * X(0.001f));
        KernelContext kc;
        kc.ux = 0.0f;
        kc.uy = 0.0f;
        kc.uz = 1.0f;
        kc.waveNumber = 0.0f;
        kc.az = h;
        kc.baseDistance = S(X(h) * X(h) + X(radius) * X(radius));
        accumulateKernel(kc, t);
        ASSERT_TRUE(std::isfinite(kc.sumRe)) << "t = " << t;
        const float r = 1.0f / kc.sumRe;
        // R^2 = (h - t)^2 + a^2 loses about 1e-8 m^2 to cancellation near
        // t = h, a hundredth of a^2: R stays within 1 % of a at worst.
        EXPECT_GE(r, 0.99f * radius) << "t = " << t;
        smallest = std::min(smallest, r);
    }
    EXPECT_LE(smallest, 1.01f * radius);  // the point t = h is passed
}

// The precise kernel's batch of nodes: the vector and scalar paths give the
// same bits, and both agree with the one-point kernels (the library's sine
// and cosine) to a few ulps (the products of two rounded values), for every pass and half, every
// rule size, and angles beyond the batch's fast range (a lane redone alone).
TEST(Kernel, BatchOfNodesMatchesTheOnePointKernelsOnEveryPath) {
    struct Case {
        const char* name;
        double imageSign;
        int16_t groundSign;
        double halfDirection;
        double waveNumber;
    };
    const Case cases[] = {
        {"direct pass, half along the wire", 1.0, 1, 2.0, 6.283185307179586},
        {"image pass, half against the wire", -1.0, 1, -2.0, 6.283185307179586},
        {"ground pulse, image half", 1.0, -1, -2.0, 6.283185307179586},
        {"angles beyond the fast range", 1.0, 1, 2.0, 3.0e6},
    };
    const double nodes[kMaxKernelPairs] = {
        0.4801449282487681, 0.3983332387068134, 0.2627662049304215, 0.0917173212478249,
        0.4305681557970263, 0.1699905217924281, 0.2886751345948129, 0.1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasicKernelContext<double> kc =
            wireContext(c.imageSign, c.groundSign, c.halfDirection, c.waveNumber);
        kc.ax = 0.15;
        kc.ay = -0.2;
        kc.az = 0.35;
        kc.baseDistance = 0.004 * 0.004 + (0.15 * 0.15 + 0.2 * 0.2 + 0.35 * 0.35);
        const double length = 0.37;
        for (int pairs : {1, 2, 3, 4, 8}) {
            for (bool smooth : {false, true}) {
                double cv[2 * kMaxKernelPairs], sv[2 * kMaxKernelPairs];
                double cs[2 * kMaxKernelPairs], ss[2 * kMaxKernelPairs];
                kernelTerms(kc, nodes, pairs, length, smooth, cs, ss, false);
                if (processorHasAvx2()) {
                    kernelTerms(kc, nodes, pairs, length, smooth, cv, sv, true);
                    for (int i = 0; i < 2 * pairs; ++i) {
                        ASSERT_EQ(cv[i], cs[i]) << pairs << " pairs, point " << i;
                        ASSERT_EQ(sv[i], ss[i]) << pairs << " pairs, point " << i;
                    }
                }
                for (int i = 0; i < 2 * pairs; ++i) {
                    const double x = nodes[i / 2];
                    const double t = (i % 2 == 0 ? x + 0.5 : 0.5 - x) * length;
                    BasicKernelContext<double> one = kc;
                    if (smooth) {
                        accumulateSmoothKernel(one, t);
                        EXPECT_NEAR(-one.sumRe, cs[i], 1e-15 * std::fabs(cs[i]) + 1e-300);
                    } else {
                        accumulateKernel(one, t);
                        EXPECT_NEAR(one.sumRe, cs[i], 1e-15 * std::fabs(cs[i]) + 1e-300);
                    }
                    EXPECT_NEAR(-one.sumIm, ss[i], 1e-15 * std::fabs(ss[i]) + 1e-300);
                }
            }
        }
    }
}

// Two 2-point intervals in one vector: the bits of each interval's own
// evaluation, for contexts that differ in every field, on both paths, and
// with one interval's angles beyond the fast range.
TEST(Kernel, TwoIntervalsTogetherGiveEachIntervalsOwnBits) {
    auto context = [](double imageSign, int16_t groundSign, double halfDirection, double k,
                      double ax) {
        BasicKernelContext<double> kc;
        kc.ux = 0.6;
        kc.uy = groundSign > 0 ? 0.0 : 0.28;
        kc.uz = groundSign > 0 ? 0.8 : 0.96;
        kc.waveNumber = k;
        kc.imageSign = imageSign;
        kc.groundSign = groundSign;
        kc.halfDirection = halfDirection;
        kc.ax = ax;
        kc.ay = -0.2;
        kc.az = 0.35;
        kc.baseDistance = 1e-6 + (ax * ax + 0.2 * 0.2 + 0.35 * 0.35);
        return kc;
    };
    const BasicKernelContext<double> contexts[] = {
        context(1.0, 1, 2.0, 6.283185307179586, 0.15),
        context(-1.0, -1, -2.0, 4.1, 2.5),
        context(1.0, 1, -2.0, 3.0e6, 0.7),
    };
    const double node = 0.2886751345948129;
    for (const auto& first : contexts) {
        for (const auto& second : contexts) {
            double want[4], wantSine[4];
            kernelTerms(first, &node, 1, 0.3, false, want, wantSine, false);
            kernelTerms(second, &node, 1, 0.45, false, want + 2, wantSine + 2, false);
            std::vector<bool> paths = {false};
            if (processorHasAvx2()) paths.push_back(true);
            for (bool vector : paths) {
                double got[4], gotSine[4];
                kernelTermsTwo(first, node, 0.3, second, node, 0.45, got, gotSine, vector);
                for (int i = 0; i < 4; ++i) {
                    EXPECT_EQ(got[i], want[i]) << "point " << i << (vector ? " vector" : "");
                    EXPECT_EQ(gotSine[i], wantSine[i]) << "point " << i;
                }
            }
        }
    }
}

// Many 2-point intervals that share a context but for the offset A and
// base distance: the bits of each interval's own scalar evaluation, for
// every count from 1 to 9 (the four-interval body, and the tails of one,
// two and three), on both paths, in the direct and the image pass of a
// ground half, with some intervals' angles beyond the fast range (a far
// offset at a high wave number).
TEST(Kernel, IntervalsThatDifferInTheirOffsetGiveEachIntervalsOwnBits) {
    struct Shared {
        double imageSign;
        int16_t groundSign;
        double halfDirection, waveNumber;
    };
    const double node = 0.2886751345948129;
    const double length = 0.07;
    std::vector<bool> paths = {false};
    if (processorHasAvx2()) paths.push_back(true);
    for (const Shared sh :
         {Shared{1.0, 1, 2.0, 6.3}, Shared{-1.0, -1, -2.0, 4.1}, Shared{1.0, 1, -2.0, 3.0e9}}) {
        const BasicKernelContext<double> shared =
            wireContext(sh.imageSign, sh.groundSign, sh.halfDirection, sh.waveNumber);
        std::vector<double> ax, ay, az, base;
        for (int i = 0; i < 9; ++i) {
            ax.push_back(0.1 + 0.3 * i);
            ay.push_back(-0.2 + (i % 3 == 2 ? 40.0 : 0.0));
            az.push_back(0.35 - 0.05 * i);
            base.push_back(1e-6 + (ax[i] * ax[i] + ay[i] * ay[i] + az[i] * az[i]));
        }
        for (int count = 1; count <= 9; ++count) {
            for (bool vector : paths) {
                SCOPED_TRACE(::testing::Message() << count << " intervals, k " << sh.waveNumber
                                                  << (vector ? ", vector" : ", scalar"));
                std::vector<double> got(2 * static_cast<size_t>(count) + 1, -7.0);
                std::vector<double> gotSine(got.size(), -7.0);
                kernelTermsOfOffsets(shared, ax.data(), ay.data(), az.data(), base.data(), count,
                                     node, length, got.data(), gotSine.data(), vector);
                for (int i = 0; i < count; ++i) {
                    BasicKernelContext<double> own = shared;
                    own.ax = ax[static_cast<size_t>(i)];
                    own.ay = ay[static_cast<size_t>(i)];
                    own.az = az[static_cast<size_t>(i)];
                    own.baseDistance = base[static_cast<size_t>(i)];
                    double want[2], wantSine[2];
                    kernelTerms(own, &node, 1, length, false, want, wantSine, false);
                    for (int j = 0; j < 2; ++j) {
                        const size_t k = static_cast<size_t>(2 * i + j);
                        EXPECT_EQ(got[k], want[j]) << "point " << k;
                        EXPECT_EQ(gotSine[k], wantSine[j]) << "point " << k;
                    }
                }
                // Nothing is written past the intervals asked for.
                EXPECT_EQ(got.back(), -7.0);
                EXPECT_EQ(gotSine.back(), -7.0);
            }
        }
    }
}

}  // namespace
}  // namespace zantrix
