/*
 * Turns far-field values into the rows of the pattern report and into two integrated checks,
 * average gain and efficiency. A shared writer prints the heading, then pulls directions from a
 * callback, so one body serves both a freshly evaluated pattern and points the caller already
 * holds. In double precision the writer also collects linear gains as rows go out and integrates
 * them afterwards, which relies on the rows arriving azimuth by azimuth. Efficiency ignores those
 * rows and samples the field on its own quadrature grid. The integrators return a negative number
 * for "undefined", and the writers then print nothing for it.
 */
#include "farfield/pattern.h"

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "core/arithmetic.h"
#include "core/records.h"
#include "core/report_format.h"

namespace zantrix {

namespace {

void writeHeading(Report& report, bool scatterer) {
    report.record(listBlankRecord());
    report.record(listBlankRecord());
    report.record(
        Fmt().x(kPatternTitleIndent).t(scatterer ? kRadarCrossSectionTitle : kAntennaPatternTitle));
    report.record(listBlankRecord());
    if (scatterer) {
        // The RCS captions are one character longer than the gain captions below, so one blank
        // follows them instead of two: 12 + 1 and 11 + 2 both give 13, and both headings stand
        // over the same row columns.
        report.record(Fmt("   El Angle")
                          .x(2)
                          .t(" Az Angle")
                          .x(2)
                          .t("H RCS (dBsm)")
                          .x(1)
                          .t("H Phase (deg)")
                          .x(2)
                          .t("V RCS (dBsm)")
                          .x(1)
                          .t("V Phase (deg)"));
    } else {
        report.record(Fmt("   El Angle")
                          .x(2)
                          .t(" Az Angle")
                          .x(2)
                          .t("H Gain (dB)")
                          .x(2)
                          .t("H Phase (deg)")
                          .x(2)
                          .t("V Gain (dB)")
                          .x(2)
                          .t("V Phase (deg)"));
    }
}

// One row in the columns of kPatternRow, built in a buffer that the caller
// reuses from row to row.
template <typename Real>
void writeRow(Report& report, std::string& row, const BasicPatternPoint<Real>& point) {
    // Clearing leaves the string's capacity in place, so rows after the first normally need no new
    // allocation.
    row.clear();
    // The order must match the heading: horizontal (E-phi) level and phase before vertical
    // (E-theta).
    const Real values[] = {point.zenith,           point.azimuth,        point.horizontal.level,
                           point.horizontal.phase, point.vertical.level, point.vertical.phase};
    appendRow(row, kPatternRow, values);
    report.record(row);
}

// The linear gain of one component from its level, 4.343 ln P; 0 at the
// floor.
template <typename Real>
double linearGain(const BasicComponentLevel<Real>& c) {
    // Inverts the level formula: 0 dB gives 1, and 4.343 dB gives e. The comparison is strict
    // because a component at the floor carries no usable power and must add exactly 0 to the
    // average.
    return c.level > Real(kLevelFloor) ? std::exp(double(c.level) / 4.343) : 0.0;
}

}  // namespace

template <typename Real>
bool patternNormalisation(const BasicModelState<Real>& model, Real& norm) {
    using W = Wide<Real>;
    // Gain relative to an isotropic radiator fed with the input power, or
    // radar cross section for the unit incident field.
    if (model.problemKind == 'S') {
        norm = S(W(model.pi) * W(ZK(4.0)));
        return true;
    }
    // Written as a negated comparison so that a NaN power is refused along with zero and negative
    // ones. A scatterer has already returned, so its input power is not looked at.
    if (!(model.inputPower > Real(0))) return false;
    norm = S(W(ZK(0.016678)) / W(model.inputPower));
    return true;
}

namespace {

// The pattern section from `points(sink)`, which hands every direction to
// sink in the rows' order and returns false when the gain is undefined.
template <typename Real, typename Points>
void writePatternOf(const BasicModelState<Real>& model, Dialogue& dialogue, Points&& points) {
    Report& report = dialogue.report;

    // Title and heading.
    writeHeading(report, model.problemKind == 'S');

    std::string row;
    row.reserve(80);
    constexpr bool kPrecise = std::is_same_v<Real, double>;
    std::vector<double> gains;
    // The heading is already out when the directions are requested, so a false return, which comes
    // before any sink call, leaves the message directly below the heading.
    const bool defined = points([&](const BasicPatternPoint<Real>& point) {
        writeRow(report, row, point);
        if constexpr (kPrecise) {
            // Both components share one normalisation, so their linear gains add up to the total
            // gain of the direction; levels in dB could not be added this way.
            gains.push_back(linearGain(point.horizontal) + linearGain(point.vertical));
        }
    });
    if (!defined) {
        report.record(
            " Gain undefined: no power is fed to the antenna (input power is not above"
            " zero).");
        return;
    }
    if constexpr (kPrecise) {
        if (model.problemKind == 'S') return;
        const double average = averageGain(model, gains);
        if (average < 0) return;
        report.record(Fmt(" Average gain = ")
                          .f(static_cast<float>(average), 8, 4)
                          .t(model.environment == 1
                                 ? " (the gain integrated over the sphere / 4 pi)"
                                 : " (the gain integrated over the upper half-space / 4 pi)"));
    }
}

}  // namespace

template <typename Real>
void writePattern(const BasicModelState<Real>& model, Dialogue& dialogue) {
    writePatternOf(model, dialogue, [&](auto&& sink) { return forEachPatternPoint(model, sink); });
}

void writePattern(const PreciseModelState& model, Dialogue& dialogue,
                  const std::vector<BasicPatternPoint<double>>& points, bool defined) {
    writePatternOf(model, dialogue, [&](auto&& sink) {
        if (!defined) return false;
        for (const BasicPatternPoint<double>& point : points) sink(point);
        return true;
    });
}

template <typename Real>
double averageGain(const BasicModelState<Real>& model, const std::vector<double>& gains) {
    const int nz = model.zenithCount, na = model.azimuthCount;
    // The size test guards the indexing below: gains must hold one entry for each zenith and
    // azimuth pair of the model's ranges.
    if (nz < 2 || na < 1 || gains.size() != static_cast<size_t>(nz) * static_cast<size_t>(na))
        return -1.0;
    const double step = model.zenithStep, start = model.zenithStart;
    const double last = start + step * (nz - 1);
    const double tolerance = 1e-3;
    const double top = model.environment == 1 ? 180.0 : 90.0;
    // Over a ground the zenith range may run past 90; in free space the next test also refuses one
    // that runs past 180.
    if (std::fabs(start) > tolerance || !(step > 0) || last < top - tolerance) return -1.0;
    if (model.environment == 1 && last > 180.0 + tolerance) return -1.0;
    // The rows up to the top, which must be one of them.
    const int rows = static_cast<int>(std::lround(top / step)) + 1;
    // Refuses steps that miss the top. Over a ground, step 10 gives 10 rows ending at 90, while
    // step 7 rounds to 14 rows ending at 91 and is rejected.
    if (rows > nz || std::fabs(step * (rows - 1) - top) > tolerance) return -1.0;
    int turns = na;
    const double astep = model.azimuthStep;
    // With step 10, 36 azimuths close the turn and all count; 37 azimuths repeat the first
    // direction at 360, so the last is dropped to avoid counting it twice.
    if (std::fabs(astep * na - 360.0) > tolerance) {
        if (na < 2 || std::fabs(astep * (na - 1) - 360.0) > tolerance) return -1.0;
        turns = na - 1;
    }
    const double pi = 3.14159265358979323846;
    const double dTheta = step * pi / 180.0, dPhi = 2.0 * pi / turns;
    double sum = 0.0;
    for (int a = 0; a < turns; ++a)
        for (int z = 0; z < rows; ++z) {
            // At 0 and 180 degrees the sine is practically zero, so the half weight really matters
            // at the 90 degree row over a ground. The index below strides by nz, not rows, so rows
            // beyond the top are skipped.
            const double weight = (z == 0 || z == rows - 1) ? 0.5 : 1.0;
            sum += weight * std::sin(z * dTheta) *
                   gains[static_cast<size_t>(a) * static_cast<size_t>(nz) + static_cast<size_t>(z)];
        }
    // A uniform gain of 1 over the sphere comes out close to 1, as does a uniform gain of 2 over
    // the upper half-space.
    return sum * dTheta * dPhi / (4.0 * pi);
}

namespace {

// Nodes and weights of the n-point Gauss-Legendre rule on [0, 1], by Newton's
// iteration on the Legendre polynomial from the usual first guesses.
void gaussLegendreUnit(int n, std::vector<double>& nodes, std::vector<double>& weights) {
    const double pi = 3.14159265358979323846;
    nodes.resize(static_cast<size_t>(n));
    weights.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double x = std::cos(pi * (i + 0.75) / (n + 0.5));
        double derivative = 1.0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            // Three-term recurrence: after the loop p1 holds the degree n polynomial at x and p0
            // the degree n - 1 one, which together give the derivative.
            double p0 = 1.0, p1 = x;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            derivative = n * (x * p1 - p0) / (x * x - 1.0);
            const double dx = p1 / derivative;
            x -= dx;
            if (std::fabs(dx) < 1e-16) break;
        }
        // Maps the root from [-1, 1] to [0, 1], which also halves the usual weight's numerator
        // from 2 to 1. For n = 1 the root is 0, giving node 0.5 and weight 1.
        nodes[static_cast<size_t>(i)] = 0.5 * (1.0 + x);
        weights[static_cast<size_t>(i)] = 1.0 / ((1.0 - x * x) * derivative * derivative);
    }
}

}  // namespace

double radiationEfficiency(const PreciseModelState& model) {
    double norm = 0.0;
    // The scatterer test has to be explicit, because the normalisation succeeds for a scatterer
    // too.
    if (model.problemKind == 'S' || !patternNormalisation(model, norm)) return -1.0;
    std::vector<double> nodes, weights;
    gaussLegendreUnit(kEfficiencyZenithNodes, nodes, weights);
    const bool ground = model.environment != 1;
    std::vector<double> thetas, phis, rule;
    const double pi = 3.14159265358979323846;
    // Over a ground only the upper hemisphere is sampled: 48 x 96 = 4608 directions, against 9216
    // in free space.
    for (int hemisphere = 0; hemisphere < (ground ? 1 : 2); ++hemisphere)
        for (size_t i = 0; i < nodes.size(); ++i) {
            // cos theta = node above the horizon, -node below it.
            const double cosTheta = hemisphere == 0 ? nodes[i] : -nodes[i];
            const double theta = std::acos(cosTheta) * 180.0 / pi;
            for (int a = 0; a < kEfficiencyAzimuthNodes; ++a) {
                thetas.push_back(theta);
                // Azimuths run from 0 to 356.25 in steps of 3.75; 360 is left out because equal
                // weights over a period must not count the start twice.
                phis.push_back(360.0 * a / kEfficiencyAzimuthNodes);
                // Kept parallel to the angles, so entry d of all three tables and of the fields
                // belongs to one direction.
                rule.push_back(weights[i]);
            }
        }
    std::vector<BasicFarField<double>> fields(thetas.size());
    farFieldsWritten(model, thetas.data(), phis.data(), static_cast<int>(thetas.size()),
                     fields.data());
    // No sine factor appears because the rule integrates over cos theta. If power times norm were
    // 1 everywhere in free space, the sum would be 2 x 96 and the result 1.
    double sum = 0.0;
    for (size_t d = 0; d < fields.size(); ++d) {
        const BasicFarField<double>& e = fields[d];
        const double power = e.eTheta.re * e.eTheta.re + e.eTheta.im * e.eTheta.im +
                             e.ePhi.re * e.ePhi.re + e.ePhi.im * e.ePhi.im;
        sum += rule[d] * power * norm;
    }
    // d(cos theta) d(phi) over 4 pi: the weights sum to 1 a hemisphere.
    return sum * (2.0 * pi / kEfficiencyAzimuthNodes) / (4.0 * pi);
}

bool hasLoss(const PreciseModelState& model) {
    bool lossy = model.environment == 3;
    // Wires are numbered from 1, and the loop stops at the first lossy one. Environment 2 does not
    // count as a loss by itself.
    for (int w = 1; w <= model.wireCount && !lossy; ++w) lossy = model.wireConductivity(w) > 0.0;
    return lossy;
}

void writeEfficiency(const PreciseModelState& model, Dialogue& dialogue) {
    // Tests for loss first, so a lossless model is spared the whole field evaluation.
    if (hasLoss(model)) writeEfficiency(model, dialogue, radiationEfficiency(model));
}

void writeEfficiency(const PreciseModelState& model, Dialogue& dialogue, double efficiency) {
    // The loss test is repeated here because callers may arrive with an efficiency already
    // computed.
    if (!hasLoss(model) || efficiency < 0) return;
    dialogue.report.record(Fmt(" Efficiency = ")
                               .f(static_cast<float>(efficiency), 8, 4)
                               .t(" (radiated power / input power; radiated ")
                               .t(formatShort(static_cast<float>(efficiency * model.inputPower)))
                               .t(" W of ")
                               .t(formatShort(static_cast<float>(model.inputPower)))
                               .t(model.environment == 1
                                      ? " W, the pattern integrated over the sphere)"
                                      : " W, the pattern integrated over the upper half-space)"));
}

// The template bodies live in this source, so other sources can link only against the
// instantiations listed here; another real type needs its own lines.
template bool patternNormalisation(const ModelState&, float&);
template bool patternNormalisation(const PreciseModelState&, double&);
template void writePattern(const ModelState&, Dialogue&);
template void writePattern(const PreciseModelState&, Dialogue&);
template double averageGain(const ModelState&, const std::vector<double>&);
template double averageGain(const PreciseModelState&, const std::vector<double>&);

}  // namespace zantrix
