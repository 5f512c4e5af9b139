/*
 * Draws a sweep as SVG text: for an antenna an SWR panel above a panel of R and X, for a scatterer
 * one panel with a curve for each of the first directions. Each chart derives its axes from the
 * data and then adds elements to a Picture. SVG paints in document order, so the order of the
 * calls decides what lies on top. Missing values travel as numbers that are not finite, which
 * curve() turns into gaps.
 */
#include "tools/sweep/sweep_chart.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tools/plot/svg_text.h"
#include "tools/sweep/sweep_table.h"

namespace zantrix::sweep {

namespace {

using plot::xmlEscaped;

constexpr double kWidth = 900;
// Screen x of the panel edges: the panels are 760 units wide, and the margin on the left holds the
// tick labels.
constexpr double kLeft = 80;
constexpr double kRight = 840;
constexpr double kSwrCeiling = 10;  // higher SWRs are drawn at the top edge
constexpr double kNoField = -999.0;

const char* const kSwrColour = "#2c7a2c";
const char* const kResistanceColour = "#1f5fbf";
const char* const kReactanceColour = "#c0392b";
const char* const kMarkColour = "#e67e22";
// Indexed by direction, so raising kChartedDirections needs a colour for each added curve; an
// entry left out would be a null pointer.
const char* const kDirectionColours[kChartedDirections] = {
    "#1f5fbf", "#c0392b", "#2c7a2c", "#8e44ad", "#e67e22", "#16a085", "#7f6000", "#555555"};

std::string n2(double v) { return formatFixed(v, 2); }

// A round step that parts the range into about `count` intervals.
double niceStep(double range, int count) {
    // A range of zero or NaN would spoil the logarithm, so it gets a plain step of 1.
    if (!(range > 0)) return 1;
    // The step is rounded up to a round number: a range of 0.35 in 8 parts gives 0.04375, the
    // power of ten is 0.01, and the first multiple that reaches it is 0.05.
    const double raw = range / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    // A guard for rounding in log10 or pow that leaves 10 * power just below raw.
    return 10 * power;
}

// Decimals enough to tell the ticks of this step apart.
int decimalsFor(double step) {
    // Decimals are added until the scaled step is whole within 1e-6, at most six: 0.25 becomes
    // 2.5, then 25, so it takes two.
    int d = 0;
    while (d < 6 &&
           std::fabs(step * std::pow(10.0, d) - std::round(step * std::pow(10.0, d))) > 1e-6)
        ++d;
    return d;
}

// Maps values linearly to the screen. For y axes from is larger than to, because SVG's y grows
// downwards: with values 1 to 3 on 320 to 50, the value 2 lands at 185. low and high must differ,
// as at() divides by their difference.
struct Axis {
    double low = 0, high = 1;  // values at the two ends
    double from = 0, to = 1;   // screen coordinates of the two ends
    double at(double v) const { return from + (v - low) / (high - low) * (to - from); }
};

// A horizontal frequency axis over the sweep; a single frequency gets a
// small span round it.
Axis frequencyAxis(double first, double last) {
    if (!(last > first)) {
        // One per cent to either side: a single 14 MHz point gets an axis from 13.86 to 14.14. The
        // floor of 0.001 keeps the span from vanishing near 0.
        const double half = std::max(std::fabs(first) * 0.01, 1e-3);
        first -= half;
        last += half;
    }
    return {first, last, kLeft, kRight};
}

// Appends SVG elements to one stream. The constructor writes the opening tag, the background and
// the title, and finish() the closing tag, so finish() is called once, after the last element.
// Text content is escaped here, but attribute strings go in as they are and must already be well
// formed.
class Picture {
public:
    Picture(double height, const std::string& title) {
        out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\""
             << height << "\" viewBox=\"0 0 " << kWidth << " " << height
             << "\" font-family=\"sans-serif\">\n"
             << "<rect x=\"0\" y=\"0\" width=\"" << kWidth << "\" height=\"" << height
             << "\" fill=\"white\"/>\n";
        text(kWidth / 2, 24, title, "class=\"title\" font-size=\"16\" text-anchor=\"middle\"");
    }

    void text(double x, double y, const std::string& content, const std::string& attributes) {
        out_ << "<text x=\"" << n2(x) << "\" y=\"" << n2(y) << "\" " << attributes << ">"
             << xmlEscaped(content) << "</text>\n";
    }
    void line(double x1, double y1, double x2, double y2, const std::string& attributes) {
        out_ << "<line x1=\"" << n2(x1) << "\" y1=\"" << n2(y1) << "\" x2=\"" << n2(x2)
             << "\" y2=\"" << n2(y2) << "\" " << attributes << "/>\n";
    }
    void rect(double x, double y, double w, double h, const std::string& attributes) {
        out_ << "<rect x=\"" << n2(x) << "\" y=\"" << n2(y) << "\" width=\"" << n2(w)
             << "\" height=\"" << n2(h) << "\" " << attributes << "/>\n";
    }
    void circle(double x, double y, double r, const std::string& attributes) {
        out_ << "<circle cx=\"" << n2(x) << "\" cy=\"" << n2(y) << "\" r=\"" << n2(r) << "\" "
             << attributes << "/>\n";
    }

    // A curve through the points; a value that is not finite leaves a gap.
    // A lone point between gaps is drawn as a dot. When there are more
    // points than the panel has pixel columns, each column keeps only its
    // first, lowest, highest and last points, in their order: the curve
    // looks the same and the file stays small however long the sweep.
    void curve(const Axis& x, const Axis& y, const std::vector<double>& xs,
               const std::vector<double>& ys, const std::string& cls, const char* colour) {
        // Thinning starts above 1520 points, that is at more than two points for each unit of
        // panel width.
        const bool thin = xs.size() > 2 * static_cast<size_t>(kRight - kLeft);
        std::string d;      // the pieces drawn so far
        std::string piece;  // the present piece
        size_t run = 0;     // its points
        double lastX = 0, lastY = 0;
        // Ends the present run. A lone point needs a circle, since a path holding just one move
        // paints nothing; a longer run joins d, where its own M keeps it apart from the piece
        // before.
        auto endPiece = [&] {
            if (run == 1)
                circle(lastX, lastY, 2.5, "class=\"" + cls + "\" fill=\"" + colour + "\"");
            if (run > 1) d += piece;
            piece.clear();
            run = 0;
        };
        auto add = [&](double px, double py) {
            piece += (run == 0 ? "M" : "L") + n2(px) + "," + n2(py) + " ";
            lastX = px;
            lastY = py;
            ++run;
        };
        // The points of the present pixel column, by their index.
        struct Kept {
            size_t index;
            double px, py;
        };
        std::vector<Kept> column;
        long columnNumber = 0;
        // The slots may repeat a point, and the lowest may come after the highest, so they are
        // sorted by index and repeats skipped: indices 7, 9, 7, 12 are drawn as 7, 9, 12.
        auto flushColumn = [&] {
            std::sort(column.begin(), column.end(),
                      [](const Kept& a, const Kept& b) { return a.index < b.index; });
            for (size_t k = 0; k < column.size(); ++k)
                if (k == 0 || column[k].index != column[k - 1].index)
                    add(column[k].px, column[k].py);
            column.clear();
        };
        for (size_t i = 0; i < xs.size(); ++i) {
            if (!std::isfinite(ys[i])) {
                // The column is flushed before the piece ends; the other way round, its points
                // would be joined to the curve beyond the gap.
                flushColumn();
                endPiece();
                continue;
            }
            // Values beyond the axis run along the panel's edge instead of leaving it.
            const double v = std::clamp(ys[i], std::min(y.low, y.high), std::max(y.low, y.high));
            const double px = x.at(xs[i]), py = y.at(v);
            if (!thin) {
                add(px, py);
                continue;
            }
            const long number = std::lround(std::floor(px));
            // A change of column number means that the column before is complete, which relies on
            // xs being in ascending order.
            if (!column.empty() && number != columnNumber) flushColumn();
            columnNumber = number;
            if (column.empty()) {
                // The slots are the first point, the smallest py, the largest py and the last
                // point. As y grows downwards, the smallest py is the highest value.
                column = {{i, px, py}, {i, px, py}, {i, px, py}, {i, px, py}};
            } else {
                if (py < column[1].py) column[1] = {i, px, py};
                if (py > column[2].py) column[2] = {i, px, py};
                column[3] = {i, px, py};
            }
        }
        // The last column and the last piece are still waiting when the loop ends.
        flushColumn();
        endPiece();
        if (!d.empty())
            out_ << "<path class=\"" << cls << "\" d=\"" << d << "\" fill=\"none\" stroke=\""
                 << colour << "\" stroke-width=\"2\"/>\n";
    }

    // The frame of a panel with its ticks and grid lines.
    void frame(const Axis& x, const Axis& y, double yStep, const std::string& yLabel,
               bool frequencyLabels) {
        // The ends of y are put in order because a rect needs its upper edge and a height that is
        // not negative.
        const double top = std::min(y.from, y.to), bottom = std::max(y.from, y.to);
        rect(kLeft, top, kRight - kLeft, bottom - top, "fill=\"none\" stroke=\"#444444\"");
        const double xStep = niceStep(x.high - x.low, 8);
        const int xDecimals = decimalsFor(xStep);
        // Ticks are multiples of the step, from the first one at or above the low end. The margins
        // of 1e-9 keep a tick that rounding puts just outside: 14 to 14.35 in steps of 0.05 gives
        // eight ticks, both ends included.
        for (double v = std::ceil(x.low / xStep - 1e-9) * xStep; v <= x.high + xStep * 1e-9;
             v += xStep) {
            line(x.at(v), top, x.at(v), bottom, "stroke=\"#dddddd\"");
            if (frequencyLabels)
                text(x.at(v), bottom + 16, formatFixed(v, xDecimals),
                     "font-size=\"11\" text-anchor=\"middle\"");
        }
        const int yDecimals = decimalsFor(yStep);
        for (double v = std::ceil(y.low / yStep - 1e-9) * yStep; v <= y.high + yStep * 1e-9;
             v += yStep) {
            line(kLeft, y.at(v), kRight, y.at(v), "stroke=\"#dddddd\"");
            text(kLeft - 6, y.at(v) + 4, formatFixed(v, yDecimals),
                 "font-size=\"11\" text-anchor=\"end\"");
        }
        // The rotation is centred on the label's own anchor, so the text turns in place.
        text(18, (top + bottom) / 2, yLabel,
             "font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 18 " +
                 n2((top + bottom) / 2) + ")\"");
        if (frequencyLabels)
            text((kLeft + kRight) / 2, bottom + 34, "frequency (MHz)",
                 "font-size=\"12\" text-anchor=\"middle\"");
    }

    std::string finish() {
        out_ << "</svg>\n";
        return out_.str();
    }

private:
    std::ostringstream out_;
};

// A value range padded to whole ticks.
Axis valueAxis(double low, double high, double from, double to, double& step) {
    // Equal ends, as with data that are all 0, are moved apart so that the axis has a length to
    // divide by.
    if (!(high > low)) {
        low -= 1;
        high += 1;
    }
    step = niceStep(high - low, 6);
    // Both ends move outwards to a tick: for -37 to 62 the step is 20 and the axis runs from -40
    // to 80.
    return {std::floor(low / step) * step, std::ceil(high / step) * step, from, to};
}

}  // namespace

// features must come from these same samples, as minimumSwrIndex is used to index them. Both
// panels share one frequency axis, so a resonance line marks the same frequency in each.
std::string antennaChartSvg(const std::string& title, const std::vector<ImpedanceSample>& samples,
                            const SweepFeatures& features, double z0) {
    Picture pic(720, title);
    std::vector<double> f, swr, r, x;
    for (const ImpedanceSample& s : samples) {
        f.push_back(s.frequencyMhz);
        // An infinite SWR is drawn at the ceiling, while a NaN stays as it is and leaves a gap.
        swr.push_back(std::isinf(s.swr) ? kSwrCeiling : s.swr);
        r.push_back(s.resistance);
        x.push_back(s.reactance);
    }
    // Without samples the axis runs from 0 to 1, so that the empty frames can still be drawn.
    const Axis fx = frequencyAxis(f.empty() ? 0 : f.front(), f.empty() ? 1 : f.back());

    // The SWR panel, from 1 to at least 3 and at most the ceiling.
    double highest = 1;
    for (double v : swr)
        if (std::isfinite(v)) highest = std::max(highest, v);
    // A highest SWR of 4.2 gives a top of 5, 1.6 gives 3 and 37 gives 10.
    const double swrTop = std::clamp(std::ceil(highest), 3.0, kSwrCeiling);
    const Axis sy{1, swrTop, 320, 50};
    // The bands go in before the frame and the curve, whose lines would otherwise be hidden by the
    // fill.
    for (const SwrBand& b : features.bands) {
        // At least one unit wide, so that a very narrow band stays visible.
        pic.rect(fx.at(b.lowMhz), 50, std::max(fx.at(b.highMhz) - fx.at(b.lowMhz), 1.0), 270,
                 "class=\"band\" fill=\"#d5f0d5\"");
    }
    pic.frame(fx, sy, swrTop <= 5 ? 0.5 : 1, "SWR (z0 = " + formatReal(z0) + " ohms)", false);
    pic.line(kLeft, sy.at(kBandSwr), kRight, sy.at(kBandSwr),
             "class=\"swr-two\" stroke=\"#2c7a2c\" stroke-dasharray=\"6 4\"");
    pic.curve(fx, sy, f, swr, "swr", kSwrColour);
    for (size_t i = 0; i < features.bands.size(); ++i) {
        const SwrBand& b = features.bands[i];
        const std::string label =
            "2:1 band " + formatFixed(b.lowMhz, 3) + " to " + formatFixed(b.highMhz, 3) + " MHz";
        // The label is centred, so 90 units are kept free on either side to hold it inside the
        // panel; each further band is labelled 14 units lower.
        pic.text(std::clamp(fx.at((b.lowMhz + b.highMhz) / 2), kLeft + 90, kRight - 90),
                 66 + 14 * double(i), label,
                 "class=\"band-label\" font-size=\"12\" text-anchor=\"middle\"");
    }
    if (features.hasMinimumSwr) {
        const ImpedanceSample& m = samples[features.minimumSwrIndex];
        // An SWR above the panel puts the circle on the top edge, while the label still gives the
        // true value.
        const double mx = fx.at(m.frequencyMhz), my = sy.at(std::min(m.swr, swrTop));
        pic.circle(mx, my, 5,
                   "class=\"minimum-swr\" fill=\"none\" stroke=\"" + std::string(kMarkColour) +
                       "\" stroke-width=\"2\"");
        // The label sits above the circle but no higher than 62, which keeps it below the panel's
        // top edge at 50.
        pic.text(std::clamp(mx, kLeft + 110, kRight - 110), std::max(my - 10, 62.0),
                 "minimum SWR " + formatFixed(m.swr, 3) + " at " + formatFixed(m.frequencyMhz, 3) +
                     " MHz",
                 "class=\"minimum-swr-label\" font-size=\"12\" text-anchor=\"middle\"");
    }

    // The R and X panel.
    double low = 0, high = 0;
    // low and high start at 0, so zero lies on the axis whatever the data; the zero line and the
    // resonance points drawn at zy.at(0) depend on that.
    for (size_t i = 0; i < r.size(); ++i) {
        for (double v : {r[i], x[i]}) {
            if (!std::isfinite(v)) continue;
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    double step = 1;
    const Axis zy = valueAxis(low, high, 650, 360, step);
    pic.frame(fx, zy, step, "R and X (ohms)", true);
    pic.line(kLeft, zy.at(0), kRight, zy.at(0), "stroke=\"#444444\"");
    pic.curve(fx, zy, f, r, "resistance", kResistanceColour);
    pic.curve(fx, zy, f, x, "reactance", kReactanceColour);
    pic.text(kRight - 120, 378, "R",
             "font-size=\"12\" fill=\"" + std::string(kResistanceColour) + "\"");
    pic.text(kRight - 60, 378, "X",
             "font-size=\"12\" fill=\"" + std::string(kReactanceColour) + "\"");

    if (samples.empty())
        pic.text(kWidth / 2, 340, "no voltage source: no impedance to draw",
                 "font-size=\"14\" text-anchor=\"middle\"");

    for (size_t i = 0; i < features.resonances.size(); ++i) {
        const Resonance& res = features.resonances[i];
        const double rx = fx.at(res.frequencyMhz);
        // Runs from the top of the SWR panel to the bottom of the R and X panel.
        pic.line(rx, 50, rx, 650,
                 "class=\"resonance\" stroke=\"" + std::string(kMarkColour) +
                     "\" stroke-dasharray=\"3 3\"");
        pic.circle(rx, zy.at(0), 4,
                   "class=\"resonance-point\" fill=\"" + std::string(kMarkColour) + "\"");
        // The labels use ten rows in turn, so the eleventh is back at the height of the first. The
        // clamp keeps 200 units free for the text, which starts at its x.
        pic.text(std::clamp(rx + 4, kLeft + 4, kRight - 200), 396 + 14 * double(i % 10),
                 std::string(res.series ? "resonance" : "antiresonance") + " X = 0 at " +
                     formatFixed(res.frequencyMhz, 3) +
                     " MHz, R = " + formatFixed(res.resistance, 1) + " ohms",
                 "class=\"resonance-label\" font-size=\"12\"");
    }
    return pic.finish();
}

// levels[d][i] belongs to frequenciesMhz[i]. curve() reads a level for each frequency, so each
// charted levels[d] must be at least as long as frequenciesMhz.
std::string scattererChartSvg(const std::string& title, const std::vector<double>& frequenciesMhz,
                              const std::vector<Direction>& directions,
                              const std::vector<std::vector<double>>& levels) {
    const size_t shown = std::min({directions.size(), levels.size(), kChartedDirections});
    Picture pic(560, title);
    const Axis fx = frequencyAxis(frequenciesMhz.empty() ? 0 : frequenciesMhz.front(),
                                  frequenciesMhz.empty() ? 1 : frequenciesMhz.back());
    std::vector<std::vector<double>> curves(shown);
    bool any = false;
    double low = 0, high = 0;
    for (size_t d = 0; d < shown; ++d) {
        for (double v : levels[d]) {
            const bool field = std::isfinite(v) && v > kNoField;
            // The -999 mark becomes NAN, which curve() leaves as a gap instead of plunging to the
            // panel's lower edge.
            curves[d].push_back(field ? v : NAN);
            if (!field) continue;
            // The first level sets both ends, as starting from 0 would force 0 dBsm into the
            // range. Levels from -32 to -18 give a step of 2.5 and an axis from -32.5 to -17.5.
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            any = true;
        }
    }
    double step = 1;
    // With no field at all both ends are still 0, and the axis becomes -1 to 1 under the note
    // drawn below.
    const Axis y = valueAxis(low, high, 480, 50, step);
    pic.frame(fx, y, step, "radar cross section (dBsm)", true);
    for (size_t d = 0; d < shown; ++d) {
        pic.curve(fx, y, frequenciesMhz, curves[d], "cross-section", kDirectionColours[d]);
        pic.text(kRight - 200, 70 + 14 * double(d),
                 "zenith " + formatReal(directions[d].zenith) + ", azimuth " +
                     formatReal(directions[d].azimuth),
                 "class=\"direction-label\" font-size=\"12\" fill=\"" +
                     std::string(kDirectionColours[d]) + "\"");
    }
    if (directions.size() > shown)
        pic.text(kLeft + 8, 70,
                 "the first " + std::to_string(shown) + " of " + std::to_string(directions.size()) +
                     " directions; the CSV holds them all",
                 "font-size=\"12\"");
    if (!any)
        pic.text(kWidth / 2, 270, "no field in any direction",
                 "font-size=\"14\" text-anchor=\"middle\"");
    return pic.finish();
}

}  // namespace zantrix::sweep
