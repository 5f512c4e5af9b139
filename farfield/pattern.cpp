#include "farfield/pattern.h"

#include <string>

#include "farfield/far_field.h"
#include "core/arithmetic.h"
#include <type_traits>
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
void writeRow(Report& report, std::string& row, Real theta, Real phi, BasicComponentLevel<Real> h,
              BasicComponentLevel<Real> v) {
    row.clear();
    appendBlanks(row, 4);
    appendF(row, theta, 5, 1);
    appendBlanks(row, 6);
    appendF(row, phi, 5, 1);
    appendBlanks(row, 6);
    appendF(row, h.level, 8, 3);
    appendBlanks(row, 5);
    appendF(row, h.phase, 6, 1);
    appendBlanks(row, 8);
    appendF(row, v.level, 8, 3);
    appendBlanks(row, 6);
    appendF(row, v.phase, 6, 1);
    report.record(row);
}

}  // namespace

template <typename Real>
void writePattern(BasicModelState<Real>& model, Dialogue& dialogue) {
    using W = Wide<Real>;
    Report& report = dialogue.report;
    const bool scatterer = model.problemKind == 'S';

    // Title and heading.
    writeHeading(report, scatterer);

    // Normalisation: gain relative to an isotropic radiator fed with the
    // input power, or radar cross section for the unit incident field.
    Real patternNorm;
    if (scatterer) {
        patternNorm = S(W(model.pi) * W(ZK(4.0)));
    } else {
        if (!(model.inputPower > Real(0))) {
            report.record(
                " Gain undefined: no power is fed to the antenna (input power is not above"
                " zero).");
            return;
        }
        patternNorm = S(W(ZK(0.016678)) / W(model.inputPower));
    }

    // Angle grid, azimuth outer, angles accumulated in the arithmetic's
    // reals. In the default arithmetic the fields of a run of zenith angles
    // are evaluated together from a plan of the model.
    std::string row;
    row.reserve(80);
    Real phi = model.azimuthStart;
    if constexpr (std::is_same_v<Real, float>) {
        const FarFieldPlan plan(model);
        constexpr int kRun = 4 * kFarFieldGroup;
        for (int ia = 1; ia <= model.azimuthCount; ++ia) {
            float theta = model.zenithStart;
            for (int iz = 1; iz <= model.zenithCount; iz += kRun) {
                const int count =
                    model.zenithCount - iz + 1 < kRun ? model.zenithCount - iz + 1 : kRun;
                float thetas[kRun], phis[kRun];
                for (int j = 0; j < count; ++j) {
                    thetas[j] = theta;
                    phis[j] = phi;
                    theta = S(W(theta) + W(model.zenithStep));
                }
                FarField fields[kRun];
                farFieldsAt(plan, thetas, phis, count, fields);
                for (int j = 0; j < count; ++j) {
                    const ComponentLevel h =
                        componentLevel(fields[j].ePhi, patternNorm, model.degToRad);
                    const ComponentLevel v =
                        componentLevel(fields[j].eTheta, patternNorm, model.degToRad);
                    writeRow(report, row, thetas[j], phi, h, v);
                }
            }
            phi = S(W(phi) + W(model.azimuthStep));
        }
    } else {
        for (int ia = 1; ia <= model.azimuthCount; ++ia) {
            Real theta = model.zenithStart;
            for (int iz = 1; iz <= model.zenithCount; ++iz) {
                const BasicFarField<Real> field = farFieldWritten(model, theta, phi);
                writeRow(report, row, theta, phi,
                         componentLevel(field.ePhi, patternNorm, model.degToRad),
                         componentLevel(field.eTheta, patternNorm, model.degToRad));
                theta = S(W(theta) + W(model.zenithStep));
            }
            phi = S(W(phi) + W(model.azimuthStep));
        }
    }
}

template void writePattern(BasicModelState<float>&, Dialogue&);
template void writePattern(BasicModelState<double>&, Dialogue&);

}  // namespace zantrix
