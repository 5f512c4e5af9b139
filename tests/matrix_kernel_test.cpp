#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "matrix/kernel.h"
#include "core/numeric.h"

namespace zantrix {
namespace {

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
        {"ground pulse, image half: horizontal against, vertical with", 1.0f, -1, -2.0f,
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

}  // namespace
}  // namespace zantrix
