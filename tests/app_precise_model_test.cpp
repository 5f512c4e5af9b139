#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/precise_model.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

// The precise model takes the typed values and derives the rest again: on
// a structure of joined wires over ground with a ground pulse and a load,
// its tables are those of the default model to single-precision rounding,
// and its integer tables are the same.
TEST(PreciseModel, FollowsTheTypedModel) {
    auto typed = testing::freshModel();
    testing::buildGeometry(
        *typed, {testing::monopoleOnGround(4, 0.25f, 0.001f),
                 testing::TypedWire{3, {0.0f, 0.0f, 0.25f}, {0.2f, 0.1f, 0.3f}, 0.002f, 1, 0},
                 testing::TypedWire{5, {0.2f, 0.1f, 0.3f}, {0.2f, -0.3f, 0.1f}, 0.0015f, 2, 0}});
    testing::setControl(*typed, 146.0f, 2);
    typed->loadCount = 1;
    typed->loadPulse(1) = 1;
    typed->loadOhms(1) = Complex{100.0f, -20.0f};
    typed->problemKind = 'A';
    typed->sourceCount = 1;
    typed->sourcePulse(1) = 3;
    typed->sourceMagnitude(1) = 2.0f;
    typed->sourcePhase(1) = 30.0f;

    auto precise = std::make_unique<PreciseModelState>();
    makePreciseStructure(*typed, *precise);
    makePreciseExcitation(*typed, *precise);

    auto close = [](double p, float f, double scale) {
        return std::fabs(p - static_cast<double>(f)) <= 4.0 * 0x1p-24 * scale;
    };
    ASSERT_EQ(precise->pulseCount, typed->pulseCount);
    ASSERT_EQ(precise->wireCount, 3);
    for (int i = 1; i <= typed->pulseCount; ++i) {
        EXPECT_EQ(precise->pulseWire(i, 1), typed->pulseWire(i, 1)) << i;
        EXPECT_EQ(precise->pulseWire(i, 2), typed->pulseWire(i, 2)) << i;
    }
    for (int p = 1; p <= 2 * typed->wireCount + typed->pulseCount; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(close(precise->pointX(p), typed->pointX(p), 1.0));
        EXPECT_TRUE(close(precise->pointY(p), typed->pointY(p), 1.0));
        EXPECT_TRUE(close(precise->pointZ(p), typed->pointZ(p), 1.0));
    }
    for (int w = 1; w <= 3; ++w) {
        SCOPED_TRACE(w);
        EXPECT_TRUE(close(precise->segmentLength(w), typed->segmentLength(w), 1.0));
        EXPECT_TRUE(close(precise->wireDirY(w), typed->wireDirY(w), 1.0));
        EXPECT_EQ(precise->wireRadius(w), static_cast<double>(typed->wireRadius(w)));
    }
    EXPECT_TRUE(close(precise->waveNumber, typed->waveNumber, typed->waveNumber));
    // The written scale, wavelength x 4.7778335, against the precise one,
    // wavelength x eta0 / (8 pi^2) with eta0 / (4 pi) = 29.979221.
    const double wavelength = 299.8 / precise->frequencyMhz;
    EXPECT_EQ(precise->matrixScale, wavelength * (29.979221 / (precise->pi * 2.0)));
    EXPECT_NEAR(typed->matrixScale / precise->matrixScale, 4.7778335 / 4.7713448, 1e-6);
    EXPECT_EQ(precise->environment, 2);
    EXPECT_NEAR(precise->loadValue(1).re, -20.0 / precise->matrixScale, 1e-15);
    EXPECT_NEAR(precise->loadValue(1).im, -100.0 / precise->matrixScale, 1e-15);
    EXPECT_EQ(precise->sourcePulse(1), 3);
    EXPECT_NEAR(precise->sourceVoltage(1).re, 2.0 * std::cos(M_PI / 6.0), 1e-15);
    EXPECT_NEAR(precise->sourceVoltage(1).im, 1.0, 1e-15);
}

}  // namespace
}  // namespace zantrix
