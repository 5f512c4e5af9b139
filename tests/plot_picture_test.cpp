// Tests of zantrix-plot end to end: the tool run on hand-made reports, its
// pictures checked as XML, against their tables and by a real renderer, and
// its answers to bad input.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "report/report_reader.h"
#include "tests/plot_test_support.h"
#include "tests/report_fixture.h"

namespace zantrix::plot {

using namespace zantrix::report;
namespace {

using namespace fixture;
using namespace testing;

// One accepted document, with nesting, an entity and a self-closing element, stands against eight
// refused ones: a wrong closing tag, a bare ampersand, a bare less-than sign, an unquoted
// attribute, a repeated attribute, a second root, an unclosed root, and text before the root.
TEST(PlotPicture, XmlCheckRefusesBrokenDocuments) {
    struct Case {
        const char* doc;
        bool wellFormed;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<svg a=\"1\"><g><text>R&amp;D</text></g><line/></svg>\n", true},
        {"<svg><g></svg>", false},
        {"<svg><text>R&D</text></svg>", false},
        {"<svg><text>a < b</text></svg>", false},
        {"<svg a=1></svg>", false},
        {"<svg a=\"1\" a=\"2\"></svg>", false},
        {"<svg></svg><svg></svg>", false},
        {"<svg>", false},
        {"text<svg></svg>", false},
    };
    for (const Case& c : cases) {
        std::vector<XmlElement> elements;
        std::string error;
        EXPECT_EQ(parseXml(c.doc, elements, error), c.wellFormed) << c.doc << " " << error;
    }
    std::vector<XmlElement> elements;
    std::string error;
    ASSERT_TRUE(parseXml(cases[0].doc, elements, error));
    // Elements are listed in the order of their opening tags: svg, g, text, line. So index 2 is
    // the text element, and its content is compared with the entity already decoded.
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[2].text, "R&D");
}

// The point farthest from the centre.
Xy outermost(const std::vector<Xy>& pts) {
    // The search starts at the centre and compares strictly, so the first of several equally
    // distant points wins and an empty list gives the centre itself. The coordinates must be
    // relative to the centre of the plot for this to hold.
    Xy best{0, 0};
    for (const Xy& p : pts)
        if (std::hypot(p.x, p.y) > std::hypot(best.x, best.y)) best = p;
    return best;
}

// Counts the directions whose level in the chosen component is above -999, the value that marks a
// component without field.
int withField(const std::vector<Dir>& dirs, bool horizontal) {
    int n = 0;
    for (const Dir& d : dirs) n += (horizontal ? d.h : d.v) > -999;
    return n;
}

// Every ring label must lie in the gap between the vertical spoke and the
// next one, 30 degrees on, whatever its ring: the label's box, with glyphs
// of 0.62 em, clear of both spokes.
void expectRingLabelsClearOfTheSpokes(const Picture& pic) {
    // At a height h above the centre the spoke 30 degrees from the vertical stands h * tan(30) to
    // the right, about 0.577 h. The gap therefore narrows toward the centre, which is why a
    // label's room depends on its ring.
    const double tan30 = std::tan(kPi / 6);
    int labels = 0;
    for (const XmlElement& e : pic.elements) {
        if (e.name != "text" || !e.attributes.count("class") ||
            e.attributes.at("class") != "ring-label")
            continue;
        ++labels;
        const double x = attribute(e, "x"), y = attribute(e, "y");
        // The text is not measured but estimated from its length at a size of 11 units: "-10 dB"
        // has 6 characters, so 0.62 * 11 * 6 = 40.9 units.
        const double width = 0.62 * 11 * static_cast<double>(e.text.size());
        EXPECT_GT(x, 2) << e.text << ": on the vertical spoke";
        // SVG's y axis points down, so a label above the centre has a negative y, and -y is its
        // height in the next check.
        EXPECT_LT(y, 0) << e.text;
        EXPECT_LT(x + width, tan30 * -y) << e.text << ": over the 30 degree spoke";
    }
    // Without this a picture that had no ring labels, or had them under another class, would pass
    // with nothing checked.
    EXPECT_GT(labels, 0);
}

TEST(PlotPicture, ElevationCutShowsEveryDirectionAndTheMaximumAtTheHorizon) {
    // The run object supplies the directory that the report is written to and the pictures are
    // read from, and it keeps what the tool printed in out and err.
    PlotRun run;
    const auto dirs = grid(0, 5, 73, 0, 0, 1, dipoleDirection);  // 0..360, zenith axis null
    // The calls on the builder must follow the order of a real report: control data, then the
    // sources, then the pattern table, then the end time that closes the pass.
    ReportBuilder b;
    b.control(299.8, 1).antenna({{5, 73.1234, 42.5678}}).pattern(true, dirs).endTime();
    run.writeReport(b.text());
    ASSERT_EQ(run.run(), 0) << run.err;
    ASSERT_EQ(run.svgFiles(), std::vector<std::string>{"pattern-1.svg"});
    const Picture pic = loadPicture(run.dir() / "pattern-1.svg");

    // Zenith 0, 180 and 360 have no field. They are drawn at the centre, as
    // levels below the floor are, so that the figure-eight touches the
    // centre alike at both ends of each lobe instead of leaving a gap at one
    // end only.
    EXPECT_EQ(withField(dirs, false), 70);
    // Row i of the table is zenith 5 * i, and the points keep that order. The indices used below
    // rest on this: 0, 36 and 72 are the nulls at 0, 180 and 360, and 9 is zenith 45.
    const std::vector<Xy> v = pic.points("curve-v");
    ASSERT_EQ(v.size(), 73u);
    for (size_t at : {0, 36, 72}) {
        EXPECT_NEAR(v[at].x, 0, 0.01) << "zenith " << 5 * at;
        EXPECT_NEAR(v[at].y, 0, 0.01) << "zenith " << 5 * at;
    }
    // At zenith 5 the level is 20 * log10(sin 5) = -21.2 dB from the maximum, which is low but
    // still has a radius on the logarithmic scale. This tells a weak direction apart from one
    // drawn at the centre for want of field.
    EXPECT_GT(std::hypot(v[1].x, v[1].y), 0) << "zenith 5 has field, above the floor";
    EXPECT_EQ(pic.points("curve-total").size(), 73u);
    EXPECT_TRUE(pic.points("curve-h").empty());
    EXPECT_TRUE(pic.hasText("H (E-phi): no field"));
    // Elevation is 90 minus zenith. The dipole is equally strong at zenith 90 and 270, and the
    // first of the two in the table is the one named.
    EXPECT_EQ(pic.maximumText,
              "Maximum total gain 2.151 dBi at elevation 0.0 deg (zenith 90.0), azimuth 0.0 deg");
    // Zenith 90 lies to the right of the centre, on the outermost point.
    const Xy top = outermost(pic.points("curve-total"));
    EXPECT_GT(top.x, 100);
    EXPECT_NEAR(top.y, 0, 0.01);
    EXPECT_TRUE(pic.hasText("Antenna in free space, 299.8000 MHz (wavelength 1.000 m)"));
    // The SWR follows from the reflection factor against 50 ohms: |23.12 + j42.57| / |123.12 +
    // j42.57| = 0.372, and (1 + 0.372) / (1 - 0.372) = 2.18.
    EXPECT_TRUE(pic.hasText(
        "Input impedance at pulse 5 (first source): 73.12 + j42.57 ohms, SWR 2.18 at 50 ohms"));
    EXPECT_TRUE(pic.hasText("Elevation cut at azimuth 0.0 deg (73 directions)"));
    EXPECT_TRUE(
        pic.hasText("Antenna in free space, 299.8000 MHz (wavelength 1.000 m), run "
                    "2024-12-19"));
    // The log-periodic rings: the maximum on the outer ring, then 3, 10, 20
    // and 30 dB down, the radius 0.89 times smaller for every 2 dB. The
    // -30 dB ring lies too near the centre for its label to fit between two
    // spokes.
    std::vector<double> radii;
    for (const XmlElement& e : pic.elements)
        if (e.name == "circle" && e.attributes.count("class") && e.attributes.at("class") == "ring")
            radii.push_back(attribute(e, "r"));
    ASSERT_EQ(radii.size(), 5u);
    // The rings are expected in the picture from the outside inwards, in the order of these
    // levels. As an example, 10 dB down gives 260 * 0.89^5 = 145.2 units.
    const double below[] = {0, 3, 10, 20, 30};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(radii[i], 260 * std::pow(0.89, below[i] / 2), 0.01) << below[i] << " dB down";
    std::vector<std::string> labels;
    for (const XmlElement& e : pic.elements)
        if (e.name == "text" && e.attributes.count("class") &&
            e.attributes.at("class") == "ring-label")
            labels.push_back(e.text);
    // Five rings but four labels. "-30 dB" is about 40.9 units wide, and with more than 2 units
    // clear of the vertical spoke it needs a height above 42.9 / 0.577 = 74 units. The -20 dB ring
    // has a radius of 81, the -30 dB ring just 45.
    EXPECT_EQ(labels, (std::vector<std::string>{"2.15 dBi", "-3 dB", "-10 dB", "-20 dB"}));
    EXPECT_TRUE(pic.hasText("ARRL-style log-periodic scale"));
    // A level 6 dB down lies at 0.89^3 of the outer radius: zenith 45
    // (sin^2 = 0.5, 3.01 dB down).
    const double down = 10 * std::log10(2.0);
    // Index 9 is zenith 45, where the expected radius is 260 * 0.89^1.505, about 218 units. The
    // tolerance is wider than for the rings because the table holds rounded levels.
    EXPECT_NEAR(std::hypot(v[9].x, v[9].y), 260 * std::pow(0.89, down / 2), 0.05);
    // Spokes read as elevation, the zenith beside: the top spoke is
    // elevation 90 (zenith 0), the one on the right the horizon.
    EXPECT_TRUE(pic.hasText("90\u00b0"));
    EXPECT_TRUE(pic.hasText("z 0\u00b0"));
    EXPECT_TRUE(pic.hasText("-60\u00b0")) << "zenith 150, below the horizon";
    EXPECT_TRUE(pic.hasText("elevation from the horizon, zenith angle in grey"));
    // The half-power points of sin^2 lie at zenith 45 and 135, both rows.
    EXPECT_TRUE(pic.hasText("Half-power beamwidth 90.0 deg in elevation"));
    expectRingLabelsClearOfTheSpokes(pic);
}

TEST(PlotPicture, AzimuthCutPlacesItsMaximumByAzimuth) {
    PlotRun run;
    // One zenith and 36 azimuths from 0 to 350 make an azimuth cut. The table does not repeat
    // azimuth 0 as 360, so the last step of the turn has to be closed by the drawing.
    const auto dirs = grid(60, 0, 1, 0, 10, 36, lobe);
    ReportBuilder b;
    b.control(146, 1).antenna({{3, 50, 0}}).pattern(true, dirs).endTime();
    run.writeReport(b.text());
    // With -o the given prefix takes the place of "pattern" in the file name, and the section
    // number still follows it.
    ASSERT_EQ(run.run("-o cut"), 0) << run.err;
    ASSERT_EQ(run.svgFiles(), std::vector<std::string>{"cut-1.svg"});
    const Picture pic = loadPicture(run.dir() / "cut-1.svg");
    EXPECT_EQ(pic.points("curve-total").size(), 36u);
    EXPECT_EQ(pic.points("curve-h").size(), 36u);
    EXPECT_EQ(pic.count("polygon", "curve-total"), 1) << "a whole turn is drawn closed";
    EXPECT_EQ(
        pic.maximumText,
        "Maximum total gain 5.973 dBi at elevation 30.0 deg (zenith 60.0), azimuth 120.0 deg");
    // Azimuth 120: counter-clockwise from the right, so up and to the left.
    const Xy top = outermost(pic.points("curve-total"));
    // The y value is negated because SVG counts it downwards. After that atan2 gives the usual
    // angle, counter-clockwise from the right, which is how azimuth is drawn.
    EXPECT_NEAR(std::atan2(-top.y, top.x) * 180 / kPi, 120, 0.01);
    EXPECT_TRUE(pic.hasText("Azimuth cut at elevation 30.0 deg (zenith 60.0) (36 directions)"));
}

TEST(PlotPicture, GridIsShownByItsTwoCutsThroughTheMaximum) {
    PlotRun run;
    const auto dirs = grid(0, 10, 19, 0, 30, 12, lobe);
    ReportBuilder b;
    b.control(146, 1).antenna({{3, 50, 0}}).pattern(true, dirs).endTime();
    run.writeReport(b.text());
    ASSERT_EQ(run.run(), 0) << run.err;
    const Picture pic = loadPicture(run.dir() / "pattern-1.svg");
    // Each plot is one g element, so this count tells a single cut from a grid shown by two. The
    // second argument of points below picks the plot, counted from 1.
    EXPECT_EQ(pic.count("g"), 2);
    // The elevation cut at azimuth 120 goes on at azimuth 300: zenith 0 to
    // 180 on one side, 170 back to 0 on the other.
    EXPECT_EQ(pic.points("curve-total", 1).size(), 37u) << "elevation cut at azimuths 120 and 300";
    // The elevation cut above has 19 + 18 = 37 points since zenith 180 is shared by its two
    // halves. The azimuth cut has one point for each of the 12 azimuths.
    EXPECT_EQ(pic.points("curve-total", 2).size(), 12u) << "azimuth cut at zenith 60";
    EXPECT_EQ(
        pic.maximumText,
        "Maximum total gain 5.973 dBi at elevation 30.0 deg (zenith 60.0), azimuth 120.0 deg");
    const Xy inElevation = outermost(pic.points("curve-total", 1));
    // The arguments of atan2 are swapped compared with the azimuth plot, because zenith is
    // measured from the top towards the right and not from the right towards the top.
    EXPECT_NEAR(std::atan2(inElevation.x, -inElevation.y) * 180 / kPi, 60, 0.01);
    const Xy inAzimuth = outermost(pic.points("curve-total", 2));
    EXPECT_NEAR(std::atan2(-inAzimuth.y, inAzimuth.x) * 180 / kPi, 120, 0.01);
    EXPECT_TRUE(pic.hasText("Grid of 19 zenith angles x 12 azimuths (228 directions)"));
    EXPECT_TRUE(pic.hasText("Elevation cut, azimuth 120.0 deg (right) and 300.0 deg (left)"));
    EXPECT_TRUE(pic.hasText("Azimuth cut, elevation 30.0 deg (zenith 60.0)"));
    expectRingLabelsClearOfTheSpokes(pic);
}

TEST(PlotPicture, ACutOfFewerThanThreeDirectionsIsDrawnAsPointsWithANote) {
    struct Case {
        const char* name;
        std::vector<Dir> dirs;
        // Dots follow the rows of the table while the note counts distinct directions. At zenith 0
        // the 12 azimuths give 12 dots on one spot, but the note speaks of 1 direction.
        int dots;  // of the total; every direction has field
        std::string note;
    } cases[] = {
        {"one direction",
         {dipoleDirection(90, 0)},
         1,
         "Only 1 direction in this cut: drawn as points, not a curve"},
        {"two azimuths", grid(90, 0, 1, 0, 90, 2, dipoleDirection), 2,
         "Only 2 directions in this cut: drawn as points, not a curve"},
        // Straight up, every azimuth is the same direction.
        {"the zenith axis", grid(0, 0, 1, 0, 30, 12, lobe), 12,
         "Only 1 direction in this cut: drawn as points, not a curve (at zenith 0.0 every "
         "azimuth is the same direction)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run for each case gives it a directory of its own, so a picture left by the case
        // before cannot be taken for this one.
        PlotRun run;
        ReportBuilder b;
        b.control(299.8, 1).antenna({{5, 73.1234, 42.5678}}).pattern(true, c.dirs).endTime();
        run.writeReport(b.text());
        ASSERT_EQ(run.run(), 0) << run.err;
        const Picture pic = loadPicture(run.dir() / "pattern-1.svg");
        // Both shapes are counted whatever their class, so a line for a single component would
        // fail here too.
        EXPECT_EQ(pic.count("polyline") + pic.count("polygon"), 0) << "no line joins them";
        EXPECT_EQ(pic.count("circle", "curve-total-dot"), c.dots);
        EXPECT_TRUE(pic.hasText(c.note));
    }
    // Three directions make a curve, and no note.
    PlotRun run;
    ReportBuilder b;
    b.control(299.8, 1).antenna({{5, 73.1234, 42.5678}});
    b.pattern(true, grid(90, 0, 1, 0, 90, 3, dipoleDirection)).endTime();
    run.writeReport(b.text());
    ASSERT_EQ(run.run(), 0) << run.err;
    // The tool also reports on standard output which picture holds which section, with the kind of
    // cut and the number of directions.
    EXPECT_NE(run.out.find("pattern-1.svg: section 1 (azimuth cut, 3 directions)\n"),
              std::string::npos)
        << run.out;
    const Picture pic = loadPicture(run.dir() / "pattern-1.svg");
    // Azimuths 0, 90 and 180 cover half a turn, so the curve stays open: a polyline, not the
    // polygon of a whole turn.
    EXPECT_EQ(pic.count("polyline", "curve-total"), 1);
    EXPECT_EQ(pic.count("text", "points-note"), 0);
}

TEST(PlotPicture, TheBeamsFullElevationCutIsJoinedFromBothAzimuths) {
    // A real report: the three-element beam, zenith 0 to 180 at azimuths 0
    // (toward the director) and 180.
    const fs::path answers = fs::path(ZANTRIX_SOURCE_DIR) / "docs" / "beam-elevation.in";
    PlotRun run;
    // The solver runs inside the test directory so that its report lands where the plot tool then
    // looks by default. It takes its answers from standard input, and its console output is kept
    // to explain a failure.
    const std::string cmd = "cd '" + run.dir().string() + "' && '" ZANTRIX_BINARY "' < '" +
                            answers.string() + "' > console.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(run.dir() / "console.txt");
    ASSERT_EQ(run.run("--scale linear"), 0) << run.err;
    // The count of 74 is rows of the table, 37 zenith angles at 2 azimuths. Front-to-back is 7.300
    // - (-11.404) = 18.704 dB, printed with one decimal.
    EXPECT_NE(run.out.find("pattern-1.svg: section 1 (full elevation cut, 74 directions)\n  "
                           "maximum gain 7.300 dBi at elevation 0.0 deg (zenith 90.0), azimuth "
                           "0.0 deg; front-to-back 18.7 dB; half-power beamwidth"),
              std::string::npos)
        << run.out;
    const Picture pic = loadPicture(run.dir() / "pattern-1.svg");
    EXPECT_EQ(pic.count("g"), 1) << "one plot, not a grid";
    const std::vector<Xy> total = pic.points("curve-total");
    // The steps are 5 degrees, so point i lies at 5 * i degrees around the figure: up to 36 at
    // azimuth 0, after that at azimuth 180 with zenith 360 - 5 * i. Points 0, 36 and 72 lie on the
    // vertical axis and are left out of the two loops.
    ASSERT_EQ(total.size(), 73u) << "37 zenith angles on each side, zenith 180 once";
    // Azimuth 0 on the right, azimuth 180 on the left; zenith 90 behind
    // the beam (-11.404 dB in the table) lies left of the centre at the
    // radius of that level on the linear scale: 260 * (-11.404 - (7.3 -
    // 40)) / (10 - (7.3 - 40)).
    for (size_t i = 1; i < 36; ++i) EXPECT_GT(total[i].x, 0) << i;
    for (size_t i = 37; i < 72; ++i) EXPECT_LT(total[i].x, 0) << i;
    // Point 54 is at 270 degrees, that is zenith 90 at azimuth 180. Its radius is 260 * 21.296 /
    // 42.7 = 129.7 units, and the sign puts it on the left.
    EXPECT_NEAR(total[54].x, -260 * (-11.404 + 32.7) / 42.7, 0.05);
    EXPECT_NEAR(total[54].y, 0, 0.01);
    // On the linear scale the outer edge is 10 dBi and not the maximum itself, so the maximum
    // stops at 260 * 40 / 42.7 = 243.6 units.
    EXPECT_NEAR(total[18].x, 260 * (7.3 + 32.7) / 42.7, 0.05) << "the maximum, in front";
    EXPECT_EQ(pic.count("polygon", "curve-total"), 1) << "a whole turn, drawn closed";
    EXPECT_TRUE(pic.hasText(
        "Front-to-back 18.7 dB (against elevation 0.0 deg (zenith 90.0), azimuth 180.0 deg)"));
    for (const char* label : {"10 dBi", "0 dBi", "-10 dBi"})
        EXPECT_TRUE(pic.hasText(label)) << label;
    // The floor is 40 dB below the maximum: 7.3 - 40 = -32.7 dBi.
    EXPECT_TRUE(pic.hasText("floor -32.7 dBi"));
    EXPECT_TRUE(pic.hasText("Elevation cut at azimuths 0.0 and 180.0 deg, joined (74 directions)"));
    expectRingLabelsClearOfTheSpokes(pic);
}

TEST(PlotPicture, ScattererAndGroundPassesShowTheirOwnContext) {
    PlotRun run;
    ReportBuilder b;
    b.control(299.8, 1).scatterer(90, 45, 0);
    // The first argument false makes this a radar cross section table. The level goes with the
    // cosine of twice the azimuth, so it peaks at -12.5 + 3 = -9.5 at azimuths 0, 180 and 360, and
    // the first of these must be the one reported.
    b.pattern(false, grid(90, 0, 1, 0, 15, 25, [](double z, double a) {
                  return Dir{z, a, -999, 0, -12.5 + 3 * std::cos(a * kPi / 90), 10};
              }));
    b.endTime();
    // "Change Control": a monopole over ground, cut over the upper half.
    b.control(14.2, 2).antenna({{1, 36.5, 21.25}});
    const auto monopole = grid(0, 10, 10, 0, 0, 1, dipoleDirection);
    b.pattern(true, monopole).endTime();
    // A report name with characters that XML must escape.
    run.writeReport(b.text(), "r&d <2>.out");
    // The arguments pass through a shell, so the name needs its own quotes: without them the shell
    // would act on the ampersand and the angle brackets.
    ASSERT_EQ(run.run("'r&d <2>.out'"), 0) << run.err;
    ASSERT_EQ(run.svgFiles(), (std::vector<std::string>{"pattern-1.svg", "pattern-2.svg"}));

    const Picture rcs = loadPicture(run.dir() / "pattern-1.svg");
    // The name is compared in its plain form because the text of a loaded picture has its entities
    // decoded.
    EXPECT_TRUE(rcs.hasText("Radar cross section - r&d <2>.out, section 1"));
    EXPECT_TRUE(rcs.hasText("Scatterer in free space, 299.8000 MHz"));
    EXPECT_TRUE(rcs.hasText(
        "Unit plane wave from theta 90.00, phi 45.00 deg; polarisation .00 deg from vertical"));
    // A radar cross section is given in dBsm and by zenith alone, unlike the gain text with its
    // elevation.
    EXPECT_EQ(rcs.maximumText, "Maximum total RCS -9.500 dBsm at zenith 90.0, azimuth 0.0 deg");
    EXPECT_TRUE(rcs.hasText("-9.50 dBsm")) << "the maximum on the outer ring";
    EXPECT_TRUE(rcs.hasText("-10 dB"));
    EXPECT_EQ(rcs.count("path", "below-ground"), 0);

    const Picture ground = loadPicture(run.dir() / "pattern-2.svg");
    EXPECT_TRUE(ground.hasText("Antenna over perfect ground, 14.2000 MHz (wavelength 21.113 m)"));
    EXPECT_TRUE(ground.hasText("36.50 + j21.25 ohms"));
    EXPECT_EQ(ground.count("path", "below-ground"), 1);
    // Ten rows run from zenith 0 to 90. The one at zenith 0 has no field, yet it counts as a point
    // because it is drawn at the centre.
    EXPECT_EQ(ground.points("curve-total").size(), 10u);
    EXPECT_EQ(ground.maximumText,
              "Maximum total gain 2.151 dBi at elevation 0.0 deg (zenith 90.0), azimuth 0.0 deg");
}

TEST(PlotPicture, RendersToPngWithARealRenderer) {
    // The renderer is an optional tool, so a machine without it skips the test instead of failing
    // it.
    if (!onPath("rsvg-convert"))
        GTEST_SKIP() << "rsvg-convert (Debian librsvg2-bin) is not installed";
    PlotRun run;
    ReportBuilder b;
    b.control(299.8, 2).antenna({{5, 73.1234, 42.5678}});
    b.pattern(true, grid(0, 10, 19, 0, 30, 12, lobe)).endTime();
    run.writeReport(b.text());
    ASSERT_EQ(run.run(), 0) << run.err;
    const fs::path png = run.dir() / "pattern-1.png";
    ASSERT_EQ(std::system(("rsvg-convert '" + (run.dir() / "pattern-1.svg").string() + "' -o '" +
                           png.string() + "'")
                              .c_str()),
              0);
    const std::string bytes = readFile(png);
    ASSERT_GT(bytes.size(), 8u);
    // A PNG file starts with the byte 0x89, and the three letters follow at positions 1 to 3.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Width and height from the IHDR chunk: the size the picture asks for.
    auto be32 = [&](size_t at) {
        // PNG stores numbers with the highest byte first. Each char goes through unsigned char
        // because plain char may be signed: the width 1520 is 00 00 05 F0, and F0 would otherwise
        // widen to FFFFFFF0 and spoil the sum.
        return (static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) << 24) |
               (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3]));
    };
    // IHDR is the first chunk. After the 8 bytes of signature come 4 of length and 4 of type, so
    // the width starts at 16 and the height at 20. The width is twice 760 because a grid is shown
    // by two plots side by side.
    EXPECT_EQ(be32(16), 1520u);
    EXPECT_EQ(be32(20), 870u);
}

TEST(PlotPicture, FilesAreNamedByTheirKindAndPlace) {
    ReportBuilder withCurrents;
    // Four segments of 0.125 along z, from -0.25 to 0.25, leave three inner joints. These are the
    // three pulses of the geometry table, and the currents below have one row for each.
    withCurrents.wires({{4, 0, 0, -.25, 0, 0, 0, .25, 0}});
    withCurrents.geometryTable({{0, 0, -.125, 0, 1}, {0, 0, 0, 1, 1}, {0, 0, .125, 1, 0}});
    withCurrents.control(299.8, 1)
        .antenna({{2, 73, 42}})
        .currents({{1, .004, 0}, {2, .009, 0}, {3, .004, 0}});
    withCurrents.pattern(true, grid(0, 30, 7, 0, 0, 1, dipoleDirection)).endTime();
    ReportBuilder bare;
    bare.wires({{4, 0, 0, -.25, 0, 0, 0, .25, 0}});
    bare.geometryTable({{0, 0, -.125, 0, 1}, {0, 0, 0, 1, 1}, {0, 0, .125, 1, 0}});
    bare.control(299.8, 1).antenna({{2, 73, 42}}).endTime();
    // The expected names stand in alphabetical order, as svgFiles returns them. A structure
    // picture is numbered after its current table and has no number when there is none. With
    // --html alone no separate pictures are written, and adding -o brings them back.
    struct Case {
        std::string report, args;
        std::vector<std::string> files;
    } cases[] = {
        {withCurrents.text(), "", {"currents-1.svg", "pattern-1.svg", "structure-1.svg"}},
        {withCurrents.text(),
         "-o beam",
         {"beam-1.svg", "beam-currents-1.svg", "beam-structure-1.svg"}},
        {bare.text(), "", {"structure.svg"}},
        {bare.text(), "-o beam", {"beam-structure.svg"}},
        {withCurrents.text(), "--html page.html", {}},
        {withCurrents.text(),
         "--html page.html -o b",
         {"b-1.svg", "b-currents-1.svg", "b-structure-1.svg"}},
    };
    for (const Case& c : cases) {
        PlotRun run;
        run.writeReport(c.report);
        EXPECT_EQ(run.run(c.args), 0) << c.args << ": " << run.err;
        EXPECT_EQ(run.svgFiles(), c.files) << c.args;
    }
}

TEST(PlotPicture, TheTitleNamesTheModelInEveryPictureAndOnThePage) {
    ReportBuilder b;
    b.wires({{4, 0, 0, -.25, 0, 0, 0, .25, 0}});
    b.geometryTable({{0, 0, -.125, 0, 1}, {0, 0, 0, 1, 1}, {0, 0, .125, 1, 0}});
    b.control(299.8, 1).antenna({{2, 73, 42}}).currents({{1, .004, 0}, {2, .009, 0}, {3, .004, 0}});
    b.pattern(true, grid(0, 30, 7, 0, 0, 1, dipoleDirection)).endTime();
    PlotRun run;
    run.writeReport(b.text());
    ASSERT_EQ(run.run("--title '40 m dipole & <reflector>' --html page.html -o d"), 0) << run.err;
    const std::string model = "40 m dipole & <reflector>";
    const Picture pattern = loadPicture(run.dir() / "d-1.svg");
    // The expected text breaks off before the line number, so it holds wherever the section
    // starts. With a title given, the report's name moves into the brackets; without one it stands
    // in the title's place.
    EXPECT_TRUE(pattern.hasText("Antenna pattern - " + model + ", section 1 (OUTPUT, line"));
    EXPECT_TRUE(loadPicture(run.dir() / "d-structure-1.svg")
                    .hasText("Structure and currents - " + model + ", current table 1"));
    EXPECT_TRUE(loadPicture(run.dir() / "d-currents-1.svg")
                    .hasText("Currents along the wires - " + model + ", current table 1"));
    const std::string page = readFile(run.dir() / "page.html");
    // The page is searched as raw text, not parsed, so here the title must appear with its special
    // characters escaped.
    EXPECT_NE(page.find("<h1>40 m dipole &amp; &lt;reflector&gt;</h1>"), std::string::npos);
    // Without a title, the report's name.
    PlotRun plain;
    plain.writeReport(b.text());
    ASSERT_EQ(plain.run(), 0) << plain.err;
    EXPECT_TRUE(loadPicture(plain.dir() / "pattern-1.svg")
                    .hasText("Antenna pattern - OUTPUT, section 1 (line"));
    // A title too long for the picture is squeezed into its width; one that
    // fits is left as it is.
    auto titleOf = [](const Picture& pic) {
        // rfind with position 0 matches at the start of the text only, so this finds the heading
        // and no other text that mentions the pattern.
        for (const XmlElement& e : pic.elements)
            if (e.name == "text" && e.text.rfind("Antenna pattern - ", 0) == 0) return e;
        // An element without attributes stands for a missing heading, and the assertion on
        // textLength below then stops the test.
        return XmlElement{};
    };
    EXPECT_FALSE(
        titleOf(loadPicture(plain.dir() / "pattern-1.svg")).attributes.count("textLength"));
    PlotRun longer;
    longer.writeReport(b.text());
    ASSERT_EQ(longer.run("--title '" + std::string(120, 'W') + "'"), 0) << longer.err;
    const XmlElement squeezed = titleOf(loadPicture(longer.dir() / "pattern-1.svg"));
    ASSERT_TRUE(squeezed.attributes.count("textLength"));
    // textLength is the SVG attribute that makes a renderer fit a text into a given length. The
    // 120 wide letters have to go into 760 - 48 = 712 units.
    EXPECT_DOUBLE_EQ(attribute(squeezed, "textLength"), 760 - 48);
}

// ---------------------------------------------------------------------------
// Bad input.

TEST(PlotBadInput, ReportsThatCannotBeUsedGiveAMessageAndNoPicture) {
    struct Case {
        const char* name;
        std::string report;  // empty: no file at all
        std::string args;
        // The exit status is 1 when the report cannot be used and 2 when the command line is
        // wrong.
        int status;
        std::string message;
    };
    ReportBuilder noPattern;
    noPattern.control(299.8, 1).antenna({{1, 50, 0}}).endTime();
    ReportBuilder noRows;
    noRows.control(299.8, 1).antenna({{1, 0, 0}});
    // lines() is what has been written so far, so this must be taken before the section is added:
    // two blank records come next, and the title is the third.
    const long titleLine = noRows.lines() + 3;  // after two blank records
    noRows.pattern(true, {});
    // A table with no rows ends with its heading, so the next record is the note, and that is the
    // line the message has to name.
    const long noteLine = noRows.lines() + 1;
    noRows.line(" Gain undefined: the input power is zero").endTime();
    const std::string noRowsMessage = "section 1 (title at line " + std::to_string(titleLine) +
                                      ") not plotted: line " + std::to_string(noteLine) +
                                      ": the section holds no rows";
    const Case cases[] = {
        {"missing file", "", "", 1, "cannot open the report OUTPUT"},
        {"missing named file", "", "elsewhere.txt", 1, "cannot open the report elsewhere.txt"},
        {"nothing to draw", noPattern.text(), "", 1,
         "nothing to draw: no geometry, current table, \"Antenna Pattern Data\" or \"Radar "
         "Cross Section Data\" section"},
        {"empty report", " \r\n", "", 1, "nothing to draw"},
        {"section without rows", noRows.text(), "", 1, noRowsMessage},
        {"unknown option", "", "-x", 2, "unknown option -x"},
        {"two reports", "", "a b", 2, "more than one report"},
        {"prefix missing", "", "OUTPUT -o", 2, "-o needs a prefix"},
        {"title missing", "", "OUTPUT --title", 2, "--title needs a text"},
        {"unknown scale", "", "OUTPUT --scale dB", 2, "--scale dB: log or linear"},
    };
    for (const Case& c : cases) {
        PlotRun run;
        // The cases with status 2 have no report file either, so they also show that a wrong
        // command line is answered before a missing report.
        if (!c.report.empty()) run.writeReport(c.report);
        EXPECT_EQ(run.run(c.args), c.status) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_TRUE(run.svgFiles().empty()) << c.name;
    }
}

TEST(PlotBadInput, AMalformedRowSkipsItsSectionOnlyAndNamesItsLine) {
    PlotRun run;
    const auto dirs = grid(0, 10, 19, 0, 0, 1, dipoleDirection);
    ReportBuilder b;
    b.control(299.8, 1).antenna({{1, 50, 0}}).pattern(true, dirs).endTime();
    long firstRow = 0;
    // The section gets five good rows, and the builder stores the line number of the first of them
    // in firstRow.
    b.pattern(true, {dirs.begin(), dirs.begin() + 5}, &firstRow);
    b.line(row(dirs[5]).substr(0, 40));  // a row cut short
    // A good row after the short one shows that the section is dropped as a whole and not merely
    // ended at the fault.
    b.line(row(dirs[6])).endTime();
    b.pattern(true, dirs).endTime();
    run.writeReport(b.text(), "report.txt");
    // The status is 1 although two pictures are written, so a caller can tell that the output is
    // not complete.
    EXPECT_EQ(run.run("report.txt -o plots"), 1);
    // The numbers in the names are those of the sections in the report. The skipped second section
    // leaves a gap, and the third does not move up.
    EXPECT_EQ(run.svgFiles(), (std::vector<std::string>{"plots-1.svg", "plots-3.svg"}));
    // Rows 0 to 4 are on lines firstRow to firstRow + 4, so the short one is on firstRow + 5.
    const std::string where =
        "line " + std::to_string(firstRow + 5) + ": malformed row: row too short";
    EXPECT_NE(run.err.find("report.txt: section 2"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(where), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("1 of 3 tables not plotted"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("plots-3.svg: section 3"), std::string::npos) << run.out;
    EXPECT_EQ(loadPicture(run.dir() / "plots-3.svg").points("curve-total").size(), 19u);
}

// ---------------------------------------------------------------------------
// The program's own dipole example, once it is in the repository.

TEST(PlotExample, DipoleReportGivesPicturesThatMatchItsTable) {
    const fs::path example = fs::path(ZANTRIX_SOURCE_DIR) / "examples" / "dipole.in";
    if (!fs::exists(example)) GTEST_SKIP() << example << " is not there yet";
    PlotRun run;
    const std::string cmd = "cd '" + run.dir().string() + "' && '" ZANTRIX_BINARY "' < '" +
                            example.string() + "' > console.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(run.dir() / "console.txt");
    ASSERT_EQ(run.run(), 0) << run.err;
    std::ifstream in(run.dir() / "OUTPUT", std::ios::binary);
    const auto sections = readReport(in);
    // An empty list would let the loop below pass without checking a picture.
    ASSERT_FALSE(sections.empty());
    for (const PatternSection& s : sections) {
        SCOPED_TRACE("section " + std::to_string(s.number));
        ASSERT_TRUE(s.ok) << s.error;
        const Picture pic =
            loadPicture(run.dir() / ("pattern-" + std::to_string(s.number) + ".svg"));
        // The picture against the table itself: the row of the greatest
        // power sum, and one plotted point per direction.
        const PatternRow* best = nullptr;
        double bestTotal = -1e9;
        size_t withTotal = 0;
        for (const PatternRow& r : s.rows) {
            double p = 0;
            // Levels are turned back into powers before they are added. A component at -999 has no
            // field and must be left out, not added as a very small power.
            if (r.hLevel > -999) p += std::pow(10, r.hLevel / 10);
            if (r.vLevel > -999) p += std::pow(10, r.vLevel / 10);
            // A row without field in either component has no total, and the logarithm of zero
            // would be minus infinity.
            if (p <= 0) continue;
            ++withTotal;
            // The strict comparison keeps the first of several equal rows. The expected text names
            // its angles, so this has to agree with the tool's own choice.
            if (10 * std::log10(p) > bestTotal) bestTotal = 10 * std::log10(p), best = &r;
        }
        ASSERT_NE(best, nullptr);
        char expected[160];
        std::snprintf(expected, sizeof expected,
                      "%.3f dBi at elevation %.1f deg (zenith %.1f), azimuth %.1f deg", bestTotal,
                      90 - best->zenith, best->zenith, best->azimuth);
        EXPECT_NE(pic.maximumText.find(expected), std::string::npos) << pic.maximumText;
        size_t plotted = pic.points("curve-total").size();
        EXPECT_GT(withTotal, 0u);
        // A single plot shows one point for each row of the table. A grid is shown by two cuts
        // that hold part of its rows, so there it is enough that the curve is not empty.
        if (pic.count("g") == 1) {
            EXPECT_EQ(plotted, s.rows.size());
        } else {
            EXPECT_GT(plotted, 0u);
        }
    }
}

}  // namespace
}  // namespace zantrix::plot
