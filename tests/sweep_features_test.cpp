// Tests of what a sweep shows at a glance: the lowest SWR, the 2:1 bands,
// the resonances and the summary, on impedance curves made by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "programs/sweep/band_features.h"
#include "programs/sweep/sweep_table.h"

namespace zantrix::sweep {
namespace {

// A series resonant circuit R + j(wL - 1/(wC)) resonant at f0 MHz, with
// a reactance slope of `slope` ohms per MHz at f0, sampled on a grid.
std::vector<ImpedanceSample> seriesCircuit(double r, double f0, double slope, double first,
                                           double step, int count, double z0 = 50) {
    std::vector<ImpedanceSample> out;
    for (int i = 0; i < count; ++i) {
        const double f = first + step * i;
        const double x = slope * f0 / 2 * (f / f0 - f0 / f);
        const float rf = static_cast<float>(r), xf = static_cast<float>(x);
        out.push_back({f, rf, xf, standingWaveRatio(rf, xf, z0)});
    }
    return out;
}

// Samples with given reactances and a constant 50 ohms.
std::vector<ImpedanceSample> reactances(const std::vector<double>& xs) {
    std::vector<ImpedanceSample> out;
    for (size_t i = 0; i < xs.size(); ++i)
        out.push_back({10.0 + double(i), 50, xs[i], standingWaveRatio(50, float(xs[i]), 50)});
    return out;
}

TEST(SweepFeatures, SeriesResonanceBetweenGridPointsAndItsBand) {
    // 50 ohms at 14.07 MHz, 40 ohms/MHz: the SWR is 2 where |X| = 35.36
    // ohms, about 0.884 MHz either side.
    const std::vector<ImpedanceSample> s = seriesCircuit(50, 14.07, 40, 12, 0.1, 41);
    const SweepFeatures f = findFeatures(s);
    ASSERT_EQ(f.resonances.size(), 1u);
    EXPECT_NEAR(f.resonances[0].frequencyMhz, 14.07, 1e-3);
    EXPECT_NEAR(f.resonances[0].resistance, 50, 1e-9);
    EXPECT_TRUE(f.resonances[0].series);

    ASSERT_TRUE(f.hasMinimumSwr);
    EXPECT_NEAR(s[f.minimumSwrIndex].frequencyMhz, 14.1, 1e-9);  // the nearest grid point

    ASSERT_EQ(f.bands.size(), 1u);
    const SwrBand& b = f.bands[0];
    EXPECT_FALSE(b.openBelow);
    EXPECT_FALSE(b.openAbove);
    // The exact edges solve X(f) = +-sqrt(1250); the linear interpolation
    // between points 0.1 MHz apart lies within a few kHz of them.
    const double k = 40 * 14.07 / 2, target = std::sqrt(1250.0);
    auto edge = [&](double sign) {
        const double c = sign * target / k;  // f/f0 - f0/f = c
        return 14.07 * (c + std::sqrt(c * c + 4)) / 2;
    };
    EXPECT_NEAR(b.lowMhz, edge(-1), 5e-3);
    EXPECT_NEAR(b.highMhz, edge(+1), 5e-3);
    EXPECT_LT(b.lowMhz, 14.07);
    EXPECT_GT(b.highMhz, 14.07);
}

TEST(SweepFeatures, BandsOpenAtTheEndsOfTheSweep) {
    // Matched everywhere: one band that is the whole sweep, open both ways.
    const SweepFeatures all = findFeatures(seriesCircuit(50, 14, 1, 13.9, 0.1, 3));
    ASSERT_EQ(all.bands.size(), 1u);
    EXPECT_TRUE(all.bands[0].openBelow);
    EXPECT_TRUE(all.bands[0].openAbove);
    EXPECT_DOUBLE_EQ(all.bands[0].lowMhz, 13.9);

    // Mismatched everywhere: no band.
    EXPECT_TRUE(findFeatures(seriesCircuit(500, 14, 40, 13, 0.1, 21)).bands.empty());

    // Two separate bands: X dips into the band twice.
    const SweepFeatures two = findFeatures(reactances({100, 0, 100, 100, 10, 100}));
    ASSERT_EQ(two.bands.size(), 2u);
    EXPECT_LT(two.bands[0].highMhz, two.bands[1].lowMhz);
}

TEST(SweepFeatures, ResonancesAreCountedOnceAndKnowTheirKind) {
    struct Case {
        std::vector<double> x;
        std::vector<double> at;  // the resonant frequencies
        std::vector<bool> series;
    } cases[] = {
        // Rising through zero between 10 and 11, at a quarter of the way.
        {{-10, 30, 60}, {10.25}, {true}},
        // Falling through zero: an antiresonance.
        {{300, -100}, {10.75}, {false}},
        // Exactly zero on a grid point: one resonance there, not two.
        {{-5, 0, 5}, {11}, {true}},
        {{5, 0, -5}, {11}, {false}},
        // Zero at the ends.
        {{0, 5, 9}, {10}, {true}},
        {{9, 5, 0}, {12}, {false}},
        // Up, down, up: three.
        {{-1, 1, -1, 1}, {10.5, 11.5, 12.5}, {true, false, true}},
        // Never changing sign: none.
        {{1, 2, 0.5, 3}, {}, {}},
        {{-1, -2}, {}, {}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (double v : c.x) shown += std::to_string(v) + " ";
        SCOPED_TRACE(shown);
        const SweepFeatures f = findFeatures(reactances(c.x));
        ASSERT_EQ(f.resonances.size(), c.at.size());
        for (size_t i = 0; i < c.at.size(); ++i) {
            EXPECT_NEAR(f.resonances[i].frequencyMhz, c.at[i], 1e-12);
            EXPECT_EQ(f.resonances[i].series, c.series[i]);
        }
    }
}

TEST(SweepFeatures, UnboundedStandingWaveRatiosAreNoMinimumAndNoBand) {
    // A resistance of zero: |G| = 1 at every frequency.
    std::vector<ImpedanceSample> s = seriesCircuit(0, 14, 40, 13, 0.5, 5);
    for (const ImpedanceSample& v : s) ASSERT_TRUE(std::isinf(v.swr));
    const SweepFeatures f = findFeatures(s);
    EXPECT_FALSE(f.hasMinimumSwr);
    EXPECT_TRUE(f.bands.empty());
    EXPECT_EQ(f.resonances.size(), 1u);
}

// A frequency where the source carries no current has no impedance (NaN): a
// band next to it ends at its matched neighbour, and the s1p has no line for
// it rather than "nan nan".
TEST(SweepFeatures, AFrequencyWithoutImpedanceBoundsTheBandAndHasNoTouchstoneLine) {
    std::vector<ImpedanceSample> s = reactances({0, 0, 0});
    s[0] = ImpedanceSample{10.0, NAN, NAN, standingWaveRatio(NAN, NAN, 50)};
    const SweepFeatures f = findFeatures(s);
    ASSERT_EQ(f.bands.size(), 1u);
    EXPECT_DOUBLE_EQ(f.bands[0].lowMhz, 11.0);
    EXPECT_DOUBLE_EQ(f.bands[0].highMhz, 12.0);
    EXPECT_FALSE(std::isnan(f.bands[0].lowMhz));

    SweepPoint undefined;
    undefined.frequencyMhz = 10.0f;
    undefined.sources.push_back(SourcePoint{});
    undefined.sources[0].resistance = NAN;
    undefined.sources[0].reactance = NAN;
    EXPECT_EQ(touchstoneRow(undefined, 50), "");
}

TEST(SweepSummary, NamesTheMinimumTheBandTheResonanceTheGainAndTheLoads) {
    const std::vector<ImpedanceSample> s = seriesCircuit(50, 14.07, 40, 12, 0.1, 41);
    SweepLayout layout;
    layout.sourcePulses = {5};
    layout.pattern = true;
    layout.loads = true;
    GainPeak peak{true, 2.1456, 14.2f, {90, 0}};
    const std::string text = antennaSummary(s, findFeatures(s), peak, layout, 50);
    for (const char* part :
         {"41 frequencies from 12.0000 MHz to 16.0000 MHz", "pulse 5", "Minimum SWR: 1.0",
          "at 14.1000 MHz", "2:1 band: 13.21", "Resonance (series, X = 0): 14.07", "R = 50.00 ohms",
          "Maximum gain: 2.146 dBi at 14.2000 MHz", "zenith 90, azimuth 0",
          "R + jX, the same at every frequency"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }

    layout.pattern = false;
    layout.loads = false;
    const std::string bare =
        antennaSummary(seriesCircuit(500, 20, 1, 13, 0.5, 3), {}, {}, layout, 50);
    EXPECT_NE(bare.find("2:1 band: none"), std::string::npos) << bare;
    EXPECT_NE(bare.find("Resonance: none"), std::string::npos) << bare;
    EXPECT_NE(bare.find("no pattern"), std::string::npos) << bare;
    EXPECT_EQ(bare.find("Loads"), std::string::npos) << bare;
}

TEST(SweepSummary, AScattererGetsTheLargestCrossSectionOfEachDirection) {
    const std::vector<double> f = {290, 295, 300, 305};
    const std::vector<Direction> dirs = {{90, 0}, {90, 180}, {45, 0}};
    const std::string text =
        scattererSummary(f, dirs, {{-3, -1.25, -2, -8}, {-999, -999, -999, -999}}, "out/s.csv");
    EXPECT_EQ(text,
              "4 frequencies of a scatterer: the cross sections of 3 directions in out/s.csv; "
              "no s1p file (a scatterer has no port)\n"
              "Largest cross section at zenith 90, azimuth 0: -1.250 dBsm at 295.0000 MHz\n"
              "Largest cross section at zenith 90, azimuth 180: no field at any frequency\n"
              "(the first 2 directions; the CSV holds them all)\n");
    EXPECT_EQ(scattererSummary(f, {}, {}, "s.csv"),
              "4 frequencies of a scatterer: no pattern in the answer file, so no cross "
              "sections; no s1p file\n");
}

}  // namespace
}  // namespace zantrix::sweep
