#pragma once
// The picture of a structure as an SVG document: the wires in an oblique
// view that shows all three dimensions, with the three plane views as small
// insets; every pulse marked at its point and labelled with its number;
// sources, loads, junctions and ground connections marked; the ground plane
// drawn over perfect ground; and, with a current table, the wires coloured
// by current magnitude along them, with a colour scale. Every pulse N is an
// element with id "pulse-N", every source pulse "source-N" and every load
// pulse "load-N".

#include <array>
#include <string>
#include <vector>

#include "report/report_reader.h"

namespace zantrix::plot {

using namespace zantrix::report;

using Point3 = std::array<double, 3>;

// The distance between two points, in metres.
double distance(const Point3& a, const Point3& b);

// One wire as it is drawn: the points along it from end one to end two
// (its ends where the echoed answers give them, and its pulse centres in
// between), each with the pulse centred there or 0 at a bare wire end.
struct WirePath {
    int wire = 0;
    std::vector<Point3> points;
    std::vector<int> pulses;
};

// A junction pulse whose point lies away from every end of the wire it
// joins: the two ends do not meet, whatever the table says.
struct JunctionGap {
    int pulse = 0;
    int joinedWire = 0;
    Point3 from{};  // the junction pulse
    Point3 to{};    // the nearest end of the joined wire
    double length = 0;
};

struct StructureModel {
    std::vector<WirePath> wires;
    std::vector<PulsePoint> pulses;  // in table order
    std::vector<JunctionGap> gaps;
};

// Builds the drawing of a geometry: the pulses of each wire (by the wire
// that created them) between the wire's ends from the echoed answers.
StructureModel buildStructure(const Geometry& geometry);

// A label of the picture as the placer sees it: the point it names, its
// box, and where the box's centre would best sit (beside the wire). The
// placer sets the centre where the box overlaps no label placed before it.
struct LabelBox {
    double anchorX = 0, anchorY = 0;        // the point named, page units
    double width = 0, height = 0;           // the box
    double preferredX = 0, preferredY = 0;  // the best centre
    double x = 0, y = 0;                    // the centre chosen
    bool moved = false;                     // away from the best centre: give it a leader
    bool placed = true;                     // false when no free spot was found near its point
};

// Spreads the labels so that no two boxes overlap, nor any box the point of
// a label (a small square round it): each, in order, at its
// preferred centre when that is free, else at the nearest free spot on rings
// round its point, farther out one ring at a time. Any number of labels, in
// time near linear in their count (the boxes placed are kept in a grid of
// cells); a label with no free spot within reach keeps its preferred centre
// and is marked not placed, so that a caller may leave it out.
void spreadLabels(std::vector<LabelBox>& labels);

// Renders the structure of a pass. currents may be null (the bare
// geometry). title names the picture.
std::string renderStructureSvg(const PassContext& context, const CurrentTable* currents,
                               const std::string& title);

}  // namespace zantrix::plot
