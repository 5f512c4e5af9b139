#include "matrix/assembly.h"

#include <cstdlib>

#include "matrix/integral_memo.h"
#include "matrix/potential_integral.h"
#include "core/numeric.h"

namespace zantrix {

namespace {

// The source pulse of one entry: wires, signs and vertical factors of its
// two halves.
struct SourcePulse {
    int16_t b1, b2;
    float g1, g2;
    float q1 = 1.0f, q2 = 1.0f;
};

// The two terms of one pass, each stored; they are added only when the
// entry is updated.
struct EntryPart {
    float vectorRe, vectorIm;
    float scalarRe, scalarIm;
};

// The last charge-cell integral of one source pulse, half and pass, with the
// observation position it was taken at. The cell integral from the far end
// of pulse m is, for the next pulse on the same wire, the one from its near
// end: the same operands, hence the same value, which is taken from here
// instead of being evaluated again.
struct CellIntegral {
    float observation = -1.0f;
    Potential value;
};
using CellIntegrals = CellIntegral[2][kMaxPulses + 1][2];  // [pass - 1][n][half - 1]

// The three points of observation pulse m: its centre and the ends of its
// charge cells (centre -+ 0.5), placed once for the whole row.
struct RowObservation {
    ObservationPoint centre, nearEnd, farEnd;
};

RowObservation rowObservation(const ModelState& model, int m) {
    const float cM = static_cast<float>(pulseCentrePoint(model, m));
    RowObservation obs;
    obs.centre = observationPoint(model, cM);
    obs.nearEnd = observationPoint(model, S(X(cM) - X(0.5f)));
    obs.farEnd = observationPoint(model, S(X(cM) + X(0.5f)));
    return obs;
}

// Contribution of one pass to entry (m, n): the vector-potential term and
// the scalar-potential term, before the image sign is applied.
EntryPart passContribution(const ModelState& model, int m, int n, const RowObservation& obs,
                           const TestingVector& tv,
                           const SourcePulse& sp, int pass, float sigma, IntegralTally* tally,
                           CellIntegrals& cells, IntegralMemo& memo) {
    const float cN = static_cast<float>(pulseCentrePoint(model, n));
    const float cNPlusHalf = S(X(cN) + X(0.5f));
    const float cNMinusHalf = S(X(cN) - X(0.5f));
    const float cNPlus = S(X(cN) + X(1.0f));
    const float cNMinus = S(X(cN) - X(1.0f));
    const int16_t column = static_cast<int16_t>(n);
    auto integral = [&](const ObservationPoint& at, float from, float to, int16_t wire,
                        int16_t half) {
        if (tally) ++tally->at(pass, m, n);
        return memo.integrate(model, placeInterval(model, at, from, to, wire, column, half, sigma));
    };
    // A charge-cell integral over half h of pulse n seen from `at`; the
    // interval, wire, column and pass are those of this entry.
    auto cellIntegral = [&](const ObservationPoint& at, float from, float to, int16_t wire,
                            int16_t half) {
        CellIntegral& last = cells[pass - 1][n][half - 1];
        if (last.observation == at.position) {
            if (tally) ++tally->at(pass, m, n);
            return last.value;
        }
        const Potential value = integral(at, from, to, wire, half);
        last.observation = at.position;
        last.value = value;
        return value;
    };

    // The six potential integrals, in order; a pulse wholly on one wire seen
    // from its own centre has equal halves.
    const Potential psi2 = integral(obs.centre, cN, cNPlusHalf, sp.b2, 2);
    const bool selfShortcut =
        pass == 1 && model.pulseWire(n, 1) == model.pulseWire(n, 2) && n == m;
    const Potential psi1 =
        selfShortcut ? psi2 : integral(obs.centre, cNMinusHalf, cN, sp.b1, 1);
    // The cells from the near end (cM - 0.5) are looked up before those from
    // the far end (cM + 0.5) are stored.
    const Potential psiMP = cellIntegral(obs.nearEnd, cN, cNPlus, sp.b2, 2);
    const Potential psiPP = cellIntegral(obs.farEnd, cN, cNPlus, sp.b2, 2);
    const Potential psiMM = cellIntegral(obs.nearEnd, cNMinus, cN, sp.b1, 1);
    const Potential psiPM = cellIntegral(obs.farEnd, cNMinus, cN, sp.b1, 1);

    // Vector potential of the two halves, real parts then imaginary parts.
    const float dx1 = model.wireDirX(sp.b1), dy1 = model.wireDirY(sp.b1), dz1 = model.wireDirZ(sp.b1);
    const float dx2 = model.wireDirX(sp.b2), dy2 = model.wireDirY(sp.b2), dz2 = model.wireDirZ(sp.b2);
    const float k2half = model.halfWaveNumberSquared;
    auto vectorTerm = [&](float psi2Part, float psi1Part) {
        const float va = S(X(psi2Part) * X(sp.g2));
        const float ax = S(X(dx2) * X(va) + (X(dx1) * X(psi1Part)) * X(sp.g1));
        const float ay = S(X(dy2) * X(va) + (X(dy1) * X(psi1Part)) * X(sp.g1));
        const float az = S(((X(dz2) * X(sp.q2)) * X(va) +
                            ((X(dz1) * X(psi1Part)) * X(sp.q1)) * X(sp.g1)) *
                           X(sigma));
        return S(((X(ax) * X(tv.x) + X(ay) * X(tv.y)) + X(az) * X(tv.z)) * X(k2half));
    };
    const float vectorRe = vectorTerm(psi2.re, psi1.re);
    const float vectorIm = vectorTerm(psi2.im, psi1.im);

    // Scalar potential of the two charge cells seen from the ends of pulse m.
    const float len1 = model.segmentLength(sp.b1);
    const float len2 = model.segmentLength(sp.b2);
    auto scalarTerm = [&](float pp, float mp, float pm, float mm) {
        float scalar = -pp;
        scalar = S((X(mp) + X(scalar)) / X(len2));
        scalar = S((X(pm) - X(mm)) / X(len1) + X(scalar));
        return scalar;
    };
    const float scalarRe = scalarTerm(psiPP.re, psiMP.re, psiPM.re, psiMM.re);
    const float scalarIm = scalarTerm(psiPP.im, psiMP.im, psiPM.im, psiMM.im);
    return EntryPart{vectorRe, vectorIm, scalarRe, scalarIm};
}

}  // namespace

TestingVector testingVector(const ModelState& model, int pulse) {
    const int16_t h1 = model.pulseWire(pulse, 1);
    const int16_t h2 = model.pulseWire(pulse, 2);
    const int a1 = std::abs(h1);
    const int a2 = std::abs(h2);
    float s1 = S(X(int{integerSign(h1)}) * X(model.segmentLength(a1)));
    float s2 = S(X(int{integerSign(h2)}) * X(model.segmentLength(a2)));
    TestingVector tv;
    tv.x = S(X(model.wireDirX(a2)) * X(s2) + X(model.wireDirX(a1)) * X(s1));
    tv.y = S(X(model.wireDirY(a2)) * X(s2) + X(model.wireDirY(a1)) * X(s1));
    if (isGroundPulse(model, pulse)) {
        // Both halves rise with the wire: plain segment lengths.
        s1 = S(X(int{integerSign(h1)}) * X(s1));
        s2 = S(X(int{integerSign(h2)}) * X(s2));
    }
    tv.z = S(X(model.wireDirZ(a2)) * X(s2) + X(model.wireDirZ(a1)) * X(s1));
    return tv;
}

void assembleMatrix(ModelState& model) { assembleMatrix(model, nullptr); }

void assembleMatrix(ModelState& model, IntegralTally* tally) {
    ImpedanceMatrix& z = model.impedanceMatrix;
    const int count = model.pulseCount;

    // Clearing.
    for (int m = 1; m <= count; ++m)
        for (int n = 1; n <= count; ++n) {
            z.re(m, n) = 0.0f;
            z.im(m, n) = 0.0f;
        }

    CellIntegrals cells;
    IntegralMemo memo(model, IntegralMemo::capacityFor(model));
    for (int m = 1; m <= count; ++m) {
        // Observation pulse: its testing vector depends on m alone.
        const TestingVector tv = testingVector(model, m);
        const RowObservation obs = rowObservation(model, m);
        const bool mOnOneWire = model.pulseWire(m, 1) == model.pulseWire(m, 2);
        for (int n = 1; n <= count; ++n) {
            // Source pulse.
            SourcePulse sp;
            sp.b1 = static_cast<int16_t>(std::abs(model.pulseWire(n, 1)));
            sp.b2 = static_cast<int16_t>(std::abs(model.pulseWire(n, 2)));
            sp.g1 = signF(static_cast<float>(model.pulseWire(n, 1)));
            sp.g2 = signF(static_cast<float>(model.pulseWire(n, 2)));
            const bool nGround = isGroundPulse(model, n);

            for (int pass = 1; pass <= model.environment; ++pass) {
                const float sigma = static_cast<float>(3 - 2 * pass);
                if (nGround) {
                    // The image half is already part of a ground pulse.
                    if (pass == 2) continue;
                    sp.q1 = sp.g1;
                    sp.q2 = sp.g2;
                }
                // An entry with a non-zero real part was filled by a copy
                // (-0.0 compares equal to zero).
                if (pass != 1 || z.re(m, n) == 0.0f) {
                    const EntryPart part =
                        passContribution(model, m, n, obs, tv, sp, pass, sigma, tally, cells, memo);
                    z.re(m, n) =
                        S((X(part.vectorRe) + X(part.scalarRe)) * X(sigma) + X(z.re(m, n)));
                    z.im(m, n) =
                        S((X(part.vectorIm) + X(part.scalarIm)) * X(sigma) + X(z.im(m, n)));
                }
                if (pass != 1) continue;

                // Copy rules: translation along one uniformly divided wire.
                if (n >= m && model.pulseWire(n, 1) == model.pulseWire(n, 2) && mOnOneWire &&
                    std::abs(model.pulseWire(n, 1)) == std::abs(model.pulseWire(m, 1))) {
                    z.re(n, m) = z.re(m, n);
                    z.im(n, m) = z.im(m, n);
                    if (n + 1 <= count && model.pulseWire(n + 1, 2) == model.pulseWire(n, 2) &&
                        m + 1 <= count) {
                        z.re(m + 1, n + 1) = z.re(m, n);
                        z.im(m + 1, n + 1) = z.im(m, n);
                    }
                }
            }
        }
    }
}

}  // namespace zantrix
