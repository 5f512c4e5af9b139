#include "solution/source_report.h"

#include "core/numeric.h"
#include "core/records.h"
#include "solution/source_values.h"

namespace zantrix {

void reportSourceData(const ModelState& model, Dialogue& dialogue) {
    Report& report = dialogue.report;
    if (model.problemKind == 'S') return;

    float power = 0.0f;
    for (int s = 1; s <= model.sourceCount; ++s) {
        const SourceData d = sourceData(model, s, power);
        power = d.powerSum;
        const int p = d.pulse;
        const Complex v = d.voltage;
        const Complex i = d.current;

        // The block.
        report.record("");
        report.record("");
        report.record(Fmt().x(23).t("***Source Data ***"));
        report.record("");
        report.record(Fmt().x(10).t("Pulse     = ").i(p, 3));
        report.record(
            Fmt().x(10).t("Voltage   =  ").f(v.re, 10, 5).t(" +j ").f(v.im, 10, 5).t(" volts"));
        report.record(
            Fmt().x(10).t("Current   =  ").f(i.re, 10, 7).t(" +j ").f(i.im, 10, 7).t(" amps"));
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

void reportCurrents(const ModelState& model, Dialogue& dialogue) {
    Report& report = dialogue.report;
    if (model.currentPrintoutAnswer == 'N') return;

    // Heading.
    report.record("");
    report.record("");
    report.record(Fmt().x(32).t("*** Current data ***"));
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
        Complex current = model.pulseCurrent(k);

        // Amplitude, from the sum rounded to single.
        const float amplitude =
            powF(S(X(current.re) * X(current.re) + X(current.im) * X(current.im)), 0.5f);

        // A zero real part is shown, and used for the phase, as its stand-in,
        // which replaceZeroRealParts puts into the model after this table.
        if (current.re == 0.0f) current.re = kZeroRealPartStandIn;

        // Phase from the principal arctangent, moved into the left half
        // plane when the real part is negative. On the negative real axis
        // the sign of the imaginary part is 0 and the current lies at 180.
        const float ratio = S(X(current.im) / X(current.re));
        const float angle = atanF(ratio);
        float phase = S(X(angle) / X(model.degToRad));
        if (current.re < 0.0f) {
            const float side = current.im == 0.0f ? 1.0f : signF(current.im);
            phase = S(X(side) * X(180.0f) + X(phase));
        }

        report.record(Fmt()
                          .x(2)
                          .i(k, 4)
                          .x(10)
                          .f(current.re, 10, 7)
                          .x(7)
                          .f(current.im, 10, 7)
                          .x(7)
                          .f(amplitude, 10, 7)
                          .x(7)
                          .f(phase, 10, 5));
    }
}

void reportSingularMatrix(const ModelState& model, Dialogue& dialogue) {
    (void)model;
    both(dialogue.console, dialogue.report, "");
    both(dialogue.console, dialogue.report,
         " *** Matrix is singular: no solution for this structure, frequency and loads ***");
}

}  // namespace zantrix
