/*
 * Condenses a solved model into a few text lines for the screen. The sources are taken first, in
 * number order, because each call of sourceData receives the power sum returned by the one before.
 * The pattern is then walked once to find its strongest direction, and a single line reports that
 * direction or why there is none. Numbers are converted to double before formatting, so both
 * arithmetics share the same text path.
 */
#include "app/result_summary.h"

#include <cmath>

#include "core/records.h"
#include "core/standing_wave.h"
#include "farfield/pattern.h"
#include "solution/source_values.h"

namespace zantrix {

namespace {

std::string swrText(double swr) { return std::isinf(swr) ? "infinite" : formatFixed(swr, 2); }

std::string angleText(double degrees) { return formatFixed(degrees, 1); }

}  // namespace

template <typename Real>
std::vector<std::string> resultSummary(const BasicModelState<Real>& model, bool withPattern) {
    std::vector<std::string> lines;
    const bool scatterer = model.problemKind == 'S';
    if (!scatterer) {
        Real power = Real(0);
        for (int s = 1; s <= model.sourceCount; ++s) {
            const BasicSourceData<Real> d = sourceData(model, s, power);
            power = d.powerSum;
            std::string line =
                "Result: source " + std::to_string(s) + ", pulse " + std::to_string(d.pulse) + ": ";
            // Tested before the impedance is read, since a ratio to zero current has no value.
            if (!d.currentFlows) {
                line += "no current flows, the impedance is undefined";
            } else {
                const double r = static_cast<double>(d.impedance.re);
                const double x = static_cast<double>(d.impedance.im);
                line += "Z = " + formatImpedance(r, x) + " ohms, SWR " +
                        swrText(standingWaveRatio(r, x, kSummaryReferenceOhms)) + " (" +
                        formatFixed(kSummaryReferenceOhms, 0) + " ohms)";
            }
            lines.push_back(line);
        }
    }
    if (!withPattern) return lines;

    // A separate flag is needed because 0 dB is a valid level: a pattern peaking at -3 dB would
    // never beat an initial best of 0.
    bool found = false;
    double best = 0.0, zenith = 0.0, azimuth = 0.0;
    const bool normalised = forEachPatternPoint(model, [&](const BasicPatternPoint<Real>& p) {
        const double level = totalLevelDb(p.vertical.level, p.horizontal.level);
        if (level <= kLevelFloor) return;
        // The strict comparison keeps the first direction visited when several share the maximum.
        if (!found || level > best) {
            found = true;
            best = level;
            zenith = static_cast<double>(p.zenith);
            azimuth = static_cast<double>(p.azimuth);
        }
    });
    const std::string quantity = scatterer ? "maximum radar cross section" : "maximum gain";
    // Checked before found, so a failed normalisation is reported as missing power and not as an
    // empty pattern.
    if (!normalised) {
        lines.push_back("Result: no gain: the antenna takes no power");
    } else if (!found) {
        lines.push_back("Result: " + quantity + ": no field in any direction of the pattern");
    } else {
        // Elevation is measured from the horizon: zenith 60 gives 30, and zenith 120 gives -30.
        lines.push_back("Result: " + quantity + " " + formatFixed(best, 2) +
                        (scatterer ? " dBsm" : " dBi") + " at zenith " + angleText(zenith) +
                        " (elevation " + angleText(90.0 - zenith) + "), azimuth " +
                        angleText(azimuth));
    }
    return lines;
}

// The template body is visible only in this source file, so each arithmetic that callers use must
// be instantiated here.
template std::vector<std::string> resultSummary(const BasicModelState<float>&, bool);
template std::vector<std::string> resultSummary(const BasicModelState<double>&, bool);

}  // namespace zantrix
