/*
 * Draws one pass of a report as an SVG picture: an oblique view of the wires with marks and
 * labels, three small plane views beside it, and a legend below. buildStructure first turns the
 * geometry tables into one path of points per wire and notes junctions whose ends do not meet.
 * StructureWriter then projects those paths through a View fitted to the box it draws in, and
 * colours them by current when a current table is given. Labels are collected for the whole
 * picture before the pulses are drawn, because spreadLabels places them against one another. The
 * steps share the writer's fields, so their order in render matters.
 */
#include "programs/plot/structure_plot.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "report/pattern_cuts.h"
#include "report/svg_text.h"

namespace zantrix::plot {

using namespace zantrix::report;

namespace {

constexpr double pi = 3.14159265358979323846;
// All positions here are SVG user units, which the viewBox maps one to one to the stated width and
// height. The main box ends at y = 150 + 520 = 670, and the strip below it holds the colour scale
// and the legend.
constexpr double pictureWidth = 1060;
constexpr double pictureHeight = 760;
// The main, oblique view.
constexpr double mainLeft = 30, mainTop = 150, mainWidth = 700, mainHeight = 520;
// The plane views, stacked on the right.
constexpr double insetLeft = 790, insetTop = 150, insetWidth = 240, insetHeight = 150,
                 insetGap = 34;

// Shared by the marks, the plane views and the legend, so that a colour means the same in each of
// them.
const char* const wireColour = "#333333";
const char* const sourceColour = "#d62728";
const char* const loadColour = "#2ca02c";
// The labels of the pulses: the width of a character of the number (10 px)
// and of a source or load label (11 px bold), and the height of a line.
constexpr double numberCharWidth = 6.4;
// Text is never measured here, so a label's box is only an estimate from its number of characters.
// If the font sizes in pulseMark or markLabel change, these widths must change with them, or boxes
// that pass as free will hold text that overlaps.
constexpr double markCharWidth = 7.6;
constexpr double lineHeight = 13;

Point3 pointOf(const PulsePoint& p) { return {p.x, p.y, p.z}; }

Point3 midpoint(const Point3& a, const Point3& b) {
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

struct Xy {
    double x, y;
};

// A projection of space onto the page: screen x to the right, y downward.
struct View {
    // Rows of the projection: screen x = right . p, screen y = -(up . p).
    Point3 right{}, up{};
    // Until fit has run, the view maps structure units straight to page units around the page's
    // origin.
    double scale = 1, offsetX = 0, offsetY = 0;

    // The projection alone, in structure units, without scale or offset. fit needs it to find the
    // extent, and the axis triad needs it to keep its size whatever the structure's scale.
    Xy raw(const Point3& p) const {
        return {right[0] * p[0] + right[1] * p[1] + right[2] * p[2],
                -(up[0] * p[0] + up[1] * p[1] + up[2] * p[2])};
    }
    Xy operator()(const Point3& p) const {
        const Xy r = raw(p);
        return {offsetX + scale * r.x, offsetY + scale * r.y};
    }
    // Scales and centres the points into the box.
    void fit(const std::vector<Point3>& points, double left, double top, double width,
             double height) {
        // The limits start reversed, so the first point sets all four of them.
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (const Point3& p : points) {
            const Xy r = raw(p);
            x0 = std::min(x0, r.x), x1 = std::max(x1, r.x);
            y0 = std::min(y0, r.y), y1 = std::max(y1, r.y);
        }
        // Without points the reversed limits would give a huge negative extent. Zeros lead to
        // scale 1 and an offset at the centre of the box.
        if (points.empty()) x0 = x1 = y0 = y1 = 0;
        const double span = std::max(x1 - x0, y1 - y0);
        // Neither extent may be zero, as both are divisors below. A vertical wire 10 m high has no
        // width in a plane view: w becomes 0.01 and h stays 10, so the height alone decides the
        // scale.
        const double w = std::max(x1 - x0, span * 1e-3), h = std::max(y1 - y0, span * 1e-3);
        // One scale serves both directions, so the structure is not distorted; the tighter
        // direction wins. A single point has span 0 and takes scale 1.
        scale = span > 0 ? std::min(width / w, height / h) : 1;
        offsetX = left + width / 2 - scale * (x0 + x1) / 2;
        offsetY = top + height / 2 - scale * (y0 + y1) / 2;
    }
};

// The oblique view: seen from azimuth 30 degrees and 20 degrees above the
// horizon, so that x runs toward the lower left, y to the right, z up.
View obliqueView() {
    // The two rows are perpendicular unit vectors, so lengths parallel to the page keep their
    // proportions. The x axis projects to (-0.5, 0.296), left and down on the page; z projects to
    // (0, -0.940), straight up.
    const double az = 30 * pi / 180, el = 20 * pi / 180;
    View v;
    v.right = {-std::sin(az), std::cos(az), 0};
    v.up = {-std::sin(el) * std::cos(az), -std::sin(el) * std::sin(az), std::cos(el)};
    return v;
}

// The arguments are axis numbers, 0 for x, 1 for y and 2 for z, and must differ. planeView(0, 2)
// puts x across and z upward.
View planeView(int across, int upward) {
    View v;
    v.right[static_cast<size_t>(across)] = 1;
    v.up[static_cast<size_t>(upward)] = 1;
    return v;
}

// Collects everything about one pass on construction and writes the picture in render. Output and
// the count of omitted labels accumulate in the fields, so an object renders one picture only.
class StructureWriter {
public:
    // The context and the current table are kept by reference and pointer, not copied, and must
    // outlive the writer. currents may be null, which gives plain grey wires and no colour scale.
    StructureWriter(const PassContext& context, const CurrentTable* currents,
                    const std::string& title)
        : context_(context), currents_(currents), title_(title) {
        if (context.geometry) model_ = buildStructure(*context.geometry);
        if (currents_)
            for (const CurrentRow& r : currents_->rows) {
                // If a pulse occurs in several rows, the last one gives its colour, while the
                // largest amplitude is taken over all rows.
                amplitude_[r.pulse] = r.amplitude;
                largest_ = std::max(largest_, r.amplitude);
            }
        // Sources and loads on pulses that the geometry does not list have no position to be drawn
        // at. They are dropped here, so the counts in the header leave them out too.
        std::set<int> known;
        for (const PulsePoint& p : model_.pulses) known.insert(p.pulse);
        for (const SourceData& s : context.sources)
            if (known.count(s.pulse) && !sourcePulses_.count(s.pulse))
                sourcePulses_.insert(s.pulse);
        // Several loads on one pulse are counted, not merged: the label then reads "2 loads", and
        // the header counts both. Several sources on one pulse, by contrast, become one mark.
        for (const LoadLine& l : context.loads)
            if (known.count(l.pulse)) ++loadsOn_[l.pulse];
    }

    // The ground corners must be known before the main view is drawn, and the legend must come
    // after it, because placing the labels there decides how many were left out.
    std::string render() {
        out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << pictureWidth
             << "\" height=\"" << pictureHeight << "\" viewBox=\"0 0 " << pictureWidth << ' '
             << pictureHeight << "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n"
             << "<title>" << xmlEscaped(title_) << "</title>\n"
             << "<rect width=\"" << pictureWidth << "\" height=\"" << pictureHeight
             << "\" fill=\"white\"/>\n";
        header();
        std::vector<Point3> all = allPoints();
        // The corners join the points to be fitted, so the ground stays inside the main view and z
        // = 0 stays inside the front and side views.
        if (ground()) {
            groundCorners_ = groundPlane(all);
            all.insert(all.end(), groundCorners_.begin(), groundCorners_.end());
        }
        View main = obliqueView();
        // The margin of 20 on each side leaves 660 by 480 for the structure, with room for strokes
        // and marks at its edge.
        main.fit(all, mainLeft + 20, mainTop + 20, mainWidth - 40, mainHeight - 40);
        mainView(main);
        const char* names[] = {"Top view (x right, y up)", "Front view (x right, z up)",
                               "Side view (y right, z up)"};
        const int axes[][2] = {{0, 1}, {0, 2}, {1, 2}};
        // The boxes start at y = 150, 334 and 518, so the last ends at 668, level with the main
        // view. Only views with z upward show the ground as a line; in the top view it would fill
        // the box.
        for (int k = 0; k < 3; ++k)
            inset(planeView(axes[k][0], axes[k][1]), names[k], axes[k][1] == 2,
                  insetTop + k * (insetHeight + insetGap), all);
        if (currents_) colourScale();
        legend();
        out_ << "</svg>\n";
        return out_.str();
    }

private:
    bool ground() const { return context_.environment == 2; }

    // The string s is escaped here, but attrs goes into the tag as it stands, so callers must pass
    // well-formed attributes.
    void text(double x, double y, const std::string& s, const std::string& attrs = "") {
        out_ << "<text x=\"" << coord(x) << "\" y=\"" << coord(y) << '"'
             << (attrs.empty() ? "" : " ") << attrs << '>' << xmlEscaped(s) << "</text>\n";
    }

    void header() {
        text(24, 34, title_,
             "font-size=\"20\" font-weight=\"bold\"" +
                 fittedTo(title_, 20, pictureWidth - 48, 0.68));
        std::string context = context_.structure.empty()        ? "Structure"
                              : context_.structure == "antenna" ? "Antenna"
                                                                : "Scatterer";
        context += ground()                    ? " over perfect ground"
                   : context_.environment == 1 ? " in free space"
                                               : "";
        if (!context_.frequencyMhz.empty()) context += ", " + context_.frequencyMhz + " MHz";
        text(24, 60, context, "font-size=\"15\"");
        // The wire count comes from the echoed wires; when there are none, it falls back to the
        // paths built from the pulses.
        size_t wires = context_.geometry ? context_.geometry->wires.size() : 0;
        if (wires == 0) wires = model_.wires.size();
        std::string counts =
            counted(wires, "wire") + ", " + counted(model_.pulses.size(), "pulse") + "; " +
            counted(sourcePulses_.size(), "source") + ", " + counted(loadCount(), "load");
        if (!model_.gaps.empty())
            counts +=
                "; " + counted(model_.gaps.size(), "junction") + " between ends that do not meet";
        // Tells the reader why numbers are missing from the picture; it appears once there are
        // more than 100 pulses.
        if (labelEvery() > 1)
            counts += "; pulses numbered in steps of " + std::to_string(labelEvery());
        text(24, 82, counts, "font-size=\"15\"");
        if (context_.structure == "scatterer" && !context_.incidenceTheta.empty())
            text(24, 126,
                 "Unit plane wave from theta " + context_.incidenceTheta + ", phi " +
                     context_.incidencePhi + " deg; polarisation " + context_.polarisation +
                     " deg from vertical",
                 "font-size=\"15\"");
        // The row at y = 104 holds either the source of the colours or the reason why the geometry
        // was not read, never both. The plane wave above has a row of its own at 126.
        if (currents_) {
            text(24, 104,
                 "Colour: current magnitude, table at line " +
                     std::to_string(currents_->titleLine) + " (largest " + amperes(largest_) + ")",
                 "font-size=\"15\"");
        } else if (context_.geometry && !context_.geometry->ok) {
            text(24, 104, "Geometry table not read: " + context_.geometry->error,
                 "font-size=\"15\" fill=\"#b00000\"");
        }
    }

    // Sums the loads rather than the loaded pulses: two loads on pulse 3 and one on pulse 8 give
    // 3.
    size_t loadCount() const {
        size_t n = 0;
        for (const auto& entry : loadsOn_) n += static_cast<size_t>(entry.second);
        return n;
    }

    std::vector<Point3> allPoints() const {
        std::vector<Point3> all;
        for (const WirePath& w : model_.wires)
            all.insert(all.end(), w.points.begin(), w.points.end());
        // Only the far end of a gap is added, since its near end is a pulse and so already lies on
        // a wire path.
        for (const JunctionGap& g : model_.gaps) all.push_back(g.to);
        return all;
    }

    // A square of ground at z = 0 under the structure, a quarter of its
    // size wider on every side.
    static std::vector<Point3> groundPlane(const std::vector<Point3>& all) {
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0, z1 = 0;
        bool first = true;
        for (const Point3& p : all) {
            // The first point sets the limits. Starting from zero instead would stretch the ground
            // to the origin for a structure that stands away from it.
            if (first) x0 = x1 = p[0], y0 = y1 = p[1], first = false;
            x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
            y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
            z1 = std::max(z1, std::fabs(p[2]));
        }
        // The height counts too, or a single vertical wire would stand on a speck: 9 m high, it
        // gets a margin of 3 and a ground of 6 by 6. A wire from x = 0 to 20 at height 6 gets the
        // margin max(5, 0, 2) = 5. The last term keeps the area from vanishing when all extents
        // are zero.
        const double margin = std::max({(x1 - x0) / 4, (y1 - y0) / 4, z1 / 3, 1e-3});
        x0 -= margin, x1 += margin, y0 -= margin, y1 += margin;
        // The corners go round the outline in order, as the polygon in mainView joins them one
        // after the other.
        return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    }

    // A pulse without a row in the table takes the colour of zero current. So does a bare wire
    // end, which carries pulse number 0. When every current is zero, the test of largest_ avoids a
    // division by zero.
    std::string colourOfPulse(int pulse) const {
        if (!currents_) return wireColour;
        const auto it = amplitude_.find(pulse);
        if (it == amplitude_.end()) return magnitudeColour(0);
        return magnitudeColour(largest_ > 0 ? it->second / largest_ : 0);
    }

    // The class is written unescaped between quotes, and the callers for junction gaps rely on
    // that: their string closes the class attribute and opens stroke-dasharray, whose closing
    // quote is written here.
    void segment(const View& v, const Point3& a, const Point3& b, const std::string& colour,
                 double width, const std::string& cls) {
        const Xy p = v(a), q = v(b);
        out_ << "<line class=\"" << cls << "\" x1=\"" << coord(p.x) << "\" y1=\"" << coord(p.y)
             << "\" x2=\"" << coord(q.x) << "\" y2=\"" << coord(q.y) << "\" stroke=\"" << colour
             << "\" stroke-width=\"" << width << "\" stroke-linecap=\"round\"/>\n";
    }

    // Later elements cover earlier ones in SVG, so the order is ground, axes, wires, gaps and last
    // the pulses with their labels.
    void mainView(const View& v) {
        out_ << "<g id=\"oblique-view\">\n";
        if (ground()) {
            out_ << "<polygon class=\"ground-plane\" points=\"";
            for (size_t i = 0; i < groundCorners_.size(); ++i) {
                const Xy p = v(groundCorners_[i]);
                out_ << (i ? " " : "") << coord(p.x) << ',' << coord(p.y);
            }
            out_ << "\" fill=\"#e8dcc0\" fill-opacity=\"0.7\" stroke=\"#a08c60\"/>\n";
            // The label under the nearest corner, kept inside the view.
            Xy label = v(groundCorners_[0]);
            // Screen y grows downward, so the corner with the largest y is the one nearest the
            // viewer.
            for (const Point3& c : groundCorners_)
                if (v(c).y > label.y) label = v(c);
            // The text is centred on this x, so it is held 80 units inside either side of the
            // view, between 110 and 650.
            label.x = std::min(std::max(label.x, mainLeft + 80), mainLeft + mainWidth - 80);
            label.y = std::min(label.y, mainTop + mainHeight);
            text(label.x, label.y + 16, "perfect ground, z = 0",
                 "class=\"ground-label\" font-size=\"12\" fill=\"#6b5a35\" text-anchor=\"middle\"");
        }
        axes(v);
        // Each pulse colours the stretch from half-way to the point before it
        // to half-way to the point after it.
        for (const WirePath& w : model_.wires) {
            out_ << "<g class=\"wire\" id=\"wire-" << w.wire << "\">\n";
            // The loop needs two points, so a path of one point draws no line. points and pulses
            // run in parallel: the first half of each stretch takes the colour of its start, the
            // second half that of its end.
            for (size_t i = 0; i + 1 < w.points.size(); ++i) {
                const Point3 mid = midpoint(w.points[i], w.points[i + 1]);
                segment(v, w.points[i], mid, colourOfPulse(w.pulses[i]), currents_ ? 5 : 2.5,
                        "wire-part");
                segment(v, mid, w.points[i + 1], colourOfPulse(w.pulses[i + 1]),
                        currents_ ? 5 : 2.5, "wire-part");
            }
            out_ << "</g>\n";
        }
        for (const JunctionGap& g : model_.gaps) {
            segment(v, g.from, g.to, "#d62728", 2, "junction-gap\" stroke-dasharray=\"6 4");
            const Xy m = v(midpoint(g.from, g.to));
            text(m.x + 6, m.y - 6,
                 "pulse " + std::to_string(g.pulse) + " joins wire " +
                     std::to_string(g.joinedWire) + " " + decimal(g.length, 3) + " m away",
                 "class=\"junction-gap-label\" font-size=\"12\" fill=\"#d62728\"");
        }
        // pulseMark reads labels_ by the index of the pulse, so the whole list must be laid out
        // before the first mark is drawn.
        placeLabels(v);
        for (size_t i = 0; i < model_.pulses.size(); ++i)
            pulseMark(v, model_.pulses[i], labels_[i]);
        out_ << "</g>\n";
    }

    // The lines of a pulse's label: its number, then "source" and the
    // loads when it carries them.
    std::vector<std::string> labelLines(const PulsePoint& p) const {
        // The first line is always the number, so more than one line means a source or a load;
        // placeLabels relies on this. pulseMark writes the same lines in the same order, and the
        // two must stay in step.
        std::vector<std::string> lines{std::to_string(p.pulse)};
        if (sourcePulses_.count(p.pulse)) lines.push_back("source");
        const auto load = loadsOn_.find(p.pulse);
        if (load != loadsOn_.end())
            lines.push_back(load->second == 1 ? "load" : std::to_string(load->second) + " loads");
        return lines;
    }

    // Each pulse's label as one box beside the wire, spread so that none
    // overlaps another: the labels of sources and loads first, as they
    // matter most, then the pulse numbers in table order.
    void placeLabels(const View& v) {
        labels_.assign(model_.pulses.size(), LabelBox{});
        std::vector<size_t> order;
        for (size_t i = 0; i < model_.pulses.size(); ++i) {
            const PulsePoint& p = model_.pulses[i];
            const std::vector<std::string> lines = labelLines(p);
            double width = 0;
            // A pulse 12 with a source has the lines "12" and "source": 2 * 6.4 = 12.8 and 6 * 7.6
            // = 45.6, so its box is 45.6 wide and 26 high.
            for (size_t k = 0; k < lines.size(); ++k)
                width = std::max(width, (k == 0 ? numberCharWidth : markCharWidth) *
                                            static_cast<double>(lines[k].size()));
            const double height = lineHeight * static_cast<double>(lines.size());
            const Xy at = v(pointOf(p));
            const Xy off = labelOffset(v, p);
            // The lower limit guards the division below against an offset of no length.
            const double len = std::max(std::hypot(off.x, off.y), 1e-9);
            const double ux = off.x / len, uy = off.y / len;
            // Far enough along the offset that the box clears the mark.
            const double reach = len + std::fabs(ux) * width / 2 + std::fabs(uy) * height / 2;
            LabelBox& l = labels_[i];
            l.anchorX = at.x, l.anchorY = at.y;
            l.width = width, l.height = height;
            l.preferredX = at.x + ux * reach, l.preferredY = at.y + uy * reach;
            if (lines.size() > 1) order.push_back(i);
        }
        // Pulses with a source or load are already in the list from the loop above; the test for a
        // single line keeps them from entering twice.
        for (size_t i = 0; i < model_.pulses.size(); ++i)
            if (labelLines(model_.pulses[i]).size() == 1 && labelled(model_.pulses[i]))
                order.push_back(i);
        // spreadLabels gives room first come, first served, so it works on a copy sorted by
        // importance, and the results go back to table order afterwards.
        std::vector<LabelBox> ordered;
        ordered.reserve(order.size());
        for (size_t i : order) ordered.push_back(labels_[i]);
        spreadLabels(ordered);
        for (size_t k = 0; k < order.size(); ++k) labels_[order[k]] = ordered[k];
        // Only labels that were meant to be shown count as left out, not the numbers skipped by
        // labelEvery.
        for (size_t i : order) omittedLabels_ += !labels_[i].placed;
    }

    // The screen direction across the wire at a pulse, for its label.
    Xy labelOffset(const View& v, const PulsePoint& p) const {
        for (const WirePath& w : model_.wires) {
            for (size_t i = 0; i < w.pulses.size(); ++i) {
                if (w.pulses[i] != p.pulse) continue;
                const Point3& a = w.points[i == 0 ? 0 : i - 1];
                const Point3& b = w.points[i + 1 < w.points.size() ? i + 1 : i];
                const Xy pa = v(a), pb = v(b);
                double dx = pb.x - pa.x, dy = pb.y - pa.y;
                const double len = std::hypot(dx, dy);
                // A wire seen end-on, or a path of one point, has no direction on the page. The
                // search goes on with the next wire, and if none helps the label goes to the upper
                // right.
                if (len < 1e-9) break;
                dx /= len, dy /= len;
                // Perpendicular, on the right-hand or upper side.
                Xy n{-dy, dx};
                // Turns the normal when it points left or straight down. A wire running right
                // across the page has the normal (0, 1), which is downward, so it becomes (0, -1)
                // and the label sits 11 above the wire.
                if (n.x < 0 || (std::fabs(n.x) < 1e-9 && n.y > 0)) n = {dy, -dx};
                return {n.x * 11, n.y * 11};
            }
        }
        return {8, -8};
    }

    // The step of the numbered pulses: the least of 1, 2, 5, 10, 20, 50, ...
    // that numbers at most 100 of them.
    int labelEvery() const {
        // 100 pulses give step 1, 101 give 2, 201 give 5, 501 give 10 and 1500 give 20. The outer
        // loop has no end condition because the limit grows tenfold each round until it covers n.
        const size_t n = model_.pulses.size();
        for (int step = 1;; step *= 10)
            for (int k : {1, 2, 5})
                if (n <= static_cast<size_t>(100 * step * k)) return step * k;
    }

    // Thousands of numbers would hide the structure: past 100 pulses only
    // every 2nd, 5th, 10th, 20th... is numbered, and the pulses of sources
    // and loads.
    bool labelled(const PulsePoint& p) const {
        // The test is on the pulse's number, not its place in the table, so the numbers shown are
        // round: 5, 10, 15 and so on at step 5.
        return p.pulse % labelEvery() == 0 || sourcePulses_.count(p.pulse) ||
               loadsOn_.count(p.pulse);
    }

    // Marks are drawn for every pulse, even when its label found no room; only text and leader
    // depend on label.placed. The source and load parts get groups of their own after the pulse's
    // group is closed.
    void pulseMark(const View& v, const PulsePoint& p, const LabelBox& label) {
        const Xy at = v(pointOf(p));
        out_ << "<g id=\"pulse-" << p.pulse << "\" class=\"pulse\" data-wire=\"" << creatingWire(p)
             << "\" data-x=\"" << decimal(p.x, 4) << "\" data-y=\"" << decimal(p.y, 4)
             << "\" data-z=\"" << decimal(p.z, 4) << "\">\n";
        if (isJunctionPulse(p)) {
            out_ << "<rect class=\"junction\" x=\"" << coord(at.x - 5) << "\" y=\""
                 << coord(at.y - 5)
                 << "\" width=\"10\" height=\"10\" fill=\"white\" stroke=\"black\" "
                    "stroke-width=\"1.5\"/>\n";
        } else if (isGroundPulse(p)) {
            out_ << "<path class=\"ground-connection\" d=\"M " << coord(at.x) << ' ' << coord(at.y)
                 << " v 9 m -9 0 h 18 m -14 4 h 10 m -6 4 h 2\" stroke=\"black\" "
                    "stroke-width=\"1.5\" "
                    "fill=\"none\"/>\n";
        }
        out_ << "<circle cx=\"" << coord(at.x) << "\" cy=\"" << coord(at.y)
             << "\" r=\"2.5\" fill=\"black\"/>\n";
        // A label moved from beside its pulse is tied to it by a thin line.
        if (label.placed && label.moved)
            out_ << "<line class=\"label-leader\" x1=\"" << coord(at.x) << "\" y1=\"" << coord(at.y)
                 << "\" x2=\"" << coord(label.x) << "\" y2=\"" << coord(label.y)
                 << "\" stroke=\"#999999\" stroke-width=\"0.75\"/>\n";
        // The lines of the label, centred in its box, one below the other.
        const double firstBaseline = label.y - label.height / 2 + lineHeight - 3;
        if (label.placed)
            text(label.x, firstBaseline, std::to_string(p.pulse),
                 "class=\"pulse-label\" font-size=\"10\" fill=\"#222222\" "
                 "text-anchor=\"middle\" stroke=\"white\" stroke-width=\"2.5\" "
                 "paint-order=\"stroke\"");
        out_ << "</g>\n";
        // Counts the lines already used below the number, so a load's label moves down one line
        // when the pulse also has a source.
        int line = 1;
        if (sourcePulses_.count(p.pulse)) {
            out_ << "<g id=\"source-" << p.pulse << "\" class=\"source\">\n"
                 << "<circle cx=\"" << coord(at.x) << "\" cy=\"" << coord(at.y)
                 << "\" r=\"8\" fill=\"none\" stroke=\"" << sourceColour
                 << "\" stroke-width=\"2.5\"/>\n";
            if (label.placed)
                text(label.x, firstBaseline + lineHeight * line, "source", markLabel(sourceColour));
            ++line;
            out_ << "</g>\n";
        }
        const auto load = loadsOn_.find(p.pulse);
        if (load != loadsOn_.end()) {
            // The turned square reaches 7 * 1.414 = 9.9 from the pulse, beyond the source's ring
            // of radius 8, so both marks stay visible on one pulse.
            out_ << "<g id=\"load-" << p.pulse << "\" class=\"load\">\n"
                 << "<rect x=\"" << coord(at.x - 7) << "\" y=\"" << coord(at.y - 7)
                 << "\" width=\"14\" height=\"14\" fill=\"none\" stroke=\"" << loadColour
                 << "\" stroke-width=\"2.5\" transform=\"rotate(45 " << coord(at.x) << ' '
                 << coord(at.y) << ")\"/>\n";
            if (label.placed)
                text(label.x, firstBaseline + lineHeight * line,
                     load->second == 1 ? "load" : std::to_string(load->second) + " loads",
                     markLabel(loadColour));
            out_ << "</g>\n";
        }
    }

    // The label of a source or load mark, under the pulse number, with a
    // white halo so that it reads over wires.
    static std::string markLabel(const char* colour) {
        return std::string("class=\"mark-label\" font-size=\"11\" font-weight=\"bold\" fill=\"") +
               colour + "\" stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\" " +
               "text-anchor=\"middle\"";
    }

    // A small triad of the axes in the lower left corner of the main view.
    void axes(const View& v) {
        const double x0 = mainLeft + 40, y0 = mainTop + mainHeight - 30;
        const char* names[] = {"x", "y", "z"};
        for (size_t k = 0; k < 3; ++k) {
            Point3 unit{0, 0, 0};
            unit[k] = 1;
            // Uses the projection without its scale, so the arms are at most 30 units long however
            // large the structure is. An axis pointing toward the viewer comes out shorter.
            const Xy d = v.raw(unit);
            const double ex = x0 + 30 * d.x, ey = y0 + 30 * d.y;
            out_ << "<line class=\"axis\" x1=\"" << coord(x0) << "\" y1=\"" << coord(y0)
                 << "\" x2=\"" << coord(ex) << "\" y2=\"" << coord(ey)
                 << "\" stroke=\"#777777\" stroke-width=\"1.5\"/>\n";
            text(ex + 6 * d.x, ey + 6 * d.y + 4, names[k],
                 "font-size=\"12\" fill=\"#555555\" text-anchor=\"middle\"");
        }
    }

    // The view is taken by value because it is fitted here to its own box. All insets fit the same
    // points, but each finds its own scale.
    void inset(View v, const std::string& name, bool showGround, double top,
               const std::vector<Point3>& all) {
        out_ << "<g class=\"plane-view\">\n"
             << "<rect x=\"" << coord(insetLeft) << "\" y=\"" << coord(top) << "\" width=\""
             << insetWidth << "\" height=\"" << insetHeight
             << "\" fill=\"#fafafa\" stroke=\"#bbbbbb\"/>\n";
        text(insetLeft, top - 6, name, "font-size=\"12\" fill=\"#444444\"");
        v.fit(all, insetLeft + 12, top + 12, insetWidth - 24, insetHeight - 24);
        if (ground() && showGround) {
            // Only g.y is used: with z upward, every point of the ground has the same height on
            // the page, so the origin will do.
            const Xy g = v({0, 0, 0});
            out_ << "<line class=\"ground-line\" x1=\"" << coord(insetLeft) << "\" y1=\""
                 << coord(g.y) << "\" x2=\"" << coord(insetLeft + insetWidth) << "\" y2=\""
                 << coord(g.y) << "\" stroke=\"#a08c60\" stroke-width=\"2\"/>\n";
        }
        for (const WirePath& w : model_.wires)
            for (size_t i = 0; i + 1 < w.points.size(); ++i)
                segment(v, w.points[i], w.points[i + 1], "#333333", 1.5, "plane-wire");
        for (const JunctionGap& g : model_.gaps)
            segment(v, g.from, g.to, "#d62728", 1, "junction-gap\" stroke-dasharray=\"4 3");
        for (const PulsePoint& p : model_.pulses) {
            const Xy at = v(pointOf(p));
            // A pulse with both a source and a load shows the source's colour here, as a dot has
            // room for only one.
            const char* colour = sourcePulses_.count(p.pulse) ? sourceColour
                                 : loadsOn_.count(p.pulse)    ? loadColour
                                                              : "#333333";
            const double r = sourcePulses_.count(p.pulse) || loadsOn_.count(p.pulse) ? 3.5 : 1.5;
            out_ << "<circle cx=\"" << coord(at.x) << "\" cy=\"" << coord(at.y) << "\" r=\"" << r
                 << "\" fill=\"" << colour << "\"/>\n";
        }
        out_ << "</g>\n";
    }

    void colourScale() {
        const double x = mainLeft + mainWidth - 250, y = mainTop + mainHeight + 24, w = 240, h = 14;
        // The ids in this picture are unique only within it. When several pictures share one HTML
        // page, the gradient's id and the reference to it below must be renamed together.
        out_ << "<g id=\"colour-scale\">\n<defs><linearGradient id=\"magnitude-gradient\">";
        // Nine stops sample the same magnitudeColour that paints the wires; between them the
        // viewer blends the colours evenly.
        for (int k = 0; k <= 8; ++k)
            out_ << "<stop offset=\"" << decimal(k / 8.0, 3) << "\" stop-color=\""
                 << magnitudeColour(k / 8.0) << "\"/>";
        out_ << "</linearGradient></defs>\n"
             << "<rect x=\"" << coord(x) << "\" y=\"" << coord(y) << "\" width=\"" << w
             << "\" height=\"" << h
             << "\" fill=\"url(#magnitude-gradient)\" stroke=\"#666666\"/>\n";
        // Five ticks at quarters of the largest current: with 0.02 A at the right end they stand
        // for 0, 0.005, 0.01, 0.015 and 0.02 A.
        for (int k = 0; k <= 4; ++k) {
            const double tx = x + w * k / 4.0;
            out_ << "<line x1=\"" << coord(tx) << "\" y1=\"" << coord(y + h) << "\" x2=\""
                 << coord(tx) << "\" y2=\"" << coord(y + h + 4) << "\" stroke=\"#666666\"/>\n";
            text(tx, y + h + 16, amperes(largest_ * k / 4.0),
                 "class=\"scale-label\" font-size=\"11\" text-anchor=\"middle\"");
        }
        text(x - 8, y + 11, "current magnitude", "font-size=\"12\" text-anchor=\"end\"");
        out_ << "</g>\n";
    }

    void legend() {
        const double y = pictureHeight - 22;
        double x = 30;
        out_ << "<g class=\"legend\">\n";
        // placeLabels has set this count by now. The note stands above the legend's row and
        // appears only when something was left out.
        if (omittedLabels_ > 0)
            text(30, y - 26,
                 counted(static_cast<size_t>(omittedLabels_), "pulse label") +
                     " left out: no free room near the pulse",
                 "class=\"labels-omitted\" font-size=\"12\" fill=\"#a04000\"");
        // Each entry moves x on by an estimate of its text's width, and the next mark is built
        // from the new x. "pulse and its number" has 20 characters, so the source's mark follows
        // at 30 + 30 + 140 = 200.
        auto entry = [&](const std::string& mark, const std::string& label) {
            out_ << mark;
            text(x + 14, y + 4, label, "font-size=\"12\"");
            x += 30 + 7 * static_cast<double>(label.size());
        };
        entry(
            "<circle cx=\"" + coord(x) + "\" cy=\"" + coord(y) + "\" r=\"2.5\" fill=\"black\"/>\n",
            "pulse and its number");
        entry("<circle cx=\"" + coord(x) + "\" cy=\"" + coord(y) +
                  "\" r=\"7\" fill=\"none\" stroke=\"" + sourceColour +
                  "\" stroke-width=\"2.5\"/>\n",
              "source");
        entry("<rect x=\"" + coord(x - 6) + "\" y=\"" + coord(y - 6) +
                  "\" width=\"12\" height=\"12\" fill=\"none\" stroke=\"" + loadColour +
                  "\" stroke-width=\"2.5\" transform=\"rotate(45 " + coord(x) + " " + coord(y) +
                  ")\"/>\n",
              "load");
        entry("<rect x=\"" + coord(x - 5) + "\" y=\"" + coord(y - 5) +
                  "\" width=\"10\" height=\"10\" fill=\"white\" stroke=\"black\"/>\n",
              "junction of two wires");
        entry("<path d=\"M " + coord(x) + " " + coord(y - 6) +
                  " v 7 m -8 0 h 16 m -12 3 h 8 m -5 3 h 2\" stroke=\"black\" fill=\"none\"/>\n",
              "joined to the ground");
        out_ << "</g>\n";
    }

    const PassContext& context_;
    const CurrentTable* currents_;
    std::string title_;
    // Stays empty when the pass has no geometry; the picture then has its header, empty views and
    // legend.
    StructureModel model_;
    std::map<int, double> amplitude_;
    // The divisor for every wire colour and the right end of the colour scale, so the two agree.
    double largest_ = 0;
    std::set<int> sourcePulses_;
    std::map<int, int> loadsOn_;
    // Set by render, and only over ground; empty otherwise.
    std::vector<Point3> groundCorners_;
    std::vector<LabelBox> labels_;  // of each pulse, in table order
    int omittedLabels_ = 0;
    std::ostringstream out_;
};

// The boxes placed so far, in square cells of the page.
class BoxGrid {
public:
    explicit BoxGrid(double cell) : cell_(cell) {}

    // Sharing a cell does not mean overlapping, so the boxes themselves are compared. Two boxes
    // overlap when their centres are closer than half the sum of their sizes in both directions;
    // boxes that just touch count as free.
    bool free(double x, double y, double w, double h) const {
        const long x0 = key(x - w / 2), x1 = key(x + w / 2), y0 = key(y - h / 2),
                   y1 = key(y + h / 2);
        for (long cx = x0; cx <= x1; ++cx)
            for (long cy = y0; cy <= y1; ++cy) {
                const auto it = cells_.find({cx, cy});
                if (it == cells_.end()) continue;
                for (size_t k : it->second) {
                    const Box& b = boxes_[k];
                    if (std::fabs(b.x - x) * 2 < b.w + w && std::fabs(b.y - y) * 2 < b.h + h)
                        return false;
                }
            }
        return true;
    }
    // Adds without testing; callers ask free first where it matters. With cells of 24, a box 40
    // wide centred at x = 30 runs from 10 to 50 and enters columns 0, 1 and 2.
    void add(double x, double y, double w, double h) {
        boxes_.push_back({x, y, w, h});
        for (long cx = key(x - w / 2); cx <= key(x + w / 2); ++cx)
            for (long cy = key(y - h / 2); cy <= key(y + h / 2); ++cy)
                cells_[{cx, cy}].push_back(boxes_.size() - 1);
    }

private:
    struct Box {
        double x, y, w, h;
    };
    // Rounds down rather than toward zero, so that -1 falls in cell -1 and not in cell 0 with the
    // positive side.
    long key(double v) const { return std::lround(std::floor(v / cell_)); }
    double cell_;
    std::vector<Box> boxes_;
    // Holds indices into boxes_, not pointers, because the vector moves its elements when it
    // grows.
    std::map<std::pair<long, long>, std::vector<size_t>> cells_;
};

}  // namespace

// Handles the labels in the order given and never moves one already placed, so the caller's order
// is the priority. A label that finds no free spot keeps placed false and takes up no room.
void spreadLabels(std::vector<LabelBox>& labels) {
    // A gap of one unit between boxes; rings 6 units apart, twelve of them.
    constexpr double gap = 1, ringStep = 6;
    constexpr int rings = 12;
    constexpr double markSize = 6;
    BoxGrid grid(24);
    // The points named are kept clear too, so that no label hides a mark.
    for (const LabelBox& l : labels) grid.add(l.anchorX, l.anchorY, markSize, markSize);
    for (LabelBox& l : labels) {
        // Both boxes of a pair are widened by the gap, half of it on each side, which adds up to
        // one whole unit between them.
        const double w = l.width + gap, h = l.height + gap;
        l.x = l.preferredX, l.y = l.preferredY;
        l.moved = false;
        l.placed = grid.free(l.x, l.y, w, h);
        // The rings go round the point, starting on the side of the best
        // centre, with more spots the larger the ring.
        const double start = std::atan2(l.preferredY - l.anchorY, l.preferredX - l.anchorX);
        const double reach = std::hypot(l.preferredX - l.anchorX, l.preferredY - l.anchorY);
        for (int ring = 1; ring <= rings && !l.placed; ++ring) {
            const double r = reach + ringStep * ring;
            // The first ring has 12 spots 30 degrees apart, the twelfth has 56. The search stops
            // at the first free one, so a label stays as near its point as the boxes before it
            // allow.
            const int spots = 8 + 4 * ring;
            for (int k = 0; k < spots && !l.placed; ++k) {
                // 0, +1, -1, +2, -2, ... steps from the best side.
                const int step = (k + 1) / 2 * (k % 2 ? 1 : -1);
                const double a = start + 2 * pi * step / spots;
                const double x = l.anchorX + r * std::cos(a), y = l.anchorY + r * std::sin(a);
                if (grid.free(x, y, w, h)) {
                    l.x = x, l.y = y;
                    l.moved = l.placed = true;
                }
            }
        }
        if (l.placed) grid.add(l.x, l.y, w, h);
    }
}

double distance(const Point3& a, const Point3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Works in wire number order, first the paths and then the gaps. Pulses keep their table order
// along a wire, which is taken as their order in space.
StructureModel buildStructure(const Geometry& geometry) {
    StructureModel m;
    m.pulses = geometry.pulses;
    std::map<int, const WireEcho*> echoes;
    // If a wire number is echoed twice, the later echo is used.
    for (const WireEcho& w : geometry.wires) echoes[w.number] = &w;
    std::map<int, std::vector<const PulsePoint*>> byWire;
    for (const PulsePoint& p : geometry.pulses) byWire[creatingWire(p)].push_back(&p);
    // The union of both tables: a wire without pulses is still drawn from its ends, and a wire
    // without an echo from its pulses alone.
    std::set<int> wires;
    for (const auto& e : echoes) wires.insert(e.first);
    for (const auto& e : byWire) wires.insert(e.first);

    for (int number : wires) {
        WirePath path;
        path.wire = number;
        const auto echo = echoes.find(number);
        const WireEcho* w = echo == echoes.end() ? nullptr : echo->second;
        // Points that coincide within the table's four decimals are one.
        auto add = [&](const Point3& p, int pulse) {
            // The limit lies below one step of the last decimal, 0.0001, so points one step apart
            // stay separate. When a pulse sits on the wire's first end, that point takes over the
            // pulse's number; a bare end never erases a number. Only the previous point is
            // compared, so a closed loop keeps both its ends.
            if (!path.points.empty() && distance(path.points.back(), p) < 6e-5) {
                if (pulse) path.pulses.back() = pulse;
                return;
            }
            path.points.push_back(p);
            path.pulses.push_back(pulse);
        };
        if (w && w->endOne) add(*w->endOne, 0);
        for (const PulsePoint* p : byWire[number]) add(pointOf(*p), p->pulse);
        if (w && w->endTwo) add(*w->endTwo, 0);
        // A bare end where a junction pulse of another wire sits carries
        // that pulse's current: one half of the pulse lies on this wire.
        for (size_t k = 0; k < path.points.size(); ++k) {
            // Number 0 marks a bare end. Without the loop below, such an end would be coloured as
            // carrying no current although the joined wire feeds it.
            if (path.pulses[k] != 0) continue;
            for (const PulsePoint& p : geometry.pulses)
                if (isJunctionPulse(p) && creatingWire(p) != number &&
                    (std::abs(p.endOne) == number || std::abs(p.endTwo) == number) &&
                    distance(pointOf(p), path.points[k]) < 2e-4)
                    path.pulses[k] = p.pulse;
        }
        if (!path.points.empty()) m.wires.push_back(path);
    }

    // A junction pulse lies at an end of the later wire; the wire it joins
    // should have an end there too.
    for (const PulsePoint& p : geometry.pulses) {
        if (!isJunctionPulse(p)) continue;
        const int self = creatingWire(p);
        // Of the two wire numbers at the junction, this is the one that did not create the pulse.
        const int other = std::abs(p.endOne) == self ? std::abs(p.endTwo) : std::abs(p.endOne);
        const auto echo = echoes.find(other);
        // The nearest end can be chosen only when both ends of the joined wire are known;
        // otherwise no gap is reported.
        if (echo == echoes.end() || !echo->second->endOne || !echo->second->endTwo) continue;
        const Point3 at = pointOf(p);
        const Point3& a = *echo->second->endOne;
        const Point3& b = *echo->second->endTwo;
        const Point3& nearest = distance(at, a) <= distance(at, b) ? a : b;
        const double gap = distance(at, nearest);
        // The table prints four decimals; a sound junction agrees to that.
        if (gap > 2e-4) m.gaps.push_back({p.pulse, other, at, nearest, gap});
    }
    return m;
}

// currents may be null, and the context may lack a geometry. The writer lives only for this call,
// so the references it holds stay valid.
std::string renderStructureSvg(const PassContext& context, const CurrentTable* currents,
                               const std::string& title) {
    return StructureWriter(context, currents, title).render();
}

}  // namespace zantrix::plot
