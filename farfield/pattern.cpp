#include "farfield/pattern.h"

#include <string>

#include "farfield/far_field.h"
#include "core/numeric.h"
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

void writeRow(Report& report, std::string& row, float theta, float phi, ComponentLevel h,
              ComponentLevel v) {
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

void writePattern(ModelState& model, Dialogue& dialogue) {
    Report& report = dialogue.report;
    const bool scatterer = model.problemKind == 'S';

    // Title and heading.
    writeHeading(report, scatterer);

    // Normalisation: gain relative to an isotropic radiator fed with the
    // input power, or radar cross section for the unit incident field.
    float patternNorm;
    if (scatterer) {
        patternNorm = S(X(model.pi) * X(4.0f));
    } else {
        if (!(model.inputPower > 0.0f)) {
            report.record(
                " Gain undefined: no power is fed to the antenna (input power is not above"
                " zero).");
            return;
        }
        patternNorm = S(X(0.016678f) / X(model.inputPower));
    }

    // Angle grid, azimuth outer, angles accumulated in single precision.
    // The fields of a run of zenith angles are evaluated together.
    const FarFieldPlan plan(model);
    std::string row;
    row.reserve(80);
    constexpr int kRun = 4 * kFarFieldGroup;
    float phi = model.azimuthStart;
    for (int ia = 1; ia <= model.azimuthCount; ++ia) {
        float theta = model.zenithStart;
        for (int iz = 1; iz <= model.zenithCount; iz += kRun) {
            const int count = model.zenithCount - iz + 1 < kRun ? model.zenithCount - iz + 1 : kRun;
            float thetas[kRun], phis[kRun];
            for (int j = 0; j < count; ++j) {
                thetas[j] = theta;
                phis[j] = phi;
                theta = S(X(theta) + X(model.zenithStep));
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
        phi = S(X(phi) + X(model.azimuthStep));
    }
}

}  // namespace zantrix
