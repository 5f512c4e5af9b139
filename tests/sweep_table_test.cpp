// Tests of the numbers zantrix-sweep writes: the 9-digit reals, the
// quantities against the reference impedance, the CSV columns, the
// Touchstone lines, and the gain and front-to-back of a pattern.

#include "programs/sweep/sweep_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/answers.h"
#include "programs/sweep/analysis_points.h"
#include "programs/sweep/point_reduction.h"
#include "report/pattern_cuts.h"

namespace zantrix::sweep {
namespace {

// Splits one CSV line at the commas outside double quotes. The quotes stay in the cell, so a
// quoted text is compared with its quotes. An empty line gives one empty cell.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            cell += c;
        } else if (c == ',' && !quoted) {
            out.push_back(cell);
            cell.clear();
        } else if (c != '\n') {
            cell += c;
        }
    }
    // No comma follows the last cell, so it is stored after the loop. A line that ends in a comma
    // thus still yields its empty last cell, and the column counts below depend on that.
    out.push_back(cell);
    return out;
}

// Sets the frequency, the sources (pulse, resistance, reactance) and an input power. The gain,
// front-to-back and health members keep their defaults, which the row without a pattern relies on
// for its empty cells.
SweepPoint antennaPoint(float f, std::vector<SourcePoint> sources) {
    SweepPoint p;
    p.frequencyMhz = f;
    p.sources = std::move(sources);
    p.inputPower = 0.0061f;
    return p;
}

TEST(SweepReals, EveryFloatSurvivesTheTripThroughNineDigits) {
    // Read back by the program's own reader, which rounds a decimal to the
    // nearest float, every printed value is the same float.
    std::mt19937 random(17);
    // Drawing bit patterns and not values spreads the floats over the whole range of exponents,
    // tiny and huge alike, with both signs. The fixed seed repeats the same sequence on each run.
    std::uniform_int_distribution<uint32_t> bits;
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const uint32_t b = bits(random);
        float f;
        std::memcpy(&f, &b, sizeof f);
        // Infinities and NaN are the patterns with all exponent bits set, 1 in 256, so about 780
        // of the 200000 draws are skipped. The count after the loop shows that the rest were
        // really compared.
        if (!std::isfinite(f)) continue;
        const std::string text = formatReal(f);
        float back = 0;
        int error = 0;
        ASSERT_TRUE(parseListReal(text, back, error)) << text;
        ASSERT_EQ(back, f) << text;
        ++checked;
    }
    EXPECT_GT(checked, 190000);
    EXPECT_EQ(formatReal(81.4566574f), "81.4566574");
    EXPECT_EQ(formatReal(50.0), "50");
    EXPECT_EQ(formatReal(1.5e-5), "1.5e-05");
    EXPECT_EQ(formatReal(HUGE_VAL), "inf");
    EXPECT_EQ(formatReal(-HUGE_VAL), "-inf");
    EXPECT_EQ(formatReal(NAN), "nan");
    // Rounding to three places leaves zero, and the text must not keep the minus sign of the tiny
    // negative value.
    EXPECT_EQ(formatFixed(-0.00001, 3), "0.000");
    EXPECT_EQ(formatFixed(14.25, 4), "14.2500");
}

TEST(SweepReals, ReflectionStandingWaveRatioAndReturnLoss) {
    // Each case gives an impedance r + jx, the reference z0 and the expected results, with G = (Z
    // - z0) / (Z + z0). For 100 ohms on 50, G = 50 / 150 = 1/3, the standing wave ratio is (1 +
    // 1/3) / (1 - 1/3) = 2 and the return loss 20 log 3 = 9.54 dB. A pure reactance reflects
    // everything: |G| = 1, an infinite ratio and 0 dB. At -10 ohms |G| = 1.5, so the return loss
    // turns negative, while the ratio is still expected as infinite.
    struct Case {
        float r, x;
        double z0;
        double gammaRe, gammaIm, swr, returnLoss;
    } cases[] = {
        {50, 0, 50, 0, 0, 1, HUGE_VAL},
        {100, 0, 50, 1.0 / 3, 0, 2, 20 * std::log10(3.0)},
        {25, 0, 50, -1.0 / 3, 0, 2, 20 * std::log10(3.0)},
        {75, 0, 75, 0, 0, 1, HUGE_VAL},
        // (j50) / (100 + j50) = (0.2, 0.4), |G| = sqrt(0.2).
        {50, 50, 50, 0.2, 0.4, (1 + std::sqrt(0.2)) / (1 - std::sqrt(0.2)), -10 * std::log10(0.2)},
        {0, 30, 50, (30.0 * 30 - 2500) / (2500 + 900), 2 * 50 * 30.0 / (2500 + 900), HUGE_VAL, 0},
        {-10, 0, 50, -60.0 / 40, 0, HUGE_VAL, -20 * std::log10(1.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + " + j" + std::to_string(c.x));
        const std::complex<double> g = reflection(c.r, c.x, c.z0);
        EXPECT_NEAR(g.real(), c.gammaRe, 1e-12);
        EXPECT_NEAR(g.imag(), c.gammaIm, 1e-12);
        // The difference of two infinities is NaN, so an infinite expectation is tested by its
        // kind and not by a tolerance.
        if (std::isinf(c.swr)) {
            // The result must be exactly infinite: a magnitude of G rounded to just under 1 would
            // give a huge but finite ratio and fail here.
            EXPECT_TRUE(std::isinf(standingWaveRatio(c.r, c.x, c.z0)));
        } else {
            EXPECT_NEAR(standingWaveRatio(c.r, c.x, c.z0), c.swr, 1e-12);
        }
        if (std::isinf(c.returnLoss)) {
            EXPECT_TRUE(std::isinf(returnLossDb(g)));
        } else {
            EXPECT_NEAR(returnLossDb(g), c.returnLoss, 1e-9);
        }
    }
}

TEST(SweepCsv, AntennaRowsFillTheHeaderColumnsInOrder) {
    SweepLayout layout;
    layout.sourcePulses = {5};
    layout.pattern = true;
    const std::vector<std::string> header = cells(csvHeader(layout));
    const std::vector<std::string> expected = {"frequency_mhz",
                                               "r_ohm",
                                               "x_ohm",
                                               "swr",
                                               "return_loss_db",
                                               "input_power_w",
                                               "max_gain_db",
                                               "max_gain_zenith",
                                               "max_gain_azimuth",
                                               "front_to_back_db",
                                               "health"};
    EXPECT_EQ(header, expected);

    SweepPoint p = antennaPoint(299.8f, {{5, 100.0f, 0.0f}});
    p.hasMaxGain = true;
    p.maxGainDb = 2.1457;
    p.maxGainDirection = {90.0f, 0.0f};
    p.hasFrontToBack = true;
    p.frontToBackDb = 0.5;
    // The comma in this text makes the row quote it. Unquoted, it would split into two cells and
    // the row would have twelve against the header's eleven.
    p.health = "small pivot, 3 digits lost";
    const std::vector<std::string> row = cells(csvRow(layout, p, 50));
    // Fatal on purpose, since the checks below index the row and would read past the end of a
    // shorter one.
    ASSERT_EQ(row.size(), header.size());
    EXPECT_EQ(row[0], "299.799988");  // the float 299.8 to 9 digits
    EXPECT_EQ(row[1], "100");
    EXPECT_EQ(row[3], "2");
    EXPECT_EQ(row[4], formatReal(20 * std::log10(3.0)));
    // The power is held as a float, so the expected text is formed from the same float and not
    // from the decimal 0.0061.
    EXPECT_EQ(row[5], formatReal(0.0061f));
    EXPECT_EQ(row[6], "2.1457");
    EXPECT_EQ(row[7], "90");
    EXPECT_EQ(row[9], "0.5");
    EXPECT_EQ(row[10], "\"small pivot, 3 digits lost\"");

    // No pattern: empty gain columns, the same number of cells.
    const SweepPoint bare = antennaPoint(300, {{5, 70, -3}});
    const std::vector<std::string> bareRow = cells(csvRow(layout, bare, 50));
    ASSERT_EQ(bareRow.size(), header.size());
    // The layout fixes the columns and the point only fills them, so the header lines up with rows
    // that have no gain. Column 10, the health, is empty too because no text was set.
    for (int c : {6, 7, 8, 9, 10}) EXPECT_EQ(bareRow[size_t(c)], "") << header[size_t(c)];
}

TEST(SweepCsv, FurtherSourcesFollowWithTheirPulseNumbers) {
    SweepLayout layout;
    // Two sources share pulse 14, so the pulse number alone would give duplicate column names; the
    // source number in front keeps them apart.
    layout.sourcePulses = {5, 14, 14};
    const std::vector<std::string> header = cells(csvHeader(layout));
    // Eleven common columns, then three (resistance, reactance, standing wave ratio) for each of
    // the two further sources. Source k, from 2 on, starts at column 11 + 3(k - 2), so source 3
    // starts at 14.
    ASSERT_EQ(header.size(), 11u + 6u);
    EXPECT_EQ(header[11], "source2_pulse14_r_ohm");
    EXPECT_EQ(header[13], "source2_pulse14_swr");
    EXPECT_EQ(header[14], "source3_pulse14_r_ohm");
    const SweepPoint p = antennaPoint(10, {{5, 50, 0}, {14, 25, 0}, {14, 36.5f, 1.25f}});
    const std::vector<std::string> row = cells(csvRow(layout, p, 50));
    ASSERT_EQ(row.size(), header.size());
    EXPECT_EQ(row[1], "50");  // the first source
    EXPECT_EQ(row[3], "1");
    EXPECT_EQ(row[11], "25");
    EXPECT_EQ(row[13], "2");
    EXPECT_EQ(row[14], "36.5");
    EXPECT_EQ(row[15], "1.25");
    // With three sources there is no single S11 to write, so the layout has no Touchstone output.
    EXPECT_FALSE(hasTouchstone(layout));
}

TEST(SweepCsv, ScattererColumnsAreNamedByDirection) {
    SweepLayout layout;
    layout.scatterer = true;
    layout.pattern = true;
    // The angles go into the column names: a fraction and a minus sign are kept, but the negative
    // zero must read z0 and not z-0.
    layout.directions = {{90, 0}, {22.5f, -10}, {-0.0f, 180}};
    const std::vector<std::string> header = cells(csvHeader(layout));
    const std::vector<std::string> expected = {"frequency_mhz",
                                               "rcs_dbsm_z90_a0",
                                               "rcs_v_dbsm_z90_a0",
                                               "rcs_h_dbsm_z90_a0",
                                               "rcs_dbsm_z22.5_a-10",
                                               "rcs_v_dbsm_z22.5_a-10",
                                               "rcs_h_dbsm_z22.5_a-10",
                                               "rcs_dbsm_z0_a180",
                                               "rcs_v_dbsm_z0_a180",
                                               "rcs_h_dbsm_z0_a180",
                                               "health"};
    EXPECT_EQ(header, expected);
    SweepPoint p;
    p.frequencyMhz = 299.8f;
    // One triple (total, vertical, horizontal) per direction, in the order of layout.directions.
    // Direction d, counted from 0, starts at column 1 + 3d, so the horizontal part of the second
    // is column 6, here -27.
    p.crossSections = {{-12.5, -12.5, -999}, {-20, -21, -27}, {1, 1, -999}};
    const std::vector<std::string> row = cells(csvRow(layout, p, 50));
    ASSERT_EQ(row.size(), header.size());
    EXPECT_EQ(row[1], "-12.5");
    // The level -999 is written as a number; it does not become an empty cell.
    EXPECT_EQ(row[3], "-999");
    EXPECT_EQ(row[6], "-27");
    EXPECT_FALSE(hasTouchstone(layout));
}

TEST(SweepTouchstone, OptionLineAndS11OfTheSource) {
    SweepLayout layout;
    layout.sourcePulses = {1};
    layout.loads = true;
    ASSERT_TRUE(hasTouchstone(layout));
    const std::string header = touchstoneHeader("monopole.in", layout, 50);
    std::istringstream lines(header);
    std::string line, optionLine;
    while (std::getline(lines, line)) {
        // An empty line is safe to index, since line[0] is then the null character, and it fails
        // the comment check below.
        if (line[0] == '#') {
            optionLine = line;
        } else {
            EXPECT_EQ(line[0], '!') << line;  // everything else is a comment
        }
    }
    EXPECT_EQ(optionLine, "# MHZ S RI R 50");
    EXPECT_NE(header.find("R + jX at every frequency"), std::string::npos);
    EXPECT_EQ(touchstoneRow(antennaPoint(14.2f, {{1, 100, 0}}), 50),
              formatReal(14.2f) + " " + formatReal(1.0 / 3) + " 0\n");
    // The same impedance as in the reflection cases: j50 / (100 + j50) = 0.2 + j0.4.
    EXPECT_EQ(touchstoneRow(antennaPoint(7, {{1, 50, 50}}), 50), "7 0.2 0.4\n");
    const std::string other = touchstoneHeader("x.in", layout, 75);
    // Taking the text from the last # to the end also proves that the option line closes the
    // header, so data rows can follow it directly.
    EXPECT_EQ(other.substr(other.rfind('#')), "# MHZ S RI R 75\n");
}

TEST(SweepGain, MaximumAndFrontToBackOverTheGrid) {
    // Azimuth cut at zenith 90 in steps of 45, with the maximum at 0 and
    // -999 (no field) at 270.
    std::vector<Direction> dirs;
    // Runs parallel to dirs: entry i is the level in direction i, at azimuth 45 i.
    std::vector<DirectionLevel> levels;
    const double gains[8] = {7.3, 5, 1, -3, -11.4, -2, -999, 4};
    float az = 0;
    for (double g : gains) {
        dirs.push_back({90, az});
        levels.push_back({g, g, -999});
        az += 45;
    }
    SweepPoint p;
    // The environment 1 is free space. The back of azimuth 0 is 180, entry 4, so the ratio is 7.3
    // + 11.4 = 18.7 dB.
    reduceGain(dirs, levels, 1, p);
    ASSERT_TRUE(p.hasMaxGain);
    EXPECT_DOUBLE_EQ(p.maxGainDb, 7.3);
    EXPECT_EQ(p.maxGainDirection.azimuth, 0.0f);
    ASSERT_TRUE(p.hasFrontToBack);
    EXPECT_DOUBLE_EQ(p.frontToBackDb, 7.3 - -11.4);

    // The maximum at 225: its back lies at 45, across the wrap of the circle.
    levels[5].total = 9;
    // Only the total of entry 5 was raised, so the maximum is taken from the totals. 225 + 180 =
    // 405 is 45 again, entry 1 with 5 dB, which leaves 4 dB.
    reduceGain(dirs, levels, 1, p);
    EXPECT_EQ(p.maxGainDirection.azimuth, 225.0f);
    EXPECT_DOUBLE_EQ(p.frontToBackDb, 9 - 5.0);

    // The maximum at 90 faces no field at 270: an unbounded ratio.
    levels[2].total = 12;
    // The 12 has to exceed the 9 still standing in entry 5. The back is entry 6, at -999, and the
    // ratio becomes infinite instead of 12 + 999.
    reduceGain(dirs, levels, 1, p);
    EXPECT_TRUE(std::isinf(p.frontToBackDb));

    // Half the circle only: no back direction in the grid.
    reduceGain({dirs.begin(), dirs.begin() + 4}, {levels.begin(), levels.begin() + 4}, 1, p);
    EXPECT_TRUE(p.hasMaxGain);
    // The four directions end at 135, while the maximum is still at 90. The same point is reused,
    // so the flag set by the calls before must be cleared.
    EXPECT_FALSE(p.hasFrontToBack);

    // No field anywhere: no maximum.
    reduceGain(dirs, std::vector<DirectionLevel>(8, {-999, -999, -999}), 1, p);
    EXPECT_FALSE(p.hasMaxGain);
    EXPECT_FALSE(p.hasFrontToBack);
}

// Off the horizon the back of a maximum differs with the environment: in
// free space the opposite direction, below the horizon; over ground the
// direction behind at the same elevation.
TEST(SweepGain, TheBackOfALiftedMaximumDependsOnTheGround) {
    const std::vector<Direction> dirs = {{60, 0}, {60, 180}, {120, 180}, {0, 0}};
    const std::vector<DirectionLevel> levels = {
        {8, 8, -999}, {-2, -2, -999}, {-6, -6, -999}, {1, 1, -999}};
    SweepPoint p;
    reduceGain(dirs, levels, 1, p);
    ASSERT_TRUE(p.hasFrontToBack);
    EXPECT_DOUBLE_EQ(p.frontToBackDb, 8 - -6.0);
    reduceGain(dirs, levels, 2, p);
    ASSERT_TRUE(p.hasFrontToBack);
    EXPECT_DOUBLE_EQ(p.frontToBackDb, 8 - -2.0);

    // A maximum straight up: in free space its back is straight down, over
    // ground there is none.
    const std::vector<Direction> axis = {{0, 0}, {180, 90}, {90, 0}};
    const std::vector<DirectionLevel> up = {{5, 5, -999}, {-1, -1, -999}, {0, 0, -999}};
    reduceGain(axis, up, 1, p);
    ASSERT_TRUE(p.hasFrontToBack);
    EXPECT_DOUBLE_EQ(p.frontToBackDb, 6.0);
    reduceGain(axis, up, 2, p);
    EXPECT_FALSE(p.hasFrontToBack);
}

// A point over real ground takes its back as over any ground: behind at
// the same elevation. A dipole along y a quarter wave over average soil,
// seen at 60 degrees from the zenith ahead and behind: its back is there
// (the free-space rule would look below the horizon and find none).
TEST(SweepGain, APointOverRealGroundHasTheBackOfAGround) {
    Model m;
    ModelWire wire;
    wire.segments = 20;
    wire.endOne = {0.0, -5.04, 5.3};
    wire.endTwo = {0.0, 5.04, 5.3};
    wire.radius = 0.001;
    m.wires = {wire};
    m.environment = Environment{Environment::Kind::RealGround, 13.0, 0.005};
    m.frequenciesMhz = {14.15};
    m.sources = {polarSource(Site::atPulse(10), 1.0, 0.0)};
    m.patterns = {PatternRequest{{60, 0, 1}, {0, 180, 2}}};
    const PointOutcome out = analysePoint(m, 14.15f, Arithmetic::Precise);
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_TRUE(out.point.hasMaxGain);
    ASSERT_TRUE(out.point.hasFrontToBack);
    EXPECT_NEAR(out.point.frontToBackDb, 0.0, 0.01);  // the dipole is symmetric
}

// The back direction is matched round the circle and through the rounding
// of accumulated angles, to a thousandth of a degree.
TEST(SweepGain, TheBackIsMatchedAcrossTheCircleAndTheirRounding) {
    const struct {
        double frontZenith, frontAzimuth, zenith, azimuth;
        bool back;
    } cases[] = {
        {90, 90, 90, -90, true},         // 270 is -90
        {90, 180, 90, 359.9999f, true},  // 0 is 359.9999 to the tolerance
        {90, 0, 90, 540, true},          // whole turns apart
        {90, 0, 90, 180.01f, false},     // a hundredth is too far
        {90, 0, 0.1f + 0.1f + 0.1f, 180, false},
        {60, 0, 0.1f + 0.1f + 0.1f + 119.7f, 180, true},  // 120, accumulated
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.zenith << " " << c.azimuth);
        EXPECT_EQ(report::isBackOf(c.frontZenith, c.frontAzimuth, c.zenith, c.azimuth, 1, 1e-3),
                  c.back);
    }
}

}  // namespace
}  // namespace zantrix::sweep
