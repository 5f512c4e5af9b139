// Tests of the structure pictures and the currents along the wires: the
// pulses, sources and loads found by their ids at the points the geometry
// table gives, junctions whose ends do not meet, the ground, and the
// colouring by current magnitude.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "programs/plot/current_plot.h"
#include "programs/plot/structure_plot.h"
#include "report/report_reader.h"
#include "report/svg_text.h"
#include "tests/plot_test_support.h"
#include "tests/report_fixture.h"

namespace zantrix::plot {

using namespace zantrix::report;
namespace {

using namespace fixture;
using namespace testing;

// Two wires in line along x, 4 segments of 0.25 m each, joined at x = 1:
// wire 2's end one is typed +1 and wire 1's end two 0, so pulse 4 is the
// junction, centred on wire 2's end one with its first half on wire 1.
ReportBuilder twoWiresInLine(double secondStart = 1) {
    ReportBuilder b;
    b.wires({{4, 0, 0, 0, 0, 1, 0, 0, 0}, {4, secondStart, 0, 0, 1, secondStart + 1, 0, 0, 0}});
    const double s = secondStart;
    b.geometryTable({{.25, 0, 0, 0, 1},
                     {.5, 0, 0, 1, 1},
                     {.75, 0, 0, 1, 0},
                     {s, 0, 0, 1, 2},
                     {s + .25, 0, 0, 2, 2},
                     {s + .5, 0, 0, 2, 2},
                     {s + .75, 0, 0, 2, 0}});
    return b;
}

std::vector<CurrentSpec> twoWireCurrents() {
    return {{1, .001, 0}, {2, .002, 0}, {3, .003, 0}, {4, .008, -.002},
            {5, .003, 0}, {6, .002, 0}, {7, .001, 0}};
}

Picture structureOf(const std::string& report, const std::string& file = "structure-1.svg") {
    PlotRun run;
    run.writeReport(report);
    EXPECT_EQ(run.run(), 0) << run.err;
    return loadPicture(run.dir() / file);
}

// The centre of the first circle (or the first rect) inside the element with
// the given id.
Xy markCentre(const Picture& pic, const std::string& id) {
    bool inside = false;
    int depth = 0;
    for (const XmlElement& e : pic.elements) {
        if (!inside) {
            inside = e.attributes.count("id") && e.attributes.at("id") == id;
            continue;
        }
        if (e.name == "circle") return {attribute(e, "cx"), attribute(e, "cy")};
        if (e.name == "rect")
            return {attribute(e, "x") + attribute(e, "width") / 2,
                    attribute(e, "y") + attribute(e, "height") / 2};
        if (++depth > 4) break;
    }
    ADD_FAILURE() << "no mark in #" << id;
    return {NAN, NAN};
}

TEST(PlotStructure, PulsesSourcesAndLoadsCarryTheirIdsAtTheirTablePoints) {
    ReportBuilder b = twoWiresInLine();
    b.control(299.8, 1).antenna({{4, 50, 10}}, {{6, 100, 0}});
    b.currents(twoWireCurrents()).endTime();
    const Picture pic = structureOf(b.text());

    std::vector<std::string> repeated;
    const auto byId = elementsById(pic.elements, &repeated);
    EXPECT_TRUE(repeated.empty()) << repeated.front();
    for (int n = 1; n <= 7; ++n) ASSERT_TRUE(byId.count("pulse-" + std::to_string(n))) << n;
    EXPECT_FALSE(byId.count("pulse-8"));
    EXPECT_TRUE(byId.count("source-4"));
    EXPECT_TRUE(byId.count("load-6"));
    for (const auto& entry : byId) {
        if (entry.first.rfind("source-", 0) == 0) {
            EXPECT_EQ(entry.first, "source-4");
        }
        if (entry.first.rfind("load-", 0) == 0) {
            EXPECT_EQ(entry.first, "load-6");
        }
    }
    // Each pulse carries its own row of the table and the wire that made it.
    const double tableX[] = {.25, .5, .75, 1, 1.25, 1.5, 1.75};
    const int wire[] = {1, 1, 1, 2, 2, 2, 2};
    for (int n = 1; n <= 7; ++n) {
        const XmlElement& g = *byId.at("pulse-" + std::to_string(n));
        EXPECT_DOUBLE_EQ(attribute(g, "data-x"), tableX[n - 1]) << n;
        EXPECT_EQ(g.attributes.at("data-wire"), std::to_string(wire[n - 1])) << n;
    }
    // Equal steps along one straight line in space are equal steps along
    // one line on the page, in table order.
    std::vector<Xy> at;
    for (int n = 1; n <= 7; ++n) at.push_back(markCentre(pic, "pulse-" + std::to_string(n)));
    const double dx = at[1].x - at[0].x, dy = at[1].y - at[0].y;
    ASSERT_GT(std::hypot(dx, dy), 5);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_NEAR(at[i].x - at[i - 1].x, dx, 0.02) << i;
        EXPECT_NEAR(at[i].y - at[i - 1].y, dy, 0.02) << i;
    }
    // The source and the load are marked on their pulses.
    const Xy source = markCentre(pic, "source-4"), load = markCentre(pic, "load-6");
    EXPECT_NEAR(source.x, at[3].x, 0.02);
    EXPECT_NEAR(source.y, at[3].y, 0.02);
    EXPECT_NEAR(load.x, at[5].x, 0.02);
    EXPECT_NEAR(load.y, at[5].y, 0.02);
    // The junction is marked, and its two ends meet.
    EXPECT_EQ(pic.count("rect", "junction"), 1);
    EXPECT_EQ(pic.count("line", "junction-gap"), 0);
    EXPECT_TRUE(pic.hasText("2 wires, 7 pulses; 1 source, 1 load"));
}

TEST(PlotStructure, WireEndsComeFromTheEchoedAnswersAndTheColourFollowsTheCurrent) {
    ReportBuilder b = twoWiresInLine();
    b.control(299.8, 1).antenna({{4, 50, 10}}).currents(twoWireCurrents()).endTime();
    PlotRun run;
    run.writeReport(b.text());
    ASSERT_EQ(run.run(), 0) << run.err;
    const Picture pic = loadPicture(run.dir() / "structure-1.svg");
    // The drawn parts of the oblique view, in order: wire 1 runs from its
    // typed end one at x = 0 (no pulse there) to the junction at x = 1.
    std::vector<const XmlElement*> parts;
    for (const XmlElement& e : pic.elements)
        if (e.name == "line" && e.attributes.count("class") &&
            e.attributes.at("class") == "wire-part")
            parts.push_back(&e);
    // Wire 1: end one, pulses 1-3, the junction point (4 segments, 8
    // halves); wire 2: the junction, pulses 5-7, end two (8 halves).
    ASSERT_EQ(parts.size(), 16u);
    const Xy p1 = markCentre(pic, "pulse-1"), p2 = markCentre(pic, "pulse-2");
    const Xy end1{attribute(*parts[0], "x1"), attribute(*parts[0], "y1")};
    EXPECT_NEAR(end1.x, p1.x - (p2.x - p1.x), 0.02) << "end one lies a segment before pulse 1";
    EXPECT_NEAR(end1.y, p1.y - (p2.y - p1.y), 0.02);
    // Free ends carry no pulse and no current; the largest current (pulse
    // 4) takes the top of the scale on both wires it touches.
    const std::string none = magnitudeColour(0), top = magnitudeColour(1);
    EXPECT_EQ(parts[0]->attributes.at("stroke"), none);
    EXPECT_EQ(parts[7]->attributes.at("stroke"), top) << "wire 1 next to the junction";
    EXPECT_EQ(parts[8]->attributes.at("stroke"), top) << "wire 2 at the junction";
    EXPECT_EQ(parts[15]->attributes.at("stroke"), none);
    EXPECT_EQ(parts[3]->attributes.at("stroke"), parts[4]->attributes.at("stroke"))
        << "both halves around pulse 2";
    EXPECT_NE(parts[4]->attributes.at("stroke"), parts[5]->attributes.at("stroke"))
        << "pulses 2 and 3 differ in current";
    // The scale shows its values: 0 up to |.008 - .002j| = 8.25 mA.
    EXPECT_TRUE(pic.hasText("0 A"));
    EXPECT_TRUE(pic.hasText("8.25 mA"));
    EXPECT_TRUE(pic.hasText("4.12 mA"));
}

TEST(PlotStructure, AJunctionBetweenEndsThatDoNotMeetIsShown) {
    // Wire 2 typed from x = 4 although it is joined to wire 1, which ends
    // at x = 1: the table still calls pulse 4 a junction.
    ReportBuilder b = twoWiresInLine(4);
    b.control(299.8, 1).antenna({{2, 50, 10}}).currents(twoWireCurrents()).endTime();
    const Picture pic = structureOf(b.text());
    EXPECT_EQ(pic.count("line", "junction-gap"), 4) << "the oblique view and the three plane views";
    EXPECT_TRUE(pic.hasText("pulse 4 joins wire 1 3.000 m away"));
    EXPECT_TRUE(pic.hasText("1 junction between ends that do not meet"));

    std::istringstream in(b.text());
    const ReportContents report = readWholeReport(in);
    ASSERT_EQ(report.currents.size(), 1u);
    const StructureModel m = buildStructure(*report.currents[0].context.geometry);
    ASSERT_EQ(m.gaps.size(), 1u);
    EXPECT_EQ(m.gaps[0].pulse, 4);
    EXPECT_EQ(m.gaps[0].joinedWire, 1);
    EXPECT_NEAR(m.gaps[0].length, 3, 1e-9);
}

TEST(PlotStructure, AMonopoleStandsOnItsGroundPlane) {
    ReportBuilder b;
    b.wires({{5, 0, 0, 0, -1, 0, 0, .25, 0}});
    b.geometryTable({{0, 0, 0, -1, 1},
                     {0, 0, .05, 1, 1},
                     {0, 0, .1, 1, 1},
                     {0, 0, .15, 1, 1},
                     {0, 0, .2, 1, 0}});
    b.control(299.8, 2).antenna({{1, 40.47, 19.41}});
    b.currents(
        {{1, .02, -.01}, {2, .019, -.01}, {3, .016, -.01}, {4, .012, -.007}, {5, .007, -.004}});
    b.endTime();
    const Picture pic = structureOf(b.text());
    EXPECT_EQ(pic.count("polygon", "ground-plane"), 1);
    EXPECT_EQ(pic.count("line", "ground-line"), 2) << "the front and side views";
    EXPECT_EQ(pic.count("path", "ground-connection"), 1);
    EXPECT_TRUE(pic.hasText("Antenna over perfect ground, 299.8000 MHz"));
    EXPECT_TRUE(pic.hasText("1 wire, 5 pulses; 1 source, 0 loads"));
    // Free space: no ground drawn.
    ReportBuilder free;
    free.wires({{5, 0, 0, 0, 0, 0, 0, .25, 0}});
    free.geometryTable({{0, 0, .05, 0, 1}, {0, 0, .1, 1, 1}, {0, 0, .15, 1, 1}, {0, 0, .2, 1, 0}});
    free.control(299.8, 1).antenna({{2, 40, 19}}).endTime();
    PlotRun run;
    run.writeReport(free.text());
    ASSERT_EQ(run.run(), 0) << run.err;
    EXPECT_EQ(run.svgFiles(), std::vector<std::string>{"structure.svg"})
        << "no current table: the bare geometry";
    const Picture bare = loadPicture(run.dir() / "structure.svg");
    EXPECT_EQ(bare.count("polygon", "ground-plane"), 0);
    EXPECT_EQ(bare.count("path", "ground-connection"), 0);
    EXPECT_TRUE(elementsById(bare.elements).count("source-2"));
}

TEST(PlotStructure, TheLoopOfTheExamplesIsClosedAndItsCurrentsLieAlongItsWires) {
    std::ifstream in(fs::path(ZANTRIX_SOURCE_DIR) / "tests" / "golden" / "loop.OUTPUT",
                     std::ios::binary);
    const ReportContents report = readWholeReport(in);
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(report.currents.size(), 1u);
    const CurrentTable& t = report.currents[0];
    ASSERT_TRUE(t.ok) << t.error;
    const StructureModel m = buildStructure(*t.context.geometry);
    ASSERT_EQ(m.wires.size(), 4u);
    EXPECT_TRUE(m.gaps.empty());
    // Every wire runs 0.25 m from corner to corner, its junction pulses at
    // both corners: wire 2 holds pulse 4 (its own) and pulse 8 (wire 3's).
    const std::vector<WireCurrents> along = currentsAlongWires(t);
    ASSERT_EQ(along.size(), 4u);
    const std::vector<int> wire2 = {4, 5, 6, 7, 8};
    std::vector<int> pulses;
    for (const WireCurrentPoint& p : along[1].points) pulses.push_back(p.pulse);
    EXPECT_EQ(pulses, wire2);
    EXPECT_NEAR(along[1].points.front().position, 0, 1e-9);
    EXPECT_NEAR(along[1].points.back().position, .25, 1e-6);
    EXPECT_NEAR(along[1].points[2].position, .125, 1e-6);
    // The amplitude of pulse 10 as the table prints it.
    EXPECT_DOUBLE_EQ(along[2].points[2].amplitude, .0046205);
    EXPECT_EQ(along[2].points[2].pulse, 10);
}

// A label's box on the page from its text element: centred on x (the
// labels are anchored in the middle), glyphs of 0.6 em, from 0.8 em above
// the baseline to 0.2 em below.
struct TextBox {
    double left, right, top, bottom;
    std::string text;
};

TextBox boxOf(const XmlElement& e) {
    const double size = attribute(e, "font-size"), x = attribute(e, "x"), y = attribute(e, "y");
    const double half = 0.3 * size * static_cast<double>(e.text.size());
    return {x - half, x + half, y - 0.8 * size, y + 0.2 * size, e.text};
}

bool overlap(const TextBox& a, const TextBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(PlotStructure, LabelsAtAJunctionOfFiveWiresAreSpreadSoThatNoneOverlaps) {
    // Wire 1 ends at the origin; wires 2 to 5 start there, joined to it, in
    // four directions. Their four junction pulses share the origin, each a
    // source, the first also a load.
    ReportBuilder b;
    b.wires({{2, -.5, 0, 0, 0, 0, 0, 0, 0},
             {2, 0, 0, 0, 1, 0, .5, 0, 0},
             {2, 0, 0, 0, 1, 0, 0, .5, 0},
             {2, 0, 0, 0, 1, .35, .35, 0, 0},
             {2, 0, 0, 0, 1, 0, -.35, .35, 0}});
    b.geometryTable({{-.25, 0, 0, 1, 1},
                     {0, 0, 0, 1, 2},
                     {0, .25, 0, 2, 2},
                     {0, 0, 0, 1, 3},
                     {0, 0, .25, 3, 3},
                     {0, 0, 0, 1, 4},
                     {.175, .175, 0, 4, 4},
                     {0, 0, 0, 1, 5},
                     {0, -.175, .175, 5, 5}});
    b.control(299.8, 1).antenna({{2, 50, 0}, {4, 50, 0}, {6, 50, 0}, {8, 50, 0}}, {{2, 10, 0}});
    b.endTime();
    const Picture pic = structureOf(b.text(), "structure.svg");

    std::vector<TextBox> boxes;
    bool inMain = false;
    for (const XmlElement& e : pic.elements) {
        // The main view runs from its group to the first plane view.
        if (e.name == "g" && e.attributes.count("id") && e.attributes.at("id") == "oblique-view")
            inMain = true;
        if (e.name == "g" && e.attributes.count("class") &&
            e.attributes.at("class") == "plane-view")
            inMain = false;
        if (!inMain || e.name != "text" || !e.attributes.count("class")) continue;
        const std::string& cls = e.attributes.at("class");
        if (cls == "pulse-label" || cls == "mark-label") boxes.push_back(boxOf(e));
    }
    std::vector<std::string> texts;
    for (const TextBox& t : boxes) texts.push_back(t.text);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "load",
                                               "source", "source", "source", "source"}))
        << "every label is drawn";
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(overlap(boxes[i], boxes[j]))
                << "\"" << boxes[i].text << "\" and \"" << boxes[j].text << "\"";
    EXPECT_GE(pic.count("line", "label-leader"), 1) << "moved labels point at their pulse";
    EXPECT_EQ(pic.count("text", "labels-omitted"), 0);
}

TEST(PlotStructure, TheLabelPlacerTakesAnyCountAndNeverOverlapsWhatItPlaces) {
    struct Case {
        size_t count;
        double spacing;  // between the points, along a line
        bool allPlaced;
    } cases[] = {{1, 0, true}, {30, 0, true}, {400, 8, true}, {3000, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " labels");
        std::vector<LabelBox> labels(c.count);
        for (size_t i = 0; i < c.count; ++i) {
            LabelBox& l = labels[i];
            l.anchorX = 100 + c.spacing * static_cast<double>(i), l.anchorY = 100;
            l.width = 6.4 * static_cast<double>(std::to_string(i + 1).size()), l.height = 13;
            l.preferredX = l.anchorX + 12, l.preferredY = l.anchorY;
        }
        spreadLabels(labels);
        if (c.spacing == 0) {
            EXPECT_DOUBLE_EQ(labels[0].x, labels[0].preferredX) << "the first keeps its place";
            EXPECT_FALSE(labels[0].moved);
        }
        size_t placed = 0;
        std::vector<const LabelBox*> kept;
        for (const LabelBox& l : labels)
            if (l.placed) kept.push_back(&l);
        placed = kept.size();
        EXPECT_EQ(placed == c.count, c.allPlaced) << placed << " placed";
        for (size_t i = 0; i < kept.size(); ++i)
            for (size_t j = i + 1; j < kept.size(); ++j) {
                const LabelBox &a = *kept[i], &b = *kept[j];
                ASSERT_FALSE(std::fabs(a.x - b.x) * 2 < a.width + b.width &&
                             std::fabs(a.y - b.y) * 2 < a.height + b.height)
                    << i << " and " << j;
            }
        // Nor does any cover a point that is named.
        for (const LabelBox* l : kept)
            for (const LabelBox& point : labels)
                ASSERT_FALSE(std::fabs(l->x - point.anchorX) * 2 < l->width &&
                             std::fabs(l->y - point.anchorY) * 2 < l->height);
    }
}

}  // namespace
}  // namespace zantrix::plot
