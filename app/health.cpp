/*
 * Checks the numbers of a solved pass and puts what it finds into warning sentences. One check
 * sets a single-precision state beside a double-precision state of the same pass: it compares
 * pulse currents for problem kind 'S' and the input impedance at each source for the others. The
 * other looks at one state alone, in either precision, for values that are no longer finite. Both
 * only read the states, so the currents, and for the second check the input power, must already be
 * in them.
 */
#include "app/health.h"

#include <cmath>
#include <string>

#include "core/arithmetic.h"
#include "core/records.h"
#include "solution/source_values.h"

namespace zantrix {

namespace {

// An absolute allowance in ohms, so that an impedance near zero is not held to a vanishing
// relative one. It governs while the precise impedance is below 50 ohms in magnitude (0.02 * 50 =
// 1); at 300 ohms the allowance is 6.
constexpr double kImpedanceFloorOhms = 1.0;
constexpr double kRelativeTolerance = 0.02;

// A complex number as the Source Data block prints it, without the padding.
template <typename Real>
std::string complexText(BasicComplex<Real> z, int w, int d) {
    std::string re = formatF(z.re, w, d);
    std::string im = formatF(z.im, w, d);
    re.erase(0, re.find_first_not_of(' '));
    im.erase(0, im.find_first_not_of(' '));
    // The sign is taken from the formatted text and moved before the j, so -12.5 reads "-j 12.5".
    const bool negative = !im.empty() && im[0] == '-';
    return re + (negative ? " -j " + im.substr(1) : " +j " + im);
}

// Measured in the complex plane, so an error of phase counts even where the magnitudes agree.
double distance(double ar, double ai, double br, double bi) { return std::hypot(ar - br, ai - bi); }

const char* const kAdvice =
    "thin or close wires, many short segments or a structure far from the origin do this: run "
    "with --precise, or check the segment count against the wavelength, the wire radius and the "
    "placement (move the structure toward the origin)";

// A magnitude in the form d.ddE+nn, from the report's own fixed-point field.
std::string scientific(double value) {
    // Zero and non-finite values have no decimal exponent to extract, so they leave before the
    // logarithm.
    if (value == 0.0 || !std::isfinite(value)) return formatF(value, 1, 0);
    int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    double mantissa = value / std::pow(10.0, exponent);
    std::string digits = formatF(mantissa, 6, 3);
    // Rounding to three decimals can carry the mantissa to ten: 9.9996 becomes 10.000, so the
    // exponent goes up by one and 0.99996 prints as 1.000.
    if (digits.find("10.000") != std::string::npos) {
        ++exponent;
        digits = formatF(mantissa / 10.0, 6, 3);
    }
    digits.erase(0, digits.find_first_not_of(' '));
    const std::string sign = exponent < 0 ? "-" : "+";
    const int e = exponent < 0 ? -exponent : exponent;
    return digits + "E" + sign + (e < 10 ? "0" : "") + std::to_string(e);
}

}  // namespace

// Pulse and source numbers index both states, with the counts taken from model, so shadow must
// hold the same structure and sources. Agreement leaves sound as HealthFinding sets it.
HealthFinding judgeHealth(const ModelState& model, const PreciseModelState& shadow) {
    HealthFinding finding;
    finding.checked = true;
    if (model.problemKind == 'S') {
        double largestShadow = 0.0;
        // Starting below zero lets even a difference of 0 be taken, so worst stays 0 only when
        // there are no pulses.
        double largestDifference = -1.0;
        int worst = 0;
        for (int k = 1; k <= model.pulseCount; ++k) {
            const Complex i = model.pulseCurrent(k);
            const BasicComplex<double> ip = shadow.pulseCurrent(k);
            // fmax passes over a NaN, so one bad precise current does not spoil the reference.
            largestShadow = std::fmax(largestShadow, std::hypot(ip.re, ip.im));
            const double difference = distance(i.re, i.im, ip.re, ip.im);
            // A NaN difference, once taken, is kept: it is the worst of all.
            if (!std::isnan(largestDifference) && !(difference <= largestDifference)) {
                largestDifference = difference;
                worst = k;
            }
        }
        // Every pulse is held to the largest precise current, not its own, so weak currents are
        // not flagged for small errors: with a largest of 0.01 amps, 0.0002 is allowed anywhere.
        // The negated comparison also reports a NaN.
        if (worst != 0 && !(largestDifference <= kRelativeTolerance * largestShadow)) {
            finding.sound = false;
            finding.warnings.push_back(
                "the pulse currents in the default arithmetic are off by up to " +
                scientific(largestDifference) + " amps from the precise arithmetic (at pulse " +
                std::to_string(worst) + ": " + complexText(model.pulseCurrent(worst), 10, 7) +
                " amps against " + complexText(shadow.pulseCurrent(worst), 10, 7) + " amps); " +
                kAdvice);
        }
        return finding;
    }
    for (int s = 1; s <= model.sourceCount; ++s) {
        const int p = model.sourcePulse(s);
        const SourceData single = sourceData(model, s, 0.0f);
        const BasicSourceData<double> precise = sourceData(shadow, s, 0.0);
        const Complex z = single.impedance;
        const BasicComplex<double> zp = precise.impedance;
        const bool flows = single.currentFlows;
        const bool flowsPrecise = precise.currentFlows;
        // With no current in either arithmetic there is no impedance to compare, and the two
        // agree.
        if (!flows && !flowsPrecise) continue;
        const double allowed =
            std::fmax(kImpedanceFloorOhms, kRelativeTolerance * std::hypot(zp.re, zp.im));
        // Current in only one of the arithmetics is a disagreement whatever the values; a NaN
        // distance fails the comparison and is reported too.
        if (flows && flowsPrecise && distance(z.re, z.im, zp.re, zp.im) <= allowed) continue;
        finding.sound = false;
        const std::string singleText =
            flows ? complexText(z, 11, 4) + " ohms" : std::string("undefined (no current)");
        const std::string preciseText =
            flowsPrecise ? complexText(zp, 11, 4) + " ohms" : std::string("undefined (no current)");
        finding.warnings.push_back("the input impedance at pulse " + std::to_string(p) + " is " +
                                   singleText + " in the default arithmetic but " + preciseText +
                                   " in the precise arithmetic; " + kAdvice);
    }
    return finding;
}

template <typename Real>
std::vector<std::string> rangeWarnings(const BasicModelState<Real>& model) {
    using W = Wide<Real>;
    std::vector<std::string> warnings;
    bool currentsFinite = true;
    for (int k = 1; k <= model.pulseCount; ++k) {
        const BasicComplex<Real> i = model.pulseCurrent(k);
        currentsFinite = currentsFinite && std::isfinite(i.re) && std::isfinite(i.im);
    }
    const char* const range = std::is_same_v<Real, float> ? "single" : "double";
    if (model.problemKind == 'S') {
        // Here the sources are not examined; one sentence covers the whole result.
        if (!currentsFinite)
            warnings.push_back(std::string("the pulse currents lie beyond the range of ") + range +
                               " precision; the currents and the field printed are not valid");
        return warnings;
    }
    // Each source whose own voltage or current squared leaves the range is
    // named; when none is but the currents or the summed power still leave
    // it, the results as a whole are.
    for (int s = 1; s <= model.sourceCount; ++s) {
        const BasicComplex<Real> v = model.sourceVoltage(s);
        const BasicComplex<Real> i = model.pulseCurrent(model.sourcePulse(s));
        // Tests the squares because they overflow before the values do: 2e19 volts fits a float,
        // but its square, 4e38, exceeds the float limit of about 3.4e38. The sum is formed in W
        // and judged once narrowed to Real.
        const Real v2 = S(W(v.re) * W(v.re) + W(v.im) * W(v.im));
        const Real i2 = S(W(i.re) * W(i.re) + W(i.im) * W(i.im));
        if (std::isfinite(v2) && std::isfinite(i2)) continue;
        warnings.push_back("the source of " + scientific(model.sourceMagnitude(s)) +
                           " volts at pulse " + std::to_string(model.sourcePulse(s)) +
                           " drives results beyond the range of " + range +
                           " precision: the impedance, power and field printed are not valid; "
                           "scale the voltage down (the currents and fields scale with it)");
    }
    // Catches what the loop cannot see, such as a non-finite current at a pulse without a source
    // or a power sum that overflows though each source passed.
    if (warnings.empty() && (!currentsFinite || !std::isfinite(model.inputPower)))
        warnings.push_back(std::string("the pulse currents or the input power lie beyond the "
                                       "range of ") +
                           range +
                           " precision: the impedance, power and field printed are not valid; "
                           "scale the voltages down (the currents and fields scale with them)");
    return warnings;
}

// The template's body is in this source file, so each precision used elsewhere must be
// instantiated here to link.
template std::vector<std::string> rangeWarnings(const BasicModelState<float>&);
template std::vector<std::string> rangeWarnings(const BasicModelState<double>&);

}  // namespace zantrix
