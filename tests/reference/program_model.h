#pragma once
// Between the program's model and the reference's: the reference fed the
// program's own values, so that one reference stage can be checked on the
// program's input. Only the tests include this; the reference itself knows
// nothing of the program.

#include <memory>

#include "core/model_state.h"
#include "farfield/far_field.h"
#include "tests/reference/reference.h"

namespace crossref {

// The reference model holding what the program's model holds, to run one
// reference stage on the program's own input.
inline std::unique_ptr<RefModel> fromProgram(const zantrix::ModelState& m) {
    auto r = std::make_unique<RefModel>();
    r->pi = m.pi;
    r->degToRad = m.degToRad;
    r->fieldConstant = m.fieldConstant;
    crossref::RefModel fresh;
    crossref::startUp(fresh);
    r->gauss = fresh.gauss;  // the reference's own quadrature table
    r->wireCount = m.wireCount;
    for (int w = 1; w <= m.wireCount; ++w) {
        r->segLen[w] = m.segmentLength(w);
        r->radius[w] = m.wireRadius(w);
        r->dirX[w] = m.wireDirX(w);
        r->dirY[w] = m.wireDirY(w);
        r->dirZ[w] = m.wireDirZ(w);
    }
    for (int p = 1; p <= zantrix::kMaxPoints; ++p) {
        r->px[p] = m.pointX(p);
        r->py[p] = m.pointY(p);
        r->pz[p] = m.pointZ(p);
    }
    r->pulseCount = m.pulseCount;
    for (int i = 1; i <= m.pulseCount; ++i) {
        r->pw[i][1] = m.pulseWire(i, 1);
        r->pw[i][2] = m.pulseWire(i, 2);
    }
    r->k = m.waveNumber;
    r->halfK2 = m.halfWaveNumberSquared;
    r->matrixScale = m.matrixScale;
    r->environment = m.environment;
    r->kind = m.problemKind;
    r->sourceCount = m.sourceCount;
    for (int s = 1; s <= m.sourceCount; ++s) {
        r->sourcePulse[s] = m.sourcePulse(s);
        r->sourceVoltage[s] = Cx{m.sourceVoltage(s).re, m.sourceVoltage(s).im};
    }
    r->loadCount = m.loadCount;
    for (int l = 1; l <= m.loadCount; ++l) {
        r->loadPulse[l] = m.loadPulse(l);
        r->loadValue[l] = Cx{m.loadValue(l).re, m.loadValue(l).im};
    }
    for (int i = 1; i <= m.pulseCount; ++i)
        for (int j = 1; j <= m.pulseCount; ++j)
            r->z[i][j] = Cx{m.impedanceMatrix.re(i, j), m.impedanceMatrix.im(i, j)};
    for (int i = 1; i <= m.pulseCount; ++i)
        r->current[i] = Cx{m.pulseCurrent(i).re, m.pulseCurrent(i).im};
    r->inputPower = m.inputPower;
    return r;
}

// The reference's copy of all 72 x 72 entries of a stored matrix.
inline Matrix matrixOf(const zantrix::ImpedanceMatrix& a) {
    Matrix z(kPulses + 1);
    for (int r = 1; r <= zantrix::kMaxPulses; ++r)
        for (int c = 1; c <= zantrix::kMaxPulses; ++c) z[r][c] = Cx{a.re(r, c), a.im(r, c)};
    return z;
}

// All 72 x 72 entries of the reference's matrix, stored back.
inline void storeMatrix(const Matrix& z, zantrix::ImpedanceMatrix& a) {
    for (int r = 1; r <= zantrix::kMaxPulses; ++r)
        for (int c = 1; c <= zantrix::kMaxPulses; ++c) {
            a.re(r, c) = z[r][c].re;
            a.im(r, c) = z[r][c].im;
        }
}

// The reference's far field in the program's terms.
inline zantrix::FarField farFieldOf(const RefModel& m, float theta, float phi) {
    const Field f = farField(m, theta, phi);
    zantrix::FarField out;
    out.eTheta = zantrix::Complex{f.eTheta.re, f.eTheta.im};
    out.ePhi = zantrix::Complex{f.ePhi.re, f.ePhi.im};
    return out;
}

}  // namespace crossref
