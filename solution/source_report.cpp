/*
 * Turns a solved model into text records on the report. The source blocks are built from
 * sourceData, with a power total handed from one source to the next, while the current table works
 * out amplitude and phase itself from the pulse currents. Both take the model as const, so the
 * currents must already be computed, and any adjustment for display stays in local variables. The
 * singular-matrix notice reads no results and goes to the console as well as the report.
 */
#include "solution/source_report.h"

#include "core/arithmetic.h"
#include "core/records.h"
#include "core/report_format.h"
#include "solution/source_values.h"

namespace zantrix {

template <typename Real>
void reportSourceData(const BasicModelState<Real>& model, Dialogue& dialogue) {
    Report& report = dialogue.report;
    if (model.problemKind == 'S') return;

    Real power = Real(0);
    // Sources are numbered from 1 and taken in order, because each powerSum already contains the
    // ones before it. The Power line is therefore a running total: sources delivering 0.5 and 0.25
    // watts print 0.5 and then 0.75.
    for (int s = 1; s <= model.sourceCount; ++s) {
        const BasicSourceData<Real> d = sourceData(model, s, power);
        power = d.powerSum;
        const int p = d.pulse;
        const BasicComplex<Real> v = d.voltage;
        const BasicComplex<Real> i = d.current;

        // The block.
        report.record("");
        report.record("");
        report.record(Fmt().x(23).t(kSourceDataTitle));
        report.record("");
        report.record(Fmt().x(10).t("Pulse     = ").i(p, 3));
        report.record(
            Fmt().x(10).t("Voltage   =  ").f(v.re, 10, 5).t(" +j ").f(v.im, 10, 5).t(" volts"));
        report.record(
            Fmt().x(10).t("Current   =  ").f(i.re, 10, 7).t(" +j ").f(i.im, 10, 7).t(" amps"));
        // Without a current, d.impedance still holds its initial 0, which printed as a number
        // would read as a short circuit.
        if (d.currentFlows)
            report.record(Fmt()
                              .x(10)
                              .t("Impedance = ")
                              .f(d.impedance.re, 11, 4)
                              .t(" +j ")
                              .f(d.impedance.im, 11, 4)
                              .t(" ohms"));
        else
            report.record(Fmt().x(10).t("Impedance = undefined: no current flows at this source"));
        report.record(Fmt().x(10).t("Power     = ").f(d.powerSum, 11, 7).t(" watts"));
    }
}

template <typename Real>
void reportCurrents(const BasicModelState<Real>& model, Dialogue& dialogue) {
    using W = Wide<Real>;
    Report& report = dialogue.report;
    if (model.currentPrintoutAnswer == 'N') return;

    // Heading.
    report.record("");
    report.record("");
    report.record(Fmt().x(kCurrentTableTitleIndent).t(kCurrentTableTitle));
    report.record("");
    report.record(Fmt()
                      .t("   Pulse")
                      .x(8)
                      .t("Real (amps)")
                      .x(6)
                      .t("Imag (amps)")
                      .x(6)
                      .t("Ampl (amps)")
                      .x(6)
                      .t("Phase (deg)"));

    for (int k = 1; k <= model.pulseCount; ++k) {
        // A copy, since the zero real part is replaced below for display only. With 0 + j0.25 the
        // ratio becomes 2.5E9 and the phase about 90 degrees; with 0 + j0 the ratio is 0 and so is
        // the phase.
        BasicComplex<Real> current = model.pulseCurrent(k);

        // Amplitude, from the sum rounded to single.
        const Real amplitude =
            sqrtHalfPowerOf(S(W(current.re) * W(current.re) + W(current.im) * W(current.im)));

        // A zero real part is shown, and used for the phase, as its stand-in,
        // which replaceZeroRealParts puts into the model after this table.
        if (current.re == Real(0)) current.re = lit<Real>(kZeroRealPartStandIn);

        // Phase from the principal arctangent, moved into the left half
        // plane when the real part is negative. On the negative real axis
        // the sign of the imaginary part is 0 and the current lies at 180.
        const Real ratio = S(W(current.im) / W(current.re));
        const Real angle = atanOf(ratio);
        Real phase = S(W(angle) / W(model.degToRad));
        // The arctangent alone covers only -90 to +90 degrees. For -1 + j1 the ratio is -1 and the
        // angle -45, so 180 - 45 gives 135; for -1 - j1 the angle is +45, and -180 + 45 gives
        // -135.
        if (current.re < Real(0)) {
            const Real side = current.im == Real(0) ? Real(1) : signOf(current.im);
            phase = S(W(side) * W(ZK(180.0)) + W(phase));
        }

        std::string row;
        // The pulse number is converted to Real so that the whole row fits one array of a single
        // type.
        const Real values[] = {static_cast<Real>(k), current.re, current.im, amplitude, phase};
        appendRow(row, kCurrentRow, values);
        report.record(row);
    }
}

void reportSingularMatrix(const ModelState& model, Dialogue& dialogue) {
    (void)model;
    both(dialogue.console, dialogue.report, "");
    both(dialogue.console, dialogue.report,
         " *** Matrix is singular: no solution for this structure, frequency and loads ***");
}

// The template bodies are visible only in this source file, so other files link against these
// instantiations; a further arithmetic needs its own lines here.
template void reportSourceData(const ModelState&, Dialogue&);
template void reportSourceData(const PreciseModelState&, Dialogue&);
template void reportCurrents(const ModelState&, Dialogue&);
template void reportCurrents(const PreciseModelState&, Dialogue&);

}  // namespace zantrix
