#include "solution/source_report.h"

#include "core/numeric.h"
#include "core/records.h"

namespace zantrix {

void reportSourceData(ModelState& model, Dialogue& dialogue) {
    Report& report = dialogue.report;
    model.inputPower = 0.0f;
    if (model.problemKind == 'S') return;

    for (int s = 1; s <= model.sourceCount; ++s) {
        const int p = model.sourcePulse(s);
        const Complex v = model.sourceVoltage(s);
        const Complex i = model.pulseCurrent(p);

        // Impedance V / I, defined only when some current flows.
        const float n = S(X(i.re) * X(i.re) + X(i.im) * X(i.im));
        const bool currentFlows = n != 0.0f;
        float zRe = 0.0f;
        float zIm = 0.0f;
        if (currentFlows) {
            zRe = S((X(i.re) * X(v.re) + X(i.im) * X(v.im)) / X(n));
            zIm = S((X(i.re) * X(v.im) - X(i.im) * X(v.re)) / X(n));
        }

        // Running sum of the delivered power.
        model.inputPower = S((X(i.re) * X(v.re) + X(i.im) * X(v.im)) / X(2.0f) + X(model.inputPower));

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
        if (currentFlows)
            report.record(
                Fmt().x(10).t("Impedance = ").f(zRe, 11, 4).t(" +j ").f(zIm, 11, 4).t(" ohms"));
        else
            report.record(Fmt().x(10).t("Impedance = undefined: no current flows at this source"));
        report.record(Fmt().x(10).t("Power     = ").f(model.inputPower, 11, 7).t(" watts"));
    }
}

void reportCurrents(ModelState& model, Dialogue& dialogue) {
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
        Complex& current = model.pulseCurrent(k);

        // Amplitude, from the sum rounded to single.
        const float amplitude =
            powF(S(X(current.re) * X(current.re) + X(current.im) * X(current.im)), 0.5f);

        // A zero real part is replaced for good, so that the phase quotient
        // is defined here and in the pattern.
        if (current.re == 0.0f) current.re = 1.0E-10f;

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

void reportSingularMatrix(ModelState& model, Dialogue& dialogue) {
    (void)model;
    both(dialogue.console, dialogue.report, "");
    both(dialogue.console, dialogue.report,
         " *** Matrix is singular: no solution for this structure, frequency and loads ***");
}

}  // namespace zantrix
