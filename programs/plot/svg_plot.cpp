#include "programs/plot/svg_plot.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "report/pattern_cuts.h"
#include "report/svg_text.h"

namespace zantrix::plot {

using namespace zantrix::report;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double plotRadius = 260;
constexpr double panelWidth = 760;
// The header of the picture (title, context, summary) above the panels.
constexpr double headerHeight = 150;
constexpr double panelCentreY = 320;
constexpr double pictureHeight = 720;
// The log-periodic scale: the radius shrinks by this factor every 2 dB.
constexpr double logPeriodicFactor = 0.89;
// Ring labels: offset from the vertical spoke, lift above the ring, and the
// width of one character at their size.
constexpr double ringLabelGap = 5;
constexpr double ringLabelLift = 3;
constexpr double ringLabelCharWidth = 7.0;

const char* const hColour = "#1f5fbf";
const char* const vColour = "#c0392b";
const char* const totalColour = "#9a9a9a";

// The radial scale. Linear: the centre is the floor, plotRangeDb below the
// maximum; the outer ring is the maximum rounded up to a whole ring step.
// Log-periodic: the outer ring is the maximum itself.
struct RadialScale {
    RingScale kind;
    double maximum = 0;
    double top = 0;
    double floor = -plotRangeDb;

    RadialScale(const PatternLayout& layout, RingScale k) : kind(k) {
        if (layout.anyField) {
            maximum = layout.maximumTotal;
            top = std::ceil(layout.maximumTotal / ringStepDb) * ringStepDb;
            floor = layout.maximumTotal - plotRangeDb;
        }
    }
    double radius(double level) const {
        if (kind == RingScale::logPeriodic) {
            const double below = std::max(0.0, maximum - level);
            return plotRadius * std::pow(logPeriodicFactor, below / 2);
        }
        const double r = plotRadius * (level - floor) / (top - floor);
        return r < 0 ? 0 : r > plotRadius ? plotRadius : r;
    }

    struct Ring {
        double radius;
        std::string label;
        bool outer;
    };
    // The rings from the outside in, each with its label.
    std::vector<Ring> rings(const std::string& unit) const {
        std::vector<Ring> out;
        if (kind == RingScale::logPeriodic) {
            out.push_back({plotRadius, decimal(maximum, 2) + " " + unit, true});
            for (double below : {3.0, 10.0, 20.0, 30.0})
                out.push_back({radius(maximum - below), "-" + decimal(below, 0) + " dB", false});
            return out;
        }
        for (double level = top; level > floor + 1e-9; level -= ringStepDb)
            out.push_back({radius(level), decimal(level, 0) + " " + unit, level == top});
        return out;
    }
};

struct Xy {
    double x;
    double y;
};

// Screen position (y downward) relative to the plot centre. Elevation cut:
// zenith 0 at the top, growing clockwise, so zenith 90 lies to the right.
// Azimuth cut: azimuth 0 to the right, growing counter-clockwise.
Xy place(CutKind kind, double angleDeg, double r) {
    const double a = angleDeg * pi / 180.0;
    if (kind == CutKind::elevation) return {r * std::sin(a), -r * std::cos(a)};
    return {r * std::cos(a), -r * std::sin(a)};
}

// Gain over an isotropic radiator; a cross section against one square metre.
std::string unitOf(const PatternSection& s) {
    return s.kind == SectionKind::antennaPattern ? "dBi" : "dBsm";
}

// ", SWR 1.87 at 50 ohms" after an impedance, when it reads as numbers.
std::string swrNote(const std::string& re, const std::string& im) {
    const std::string swr = swrText(re, im, 50);
    return swr.empty() ? "" : ", SWR " + swr + " at 50 ohms";
}

// The elevation at a plot angle of an elevation cut (zenith 0 at the top,
// clockwise): 90 at the top, 0 at either side, -90 at the bottom.
double elevationAtPlotAngle(double a) { return a <= 180 ? 90 - a : a - 270; }

class SvgWriter {
public:
    SvgWriter(const PatternSection& section, const PatternPicture& how)
        : section_(section),
          how_(how),
          layout_(arrangeCuts(section.rows)),
          summary_(summarise(section.rows, layout_, section.context.environment)),
          scale_(layout_, how.scale),
          antenna_(section.kind == SectionKind::antennaPattern),
          top_(how.header ? headerHeight : 0) {}

    std::string render() {
        const double width = panelWidth * static_cast<double>(layout_.cuts.size());
        const double height = pictureHeight + top_;
        out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\""
             << height << "\" viewBox=\"0 0 " << width << ' ' << height
             << "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n"
             << "<title>" << xmlEscaped(title()) << "</title>\n"
             << "<rect width=\"" << width << "\" height=\"" << height << "\" fill=\"white\"/>\n";
        if (how_.header) header();
        for (size_t i = 0; i < layout_.cuts.size(); ++i)
            panel(layout_.cuts[i], static_cast<int>(i) + 1,
                  panelWidth / 2 + panelWidth * static_cast<double>(i));
        footer();
        out_ << "</svg>\n";
        return out_.str();
    }

private:
    std::string title() const {
        const char* what = antenna_ ? "Antenna pattern" : "Radar cross section";
        const std::string section = ", section " + std::to_string(section_.number);
        const std::string line = "line " + std::to_string(section_.titleLine);
        if (how_.modelName.empty())
            return std::string(what) + " - " + how_.reportName + section + " (" + line + ")";
        return std::string(what) + " - " + how_.modelName + section + " (" + how_.reportName +
               ", " + line + ")";
    }

    // A direction of the section as a user reads it.
    std::string direction(const PatternRow& r) const { return directionText(r, antenna_); }

    void text(double x, double y, const std::string& s, const std::string& attrs = "") {
        out_ << "<text x=\"" << coord(x) << "\" y=\"" << coord(y) << '"'
             << (attrs.empty() ? "" : " ") << attrs << '>' << xmlEscaped(s) << "</text>\n";
    }

    std::string contextLine() const {
        const PassContext& c = section_.context;
        std::string s =
            c.structure.empty()
                ? (section_.kind == SectionKind::antennaPattern ? "Antenna" : "Scatterer")
            : c.structure == "antenna" ? "Antenna"
                                       : "Scatterer";
        s += c.environment == 2   ? " over perfect ground"
             : c.environment == 1 ? " in free space"
                                  : " (environment not stated)";
        s += c.frequencyMhz.empty() ? ", frequency not stated" : ", " + c.frequencyMhz + " MHz";
        if (!c.wavelengthM.empty()) s += " (wavelength " + c.wavelengthM + " m)";
        const std::string date = isoDate(c.date);
        if (!date.empty()) s += ", run " + date;
        return s;
    }

    std::string excitationLine() const {
        const PassContext& c = section_.context;
        if (section_.kind == SectionKind::antennaPattern) {
            if (c.impedanceReal.empty()) return "Input impedance: no source data in this pass";
            return "Input impedance at pulse " + c.sourcePulse +
                   " (first source): " + complexText(c.impedanceReal, c.impedanceImag, 2) +
                   " ohms" + swrNote(c.impedanceReal, c.impedanceImag);
        }
        if (c.incidenceTheta.empty()) return "Incident plane wave: not stated in this pass";
        return "Unit plane wave from theta " + c.incidenceTheta + ", phi " + c.incidencePhi +
               " deg; polarisation " + c.polarisation + " deg from vertical";
    }

    std::string layoutLine() const {
        const Cut& first = layout_.cuts.front();
        const std::string n = counted(section_.rows.size(), "direction");
        if (layout_.grid)
            return "Grid of " + counted(static_cast<size_t>(layout_.zenithCount), "zenith angle") +
                   " x " + counted(static_cast<size_t>(layout_.azimuthCount), "azimuth") + " (" +
                   n + "): the two cuts through the maximum";
        if (first.kind == CutKind::elevation && first.joined)
            return "Elevation cut at azimuths " + decimal(first.fixedAngle, 1) + " and " +
                   decimal(first.oppositeAngle, 1) + " deg, joined (" + n + ")";
        if (first.kind == CutKind::elevation)
            return "Elevation cut at azimuth " + decimal(first.fixedAngle, 1) + " deg (" + n + ")";
        return "Azimuth cut at " + fixedZenith(first.fixedAngle) + " (" + n + ")";
    }

    // The zenith of an azimuth cut: with its elevation first for an antenna.
    std::string fixedZenith(double zenith) const {
        if (!antenna_) return "zenith " + decimal(zenith, 1) + " deg";
        return "elevation " + decimal(elevationOf(zenith), 1) + " deg (zenith " +
               decimal(zenith, 1) + ")";
    }

    void header() {
        const double room = panelWidth * static_cast<double>(layout_.cuts.size()) - 48;
        text(24, 34, title(),
             "font-size=\"20\" font-weight=\"bold\"" + fittedTo(title(), 20, room, 0.68));
        text(24, 60, contextLine(), "font-size=\"15\"");
        text(24, 82, excitationLine(), "font-size=\"15\"");
        text(24, 104, layoutLine(), "font-size=\"15\"");
        const std::string what = section_.kind == SectionKind::antennaPattern ? "gain" : "RCS";
        std::string max;
        if (layout_.anyField) {
            max = "Maximum total " + what + " " + decimal(layout_.maximumTotal, 3) + " " +
                  unitOf(section_) + " at " + direction(layout_.maximum);
        } else {
            max = "No field in any direction (every level is -999)";
        }
        text(24, 132, max, "id=\"maximum\" font-size=\"14\" font-weight=\"bold\"");
        text(24, 156, frontToBackLine(), "id=\"front-to-back\" font-size=\"15\"");
        text(24, 178, beamwidthLine(), "id=\"beamwidth\" font-size=\"15\"");
    }

    // The summary beyond the maximum: front-to-back, then beamwidths.
    std::string frontToBackLine() const {
        if (!layout_.anyField) return "";
        if (summary_.frontToBackDb)
            return "Front-to-back " + decimal(*summary_.frontToBackDb, 1) + " dB (against " +
                   direction(*summary_.back) + ")";
        if (summary_.back) return "Front-to-back: no field in the direction behind";
        return "Front-to-back: the direction behind is not in the table";
    }

    std::string beamwidthLine() const {
        if (!layout_.anyField) return "";
        if (summary_.beamwidths.empty())
            return "Half-power beamwidth: the half-power points are not both in the cut";
        std::string line = "Half-power beamwidth ";
        for (size_t i = 0; i < summary_.beamwidths.size(); ++i) {
            const Beamwidth& b = summary_.beamwidths[i];
            line += (i ? ", " : "") + decimal(b.degrees, 1) + " deg in " +
                    (b.kind == CutKind::elevation ? "elevation" : "azimuth");
        }
        return line;
    }

    void panel(const Cut& cut, int index, double cx) {
        const bool elevation = cut.kind == CutKind::elevation;
        const bool groundShade = section_.context.environment == 2 && elevation;
        out_ << "<g id=\"cut-" << index << "\" class=\""
             << (elevation ? "elevation-cut" : "azimuth-cut") << "\" transform=\"translate("
             << coord(cx) << ' ' << coord(panelCentreY + top_) << ")\">\n";
        if (groundShade) {
            // Directions below the horizon (zenith 90 to 270) look into the
            // ground; the table still lists them.
            out_ << "<path class=\"below-ground\" d=\"M " << coord(plotRadius) << " 0 A "
                 << coord(plotRadius) << ' ' << coord(plotRadius) << " 0 0 1 " << coord(-plotRadius)
                 << " 0 Z\" fill=\"#ece6da\"/>\n";
        }
        // Spokes and angle labels every 30 degrees. An antenna's elevation
        // cut is labelled by elevation, its zenith angle in grey beneath.
        for (int a = 0; a < 360; a += 30) {
            const Xy end = place(cut.kind, a, plotRadius);
            // Two lines for an antenna's elevation cut, one otherwise; both
            // kept clear of the outer ring's label at the top.
            const bool twoLines = elevation && antenna_;
            const Xy label = place(cut.kind, a, plotRadius + (twoLines ? 28 : 18));
            out_ << "<line x1=\"0\" y1=\"0\" x2=\"" << coord(end.x) << "\" y2=\"" << coord(end.y)
                 << "\" stroke=\"#cccccc\" stroke-width=\"1\"/>\n";
            // A joined cut shows zenith angles on both halves.
            const int zenith = cut.joined && a > 180 ? 360 - a : a;
            if (twoLines) {
                text(label.x, label.y - 1, decimal(elevationAtPlotAngle(a), 0) + "\u00b0",
                     "class=\"elevation-label\" text-anchor=\"middle\" font-size=\"12\" "
                     "fill=\"#222222\"");
                text(label.x, label.y + 11, "z " + std::to_string(zenith) + "\u00b0",
                     "class=\"zenith-label\" text-anchor=\"middle\" font-size=\"10\" "
                     "fill=\"#888888\"");
            } else {
                text(label.x, label.y + 4, std::to_string(zenith) + "\u00b0",
                     "text-anchor=\"middle\" font-size=\"12\" fill=\"#444444\"");
            }
        }
        if (groundShade)
            out_ << "<line class=\"horizon\" x1=\"" << coord(-plotRadius) << "\" y1=\"0\" x2=\""
                 << coord(plotRadius) << "\" y2=\"0\" stroke=\"#8a7f6a\" stroke-width=\"2\"/>\n";
        // Each ring label sits just above its ring, right of the vertical
        // spoke; a label too wide for the gap before the next spoke (30
        // degrees on) is left out.
        for (const RadialScale::Ring& ring : scale_.rings(unitOf(section_))) {
            out_ << "<circle class=\"ring\" r=\"" << coord(ring.radius)
                 << "\" fill=\"none\" stroke=\"" << (ring.outer ? "#888888" : "#bbbbbb")
                 << "\" stroke-width=\"1\"/>\n";
            const double width = ringLabelCharWidth * static_cast<double>(ring.label.size());
            if (ringLabelGap + width > std::tan(pi / 6) * (ring.radius + ringLabelLift)) continue;
            text(ringLabelGap, -ring.radius - ringLabelLift, ring.label,
                 "class=\"ring-label\" font-size=\"11\" fill=\"#555555\" stroke=\"white\" "
                 "stroke-width=\"3\" paint-order=\"stroke\"");
        }
        // Fewer than three directions make no curve: each is a point.
        const size_t directions = distinctDirections(cut);
        const bool points = directions < 3;
        // The total first, so that a component equal to it stays visible.
        curve(cut, points, "curve-total", totalColour, 3, totalLevel);
        curve(cut, points, "curve-h", hColour, 1.5, [](const PatternRow& r) { return r.hLevel; });
        curve(cut, points, "curve-v", vColour, 1.5, [](const PatternRow& r) { return r.vLevel; });
        if (layout_.anyField) {
            for (const PatternRow& r : cut.rows) {
                if (r.line != layout_.maximum.line) continue;
                const Xy m = place(cut.kind, cut.angles[static_cast<size_t>(&r - cut.rows.data())],
                                   scale_.radius(layout_.maximumTotal));
                out_ << "<circle class=\"maximum-mark\" cx=\"" << coord(m.x) << "\" cy=\""
                     << coord(m.y) << "\" r=\"5\" fill=\"none\" stroke=\"#e67e22\" "
                     << "stroke-width=\"2.5\"/>\n";
            }
        }
        const std::string ground = groundShade ? "; shaded: below the ground" : "";
        const std::string from = antenna_ ? ": elevation from the horizon, zenith angle in grey"
                                          : ": zenith angle from the top";
        const std::string caption =
            !elevation ? "Azimuth cut, " + fixedZenith(cut.fixedAngle) +
                             ": azimuth counter-clockwise from the right"
            : cut.joined
                ? "Elevation cut, azimuth " + decimal(cut.fixedAngle, 1) + " deg (right) and " +
                      decimal(cut.oppositeAngle, 1) + " deg (left)" + from + ground
                : "Elevation cut, azimuth " + decimal(cut.fixedAngle, 1) + " deg" +
                      (antenna_ ? from : ": zenith angle clockwise from the top") + ground;
        text(0, plotRadius + 56, caption, "text-anchor=\"middle\" font-size=\"13\"");
        if (points)
            text(0, plotRadius + 75, pointsNote(cut, directions),
                 "class=\"points-note\" text-anchor=\"middle\" font-size=\"13\" fill=\"#a04000\"");
        out_ << "</g>\n";
    }

    // Why a cut is drawn as points.
    static std::string pointsNote(const Cut& cut, size_t directions) {
        std::string note = "Only " + counted(directions, "direction") +
                           " in this cut: drawn as points, not a curve";
        if (directions < cut.rows.size())
            note += " (at zenith " + decimal(cut.rows.front().zenith, 1) +
                    " every azimuth is the same direction)";
        return note;
    }

    // One component along the cut. A direction without field (-999) is
    // drawn at the centre, as a level below the linear floor is, so that
    // both ends of a curve look alike; a component without field anywhere
    // on the cut is not drawn. As points, each direction with field is a
    // dot and no line joins them.
    template <class Level>
    void curve(const Cut& cut, bool asPoints, const char* cls, const char* colour, double widthPx,
               Level level) {
        std::vector<Xy> points;
        bool any = false;
        for (size_t i = 0; i < cut.rows.size(); ++i) {
            const double l = level(cut.rows[i]);
            any = any || hasField(l);
            if (asPoints && !hasField(l)) continue;
            points.push_back(place(cut.kind, cut.angles[i], hasField(l) ? scale_.radius(l) : 0));
        }
        if (!any) return;
        if (asPoints) {
            for (const Xy& p : points)
                out_ << "<circle class=\"" << cls << "-dot\" cx=\"" << coord(p.x) << "\" cy=\""
                     << coord(p.y) << "\" r=\"" << coord(widthPx + 2.5) << "\" fill=\"" << colour
                     << "\"/>\n";
            return;
        }
        // A curve over a whole turn is drawn closed.
        const char* shape = coversFullTurn(cut) ? "polygon" : "polyline";
        out_ << "<" << shape << " class=\"" << cls << "\" fill=\"none\" stroke=\"" << colour
             << "\" stroke-width=\"" << widthPx << "\" stroke-linejoin=\"round\" points=\"";
        for (size_t i = 0; i < points.size(); ++i)
            out_ << (i ? " " : "") << coord(points[i].x) << ',' << coord(points[i].y);
        out_ << "\"/>\n";
    }

    bool componentHasField(bool horizontal) const {
        for (const PatternRow& r : section_.rows)
            if (hasField(horizontal ? r.hLevel : r.vLevel)) return true;
        return false;
    }

    void footer() {
        const double y = pictureHeight + top_ - 44;
        struct Entry {
            const char* colour;
            double w;
            std::string label;
        };
        const Entry entries[] = {
            {hColour, 1.5,
             std::string("H (E-phi)") + (componentHasField(true) ? "" : ": no field")},
            {vColour, 1.5,
             std::string("V (E-theta)") + (componentHasField(false) ? "" : ": no field")},
            {totalColour, 3, "total (power sum of H and V)"},
        };
        double x = 24;
        for (const Entry& e : entries) {
            out_ << "<line x1=\"" << coord(x) << "\" y1=\"" << coord(y - 5) << "\" x2=\""
                 << coord(x + 30) << "\" y2=\"" << coord(y - 5) << "\" stroke=\"" << e.colour
                 << "\" stroke-width=\"" << e.w << "\"/>\n";
            text(x + 38, y, e.label, "font-size=\"13\"");
            x += 70 + 7.5 * static_cast<double>(e.label.size());
        }
        const std::string unit = unitOf(section_);
        const std::string scale =
            how_.scale == RingScale::logPeriodic
                ? "Rings: ARRL-style log-periodic scale, the maximum " +
                      decimal(scale_.maximum, 2) + " " + unit +
                      " outside, then -3, -10, -20 and -30 dB (radius x 0.89 for each 2 dB)"
                : "Rings every " + decimal(ringStepDb, 0) + " dB; centre: floor " +
                      decimal(scale_.floor, 1) + " " + unit + ", " + decimal(plotRangeDb, 0) +
                      " dB below the maximum; lower levels sit at the centre";
        text(24, y + 26, scale, "class=\"floor\" font-size=\"11\" fill=\"#444444\"");
    }

    const PatternSection& section_;
    const PatternPicture& how_;
    PatternLayout layout_;
    PatternSummary summary_;
    RadialScale scale_;
    bool antenna_;
    double top_;
    std::ostringstream out_;
};

}  // namespace

std::string renderPatternSvg(const PatternSection& section, const PatternPicture& how) {
    return SvgWriter(section, how).render();
}

}  // namespace zantrix::plot
