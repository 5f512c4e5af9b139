// Tests of the sweep's picture: the marks and their labels, the gaps, the
// thinning of long sweeps that must keep every peak, and a real renderer's
// view of the document.

#include "programs/sweep/sweep_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "programs/sweep/band_features.h"
#include "programs/sweep/sweep_table.h"
#include "tests/program_runs.h"

namespace zantrix::sweep {
namespace {

// The points of the path of a class, in screen coordinates.
struct ScreenPoint {
    double x, y;
};
std::vector<ScreenPoint> pathPoints(const std::string& svg, const std::string& cls) {
    std::vector<ScreenPoint> points;
    const std::string key = "<path class=\"" + cls + "\" d=\"";
    const size_t at = svg.find(key);
    if (at == std::string::npos) return points;
    const size_t end = svg.find('"', at + key.size());
    std::istringstream d(svg.substr(at + key.size(), end - at - key.size()));
    for (std::string point; d >> point;)
        points.push_back({std::strtod(point.c_str() + 1, nullptr),
                          std::strtod(point.c_str() + point.find(',') + 1, nullptr)});
    return points;
}

// The screen y coordinates of the path of a class.
std::vector<double> pathYs(const std::string& svg, const std::string& cls) {
    std::vector<double> ys;
    for (const ScreenPoint& p : pathPoints(svg, cls)) ys.push_back(p.y);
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

// A label of the picture: its text and its box, from the start of its
// baseline, glyphs of 0.6 em, 12 px above the baseline and 4 below.
struct LabelBox {
    std::string text;
    double x0, x1, y0, y1;
};
std::vector<LabelBox> labelsOf(const std::string& svg, const std::string& cls) {
    std::vector<LabelBox> labels;
    const std::string key = "class=\"" + cls + "\"";
    for (size_t at = 0; (at = svg.find(key, at)) != std::string::npos; ++at) {
        const size_t open = svg.rfind("<text", at);
        const double x = std::strtod(svg.c_str() + svg.find("x=\"", open) + 3, nullptr);
        const double y = std::strtod(svg.c_str() + svg.find("y=\"", open) + 3, nullptr);
        const size_t from = svg.find('>', at) + 1;
        const std::string text = svg.substr(from, svg.find('<', from) - from);
        labels.push_back({text, x, x + 7.2 * double(text.size()), y - 12, y + 4});
    }
    return labels;
}

bool pathCrossesBox(const std::vector<ScreenPoint>& path, const LabelBox& b) {
    for (size_t i = 1; i < path.size(); ++i) {
        const ScreenPoint &p = path[i - 1], &q = path[i];
        for (int k = 0; k <= 20; ++k) {  // along the piece of line
            const double x = p.x + (q.x - p.x) * k / 20, y = p.y + (q.y - p.y) * k / 20;
            if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) return true;
        }
    }
    return false;
}

TEST(SweepChart, LabelsStayInsideThePlotAndOffTheResistanceCurve) {
    // R runs high across the top of its panel, and X passes through zero
    // at 14.29 MHz, near the right edge, where a label of its resonance has
    // no room to the right of its mark; a second one at 14.01 MHz, near the
    // left edge.
    std::vector<ImpedanceSample> s;
    for (int i = 0; i <= 300; ++i) {
        const double f = 14 + 0.001 * i;
        const double x = 5000 * (f - 14.01) * (f - 14.29);
        s.push_back({f, 150 - 20 * std::cos(i * 0.05), x, standingWaveRatio(150, float(x), 50)});
    }
    const SweepFeatures f = findFeatures(s);
    ASSERT_EQ(f.resonances.size(), 2u);
    EXPECT_NEAR(f.resonances[1].frequencyMhz, 14.29, 1e-6);
    const std::string svg = antennaChartSvg("t", s, f, 50);
    const std::vector<ScreenPoint> r = pathPoints(svg, "resistance");
    ASSERT_FALSE(r.empty());
    std::vector<LabelBox> all;
    for (const char* cls : {"resonance-label", "minimum-swr-label", "band-label", "curve-name"})
        for (const LabelBox& b : labelsOf(svg, cls)) all.push_back(b);
    const std::vector<LabelBox> resonances = labelsOf(svg, "resonance-label");
    EXPECT_EQ(resonances.size(), f.resonances.size());
    for (const LabelBox& b : all) {
        SCOPED_TRACE(b.text);
        EXPECT_GE(b.x0, 80) << "inside the plot, left";
        EXPECT_LE(b.x1, 840) << "inside the plot, right";
        EXPECT_GE(b.y0, 50);
        EXPECT_LE(b.y1, 650);
    }
    for (const LabelBox& b : resonances) {
        SCOPED_TRACE(b.text);
        EXPECT_GE(b.y0, 360) << "in the R and X panel";
        EXPECT_FALSE(pathCrossesBox(r, b)) << "over the R curve";
    }
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(all[i].x0 < all[j].x1 && all[j].x0 < all[i].x1 && all[i].y0 < all[j].y1 &&
                         all[j].y0 < all[i].y1)
                << all[i].text << " over " << all[j].text;
}

TEST(SweepChart, APatternAddsTheGainAndFrontToBackPanels) {
    const std::vector<ImpedanceSample> s = flat(50);
    std::vector<PatternSample> p;
    for (size_t i = 0; i < s.size(); ++i)
        p.push_back(
            {s[i].frequencyMhz, 7 + std::sin(double(i) / 8), i < 10 ? NAN : 15 + double(i) / 5});
    const std::string with = antennaChartSvg("t", s, findFeatures(s), 50, p);
    EXPECT_EQ(count(with, "<path class=\"gain\""), 1u);
    EXPECT_EQ(pathPoints(with, "gain").size(), 50u);
    EXPECT_EQ(pathPoints(with, "front-to-back").size(), 40u) << "a gap where the back is missing";
    EXPECT_NE(with.find("maximum gain (dBi)"), std::string::npos);
    EXPECT_NE(with.find("front-to-back (dB)"), std::string::npos);
    // The peak of 7 + sin(i / 8) is at i = 13 (13 / 8 nearest pi / 2).
    EXPECT_EQ(count(with, "class=\"gain-peak\""), 1u);
    EXPECT_NE(with.find("peak gain 8.00 dBi at " + formatFixed(s[13].frequencyMhz, 3) + " MHz"),
              std::string::npos);
    for (const LabelBox& b : labelsOf(with, "gain-label")) {
        EXPECT_GE(b.x0, 80);
        EXPECT_LE(b.x1, 840);
        EXPECT_FALSE(pathCrossesBox(pathPoints(with, "gain"), b));
    }
    // No front-to-back anywhere: the panel says why.
    for (PatternSample& e : p) e.frontToBackDb = NAN;
    EXPECT_NE(antennaChartSvg("t", s, findFeatures(s), 50, p)
                  .find("the pattern grid holds no direction behind the maximum"),
              std::string::npos);
    // Without a pattern, neither panel.
    const std::string without = antennaChartSvg("t", s, findFeatures(s), 50);
    EXPECT_EQ(without.find("class=\"gain\""), std::string::npos);
    EXPECT_EQ(without.find("front-to-back"), std::string::npos);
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
