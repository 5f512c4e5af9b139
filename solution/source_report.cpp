#include "solution/source_report.h"

#include "core/arithmetic.h"
#include "core/records.h"

namespace zantrix {

template <typename Real>
bool inputImpedance(BasicComplex<Real> v, BasicComplex<Real> i, BasicComplex<Real>& z) {
    using W = Wide<Real>;
    const Real n = S(W(i.re) * W(i.re) + W(i.im) * W(i.im));
    z = BasicComplex<Real>{};
    if (n == Real(0)) return false;
    z.re = S((W(i.re) * W(v.re) + W(i.im) * W(v.im)) / W(n));
    z.im = S((W(i.re) * W(v.im) - W(i.im) * W(v.re)) / W(n));
    return true;
}

template <typename Real>
void reportSourceData(BasicModelState<Real>& model, Dialogue& dialogue) {
    using W = Wide<Real>;
    Report& report = dialogue.report;
    model.inputPower = Real(0);
    if (model.problemKind == 'S') return;

    for (int s = 1; s <= model.sourceCount; ++s) {
        const int p = model.sourcePulse(s);
        const BasicComplex<Real> v = model.sourceVoltage(s);
        const BasicComplex<Real> i = model.pulseCurrent(p);

        // Impedance V / I, defined only when some current flows.
        BasicComplex<Real> z;
        const bool currentFlows = inputImpedance(v, i, z);
        const Real zRe = z.re;
        const Real zIm = z.im;

        // Running sum of the delivered power.
        model.inputPower = S((W(i.re) * W(v.re) + W(i.im) * W(v.im)) / W(ZK(2.0)) + W(model.inputPower));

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

template <typename Real>
void reportCurrents(BasicModelState<Real>& model, Dialogue& dialogue) {
    using W = Wide<Real>;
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
        BasicComplex<Real>& current = model.pulseCurrent(k);

        // Amplitude, from the sum rounded to single.
        const Real amplitude =
            sqrtHalfPowerOf(S(W(current.re) * W(current.re) + W(current.im) * W(current.im)));

        // A zero real part is replaced for good, so that the phase quotient
        // is defined here and in the pattern.
        if (current.re == Real(0)) current.re = lit<Real>(ZK(1.0E-10));

        // Phase from the principal arctangent, moved into the left half
        // plane when the real part is negative. On the negative real axis
        // the sign of the imaginary part is 0 and the current lies at 180.
        const Real ratio = S(W(current.im) / W(current.re));
        const Real angle = atanOf(ratio);
        Real phase = S(W(angle) / W(model.degToRad));
        if (current.re < Real(0)) {
            const Real side = current.im == Real(0) ? Real(1) : signOf(current.im);
            phase = S(W(side) * W(ZK(180.0)) + W(phase));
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

template bool inputImpedance(BasicComplex<float>, BasicComplex<float>, BasicComplex<float>&);
template bool inputImpedance(BasicComplex<double>, BasicComplex<double>, BasicComplex<double>&);
template void reportSourceData(BasicModelState<float>&, Dialogue&);
template void reportSourceData(BasicModelState<double>&, Dialogue&);
template void reportCurrents(BasicModelState<float>&, Dialogue&);
template void reportCurrents(BasicModelState<double>&, Dialogue&);

}  // namespace zantrix
