/*
 * Draws the results of a sweep as SVG text: for an antenna, stacked panels of SWR, of R and X and,
 * given a pattern, of gain and front-to-back ratio; for a scatterer, one panel of cross-section
 * curves. Each chart sets up axes that map values to screen coordinates, then has a Picture append
 * elements to one stream. Later elements cover earlier ones, so shading and frames are written
 * before curves and labels. The antenna chart sends its mark labels through one LabelPlacer, which
 * remembers the boxes it has given out and tests new ones against the curves in screen
 * coordinates. The closing tag is written last, when the text is taken.
 */
#include "programs/sweep/sweep_chart.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/pattern_level.h"
#include "programs/sweep/sweep_table.h"
#include "report/svg_text.h"

namespace zantrix::sweep {

namespace {

using report::xmlEscaped;

constexpr double kWidth = 900;
// The panels share these two edges, so one frequency axis serves a whole chart and a frequency
// stands at the same x in each panel.
constexpr double kLeft = 80;
constexpr double kRight = 840;
constexpr double kSwrCeiling = 10;  // higher SWRs are drawn at the top edge

const char* const kSwrColour = "#2c7a2c";
const char* const kResistanceColour = "#1f5fbf";
const char* const kReactanceColour = "#c0392b";
const char* const kMarkColour = "#e67e22";
const char* const kGainColour = "#8e44ad";
const char* const kRatioColour = "#16a085";
// Indexed by a direction's place in the list. A larger kChartedDirections needs more colours here,
// as the entries without one would be null pointers.
const char* const kDirectionColours[kChartedDirections] = {
    "#1f5fbf", "#c0392b", "#2c7a2c", "#8e44ad", "#e67e22", "#16a085", "#7f6000", "#555555"};

std::string n2(double v) { return formatFixed(v, 2); }

// A round step that parts the range into about `count` intervals.
double niceStep(double range, int count) {
    // Written as a negation so that a NaN range is caught along with zero and negative ones, none
    // of which has a usable logarithm.
    if (!(range > 0)) return 1;
    const double raw = range / count;
    // The power of ten at or below the raw step, which leaves a factor from 1 to 10 for the round
    // multiples to cover. A range of 30 in 8 parts gives raw 3.75, power 1 and the step 5;
    // rounding up keeps the number of intervals at or below the count asked for.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    // Reached when rounding leaves the raw step a hair above ten times the power.
    return 10 * power;
}

// Decimals enough to tell the ticks of this step apart.
int decimalsFor(double step) {
    // Counts up until the step times 10^d is whole: 2.5 takes one decimal and 0.025 three. The
    // limit of 6 ends the search for a step that never comes out whole.
    int d = 0;
    while (d < 6 &&
           std::fabs(step * std::pow(10.0, d) - std::round(step * std::pow(10.0, d))) > 1e-6)
        ++d;
    return d;
}

// A linear map from values to screen positions. The value axes have from greater than to, because
// y grows downwards in SVG: with 1 to 3 on 270 to 50, the value 2 lands at 160. The two values
// must differ, since at() divides by their distance, and at() does not clamp, so callers do that
// where a value may lie outside.
struct Axis {
    double low = 0, high = 1;  // values at the two ends
    double from = 0, to = 1;   // screen coordinates of the two ends
    double at(double v) const { return from + (v - low) / (high - low) * (to - from); }
};

// A horizontal frequency axis over the sweep; a single frequency gets a
// small span round it.
Axis frequencyAxis(double first, double last) {
    // A single frequency of 100 MHz becomes 99 to 101. The floor of 0.001 keeps the ends apart
    // when the frequency is 0.
    if (!(last > first)) {
        const double half = std::max(std::fabs(first) * 0.01, 1e-3);
        first -= half;
        last += half;
    }
    return {first, last, kLeft, kRight};
}

// Builds the document in the order of the calls: the constructor writes the opening tag, a white
// background and the title, and finish() adds the closing tag, so nothing may be drawn after it.
class Picture {
public:
    Picture(double height, const std::string& title) {
        out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\""
             << height << "\" viewBox=\"0 0 " << kWidth << " " << height
             << "\" font-family=\"sans-serif\">\n"
             << "<rect x=\"0\" y=\"0\" width=\"" << kWidth << "\" height=\"" << height
             << "\" fill=\"white\"/>\n";
        text(kWidth / 2, 24, title,
             "class=\"title\" font-size=\"16\" text-anchor=\"middle\"" +
                 report::fittedTo(title, 16, kWidth - 40));
    }

    // The content is escaped here, so callers pass plain text. The attributes go out as they stand
    // and must already be valid markup.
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
        // The plot is 760 wide, so thinning begins above 1520 points.
        const bool thin = xs.size() > 2 * static_cast<size_t>(kRight - kLeft);
        std::string d;      // the pieces drawn so far
        std::string piece;  // the present piece
        size_t run = 0;     // its points
        double lastX = 0, lastY = 0;
        // Ends the present piece at a gap or at the end of the curve. A path with a single point
        // would draw no line, so such a piece becomes a dot at once; longer ones are gathered in d
        // and written together as one path.
        auto endPiece = [&] {
            if (run == 1)
                circle(lastX, lastY, 2.5, "class=\"" + cls + "\" fill=\"" + colour + "\"");
            if (run > 1) d += piece;
            piece.clear();
            run = 0;
        };
        auto add = [&](double px, double py) {
            // The first point of a piece moves the pen without drawing, which lets one path hold
            // several pieces with no line across the gaps.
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
        // Either empty or exactly four slots: the first point, the one with the smallest py, the
        // one with the largest py, and the last.
        std::vector<Kept> column;
        long columnNumber = 0;
        auto flushColumn = [&] {
            // One point may fill several slots, so equal indices end up side by side after sorting
            // and are added once: slots with indices 5, 7, 5 and 9 give the points 5, 7, 9.
            std::sort(column.begin(), column.end(),
                      [](const Kept& a, const Kept& b) { return a.index < b.index; });
            for (size_t k = 0; k < column.size(); ++k)
                if (k == 0 || column[k].index != column[k - 1].index)
                    add(column[k].px, column[k].py);
            column.clear();
        };
        for (size_t i = 0; i < xs.size(); ++i) {
            if (!std::isfinite(ys[i])) {
                // The held column belongs before the gap, so it is flushed before the piece ends;
                // the other way round its points would open the next piece. Without thinning the
                // column is empty and this does nothing.
                flushColumn();
                endPiece();
                continue;
            }
            // A value beyond the axis runs along the edge of the panel instead of leaving it. The
            // min and max give std::clamp its bounds in order whichever way the axis runs.
            const double v = std::clamp(ys[i], std::min(y.low, y.high), std::max(y.low, y.high));
            const double px = x.at(xs[i]), py = y.at(v);
            if (!thin) {
                add(px, py);
                continue;
            }
            // A column is complete as soon as the number changes, which relies on xs being in
            // rising order.
            const long number = std::lround(std::floor(px));
            if (!column.empty() && number != columnNumber) flushColumn();
            columnNumber = number;
            if (column.empty()) {
                // The first point of a column stands in all four slots until others replace it, so
                // a column with one point still yields that point once.
                column = {{i, px, py}, {i, px, py}, {i, px, py}, {i, px, py}};
            } else {
                if (py < column[1].py) column[1] = {i, px, py};
                if (py > column[2].py) column[2] = {i, px, py};
                column[3] = {i, px, py};
            }
        }
        // No later point or gap closes the last column and piece, so they are closed here, the
        // column first because it feeds the piece.
        flushColumn();
        endPiece();
        if (!d.empty())
            out_ << "<path class=\"" << cls << "\" d=\"" << d << "\" fill=\"none\" stroke=\""
                 << colour << "\" stroke-width=\"2\"/>\n";
    }

    // The frame of a panel with its ticks and grid lines.
    void frame(const Axis& x, const Axis& y, double yStep, const std::string& yLabel,
               bool frequencyLabels) {
        // The axis may run either way on the screen, so the smaller coordinate is taken as the
        // top.
        const double top = std::min(y.from, y.to), bottom = std::max(y.from, y.to);
        rect(kLeft, top, kRight - kLeft, bottom - top, "fill=\"none\" stroke=\"#444444\"");
        const double xStep = niceStep(x.high - x.low, 8);
        const int xDecimals = decimalsFor(xStep);
        // Starts at the first multiple of the step inside the axis. The small tolerance keeps a
        // tick that rounding has pushed just past an end: 14 to 14.35 MHz has the step 0.05 and is
        // labelled from 14.00 to 14.35.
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
        // Turned about its own anchor point, so the label reads upwards and stays centred on the
        // panel's height.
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
    // With no spread there is no step to derive, so the range is opened by 1 each way: 0 to 0
    // becomes -1 to 1 with a step of 0.5.
    if (!(high > low)) {
        low -= 1;
        high += 1;
    }
    step = niceStep(high - low, 6);
    // The ends move outwards to multiples of the step, so the frame begins and ends on a tick: -30
    // to 75 has the step 20 and becomes -40 to 80. The step goes back to the caller, who must give
    // the same one to frame().
    return {std::floor(low / step) * step, std::ceil(high / step) * step, from, to};
}

// A curve as drawn, in screen coordinates: x rising, NaN y at a gap.
struct ScreenCurve {
    std::vector<double> xs, ys;
};

// Clamps as Picture::curve does, so that labels are tested against the line as it is drawn. A gap
// keeps its x with a NaN y, which holds the two lists at equal length.
ScreenCurve onScreen(const Axis& x, const Axis& y, const std::vector<double>& xs,
                     const std::vector<double>& ys) {
    ScreenCurve c;
    for (size_t i = 0; i < xs.size(); ++i) {
        c.xs.push_back(x.at(xs[i]));
        c.ys.push_back(std::isfinite(ys[i]) ? y.at(std::clamp(ys[i], std::min(y.low, y.high),
                                                              std::max(y.low, y.high)))
                                            : NAN);
    }
    return c;
}

// Whether the curve passes through the box [x0, x1] x [y0, y1]: a piece of
// line between two points crosses the box's columns at the heights between
// its ends there.
bool crosses(const ScreenCurve& c, double x0, double x1, double y0, double y1) {
    for (size_t i = 0; i < c.xs.size(); ++i) {
        const bool here = std::isfinite(c.ys[i]);
        if (here && c.xs[i] >= x0 && c.xs[i] <= x1 && c.ys[i] >= y0 && c.ys[i] <= y1) return true;
        // A line needs two finite neighbours; the first point and the points beside a gap have
        // none on that side.
        if (i == 0 || !here || !std::isfinite(c.ys[i - 1])) continue;
        const double ax = c.xs[i - 1], ay = c.ys[i - 1], bx = c.xs[i], by = c.ys[i];
        // The stretch of the line that lies over the box's columns; from passes to when the line
        // misses them.
        const double from = std::max(ax, x0), to = std::min(bx, x1);
        if (from > to) continue;
        // A vertical line has no slope to divide by, so the height of its later end stands for it.
        auto at = [&](double x) { return bx > ax ? ay + (by - ay) * (x - ax) / (bx - ax) : by; };
        const double p = at(from), q = at(to);
        // The line is straight, so over this stretch it covers the heights from p to q. A line
        // from (0, 0) to (10, 100) meets the box x 4 to 6, y 45 to 55, since p is 40 and q is 60,
        // though neither end lies inside.
        if (std::max(p, q) >= y0 && std::min(p, q) <= y1) return true;
    }
    return false;
}

// The width of a 12 px label of this text, and its box above and below the
// baseline.
constexpr double kLabelCharWidth = 7.2;
constexpr double kLabelAscent = 12;
constexpr double kLabelDescent = 4;

struct Placement {
    double x = 0, y = 0;  // the baseline's start
    bool clear = true;    // clear of every curve to avoid and every label
};

// Places labels inside the plot area, each clear of the labels placed
// before it and of the curves named, near the frequency it belongs to.
class LabelPlacer {
public:
    // Takes the first free box, trying each start in turn and, for each, baselines from the top of
    // the panel downwards in steps of 7. The box is remembered, so the order of the calls decides
    // which label has first choice. The caller draws the text at the returned position itself.
    Placement place(const std::string& text, double x, double top, double bottom,
                    const std::vector<const ScreenCurve*>& avoid) {
        const double width = kLabelCharWidth * static_cast<double>(text.size());
        const double left = kLeft + 4, right = kRight - 4;
        // Right of the mark, left of it, or within the plot as near as fits.
        std::vector<double> starts;
        if (x + 6 + width <= right) starts.push_back(x + 6);
        if (x - 6 - width >= left) starts.push_back(x - 6 - width);
        // This start is added whatever the width, so the list is never empty. The inner max keeps
        // the upper bound from falling below the lower one when a label is wider than the plot, as
        // std::clamp requires.
        starts.push_back(std::clamp(x - width / 2, left, std::max(left, right - width)));
        // Every curve avoided, then only the first (the one that matters most).
        for (size_t keep = avoid.size();; keep = keep > 1 ? 1 : 0) {
            // With two curves the rounds keep 2, then 1, then 0 of them. Labels already placed are
            // respected in every round, even the last.
            for (double start : starts)
                for (double base = top + kLabelAscent + 4; base <= bottom - kLabelDescent - 2;
                     base += 7) {
                    if (!free(start, start + width, base - kLabelAscent, base + kLabelDescent,
                              avoid, keep))
                        continue;
                    placed_.push_back(
                        {start, start + width, base - kLabelAscent, base + kLabelDescent});
                    return {start, base, keep == avoid.size()};
                }
            if (keep == 0) break;
        }
        // No box is free even with the curves ignored, so the label goes to the top row at the
        // last start and may overlap another one there. It is recorded too, so later labels still
        // keep away from it.
        const double base = top + kLabelAscent + 4;
        placed_.push_back(
            {starts.back(), starts.back() + width, base - kLabelAscent, base + kLabelDescent});
        return {starts.back(), base, false};
    }

private:
    struct Box {
        double x0, x1, y0, y1;
    };
    // Boxes that merely touch do not clash, while curves must stay 2 units away. Just the first
    // `keep` curves count, which makes the order of `avoid` an order of importance.
    bool free(double x0, double x1, double y0, double y1,
              const std::vector<const ScreenCurve*>& avoid, size_t keep) const {
        for (const Box& b : placed_)
            if (x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1) return false;
        for (size_t k = 0; k < keep; ++k)
            if (crosses(*avoid[k], x0 - 2, x1 + 2, y0 - 2, y1 + 2)) return false;
        return true;
    }
    std::vector<Box> placed_;
};

}  // namespace

std::string antennaChartSvg(const std::string& title, const std::vector<ImpedanceSample>& samples,
                            const SweepFeatures& features, double z0,
                            const std::vector<PatternSample>& pattern) {
    // The panels from the top: SWR, R and X, and with a pattern the gain
    // and the front-to-back ratio; the frequency labels under the last.
    const bool withPattern = !pattern.empty();
    struct Band {
        double top, bottom;
    };
    const Band swrBand = withPattern ? Band{50, 270} : Band{50, 320};
    const Band zBand = withPattern ? Band{300, 530} : Band{360, 650};
    const Band gainBand{560, 720}, ratioBand{750, 910};
    const double height = withPattern ? 980 : 720;
    Picture pic(height, title);
    LabelPlacer labels;
    std::vector<double> f, swr, r, x;
    for (const ImpedanceSample& s : samples) {
        f.push_back(s.frequencyMhz);
        // An infinite SWR would leave a gap, so it is set to the ceiling and the curve runs along
        // the top edge. A NaN is passed on and does leave a gap.
        swr.push_back(std::isinf(s.swr) ? kSwrCeiling : s.swr);
        r.push_back(s.resistance);
        x.push_back(s.reactance);
    }
    // The ends of the lists are taken as the ends of the sweep, so samples and pattern must come
    // in rising frequency. Without samples the pattern gives the span, and with neither the axis
    // runs from 0 to 1.
    double firstMhz = f.empty() ? 0 : f.front(), lastMhz = f.empty() ? 1 : f.back();
    if (f.empty() && withPattern)
        firstMhz = pattern.front().frequencyMhz, lastMhz = pattern.back().frequencyMhz;
    const Axis fx = frequencyAxis(firstMhz, lastMhz);

    // The SWR panel, from 1 to at least 3 and at most the ceiling.
    double highest = 1;
    for (double v : swr)
        if (std::isfinite(v)) highest = std::max(highest, v);
    // A highest SWR of 1.4 gives a top of 3, 4.2 gives 5, and 37 gives the ceiling of 10.
    const double swrTop = std::clamp(std::ceil(highest), 3.0, kSwrCeiling);
    const Axis sy{1, swrTop, swrBand.bottom, swrBand.top};
    // Drawn before the frame and the curve so that the shading lies under them. A very narrow band
    // still gets a width of 1, which keeps it visible.
    for (const SwrBand& b : features.bands) {
        pic.rect(fx.at(b.lowMhz), swrBand.top, std::max(fx.at(b.highMhz) - fx.at(b.lowMhz), 1.0),
                 swrBand.bottom - swrBand.top, "class=\"band\" fill=\"#d5f0d5\"");
    }
    pic.frame(fx, sy, swrTop <= 5 ? 0.5 : 1, "SWR (z0 = " + formatReal(z0) + " ohms)", false);
    pic.line(kLeft, sy.at(kBandSwr), kRight, sy.at(kBandSwr),
             "class=\"swr-two\" stroke=\"#2c7a2c\" stroke-dasharray=\"6 4\"");
    pic.curve(fx, sy, f, swr, "swr", kSwrColour);
    const ScreenCurve swrCurve = onScreen(fx, sy, f, swr);
    // The index points into `samples`, so the features must have been worked out from this same
    // list.
    if (features.hasMinimumSwr) {
        const ImpedanceSample& m = samples[features.minimumSwrIndex];
        // A minimum above the top of the panel has its circle on the edge, while the label gives
        // the true value.
        const double mx = fx.at(m.frequencyMhz), my = sy.at(std::min(m.swr, swrTop));
        pic.circle(mx, my, 5,
                   "class=\"minimum-swr\" fill=\"none\" stroke=\"" + std::string(kMarkColour) +
                       "\" stroke-width=\"2\"");
        const std::string label = "minimum SWR " + formatFixed(m.swr, 3) + " at " +
                                  formatFixed(m.frequencyMhz, 3) + " MHz";
        const Placement at = labels.place(label, mx, swrBand.top, swrBand.bottom, {&swrCurve});
        pic.text(at.x, at.y, label, "class=\"minimum-swr-label\" font-size=\"12\"");
    }
    // These come after the minimum's label, which has had first choice of the room in this panel.
    for (const SwrBand& b : features.bands) {
        const std::string label =
            "2:1 band " + formatFixed(b.lowMhz, 3) + " to " + formatFixed(b.highMhz, 3) + " MHz";
        const Placement at = labels.place(label, fx.at((b.lowMhz + b.highMhz) / 2), swrBand.top,
                                          swrBand.bottom, {&swrCurve});
        pic.text(at.x, at.y, label, "class=\"band-label\" font-size=\"12\"");
    }

    // The R and X panel.
    double low = 0, high = 0;
    // Both limits start from 0, so the axis always includes zero, where the zero line and the
    // resonance points are drawn below. Values that are not finite are left out, as one infinity
    // would ruin the scale.
    for (size_t i = 0; i < r.size(); ++i) {
        for (double v : {r[i], x[i]}) {
            if (!std::isfinite(v)) continue;
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    double step = 1;
    const Axis zy = valueAxis(low, high, zBand.bottom, zBand.top, step);
    // The frequency labels belong to the lowest panel, which is this one when there is no pattern.
    pic.frame(fx, zy, step, "R and X (ohms)", !withPattern);
    pic.line(kLeft, zy.at(0), kRight, zy.at(0), "stroke=\"#444444\"");
    pic.curve(fx, zy, f, r, "resistance", kResistanceColour);
    pic.curve(fx, zy, f, x, "reactance", kReactanceColour);
    const ScreenCurve rCurve = onScreen(fx, zy, f, r), xCurve = onScreen(fx, zy, f, x);
    // The two names are placed ahead of the resonance labels, which then have to keep clear of
    // them.
    for (const auto& [name, colour] :
         {std::pair{"R", kResistanceColour}, {"X", kReactanceColour}}) {
        const Placement at =
            labels.place(name, kRight - 40, zBand.top, zBand.bottom, {&rCurve, &xCurve});
        pic.text(at.x, at.y, name,
                 "class=\"curve-name\" font-size=\"12\" fill=\"" + std::string(colour) + "\"");
    }

    // The note sits in the space between the two panels, at y 345 without a pattern and 290 with
    // one.
    if (samples.empty())
        pic.text(kWidth / 2, (swrBand.bottom + zBand.top) / 2 + 5,
                 "no voltage source: no impedance to draw",
                 "font-size=\"14\" text-anchor=\"middle\"");

    // A resonance line runs down through all the panels drawn, so that gain and ratio can be read
    // at the same frequency.
    const double marksBottom = withPattern ? ratioBand.bottom : zBand.bottom;
    for (const Resonance& res : features.resonances) {
        const double rx = fx.at(res.frequencyMhz);
        pic.line(rx, swrBand.top, rx, marksBottom,
                 "class=\"resonance\" stroke=\"" + std::string(kMarkColour) +
                     "\" stroke-dasharray=\"3 3\"");
        // The reactance is zero at a resonance, so its point belongs on the zero line.
        pic.circle(rx, zy.at(0), 4,
                   "class=\"resonance-point\" fill=\"" + std::string(kMarkColour) + "\"");
        const std::string label = std::string(res.series ? "resonance" : "antiresonance") +
                                  " X = 0 at " + formatFixed(res.frequencyMhz, 3) +
                                  " MHz, R = " + formatFixed(res.resistance, 1) + " ohms";
        // Clear of R above all, of X too where there is room.
        const Placement at = labels.place(label, rx, zBand.top, zBand.bottom, {&rCurve, &xCurve});
        pic.text(at.x, at.y, label, "class=\"resonance-label\" font-size=\"12\"");
    }

    if (withPattern) {
        // These are drawn on the frequency axis set up above, which comes from the samples when
        // there are any, so the pattern's frequencies must lie within that span.
        std::vector<double> pf, gain, ratio;
        for (const PatternSample& p : pattern) {
            pf.push_back(p.frequencyMhz);
            gain.push_back(p.gainDbi);
            ratio.push_back(p.frontToBackDb);
        }
        // Finds the limits of the finite values. With none it returns false and leaves lo and hi
        // alone, so the zeros they start from give an empty panel from -1 to 1. Zero is not forced
        // into the range, unlike for R and X.
        auto range = [](const std::vector<double>& v, double& lo, double& hi) {
            bool any = false;
            for (double e : v) {
                if (!std::isfinite(e)) continue;
                lo = any ? std::min(lo, e) : e;
                hi = any ? std::max(hi, e) : e;
                any = true;
            }
            return any;
        };
        double gLow = 0, gHigh = 0, rLow = 0, rHigh = 0;
        const bool anyGain = range(gain, gLow, gHigh);
        const bool anyRatio = range(ratio, rLow, rHigh);
        double gStep = 1, rStep = 1;
        const Axis gy = valueAxis(gLow, gHigh, gainBand.bottom, gainBand.top, gStep);
        pic.frame(fx, gy, gStep, "maximum gain (dBi)", false);
        pic.curve(fx, gy, pf, gain, "gain", kGainColour);
        const ScreenCurve gainCurve = onScreen(fx, gy, pf, gain);
        if (anyGain) {
            // The list's size means that no peak has been found yet. The strict comparison keeps
            // the first of equal peaks, and anyGain ensures that there is one to find.
            size_t peak = gain.size();
            for (size_t i = 0; i < gain.size(); ++i)
                if (std::isfinite(gain[i]) && (peak == gain.size() || gain[i] > gain[peak]))
                    peak = i;
            const double px = fx.at(pf[peak]), py = gy.at(gain[peak]);
            pic.circle(px, py, 5,
                       "class=\"gain-peak\" fill=\"none\" stroke=\"" + std::string(kMarkColour) +
                           "\" stroke-width=\"2\"");
            const std::string label = "peak gain " + formatFixed(gain[peak], 2) + " dBi at " +
                                      formatFixed(pf[peak], 3) + " MHz";
            const Placement at =
                labels.place(label, px, gainBand.top, gainBand.bottom, {&gainCurve});
            pic.text(at.x, at.y, label, "class=\"gain-label\" font-size=\"12\"");
        } else {
            pic.text(kWidth / 2, (gainBand.top + gainBand.bottom) / 2, "no field in any direction",
                     "class=\"gain-note\" font-size=\"13\" text-anchor=\"middle\"");
        }
        // This is the lowest panel when there is a pattern, so it carries the frequency labels. A
        // ratio that is not finite takes no part in the scale and leaves a gap in the curve.
        const Axis ry = valueAxis(rLow, rHigh, ratioBand.bottom, ratioBand.top, rStep);
        pic.frame(fx, ry, rStep, "front-to-back (dB)", true);
        pic.curve(fx, ry, pf, ratio, "front-to-back", kRatioColour);
        if (!anyRatio)
            pic.text(kWidth / 2, (ratioBand.top + ratioBand.bottom) / 2,
                     "the pattern grid holds no direction behind the maximum",
                     "class=\"front-to-back-note\" font-size=\"13\" text-anchor=\"middle\"");
    }
    return pic.finish();
}

std::string scattererChartSvg(const std::string& title, const std::vector<double>& frequenciesMhz,
                              const std::vector<Direction>& directions,
                              const std::vector<std::vector<double>>& levels) {
    // A direction needs its levels and a colour to be drawn, so the shortest of the three counts
    // decides.
    const size_t shown = std::min({directions.size(), levels.size(), kChartedDirections});
    Picture pic(560, title);
    const Axis fx = frequencyAxis(frequenciesMhz.empty() ? 0 : frequenciesMhz.front(),
                                  frequenciesMhz.empty() ? 1 : frequenciesMhz.back());
    std::vector<std::vector<double>> curves(shown);
    bool any = false;
    double low = 0, high = 0;
    for (size_t d = 0; d < shown; ++d) {
        // Each list must hold a level for every frequency, because the curve reads it by the
        // frequency's index.
        for (double v : levels[d]) {
            const bool field = std::isfinite(v) && hasField(v);
            // A level without field becomes a gap. Left in, it would pull the curve and the scale
            // far down.
            curves[d].push_back(field ? v : NAN);
            if (!field) continue;
            // The first level found sets both limits, so zero does not stretch an axis of negative
            // levels: -32 to -18 has the step 2.5 and runs from -32.5 to -17.5.
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            any = true;
        }
    }
    double step = 1;
    const Axis y = valueAxis(low, high, 480, 50, step);
    pic.frame(fx, y, step, "radar cross section (dBsm)", true);
    for (size_t d = 0; d < shown; ++d) {
        pic.curve(fx, y, frequenciesMhz, curves[d], "cross-section", kDirectionColours[d]);
        // The key is a column of fixed rows 14 apart, each in its curve's colour; eight directions
        // reach from y 70 to 168.
        pic.text(kRight - 200, 70 + 14 * double(d),
                 "zenith " + formatReal(directions[d].zenith) + ", azimuth " +
                     formatReal(directions[d].azimuth),
                 "class=\"direction-label\" font-size=\"12\" fill=\"" +
                     std::string(kDirectionColours[d]) + "\"");
    }
    // Tells the reader that the picture is not complete when directions were left out.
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
