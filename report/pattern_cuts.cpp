/*
 * Chooses which cuts of a far-field section to draw and derives the summary figures from them.
 * arrangeCuts finds the strongest row, then builds an azimuth cut, an elevation cut, or one of
 * each for a grid. summarise takes that layout together with the same rows and adds the
 * front-to-back ratio and the beamwidths, which summaryLine turns into text. Within a cut, rows
 * and angles run in parallel, one angle per row. Rows are copied into the cuts with their line
 * numbers, by which summarise finds the maximum again.
 */
#include "report/pattern_cuts.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "report/svg_text.h"

namespace zantrix::report {

namespace {

// Angles are printed with one decimal: two that agree to within half of
// that are the same angle.
constexpr double angleTolerance = 0.051;

bool sameAngle(double a, double b) { return std::fabs(a - b) < angleTolerance; }

// The same azimuth, whole turns apart.
bool sameAzimuth(double a, double b) {
    // The second test catches angles on either side of the full turn: 359.98 and 0 differ by
    // 359.98, which is 0.02 short of 360.
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d < angleTolerance || 360.0 - d < angleTolerance;
}

// The difference b - a folded into (-180, 180].
double turnDelta(double a, double b) {
    // fmod keeps the sign of b - a, so both ends need folding: from 355 to 5 the difference is
    // -350, which becomes 10. Exactly -180 becomes 180.
    double d = std::fmod(b - a, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// Keeps the rows in the order of the table. The loop reads c.rows because the parameter has been
// moved from by then.
Cut singleCut(CutKind kind, double fixedAngle, std::vector<PatternRow> rows) {
    Cut c{kind, fixedAngle, false, 0, std::move(rows), {}};
    for (const PatternRow& r : c.rows)
        c.angles.push_back(kind == CutKind::elevation ? r.zenith : r.azimuth);
    return c;
}

// The elevation cut at azimuth phi, joined with the rows at phi + 180 when
// there are any and every zenith of both lies between 0 and 180.
Cut elevationCut(const std::vector<PatternRow>& rows, double phi) {
    std::vector<PatternRow> front, back;
    double opposite = 0;
    for (const PatternRow& r : rows) {
        // phi is compared without whole turns, since it is taken from a row of the same table; the
        // opposite azimuth may be a turn away, as 270 + 180 = 450 is from 90.
        if (sameAngle(r.azimuth, phi)) {
            front.push_back(r);
        } else if (sameAzimuth(r.azimuth, phi + 180)) {
            back.push_back(r);
            opposite = r.azimuth;
        }
    }
    auto inHalfTurn = [](const PatternRow& r) {
        return r.zenith >= -angleTolerance && r.zenith <= 180 + angleTolerance;
    };
    // Without a back half, or with a zenith outside 0 to 180, the two halves would overlap in the
    // plot, so the front rows alone make the cut, in table order and with joined left false.
    if (back.empty() || !std::all_of(front.begin(), front.end(), inHalfTurn) ||
        !std::all_of(back.begin(), back.end(), inHalfTurn))
        return singleCut(CutKind::elevation, phi, front);

    auto byZenith = [](const PatternRow& a, const PatternRow& b) { return a.zenith < b.zenith; };
    std::stable_sort(front.begin(), front.end(), byZenith);
    std::stable_sort(back.begin(), back.end(), byZenith);
    Cut c{CutKind::elevation, phi, true, opposite, {}, {}};
    for (const PatternRow& r : front) {
        c.rows.push_back(r);
        c.angles.push_back(r.zenith);
    }
    // Taking the back rows from the highest zenith down keeps the plot angle rising: zeniths 180,
    // 90 and 0 are placed at 180, 270 and 360.
    for (auto it = back.rbegin(); it != back.rend(); ++it) {
        const double angle = 360.0 - it->zenith;
        // Zenith 180 lies on both halves: draw it once.
        if (!c.angles.empty() && sameAngle(c.angles.back(), angle)) continue;
        c.rows.push_back(*it);
        c.angles.push_back(angle);
    }
    return c;
}

// Where the total falls to the half-power level walking from the maximum
// at index m in one direction (step +1 or -1): the angle offset from the
// maximum, or nothing when the walk leaves the cut or comes back around.
std::optional<double> halfPowerOffset(const Cut& cut, size_t m, int step, double level,
                                      bool wraps) {
    const size_t n = cut.rows.size();
    double offset = 0;
    size_t i = m;
    double previous = totalLevel(cut.rows[m]);
    // At most n - 1 steps, so a walk round a closed cut ends before it reaches the maximum again.
    for (size_t walked = 1; walked < n; ++walked) {
        size_t j;
        if (step > 0) {
            if (i + 1 == n && !wraps) return std::nullopt;
            j = (i + 1) % n;
        } else {
            if (i == 0 && !wraps) return std::nullopt;
            // Adding n first keeps the unsigned index from wrapping below zero when i is 0.
            j = (i + n - 1) % n;
        }
        // Folding the step lets the walk cross from 350 to 0 as +10. A cut that holds both 0 and
        // 360 adds a step of zero there.
        const double delta = turnDelta(cut.angles[i], cut.angles[j]);
        const double here = totalLevel(cut.rows[j]);
        if (here < level) {
            // Linear interpolation in dB. previous is at or above the level and here is below it,
            // so the divisor is positive. With level 4, previous 5, here 3 and a step of 10
            // degrees, t is 0.5 and the crossing lies 5 degrees past the previous row.
            const double t = (previous - level) / (previous - here);
            return offset + t * delta;
        }
        offset += delta;
        previous = here;
        i = j;
    }
    return std::nullopt;
}

}  // namespace

double totalLevel(const PatternRow& row) { return totalLevelDb(row.vLevel, row.hLevel); }

bool coversFullTurn(const Cut& cut) {
    const size_t n = cut.rows.size();
    if (n < 3) return false;
    const double step = cut.angles[1] - cut.angles[0];
    if (std::fabs(step) < angleTolerance) return false;
    for (size_t i = 1; i < n; ++i)
        if (std::fabs(cut.angles[i] - cut.angles[i - 1] - step) > angleTolerance) return false;
    // Rows every 10 degrees from 0 to 350 make 36 steps, a span of 360. With 360 listed as well
    // there are 37 rows and a span of 370, which is 360 once one step is taken off. The slack
    // grows with n because the error of the printed step is multiplied by n.
    const double span = std::fabs(step) * static_cast<double>(n);
    const double slack = angleTolerance * static_cast<double>(n);
    return std::fabs(span - 360.0) < slack || std::fabs(span - std::fabs(step) - 360.0) < slack;
}

PatternLayout arrangeCuts(const std::vector<PatternRow>& rows) {
    PatternLayout layout;
    std::set<double> zeniths, azimuths;
    for (const PatternRow& r : rows) {
        zeniths.insert(r.zenith);
        azimuths.insert(r.azimuth);
    }
    const size_t strongest =
        strongestOf(rows.size(), [&](size_t i) { return totalLevel(rows[i]); });
    if (strongest < rows.size()) {
        layout.anyField = true;
        layout.maximumTotal = totalLevel(rows[strongest]);
        layout.maximum = rows[strongest];
    }
    layout.zenithCount = static_cast<int>(zeniths.size());
    layout.azimuthCount = static_cast<int>(azimuths.size());
    // A section without field still needs an azimuth and a zenith to cut at, so its first row
    // stands in for the maximum while anyField stays false.
    if (!layout.anyField && !rows.empty()) layout.maximum = rows.front();

    // The count is tested first, so the set is known to hold two azimuths before its ends are
    // read. It is sorted, so the first is the smaller one.
    const bool opposedPair =
        layout.azimuthCount == 2 && sameAzimuth(*azimuths.begin() + 180, *azimuths.rbegin());
    // The zenith count is tested before the azimuth count, which makes a single direction an
    // azimuth cut.
    if (layout.zenithCount == 1) {
        layout.cuts.push_back(singleCut(CutKind::azimuth, rows.front().zenith, rows));
    } else if (layout.azimuthCount == 1) {
        layout.cuts.push_back(singleCut(CutKind::elevation, rows.front().azimuth, rows));
    } else {
        Cut elevation = elevationCut(rows, layout.maximum.azimuth);
        // An opposed pair that could not be joined, because a zenith lies outside 0 to 180, goes
        // on and is laid out as a grid.
        if (opposedPair && elevation.joined) {
            layout.cuts.push_back(std::move(elevation));
            return layout;
        }
        layout.grid = true;
        std::vector<PatternRow> ring;
        for (const PatternRow& r : rows)
            if (r.zenith == layout.maximum.zenith) ring.push_back(r);
        layout.cuts.push_back(std::move(elevation));
        layout.cuts.push_back(singleCut(CutKind::azimuth, layout.maximum.zenith, ring));
    }
    return layout;
}

PatternSummary summarise(const std::vector<PatternRow>& rows, const PatternLayout& layout,
                         int environment) {
    PatternSummary s;
    s.anyField = layout.anyField;
    s.maximumTotal = layout.maximumTotal;
    s.maximum = layout.maximum;
    if (!s.anyField) return s;

    // Front-to-back.
    const PatternRow& m = s.maximum;
    // The first matching row in table order wins. isBackOf treats only environment 2 as ground, so
    // an unknown environment of 0 is handled as free space.
    for (const PatternRow& r : rows) {
        if (isBackOf(m.zenith, m.azimuth, r.zenith, r.azimuth, environment, angleTolerance)) {
            s.back = r;
            break;
        }
    }
    if (s.back && hasField(totalLevel(*s.back)))
        s.frontToBackDb = s.maximumTotal - totalLevel(*s.back);

    // Beamwidths.
    for (const Cut& cut : layout.cuts) {
        size_t at = cut.rows.size();
        // Rows in a cut are copies, so the maximum is recognised by its line in the report. A cut
        // without that row gets no beamwidth.
        for (size_t i = 0; i < cut.rows.size(); ++i)
            if (cut.rows[i].line == m.line) at = i;
        if (at == cut.rows.size()) continue;
        const bool wraps = coversFullTurn(cut);
        // Half the power: 10 log10(2) = 3.0103 dB down.
        const double level = s.maximumTotal - 10.0 * std::log10(2.0);
        const auto right = halfPowerOffset(cut, at, +1, level, wraps);
        const auto left = halfPowerOffset(cut, at, -1, level, wraps);
        // The offsets are signed, one on each side of the maximum: +30.2 and -34.1 give 64.3. The
        // absolute value also covers a cut whose angles descend.
        if (right && left) s.beamwidths.push_back({cut.kind, std::fabs(*right - *left)});
    }
    return s;
}

double elevationOf(double zenith) {
    // Brings the zenith into [0, 360) first: -30 becomes 330 and gives elevation 60, while 200
    // gives -70. The tolerance keeps a zenith printed just past 180 on the first branch.
    double z = std::fmod(zenith, 360.0);
    if (z < 0) z += 360.0;
    return z <= 180.0 + angleTolerance ? 90.0 - z : z - 270.0;
}

std::string directionText(const PatternRow& row, bool elevationFirst) {
    if (!elevationFirst)
        return "zenith " + decimal(row.zenith, 1) + ", azimuth " + decimal(row.azimuth, 1) + " deg";
    return "elevation " + decimal(elevationOf(row.zenith), 1) + " deg (zenith " +
           decimal(row.zenith, 1) + "), azimuth " + decimal(row.azimuth, 1) + " deg";
}

size_t distinctDirections(const Cut& cut) {
    std::vector<PatternRow> seen;
    auto onAxis = [](double zenith) {
        const double z = std::fabs(std::fmod(zenith, 180.0));
        return z < angleTolerance || 180.0 - z < angleTolerance;
    };
    // The search through seen stays short because the loop stops at three directions.
    for (const PatternRow& r : cut.rows) {
        const bool known = std::any_of(seen.begin(), seen.end(), [&](const PatternRow& s) {
            if (!sameAngle(s.zenith, r.zenith)) return false;
            return onAxis(r.zenith) || sameAzimuth(s.azimuth, r.azimuth);
        });
        if (!known) seen.push_back(r);
        if (seen.size() >= 3) break;  // enough to draw a curve
    }
    return seen.size();
}

std::string summaryLine(const PatternSummary& s, SectionKind kind) {
    if (!s.anyField) return "no field in any direction (every level is -999)";
    const bool antenna = kind == SectionKind::antennaPattern;
    std::string line = std::string(antenna ? "maximum gain " : "maximum RCS ") +
                       decimal(s.maximumTotal, 3) + (antenna ? " dBi" : " dBsm") + " at " +
                       directionText(s.maximum, antenna);
    // Three outcomes: a ratio, a back direction without field, or no back direction in the
    // section, in which case the line says nothing about it.
    if (s.frontToBackDb) {
        line += "; front-to-back " + decimal(*s.frontToBackDb, 1) + " dB";
    } else if (s.back) {
        line += "; front-to-back: no field behind";
    }
    for (size_t i = 0; i < s.beamwidths.size(); ++i) {
        line += i == 0 ? "; half-power beamwidth " : ", ";
        line += decimal(s.beamwidths[i].degrees, 1) + " deg in " +
                (s.beamwidths[i].kind == CutKind::elevation ? "elevation" : "azimuth");
    }
    return line;
}

std::string counted(size_t n, const std::string& singular) {
    return std::to_string(n) + " " + singular + (n == 1 ? "" : "s");
}

}  // namespace zantrix::report
