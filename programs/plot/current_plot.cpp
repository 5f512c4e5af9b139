/*
 * Draws the currents of a report as an SVG picture with an amplitude chart above a phase chart,
 * one coloured line per wire. The table rows are first grouped into wires, each point placed at
 * its distance along the wire, or at its pulse number when there is no geometry. Axis ends and
 * ticks are then rounded to even steps, and both charts and the legend are written from the same
 * list of wires, whose order fixes the colours.
 */
#include "programs/plot/current_plot.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "programs/plot/structure_plot.h"
#include "report/pattern_cuts.h"
#include "report/svg_text.h"

namespace zantrix::plot {

using namespace zantrix::report;

namespace {

// The charts span y 110 to 330 and 410 to 630, which leaves room for tick labels and axis titles
// below each. Their right edge at x 710 leaves 190 units for the legend.
constexpr double pictureWidth = 900, pictureHeight = 700;
constexpr double chartLeft = 90, chartWidth = 620, chartHeight = 220;
constexpr double amplitudeTop = 110, phaseTop = 410;

const char* const palette[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
                               "#8c564b", "#e377c2", "#17becf", "#7f7f7f", "#bcbd22"};

// A step of 1, 2 or 5 times a power of ten giving about `count` ticks.
double niceStep(double span, int count) {
    // A span of zero, or a NaN, would break the logarithm below, so the step is then 1.
    if (!(span > 0)) return 1;
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // For a span of 0.9 and 6 ticks, raw is 0.15 and power 0.1, so 1 is too small and 2 gives a
    // step of 0.2. The factor 1.0001 keeps a rounding error from pushing an exact fit to the next
    // larger step.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power * 1.0001) return m * power;
    return 10 * power;
}

int decimalsFor(double step) {
    // A step of 0.2 needs 1 decimal and 0.05 needs 2. The small subtraction keeps a step such as
    // 0.01 from gaining a decimal through rounding.
    return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

// A tick of the amplitude axis, in the unit that suits the top of the axis
// and with the decimals its step needs, so that all ticks read alike.
std::string tickAmperes(double value, double step, double top) {
    // The unit depends on the top of the axis, not on the tick: with a top of 0.015 and a step of
    // 0.005 the ticks read 0 mA, 5 mA, 10 mA and 15 mA.
    const double scale = top >= 1 ? 1 : top >= 1e-3 ? 1e-3 : top >= 1e-6 ? 1e-6 : 1e-9;
    const char* unit = top >= 1 ? "A" : top >= 1e-3 ? "mA" : top >= 1e-6 ? "uA" : "nA";
    return decimal(value / scale, decimalsFor(step / scale)) + " " + unit;
}

}  // namespace

std::vector<WireCurrents> currentsAlongWires(const CurrentTable& table) {
    std::map<int, const CurrentRow*> byPulse;
    // The map points into the rows of the table, which must stay unchanged while it is used. When
    // a pulse occurs twice, the later row wins.
    for (const CurrentRow& r : table.rows) byPulse[r.pulse] = &r;
    std::vector<WireCurrents> out;
    const Geometry* g = table.context.geometry.get();
    // Without geometry all rows form one line in table order, with the pulse number as position.
    if (!g || g->pulses.empty()) {
        WireCurrents all;
        for (const CurrentRow& r : table.rows)
            all.points.push_back({static_cast<double>(r.pulse), r.pulse, r.amplitude, r.phase});
        if (!all.points.empty()) out.push_back(all);
        return out;
    }
    for (const WirePath& w : buildStructure(*g).wires) {
        WireCurrents c;
        c.wire = w.wire;
        double along = 0;
        for (size_t i = 0; i < w.points.size(); ++i) {
            // The length is added before a point can be skipped, so a point without a pulse or
            // without a current still counts towards the positions after it.
            if (i > 0) along += distance(w.points[i - 1], w.points[i]);
            const auto it = byPulse.find(w.pulses[i]);
            if (w.pulses[i] == 0 || it == byPulse.end()) continue;
            c.points.push_back({along, w.pulses[i], it->second->amplitude, it->second->phase});
        }
        // Wires without any current are dropped, so an index into the result is not a wire number.
        if (!c.points.empty()) out.push_back(c);
    }
    return out;
}

std::string renderCurrentsSvg(const CurrentTable& table, const std::string& title) {
    const std::vector<WireCurrents> wires = currentsAlongWires(table);
    // This must stay the same condition as the one in currentsAlongWires, or the axis title and
    // legend would not fit the positions.
    const bool byNumber = !table.context.geometry || table.context.geometry->pulses.empty();
    double xMax = 0, aMax = 0;
    for (const WireCurrents& w : wires)
        for (const WireCurrentPoint& p : w.points) {
            xMax = std::max(xMax, p.position);
            aMax = std::max(aMax, p.amplitude);
        }
    const double xStep = niceStep(xMax, 6);
    // The axis ends on a whole step: 0.9 with a step of 0.2 becomes 1.0. Taking at least one step
    // keeps the end above zero, as the scaling divides by it, even when the table is empty or
    // every current is zero.
    xMax = std::max(xStep, std::ceil(xMax / xStep - 1e-9) * xStep);
    const double aStep = niceStep(aMax, 5);
    aMax = std::max(aStep, std::ceil(aMax / aStep - 1e-9) * aStep);

    std::ostringstream out;
    // Escapes the text but writes the attributes as they are, so those must already be valid
    // markup.
    auto text = [&](double x, double y, const std::string& s, const std::string& attrs) {
        out << "<text x=\"" << coord(x) << "\" y=\"" << coord(y) << "\" " << attrs << '>'
            << xmlEscaped(s) << "</text>\n";
    };
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << pictureWidth << "\" height=\""
        << pictureHeight << "\" viewBox=\"0 0 " << pictureWidth << ' ' << pictureHeight
        << "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n"
        << "<title>" << xmlEscaped(title) << "</title>\n"
        << "<rect width=\"" << pictureWidth << "\" height=\"" << pictureHeight
        << "\" fill=\"white\"/>\n";
    text(24, 34, title,
         "font-size=\"20\" font-weight=\"bold\"" + fittedTo(title, 20, pictureWidth - 48, 0.68));
    text(24, 60,
         counted(table.rows.size(), "pulse") + " on " + counted(wires.size(), "wire") +
             (byNumber ? "; no geometry in the report, so pulses stand at their numbers"
                       : "; position measured along each wire from its end one"),
         "font-size=\"15\"");

    struct Chart {
        const char* id;
        const char* label;
        double top, low, high, step;
        bool phase;
    };
    const Chart charts[] = {{"amplitude", "Amplitude", amplitudeTop, 0, aMax, aStep, false},
                            {"phase", "Phase (deg)", phaseTop, -180, 180, 90, true}};
    for (const Chart& c : charts) {
        auto px = [&](double x) { return chartLeft + chartWidth * x / xMax; };
        // SVG counts y downwards, so the height is measured from the high end: a phase of 90 lands
        // at 410 + 220 * 90 / 360 = 465.
        auto py = [&](double y) { return c.top + chartHeight * (c.high - y) / (c.high - c.low); };
        out << "<g id=\"" << c.id << "-chart\">\n"
            << "<rect x=\"" << chartLeft << "\" y=\"" << coord(c.top) << "\" width=\"" << chartWidth
            << "\" height=\"" << chartHeight << "\" fill=\"none\" stroke=\"#888888\"/>\n";
        // The added fraction of a step keeps the last tick when repeated addition overshoots the
        // end slightly.
        for (double y = c.low; y <= c.high + c.step * 1e-6; y += c.step) {
            out << "<line x1=\"" << chartLeft << "\" y1=\"" << coord(py(y)) << "\" x2=\""
                << chartLeft + chartWidth << "\" y2=\"" << coord(py(y))
                << "\" stroke=\"#e0e0e0\"/>\n";
            text(chartLeft - 6, py(y) + 4, c.phase ? decimal(y, 0) : tickAmperes(y, c.step, c.high),
                 "font-size=\"11\" text-anchor=\"end\"");
        }
        for (double x = 0; x <= xMax + xStep * 1e-6; x += xStep) {
            out << "<line x1=\"" << coord(px(x)) << "\" y1=\"" << coord(c.top) << "\" x2=\""
                << coord(px(x)) << "\" y2=\"" << coord(c.top + chartHeight)
                << "\" stroke=\"#eeeeee\"/>\n";
            text(px(x), c.top + chartHeight + 16, decimal(x, decimalsFor(xStep)),
                 "font-size=\"11\" text-anchor=\"middle\"");
        }
        text(chartLeft, c.top - 10, c.label, "font-size=\"14\" font-weight=\"bold\"");
        text(chartLeft + chartWidth / 2, c.top + chartHeight + 34,
             byNumber ? "pulse number" : "position along the wire (m)",
             "font-size=\"12\" text-anchor=\"middle\"");
        for (size_t k = 0; k < wires.size(); ++k) {
            // Colours repeat after ten wires. The legend uses the same index, so the two must be
            // changed together.
            const char* colour = palette[k % (sizeof palette / sizeof palette[0])];
            out << "<polyline class=\"" << c.id << "-wire-" << wires[k].wire
                << "\" fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\" points=\"";
            for (size_t i = 0; i < wires[k].points.size(); ++i) {
                const WireCurrentPoint& p = wires[k].points[i];
                out << (i ? " " : "") << coord(px(p.position)) << ','
                    << coord(py(c.phase ? p.phase : p.amplitude));
            }
            out << "\"/>\n";
            // The markers also show a wire with a single point, for which the polyline has no
            // length to draw.
            for (const WireCurrentPoint& p : wires[k].points)
                out << "<circle cx=\"" << coord(px(p.position)) << "\" cy=\""
                    << coord(py(c.phase ? p.phase : p.amplitude)) << "\" r=\"2.5\" fill=\""
                    << colour << "\"><title>pulse " << p.pulse << "</title></circle>\n";
        }
        out << "</g>\n";
    }
    // Legend, one entry per wire.
    for (size_t k = 0; k < wires.size(); ++k) {
        // A legend column holds 24 entries, 20 units apart from y 120 to 580; the 25th starts a
        // new column 80 units to the right.
        const double y = amplitudeTop + 10 + 20.0 * static_cast<double>(k % 24);
        const double x = chartLeft + chartWidth + 30 + 80.0 * static_cast<double>(k / 24);
        const char* colour = palette[k % (sizeof palette / sizeof palette[0])];
        out << "<line x1=\"" << coord(x) << "\" y1=\"" << coord(y) << "\" x2=\"" << coord(x + 20)
            << "\" y2=\"" << coord(y) << "\" stroke=\"" << colour << "\" stroke-width=\"2\"/>\n";
        text(x + 26, y + 4, byNumber ? "all pulses" : "wire " + std::to_string(wires[k].wire),
             "font-size=\"12\"");
    }
    out << "</svg>\n";
    return out.str();
}

}  // namespace zantrix::plot
