// Tests of the sweep's picture: the marks and their labels, the gaps, the
// thinning of long sweeps that must keep every peak, and a real renderer's
// view of the document.

#include "tools/sweep/sweep_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program_runs.h"
#include "tools/sweep/band_features.h"
#include "tools/sweep/sweep_table.h"

namespace zantrix::sweep {
namespace {

// The screen y coordinates of the path of a class ("M80.00,12.00 L...").
std::vector<double> pathYs(const std::string& svg, const std::string& cls) {
    std::vector<double> ys;
    const std::string key = "<path class=\"" + cls + "\" d=\"";
    const size_t at = svg.find(key);
    if (at == std::string::npos) return ys;
    const size_t end = svg.find('"', at + key.size());
    std::istringstream d(svg.substr(at + key.size(), end - at - key.size()));
    for (std::string point; d >> point;) {
        const size_t comma = point.find(',');
        ys.push_back(std::strtod(point.c_str() + comma + 1, nullptr));
    }
    return ys;
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; ++at) ++n;
    return n;
}

std::vector<ImpedanceSample> flat(size_t n) {
    std::vector<ImpedanceSample> s;
    for (size_t i = 0; i < n; ++i)
        s.push_back({100 + 0.01 * double(i), 60, float(0.001 * double(i) - 5),
                     standingWaveRatio(60, float(0.001 * double(i) - 5), 50)});
    return s;
}

TEST(SweepChart, MarksAndLabelsTheMinimumTheBandsAndTheResonances) {
    const std::vector<ImpedanceSample> s = flat(10001);
    const SweepFeatures f = findFeatures(s);
    ASSERT_EQ(f.resonances.size(), 1u);
    const std::string svg = antennaChartSvg("t", s, f, 50);
    EXPECT_EQ(count(svg, "class=\"minimum-swr\""), 1u);
    EXPECT_EQ(count(svg, "class=\"band\""), 1u);
    EXPECT_EQ(count(svg, "class=\"resonance\""), 1u);
    EXPECT_NE(svg.find("resonance X = 0 at " + formatFixed(f.resonances[0].frequencyMhz, 3) +
                       " MHz, R = 60.0 ohms"),
              std::string::npos);
    EXPECT_NE(svg.find("2:1 band 100.000 to 200.000 MHz"), std::string::npos);
    EXPECT_NE(svg.find("minimum SWR " + formatFixed(s[f.minimumSwrIndex].swr, 3) + " at " +
                       formatFixed(s[f.minimumSwrIndex].frequencyMhz, 3) + " MHz"),
              std::string::npos);
}

TEST(SweepChart, ALongSweepIsThinnedButKeepsEveryPeak) {
    // 20 000 frequencies, flat but for one-point spikes of X up and down.
    std::vector<ImpedanceSample> s = flat(20000);
    s[7777].reactance = 400;
    s[12345].reactance = -300;
    const std::string svg = antennaChartSvg("t", s, findFeatures(s), 50);
    const std::vector<double> ys = pathYs(svg, "reactance");
    ASSERT_FALSE(ys.empty());
    EXPECT_LE(ys.size(), 4 * 761u);  // at most four points per pixel column
    // y grows downward: the highest X is the smallest y.
    double top = 1e9, bottom = -1e9;
    for (double y : ys) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // The axis runs from -400 (y 650) to 400 ohms (y 360) by 200.
    EXPECT_NEAR(top, 360, 0.01);
    EXPECT_NEAR(bottom, 650 - 290.0 * 100 / 800, 0.01);  // -300 ohms
    EXPECT_LT(svg.size(), 200000u);

    // A short sweep keeps every point.
    EXPECT_EQ(pathYs(antennaChartSvg("t", flat(300), {}, 50), "resistance").size(), 300u);
}

TEST(SweepChart, NoFieldLeavesAGapAndALonePointIsADot) {
    const std::vector<double> f = {1, 2, 3, 4, 5, 6};
    const std::vector<Direction> dirs = {{90, 0}};
    const std::string svg = scattererChartSvg("t", f, dirs, {{-10, -11, -999, -12, -999, -13}});
    // One piece of path from 1 to 2; 4 and 6, alone between gaps, are dots.
    EXPECT_EQ(count(svg, "<path class=\"cross-section\""), 1u);
    EXPECT_EQ(pathYs(svg, "cross-section").size(), 2u);
    EXPECT_EQ(count(svg, "<circle"), 2u);
    EXPECT_NE(svg.find("zenith 90, azimuth 0"), std::string::npos);
    // Nothing at all: a note in place of curves.
    const std::string none = scattererChartSvg("t", f, dirs, {std::vector<double>(6, -999)});
    EXPECT_NE(none.find("no field in any direction"), std::string::npos);
}

TEST(SweepChart, ARendererReadsThePictures) {
    if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    const std::string folder = zantrix::testing::makeWorkFolder();
    const std::vector<ImpedanceSample> s = flat(500);
    const std::string pictures[] = {
        antennaChartSvg("dipole & <beam> \"5\"", s, findFeatures(s), 50),
        antennaChartSvg("one", flat(1), findFeatures(flat(1)), 50),
        antennaChartSvg("none", {}, {}, 50),
        scattererChartSvg("scatterer", {1, 2}, {{90, 0}}, {{-3, -4}}),
    };
    int n = 0;
    for (const std::string& svg : pictures) {
        const std::string path = folder + "/p" + std::to_string(n++) + ".svg";
        std::ofstream(path) << svg;
        EXPECT_EQ(
            std::system(("rsvg-convert '" + path + "' -o '" + path + ".png' 2>/dev/null").c_str()),
            0)
            << svg.substr(0, 400);
    }
    std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
}  // namespace zantrix::sweep
