/*
 * Turns the solved model into the pattern section of the report. writePattern puts out the
 * heading, then lets forEachPatternPoint walk the directions and hand each finished point to
 * writeRow. That walk first calls patternNormalisation, whose result scales both components of
 * every point, and whose refusal leaves the section without rows.
 */
#include "farfield/pattern.h"

#include <string>

#include "core/arithmetic.h"
#include "core/records.h"

namespace zantrix {

namespace {

void writeHeading(Report& report, bool scatterer) {
    report.record(listBlankRecord());
    report.record(listBlankRecord());
    if (scatterer) {
        report.record(Fmt().x(28).t("*** Radar Cross Section Data ***"));
    } else {
        report.record(Fmt().x(28).t("*** Antenna Pattern Data ***"));
    }
    report.record(listBlankRecord());
    // The level titles differ in length, 12 characters for RCS and 11 for gain, so the gap after
    // them is 1 or 2 and the phase titles start in the same column in both headings.
    if (scatterer) {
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

// One row, "(4X,F5.1,6X,F5.1,6X,F8.3,5X,F6.1,8X,F8.3,6X,F6.1)", built in a
// buffer that the caller reuses from row to row.
void appendBlanks(std::string& row, int n) { row.append(static_cast<size_t>(n), ' '); }

template <typename Real>
void writeRow(Report& report, std::string& row, const BasicPatternPoint<Real>& point) {
    // The appends below only add to the buffer, so the previous row must go first. The widths add
    // up to 73 characters.
    row.clear();
    appendBlanks(row, 4);
    appendF(row, point.zenith, 5, 1);
    appendBlanks(row, 6);
    appendF(row, point.azimuth, 5, 1);
    appendBlanks(row, 6);
    // The floor level prints as -999.000, which fills these 8 columns exactly.
    appendF(row, point.horizontal.level, 8, 3);
    appendBlanks(row, 5);
    appendF(row, point.horizontal.phase, 6, 1);
    appendBlanks(row, 8);
    appendF(row, point.vertical.level, 8, 3);
    appendBlanks(row, 6);
    appendF(row, point.vertical.phase, 6, 1);
    report.record(row);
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
    // Written as a negation so that a NaN power is refused along with zero and negative ones.
    if (!(model.inputPower > Real(0))) return false;
    // For example, an input power of 0.5 gives 0.033356; halving the power doubles the factor.
    norm = S(W(ZK(0.016678)) / W(model.inputPower));
    return true;
}

template <typename Real>
void writePattern(const BasicModelState<Real>& model, Dialogue& dialogue) {
    Report& report = dialogue.report;

    // Title and heading.
    writeHeading(report, model.problemKind == 'S');

    std::string row;
    // Room for a full row, so the buffer need not grow while rows are written.
    row.reserve(80);
    const bool defined = forEachPatternPoint(
        model, [&](const BasicPatternPoint<Real>& point) { writeRow(report, row, point); });
    if (!defined) {
        report.record(
            " Gain undefined: no power is fed to the antenna (input power is not above"
            " zero).");
    }
}

// The template bodies are in this source file, so other sources, including users of
// forEachPatternPoint, can link only to the arithmetics instantiated here.
template bool patternNormalisation(const ModelState&, float&);
template bool patternNormalisation(const PreciseModelState&, double&);
template void writePattern(const ModelState&, Dialogue&);
template void writePattern(const PreciseModelState&, Dialogue&);

}  // namespace zantrix
