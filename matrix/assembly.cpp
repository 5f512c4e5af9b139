#include "matrix/assembly.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/arithmetic.h"
#include "core/real_ground.h"
#include "core/thread_team.h"
#include "matrix/integral_memo.h"
#include "matrix/potential_integral.h"

namespace zantrix {

namespace {

// The source pulse of one entry: wires, signs and vertical factors of its
// two halves.
template <typename Real>
struct SourcePulse {
    int16_t b1, b2;
    Real g1, g2;
    Real q1 = Real(1), q2 = Real(1);
};

// Source pulse n: its halves' wires and signs, and for a ground pulse the
// vertical factors of the image half it already holds.
template <typename Real>
SourcePulse<Real> sourcePulseOf(const BasicModelState<Real>& model, int n) {
    SourcePulse<Real> sp;
    sp.b1 = static_cast<int16_t>(std::abs(model.pulseWire(n, 1)));
    sp.b2 = static_cast<int16_t>(std::abs(model.pulseWire(n, 2)));
    sp.g1 = signOf(static_cast<Real>(model.pulseWire(n, 1)));
    sp.g2 = signOf(static_cast<Real>(model.pulseWire(n, 2)));
    if (isGroundPulse(model, n)) {
        sp.q1 = sp.g1;
        sp.q2 = sp.g2;
    }
    return sp;
}

// The two terms of one pass, each stored; they are added only when the
// entry is updated.
template <typename Real>
struct EntryPart {
    Real vectorRe, vectorIm;
    Real scalarRe, scalarIm;
    // Over a real ground: the vector term of the source's current parts
    // across the plane of incidence alone (see ImageWeights).
    Real acrossRe = Real(0), acrossIm = Real(0);
};

// The last charge-cell integral of one source pulse, half and pass, with the
// observation position it was taken at. The cell integral from the far end
// of pulse m is, for the next pulse on the same wire, the one from its near
// end: the same operands, hence the same value, which is taken from here
// instead of being evaluated again.
template <typename Real>
struct CellIntegral {
    Real observation = Real(-1);
    BasicPotential<Real> value;
};
// One per pass, source pulse and half, as large as the structure.
template <typename Real>
class CellIntegrals {
public:
    explicit CellIntegrals(int pulses) : cells_(4 * (static_cast<size_t>(pulses) + 1)) {}
    CellIntegral<Real>& at(int pass, int n, int half) {
        return cells_[(static_cast<size_t>(n) * 2 + static_cast<size_t>(pass - 1)) * 2 +
                      static_cast<size_t>(half - 1)];
    }

private:
    std::vector<CellIntegral<Real>> cells_;
};

// Where the integrals of an assembly come from: the memo of integrals
// already evaluated, which returns their bits. A large structure without
// repeated parts asks for few integrals twice within the memo's reach, and
// a lookup then only adds its cost to the evaluation: in the precise
// arithmetic a fill of more than kTrialPulses pulses leaves the memo out
// once fewer than a quarter of the lookups of a window of 32 a pulse
// (about five rows) have found their integral. The bits are the same either
// way. (A structure within the written capacities keeps it: there it pays,
// 5 % fewer instructions on bench/ground72.)
//
// In the precise arithmetic an interval that takes the 2-point rule (more
// than 5 lengths away: nearly every interval of a structure of some size)
// is evaluated without the memo: its two kernel points cost less than a
// probe of the memo does, and two such intervals are evaluated together in
// one vector. The memo keeps the 4- and 8-point intervals.
template <typename Real>
struct IntegralSource {
    explicit IntegralSource(const BasicModelState<Real>& model)
        : memo(model, BasicIntegralMemo<Real>::capacityFor(model)),
          window(32L * model.pulseCount),
          windowEnd(model.pulseCount > kTrialPulses ? window : -1) {}
    BasicPotential<Real> integrate(const BasicModelState<Real>& model,
                                   const BasicIntervalPlacement<Real>& at) {
        if constexpr (std::is_same_v<Real, double>) {
            return integrate(model, at, intervalRule(model, at));
        } else {
            return memo.integrate(model, at);
        }
    }
    // Two integrals, in this order: the same values as two calls of
    // integrate, the two evaluated together where both are evaluated
    // without the memo by the 2-point rule.
    void integrateTwo(const BasicModelState<Real>& model, const BasicIntervalPlacement<Real>& first,
                      const BasicIntervalPlacement<Real>& second, BasicPotential<Real>& firstValue,
                      BasicPotential<Real>& secondValue) {
        if constexpr (std::is_same_v<Real, double>) {
            const BasicIntervalRule<Real> firstRule = intervalRule(model, first);
            const BasicIntervalRule<Real> secondRule = intervalRule(model, second);
            if (firstRule.firstEntry == 1 && secondRule.firstEntry == 1) {
                BasicIntegralPlan<Real> firstPlan = finishPlan(model, first, firstRule);
                BasicIntegralPlan<Real> secondPlan = finishPlan(model, second, secondRule);
                integratePlans(model, firstPlan, secondPlan, firstValue, secondValue);
                return;
            }
            firstValue = integrate(model, first, firstRule);
            secondValue = integrate(model, second, secondRule);
        } else {
            firstValue = integrate(model, first);
            secondValue = integrate(model, second);
        }
    }
    static constexpr int kTrialPulses = 300;
    BasicIntegralMemo<Real> memo;
    long window;
    long windowEnd;  // -1: the memo is kept
    long windowHits = 0;
    bool useMemo = true;

    // The precise arithmetic's integral of a placement with its rule chosen.
    BasicPotential<Real> integrate(const BasicModelState<Real>& model,
                                   const BasicIntervalPlacement<Real>& at,
                                   const BasicIntervalRule<Real>& rule) {
        if (!useMemo || rule.firstEntry == 1) {
            BasicIntegralPlan<Real> plan = finishPlan(model, at, rule);
            return integratePlan(model, plan);
        }
        if (memo.lookups() == windowEnd) {
            useMemo = 4 * (memo.hits() - windowHits) >= window;
            windowEnd += window;
            windowHits = memo.hits();
        }
        return memo.integrate(model, at, rule);
    }
};

// Clearing rows and columns 1..count of the matrix; the precise matrix is
// made as large as the structure, every entry zero.
template <typename Real>
void clearMatrix(BasicImpedanceMatrix<Real>& z, int count) {
    if constexpr (std::is_same_v<Real, double>) {
        z.resize(count);
    } else {
        for (int m = 1; m <= count; ++m)
            for (int n = 1; n <= count; ++n) {
                z.re(m, n) = Real(0);
                z.im(m, n) = Real(0);
            }
    }
}

// The three points of observation pulse m: its centre and the ends of its
// charge cells (centre -+ 0.5), placed once for the whole row.
template <typename Real>
struct RowObservation {
    BasicObservationPoint<Real> centre, nearEnd, farEnd;
    // The largest magnitude of each point's coordinates (placeInterval).
    Real centreLargest = Real(0), nearEndLargest = Real(0), farEndLargest = Real(0);
};

template <typename Real>
RowObservation<Real> rowObservation(const BasicModelState<Real>& model, int m) {
    using W = Wide<Real>;
    const Real cM = static_cast<Real>(pulseCentrePoint(model, m));
    RowObservation<Real> obs;
    obs.centre = observationPoint(model, cM);
    obs.nearEnd = observationPoint(model, S(W(cM) - W(ZK(0.5))));
    obs.farEnd = observationPoint(model, S(W(cM) + W(ZK(0.5))));
    obs.centreLargest = largestCoordinateOf(obs.centre);
    obs.nearEndLargest = largestCoordinateOf(obs.nearEnd);
    obs.farEndLargest = largestCoordinateOf(obs.farEnd);
    return obs;
}

// The four source intervals the entries of column n take their integrals
// over in one pass: the halves seen from an observation pulse's centre, the
// charge cells seen from its ends; the same for every row.
template <typename Real>
struct ColumnSources {
    BasicSourceInterval<Real> halfTwo, halfOne, cellTwo, cellOne;
};

template <typename Real>
ColumnSources<Real> columnSources(const BasicModelState<Real>& model, int n,
                                  const SourcePulse<Real>& sp, Real sigma) {
    using W = Wide<Real>;
    const Real cN = static_cast<Real>(pulseCentrePoint(model, n));
    const Real cNPlusHalf = S(W(cN) + W(ZK(0.5)));
    const Real cNMinusHalf = S(W(cN) - W(ZK(0.5)));
    const Real cNPlus = S(W(cN) + W(ZK(1.0)));
    const Real cNMinus = S(W(cN) - W(ZK(1.0)));
    const int16_t column = static_cast<int16_t>(n);
    return {sourceInterval(model, cN, cNPlusHalf, sp.b2, column, int16_t{2}, sigma),
            sourceInterval(model, cNMinusHalf, cN, sp.b1, column, int16_t{1}, sigma),
            sourceInterval(model, cN, cNPlus, sp.b2, column, int16_t{2}, sigma),
            sourceInterval(model, cNMinus, cN, sp.b1, column, int16_t{1}, sigma)};
}

// The two terms of one pass of an entry from its six potential integrals:
// psi2 and psi1 over the source's halves from the observation pulse's
// centre, the charge cells' integrals psiMP, psiPP (half 2) and psiMM, psiPM
// (half 1) from its near (M) and far (P) ends.
template <typename Real>
EntryPart<Real> entryPartOf(const BasicModelState<Real>& model, const BasicTestingVector<Real>& tv,
                            const SourcePulse<Real>& sp, Real sigma,
                            const BasicPotential<Real>& psi2, const BasicPotential<Real>& psi1,
                            const BasicPotential<Real>& psiMP, const BasicPotential<Real>& psiPP,
                            const BasicPotential<Real>& psiMM, const BasicPotential<Real>& psiPM,
                            const BasicPoint3<Real>* across) {
    using W = Wide<Real>;
    // Vector potential of the two halves, real parts then imaginary parts.
    const Real dx1 = model.wireDirX(sp.b1), dy1 = model.wireDirY(sp.b1),
               dz1 = model.wireDirZ(sp.b1);
    const Real dx2 = model.wireDirX(sp.b2), dy2 = model.wireDirY(sp.b2),
               dz2 = model.wireDirZ(sp.b2);
    const Real k2half = model.halfWaveNumberSquared;
    auto vectorTerm = [&](Real psi2Part, Real psi1Part) {
        const Real va = S(W(psi2Part) * W(sp.g2));
        const Real ax = S(W(dx2) * W(va) + (W(dx1) * W(psi1Part)) * W(sp.g1));
        const Real ay = S(W(dy2) * W(va) + (W(dy1) * W(psi1Part)) * W(sp.g1));
        const Real az =
            S(((W(dz2) * W(sp.q2)) * W(va) + ((W(dz1) * W(psi1Part)) * W(sp.q1)) * W(sp.g1)) *
              W(sigma));
        return S(((W(ax) * W(tv.x) + W(ay) * W(tv.y)) + W(az) * W(tv.z)) * W(k2half));
    };
    const Real vectorRe = vectorTerm(psi2.re, psi1.re);
    const Real vectorIm = vectorTerm(psi2.im, psi1.im);

    // Scalar potential of the two charge cells seen from the ends of pulse m.
    const Real len1 = model.segmentLength(sp.b1);
    const Real len2 = model.segmentLength(sp.b2);
    auto scalarTerm = [&](Real pp, Real mp, Real pm, Real mm) {
        Real scalar = -pp;
        scalar = S((W(mp) + W(scalar)) / W(len2));
        scalar = S((W(pm) - W(mm)) / W(len1) + W(scalar));
        return scalar;
    };
    const Real scalarRe = scalarTerm(psiPP.re, psiMP.re, psiPM.re, psiMM.re);
    const Real scalarIm = scalarTerm(psiPP.im, psiMP.im, psiPM.im, psiMM.im);
    EntryPart<Real> part{vectorRe, vectorIm, scalarRe, scalarIm};
    if (across != nullptr) {
        // The halves' directions replaced by their parts along the
        // horizontal unit vector p across the plane of incidence, (d . p) p.
        const Real p1 = dx1 * across->x + dy1 * across->y;
        const Real p2 = dx2 * across->x + dy2 * across->y;
        const Real pt = across->x * tv.x + across->y * tv.y;
        auto acrossTerm = [&](Real psi2Part, Real psi1Part) {
            return (p2 * psi2Part * sp.g2 + p1 * psi1Part * sp.g1) * pt * k2half;
        };
        part.acrossRe = acrossTerm(psi2.re, psi1.re);
        part.acrossIm = acrossTerm(psi2.im, psi1.im);
    }
    return part;
}

// Contribution of one pass to entry (m, n): the vector-potential term and
// the scalar-potential term, before the image sign is applied.
template <typename Real>
EntryPart<Real> passContribution(const BasicModelState<Real>& model, int m, int n,
                                 const RowObservation<Real>& obs,
                                 const BasicTestingVector<Real>& tv, const SourcePulse<Real>& sp,
                                 const ColumnSources<Real>& sources, int pass, Real sigma,
                                 IntegralTally* tally, CellIntegrals<Real>& cells,
                                 IntegralSource<Real>& integrals,
                                 const BasicPoint3<Real>* across = nullptr) {
    using Potential = BasicPotential<Real>;
    auto integral = [&](const BasicObservationPoint<Real>& at, Real largest,
                        const BasicSourceInterval<Real>& source) {
        if (tally) ++tally->at(pass, m, n);
        return integrals.integrate(model, placeInterval(at, largest, source));
    };
    // A charge-cell integral over half h of pulse n seen from `at`; the
    // interval, wire, column and pass are those of this entry.
    auto cellIntegral = [&](const BasicObservationPoint<Real>& at, Real largest, int16_t half) {
        CellIntegral<Real>& last = cells.at(pass, n, half);
        if (last.observation == at.position) {
            if (tally) ++tally->at(pass, m, n);
            return last.value;
        }
        const Potential value =
            integral(at, largest, half == 2 ? sources.cellTwo : sources.cellOne);
        last.observation = at.position;
        last.value = value;
        return value;
    };

    // The six potential integrals, in order; a pulse wholly on one wire seen
    // from its own centre has equal halves.
    const bool selfShortcut = pass == 1 && model.pulseWire(n, 1) == model.pulseWire(n, 2) && n == m;
    Potential psi2, psi1;
    if (selfShortcut) {
        psi2 = integral(obs.centre, obs.centreLargest, sources.halfTwo);
        psi1 = psi2;
    } else {
        if (tally) tally->at(pass, m, n) += 2;
        integrals.integrateTwo(model, placeInterval(obs.centre, obs.centreLargest, sources.halfTwo),
                               placeInterval(obs.centre, obs.centreLargest, sources.halfOne), psi2,
                               psi1);
    }
    // The cells from the near end (cM - 0.5) are looked up before those from
    // the far end (cM + 0.5) are stored.
    const Potential psiMP = cellIntegral(obs.nearEnd, obs.nearEndLargest, 2);
    const Potential psiPP = cellIntegral(obs.farEnd, obs.farEndLargest, 2);
    const Potential psiMM = cellIntegral(obs.nearEnd, obs.nearEndLargest, 1);
    const Potential psiPM = cellIntegral(obs.farEnd, obs.farEndLargest, 1);

    return entryPartOf(model, tv, sp, sigma, psi2, psi1, psiMP, psiPP, psiMM, psiPM, across);
}

// The weights of the image of source pulse n seen from observation pulse m
// over a real ground, by the reflection-coefficient approximation.
//
// The source's image s' = (x_n, y_n, -z_n) and the observation point o (the
// pulses' centres) fix the specular ray: R = o - s', incident on the ground
// at the angle theta from the vertical, cos theta = R_z / |R|, in the plane
// of incidence spanned by the vertical and R. p = z x R / |z x R| is the
// horizontal unit vector across that plane. The image current I' (the
// perfect image: horizontal parts turned, the vertical part kept) is split
// into its part across the plane, (I' . p) p, which meets the ground as a
// horizontally polarised wave, and the rest in the plane, vertically
// polarised. The reflected field is that of the weighted image
//
//     I_w = R_v (I' - (I' . p) p) - R_h (I' . p) p
//
// with the Fresnel coefficients of core/real_ground.h at theta (-R_h
// because a perfect ground's R_h = -1 is already in I'). Over a perfect
// ground I_w = I'. The image's vector-potential term is linear in the
// current's direction, so it splits exactly: V = V_in + A, A the term of
// (I' . p) p. Its scalar-potential term S is that of the image's charges;
// its part from the current across the plane is taken as the fraction
//
//     f = a (u' . p)(p . t) / (a (u' . t) + b (u' . R^)(t . R^)),
//
// which a short element's charges give: u' the image pulse's direction, t
// the observation pulse's, and a = -x / R, b = x^2 + x / R + 1 / R^2,
// x = jk + 1/R, the terms of the second derivatives of e^(-jkR)/R,
// d_i d_j g = (a delta_ij + b R^_i R^_j) g. Where the denominator nearly
// vanishes (S is then small too) or |f| exceeds 1, f is (u'^ . p)^2, the
// share of the direction itself. The entry's image part is then
//
//     R_v (V + S) + (-R_h - R_v)(A + f S).
//
// At normal incidence (o straight above s') -R_h = R_v and no split is
// needed.
template <typename Real>
struct ImageWeights {
    std::complex<double> inPlane;       // R_v
    std::complex<double> acrossExcess;  // -R_h - R_v
    std::complex<double> scalarAcross;  // f
    BasicPoint3<Real> across;           // p
};

template <typename Real>
ImageWeights<Real> imageWeights(const BasicModelState<Real>& model, int m, int n,
                                const BasicTestingVector<Real>& tvM,
                                std::complex<double> permittivity) {
    const int cm = pulseCentrePoint(model, m);
    const int cn = pulseCentrePoint(model, n);
    const double rx = double(model.pointX(cm)) - double(model.pointX(cn));
    const double ry = double(model.pointY(cm)) - double(model.pointY(cn));
    const double rz = double(model.pointZ(cm)) + double(model.pointZ(cn));
    const double rho = std::hypot(rx, ry);
    const double r = std::hypot(rho, rz);
    ImageWeights<Real> w;
    const ReflectionCoefficients rc = reflectionCoefficients(permittivity, r > 0 ? rz / r : 1.0);
    w.inPlane = rc.vertical;
    w.across = BasicPoint3<Real>{Real(1), Real(0), Real(0)};
    if (!(rho > 1e-9 * r)) {
        w.acrossExcess = 0.0;
        w.scalarAcross = 0.0;
        return w;
    }
    w.acrossExcess = -rc.horizontal - rc.vertical;
    const double px = -ry / rho, py = rx / rho;
    w.across = BasicPoint3<Real>{Real(px), Real(py), Real(0)};

    // The image pulse's direction and the observation pulse's.
    const BasicTestingVector<Real> tvN = testingVector(model, n);
    const double ux = tvN.x, uy = tvN.y, uz = -double(tvN.z);
    const double tx = tvM.x, ty = tvM.y, tz = tvM.z;
    const double uNorm = std::sqrt(ux * ux + uy * uy + uz * uz);
    const double tNorm = std::sqrt(tx * tx + ty * ty + tz * tz);
    const double up = ux * px + uy * py;
    const double share = uNorm > 0 ? (up / uNorm) * (up / uNorm) : 0.0;
    const double k = model.waveNumber;
    const std::complex<double> x(1.0 / r, k);
    const std::complex<double> a = -x / r;
    const std::complex<double> b = x * x + x / r + 1.0 / (r * r);
    const double ut = ux * tx + uy * ty + uz * tz;
    const double uR = (ux * rx + uy * ry + uz * rz) / r;
    const double tR = (tx * rx + ty * ry + tz * rz) / r;
    const double pt = px * tx + py * ty;
    const std::complex<double> num = a * (up * pt);
    const std::complex<double> den = a * ut + b * (uR * tR);
    const double scale = (std::abs(a) + std::abs(b)) * uNorm * tNorm;
    std::complex<double> f = share;
    if (std::abs(den) > 1e-3 * scale) {
        f = num / den;
        if (std::abs(f) > 1.0) f = share;
    }
    w.scalarAcross = f;
    return w;
}

// The image part of entry (m, n) over a real ground, added to the entry:
// part is the image pass's contribution before its sign sigma = -1.
template <typename Real>
void addWeightedImage(BasicImpedanceMatrix<Real>& z, int m, int n, const EntryPart<Real>& part,
                      const ImageWeights<Real>& w) {
    const std::complex<double> vector(-double(part.vectorRe), -double(part.vectorIm));
    const std::complex<double> scalar(-double(part.scalarRe), -double(part.scalarIm));
    const std::complex<double> across(-double(part.acrossRe), -double(part.acrossIm));
    const std::complex<double> image =
        w.inPlane * (vector + scalar) + w.acrossExcess * (across + w.scalarAcross * scalar);
    z.re(m, n) = static_cast<Real>(double(z.re(m, n)) + image.real());
    z.im(m, n) = static_cast<Real>(double(z.im(m, n)) + image.imag());
}

// The complex permittivity of the model's real ground at its frequency.
template <typename Real>
std::complex<double> groundPermittivity(const BasicModelState<Real>& model) {
    return complexPermittivity(model.ground, double(model.frequencyMhz) * 1e6);
}

}  // namespace

template <typename Real>
BasicTestingVector<Real> testingVector(const BasicModelState<Real>& model, int pulse) {
    using W = Wide<Real>;
    const int16_t h1 = model.pulseWire(pulse, 1);
    const int16_t h2 = model.pulseWire(pulse, 2);
    const int a1 = std::abs(h1);
    const int a2 = std::abs(h2);
    Real s1 = S(W(int{integerSign(h1)}) * W(model.segmentLength(a1)));
    Real s2 = S(W(int{integerSign(h2)}) * W(model.segmentLength(a2)));
    BasicTestingVector<Real> tv;
    tv.x = S(W(model.wireDirX(a2)) * W(s2) + W(model.wireDirX(a1)) * W(s1));
    tv.y = S(W(model.wireDirY(a2)) * W(s2) + W(model.wireDirY(a1)) * W(s1));
    if (isGroundPulse(model, pulse)) {
        // Both halves rise with the wire: plain segment lengths.
        s1 = S(W(int{integerSign(h1)}) * W(s1));
        s2 = S(W(int{integerSign(h2)}) * W(s2));
    }
    tv.z = S(W(model.wireDirZ(a2)) * W(s2) + W(model.wireDirZ(a1)) * W(s1));
    return tv;
}

template <typename Real>
void assembleMatrix(BasicModelState<Real>& model) {
    if constexpr (std::is_same_v<Real, double>) {
        assembleMatrixOnThreads(model, model.threadCount);
    } else {
        assembleMatrix(model, nullptr);
    }
}

template <typename Real>
void assembleMatrix(BasicModelState<Real>& model, IntegralTally* tally) {
    using W = Wide<Real>;
    BasicImpedanceMatrix<Real>& z = model.impedanceMatrix;
    const int count = model.pulseCount;

    clearMatrix(z, count);

    CellIntegrals<Real> cells(count);
    IntegralSource<Real> integrals(model);
    const std::complex<double> permittivity =
        model.environment == 3 ? groundPermittivity(model) : std::complex<double>(1.0);
    // The source intervals of every column and pass, formed once.
    std::vector<ColumnSources<Real>> sources[2];
    for (int pass = 1; pass <= 2; ++pass) {
        if (pass == 2 && model.environment == 1) break;
        std::vector<ColumnSources<Real>>& of = sources[pass - 1];
        of.reserve(static_cast<size_t>(count) + 1);
        of.emplace_back();
        for (int n = 1; n <= count; ++n)
            of.push_back(
                columnSources(model, n, sourcePulseOf(model, n), static_cast<Real>(3 - 2 * pass)));
    }
    for (int m = 1; m <= count; ++m) {
        // Observation pulse: its testing vector depends on m alone.
        const BasicTestingVector<Real> tv = testingVector(model, m);
        const RowObservation<Real> obs = rowObservation(model, m);
        const bool mOnOneWire = model.pulseWire(m, 1) == model.pulseWire(m, 2);
        for (int n = 1; n <= count; ++n) {
            // Source pulse.
            SourcePulse<Real> sp;
            sp.b1 = static_cast<int16_t>(std::abs(model.pulseWire(n, 1)));
            sp.b2 = static_cast<int16_t>(std::abs(model.pulseWire(n, 2)));
            sp.g1 = signOf(static_cast<Real>(model.pulseWire(n, 1)));
            sp.g2 = signOf(static_cast<Real>(model.pulseWire(n, 2)));
            const bool nGround = isGroundPulse(model, n);

            const int passes = model.environment == 3 ? 2 : model.environment;
            for (int pass = 1; pass <= passes; ++pass) {
                const Real sigma = static_cast<Real>(3 - 2 * pass);
                if (nGround) {
                    // The image half is already part of a ground pulse.
                    if (pass == 2) continue;
                    sp.q1 = sp.g1;
                    sp.q2 = sp.g2;
                }
                const ColumnSources<Real>& columnParts = sources[pass - 1][static_cast<size_t>(n)];
                if (pass == 2 && model.environment == 3) {
                    const ImageWeights<Real> w = imageWeights(model, m, n, tv, permittivity);
                    const EntryPart<Real> part =
                        passContribution(model, m, n, obs, tv, sp, columnParts, pass, sigma, tally,
                                         cells, integrals, &w.across);
                    addWeightedImage(z, m, n, part, w);
                    continue;
                }
                // An entry with a non-zero real part was filled by a copy
                // (-0.0 compares equal to zero).
                if (pass != 1 || z.re(m, n) == Real(0)) {
                    const EntryPart<Real> part =
                        passContribution(model, m, n, obs, tv, sp, columnParts, pass, sigma, tally,
                                         cells, integrals);
                    z.re(m, n) =
                        S((W(part.vectorRe) + W(part.scalarRe)) * W(sigma) + W(z.re(m, n)));
                    z.im(m, n) =
                        S((W(part.vectorIm) + W(part.scalarIm)) * W(sigma) + W(z.im(m, n)));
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

namespace {

// The copy rules of the assembly, by structure alone: which entries of pass
// 1 are filled by a copy before their turn comes, in the order in which the
// assembly meets them, one bit per entry.
class CopiedEntries {
public:
    explicit CopiedEntries(int n) : n_(static_cast<size_t>(n)), bits_((n_ * n_ + 63) / 64, 0) {}
    bool operator()(int m, int n) const {
        const size_t i = index(m, n);
        return (bits_[i / 64] >> (i % 64)) & 1u;
    }
    void set(int m, int n) {
        const size_t i = index(m, n);
        bits_[i / 64] |= uint64_t{1} << (i % 64);
    }

private:
    size_t index(int m, int n) const {
        return static_cast<size_t>(m - 1) + n_ * static_cast<size_t>(n - 1);
    }
    size_t n_;
    std::vector<uint64_t> bits_;
};

// The pulses the copy rules read: the wire a pulse lies on wholly (0 when
// its halves lie on different wires), and whether the next pulse's second
// half lies on the same wire.
struct CopyRulePulses {
    std::vector<int> wholeWire;
    std::vector<char> nextOnSameWire;
};

template <typename Real>
CopyRulePulses copyRulePulses(const BasicModelState<Real>& model) {
    const int count = model.pulseCount;
    CopyRulePulses p;
    p.wholeWire.assign(static_cast<size_t>(count) + 2, 0);
    p.nextOnSameWire.assign(static_cast<size_t>(count) + 2, 0);
    for (int n = 1; n <= count; ++n) {
        if (model.pulseWire(n, 1) == model.pulseWire(n, 2))
            p.wholeWire[static_cast<size_t>(n)] = std::abs(model.pulseWire(n, 1));
        p.nextOnSameWire[static_cast<size_t>(n)] =
            n + 1 <= count && model.pulseWire(n + 1, 2) == model.pulseWire(n, 2);
    }
    return p;
}

// The copies of entry (m, n) in pass 1, as the written order makes them:
// across the diagonal, and along it to (m + 1, n + 1). `copy` is called with
// the target of each.
template <typename Copy>
void forEachCopy(const CopyRulePulses& p, int count, int m, int n, Copy&& copy) {
    const int wn = p.wholeWire[static_cast<size_t>(n)];
    if (n < m || wn == 0 || wn != p.wholeWire[static_cast<size_t>(m)]) return;
    if (n != m) copy(n, m);
    if (p.nextOnSameWire[static_cast<size_t>(n)] && m + 1 <= count) copy(m + 1, n + 1);
}

// What one thread needs to evaluate entries: its own memo and charge-cell
// integrals (both hand back the bits an evaluation gives).
// The integrals of one column and pass gathered before they are
// evaluated: each request's value, the six of each row (by request), and
// the 2-point intervals by source interval.
struct ColumnRequests {
    // At most six requests a row, for every row of the column: sized once
    // for the structure, filled from the start at each column.
    std::vector<BasicPotential<double>> values;
    // The intervals over one source interval gathered from a few rows (at
    // most two a row): each placement's offsets, coordinate scale,
    // observation point (with its largest coordinate) and request, and
    // whether it takes the 2-point rule, with its |A|^2; then the 2-point
    // ones, which share their plan (taken from the first of them; the
    // others differ from it only in the offset A), by offset, squared
    // offset and request.
    static constexpr int kRows = 16;
    static constexpr int kRoom = 2 * kRows;
    // The rows of the block being gathered and the six requests of each.
    int rows[kRows];
    int rowValues[kRows][6];
    struct SourceRequests {
        int count = 0;
        double ax[kRoom], ay[kRoom], az[kRoom], bx[kRoom], by[kRoom], bz[kRoom];
        int16_t scale[kRoom];
        const BasicObservationPoint<double>* at[kRoom];
        double largest[kRoom];
        int request[kRoom];
        bool twoPoint[kRoom];
        double offsetSquared[kRoom];
        bool planned = false;
        BasicIntegralPlan<double> plan;
        int pending = 0;
        double ax2[kRoom], ay2[kRoom], az2[kRoom], offsetSquared2[kRoom];
        int request2[kRoom];
        BasicPotential<double> result[kRoom];
    };
    SourceRequests bySource[4];
};

template <typename Real>
struct EntryWorker {
    explicit EntryWorker(const BasicModelState<Real>& model)
        : cells(model.pulseCount), integrals(model) {}
    CellIntegrals<Real> cells;
    IntegralSource<Real> integrals;
    ColumnRequests requests;  // the precise arithmetic's columns
};

// The rows' fixed parts, once for the whole matrix.
template <typename Real>
struct RowParts {
    std::vector<BasicTestingVector<Real>> tv;
    std::vector<RowObservation<Real>> obs;
    std::complex<double> permittivity = 1.0;  // of a real ground
};

// Pass `pass` of entry (m, n) added to it as the written assembly adds it.
template <typename Real>
void addPass(BasicModelState<Real>& model, const RowParts<Real>& rows, int m, int n, int pass,
             EntryWorker<Real>& worker) {
    using W = Wide<Real>;
    const SourcePulse<Real> sp = sourcePulseOf(model, n);
    const Real sigma = static_cast<Real>(3 - 2 * pass);
    const ColumnSources<Real> sources = columnSources(model, n, sp, sigma);
    BasicImpedanceMatrix<Real>& z = model.impedanceMatrix;
    if (pass == 2 && model.environment == 3) {
        const ImageWeights<Real> w =
            imageWeights(model, m, n, rows.tv[static_cast<size_t>(m)], rows.permittivity);
        const EntryPart<Real> part = passContribution(
            model, m, n, rows.obs[static_cast<size_t>(m)], rows.tv[static_cast<size_t>(m)], sp,
            sources, pass, sigma, nullptr, worker.cells, worker.integrals, &w.across);
        addWeightedImage(z, m, n, part, w);
        return;
    }
    const EntryPart<Real> part = passContribution(
        model, m, n, rows.obs[static_cast<size_t>(m)], rows.tv[static_cast<size_t>(m)], sp, sources,
        pass, sigma, nullptr, worker.cells, worker.integrals);
    z.re(m, n) = S((W(part.vectorRe) + W(part.scalarRe)) * W(sigma) + W(z.re(m, n)));
    z.im(m, n) = S((W(part.vectorIm) + W(part.scalarIm)) * W(sigma) + W(z.im(m, n)));
}

// Pass `pass` of the entries (m, n) of column n whose rows `wanted(m)`
// accepts, in the precise arithmetic: every entry's bits those of addPass.
// The integrals that addPass takes row by row are gathered first, in the
// same order and with the same charge cells reused from the row before;
// the ones that take the 2-point rule are then evaluated together, two
// intervals a vector (integrateTwoPointPlans), the others one by one as
// addPass evaluates them; then each entry is formed from its six and added
// to the entry of z (the model's matrix, or the image pass's own).
template <typename Wanted>
void addColumnPass(BasicModelState<double>& model, const RowParts<double>& rows, int n, int pass,
                   EntryWorker<double>& worker, Wanted&& wanted, BasicImpedanceMatrix<double>& z) {
    ColumnRequests& q = worker.requests;
    const size_t mostRequests = 6 * (static_cast<size_t>(model.pulseCount) + 1);
    if (q.values.size() < mostRequests) q.values.resize(mostRequests);
    BasicPotential<double>* const values = q.values.data();
    int requests = 0;
    const SourcePulse<double> sp = sourcePulseOf(model, n);
    const double sigma = static_cast<double>(3 - 2 * pass);
    const bool sourceOnOneWire = model.pulseWire(n, 1) == model.pulseWire(n, 2);
    const ColumnSources<double> sources = columnSources(model, n, sp, sigma);
    // The source intervals by number: the halves from the observation
    // pulse's centre (0, 1), the charge cells of halves 2 and 1 (2, 3).
    const BasicSourceInterval<double>* const source[4] = {&sources.halfTwo, &sources.halfOne,
                                                          &sources.cellTwo, &sources.cellOne};
    for (ColumnRequests::SourceRequests& group : q.bySource) group.planned = false;
    auto request = [&](const BasicObservationPoint<double>& at, double largest, int which) {
        const int index = requests++;
        values[index] = BasicPotential<double>{};
        const BasicIntervalOffsets<double> placed = intervalOffsets(at, largest, *source[which]);
        ColumnRequests::SourceRequests& group = q.bySource[which];
        const int i = group.count++;
        group.ax[i] = placed.ax;
        group.ay[i] = placed.ay;
        group.az[i] = placed.az;
        group.bx[i] = placed.bx;
        group.by[i] = placed.by;
        group.bz[i] = placed.bz;
        group.scale[i] = placed.scaleExponent;
        group.at[i] = &at;
        group.largest[i] = largest;
        group.request[i] = index;
        return index;
    };
    // The charge cells of each half: the last one requested, by the
    // observation position it was taken at.
    double lastObservation[2] = {-1.0, -1.0};
    int lastValue[2] = {-1, -1};
    auto cell = [&](const BasicObservationPoint<double>& at, double largest, int half) {
        const int h = half - 1;
        if (lastObservation[h] == at.position) return lastValue[h];
        lastValue[h] = request(at, largest, half == 2 ? 2 : 3);
        lastObservation[h] = at.position;
        return lastValue[h];
    };

    // A few rows at a time, so that what they gather stays in the cache:
    // every row's integrals requested (the charge cells of the row before
    // reused), the 2-point ones evaluated together, then the entries formed.
    constexpr int kRowsAtATime = ColumnRequests::kRows;
    const int count = model.pulseCount;
    for (int firstRow = 1; firstRow <= count; firstRow += kRowsAtATime) {
        const int lastRow = std::min(count, firstRow + kRowsAtATime - 1);
        int rowCount = 0;
        for (ColumnRequests::SourceRequests& group : q.bySource) group.count = group.pending = 0;
        for (int m = firstRow; m <= lastRow; ++m) {
            if (!wanted(m)) continue;
            q.rows[rowCount] = m;
            const RowObservation<double>& obs = rows.obs[static_cast<size_t>(m)];
            int psi2, psi1;
            if (pass == 1 && sourceOnOneWire && n == m) {
                psi2 = request(obs.centre, obs.centreLargest, 0);
                psi1 = psi2;
            } else {
                psi2 = request(obs.centre, obs.centreLargest, 0);
                psi1 = request(obs.centre, obs.centreLargest, 1);
            }
            const int psiMP = cell(obs.nearEnd, obs.nearEndLargest, 2);
            const int psiPP = cell(obs.farEnd, obs.farEndLargest, 2);
            const int psiMM = cell(obs.nearEnd, obs.nearEndLargest, 1);
            const int psiPM = cell(obs.farEnd, obs.farEndLargest, 1);
            int* const v = q.rowValues[rowCount++];
            v[0] = psi2;
            v[1] = psi1;
            v[2] = psiMP;
            v[3] = psiPP;
            v[4] = psiMM;
            v[5] = psiPM;
        }
        for (int which = 0; which < 4; ++which) {
            ColumnRequests::SourceRequests& group = q.bySource[which];
            twoPointRules(model, *source[which], group.ax, group.ay, group.az, group.bx, group.by,
                          group.bz, group.scale, group.count, group.twoPoint, group.offsetSquared);
            for (int i = 0; i < group.count; ++i) {
                const int k = group.pending;
                if (group.twoPoint[i] && group.planned) {
                    group.ax2[k] = group.ax[i];
                    group.ay2[k] = group.ay[i];
                    group.az2[k] = group.az[i];
                    group.offsetSquared2[k] = group.offsetSquared[i];
                    group.request2[k] = group.request[i];
                    ++group.pending;
                    continue;
                }
                // Placed again whole: the first 2-point interval, which
                // gives the group its plan, and every other one.
                const BasicIntervalPlacement<double> at =
                    placeInterval(*group.at[i], group.largest[i], *source[which]);
                const BasicIntervalRule<double> rule = intervalRule(model, at);
                if (rule.firstEntry == 1) {
                    group.plan = finishPlan(model, at, rule);
                    group.planned = true;
                    group.ax2[k] = at.ax;
                    group.ay2[k] = at.ay;
                    group.az2[k] = at.az;
                    group.offsetSquared2[k] = rule.offsetSquared;
                    group.request2[k] = group.request[i];
                    ++group.pending;
                } else {
                    values[group.request[i]] = worker.integrals.integrate(model, at, rule);
                }
            }
            integrateTwoPointOffsets(model, group.plan, group.ax2, group.ay2, group.az2,
                                     group.offsetSquared2, group.pending, group.result);
            for (int i = 0; i < group.pending; ++i) values[group.request2[i]] = group.result[i];
        }

        for (int r = 0; r < rowCount; ++r) {
            const int m = q.rows[r];
            const int* v = q.rowValues[r];
            auto value = [&](int i) -> const BasicPotential<double>& { return values[v[i]]; };
            const BasicTestingVector<double>& tv = rows.tv[static_cast<size_t>(m)];
            if (pass == 2 && model.environment == 3) {
                const ImageWeights<double> w = imageWeights(model, m, n, tv, rows.permittivity);
                const EntryPart<double> part =
                    entryPartOf(model, tv, sp, sigma, value(0), value(1), value(2), value(3),
                                value(4), value(5), &w.across);
                addWeightedImage(z, m, n, part, w);
                continue;
            }
            const EntryPart<double> part =
                entryPartOf(model, tv, sp, sigma, value(0), value(1), value(2), value(3), value(4),
                            value(5), static_cast<const BasicPoint3<double>*>(nullptr));
            z.re(m, n) = (part.vectorRe + part.scalarRe) * sigma + z.re(m, n);
            z.im(m, n) = (part.vectorIm + part.scalarIm) * sigma + z.im(m, n);
        }
    }
}

// The workers of one fill, one for each participant of its steps, made by
// the participant when it first takes part and kept for the next step.
template <typename Real>
using EntryWorkers = std::vector<std::unique_ptr<EntryWorker<Real>>>;

// Runs work(worker, t) for every task t = 1 .. tasks (a column of one pass),
// the tasks handed out one at a time to as many threads as there are
// workers, participant p with workers[p]; task t is done by one thread, its
// rows in order.
template <typename Real, typename Work>
void forEachTask(const BasicModelState<Real>& model, int tasks, EntryWorkers<Real>& workers,
                 Work&& work) {
    std::atomic<int> next{1};
    runOnThreads(static_cast<int>(workers.size()), [&](int participant) {
        int t = next.fetch_add(1);
        // A participant that comes when every task is taken leaves at once.
        if (t > tasks) return;
        std::unique_ptr<EntryWorker<Real>>& worker = workers[static_cast<size_t>(participant)];
        if (!worker) worker = std::make_unique<EntryWorker<Real>>(model);
        for (; t <= tasks; t = next.fetch_add(1)) work(*worker, t);
    });
}

}  // namespace

namespace {

// 1 + pulses^2 / entriesEach, within `threads` and `pulses` (at least 1).
int threadsForEntries(int pulses, int threads, long entriesEach) {
    const long worthwhile = 1 + static_cast<long>(pulses) * pulses / entriesEach;
    return static_cast<int>(
        std::max<long>(1, std::min<long>({long{threads}, long{pulses}, worthwhile})));
}

}  // namespace

int fillThreadCount(int pulses, int threads) {
    if (threads <= 1 || pulses <= 1) return 1;
    // A thread of the team is worth its share for every 512 entries (about a
    // quarter of a millisecond of evaluation over ground, against some tens
    // of microseconds to wake it and make its worker), one still to be
    // started for every 1024: on a virtual machine a start takes 40 to 250
    // us while the others start too, and eleven threads at the 72 pulses of
    // bench/ground72 came up when the fill was nearly done (0.1 to 0.2 ms
    // longer than six). So a fill takes the threads the team has, up to the
    // first figure, or up to the second if it has fewer; and never more than
    // the processors free now (a 72-pulse fill on six threads with twelve of
    // fifteen processors busy took twice as long as on three).
    return std::min({threadsForEntries(pulses, threads, 512),
                     std::max(threadsForEntries(pulses, threads, 1024), teamThreadsStarted() + 1),
                     freeProcessors()});
}

int fillThreadsToStart(int pulses, int threads, long fills) {
    if (threads <= 1 || pulses <= 1) return 1;
    return std::min(threadsForEntries(pulses, threads, fills > 1 ? 512 : 1024), freeProcessors());
}

namespace {

// Column n of the precise matrix z set to `value` in every entry.
void setColumn(BasicImpedanceMatrix<double>& z, int n, double value) {
    const size_t order = static_cast<size_t>(z.order());
    double* column = z.pairs() + 2 * order * static_cast<size_t>(n - 1);
    std::fill(column, column + 2 * order, value);
}

}  // namespace

template <typename Real>
void assembleMatrixOnThreads(BasicModelState<Real>& model, int threads, int imageAlongsidePulses) {
    const int count = model.pulseCount;
    BasicImpedanceMatrix<Real>& z = model.impedanceMatrix;
    // The precise matrix's columns are cleared by the first pass's tasks,
    // each its own, on the threads.
    if constexpr (std::is_same_v<Real, double>) {
        z.resizeUnset(count);
    } else {
        clearMatrix(z, count);
    }
    if (count < 1) return;

    RowParts<Real> rows;
    rows.tv.resize(static_cast<size_t>(count) + 1);
    rows.obs.resize(static_cast<size_t>(count) + 1);
    for (int m = 1; m <= count; ++m) {
        rows.tv[static_cast<size_t>(m)] = testingVector(model, m);
        rows.obs[static_cast<size_t>(m)] = rowObservation(model, m);
    }

    // 1. Which entries the written order fills by a copy before their turn.
    const CopyRulePulses pulses = copyRulePulses(model);
    CopiedEntries copied(count);
    for (int m = 1; m <= count; ++m)
        for (int n = 1; n <= count; ++n)
            forEachCopy(pulses, count, m, n, [&](int r, int c) { copied.set(r, c); });

    // 2. Pass 1 of every other entry, column by column on the threads; in
    // the precise arithmetic over ground, the image pass of every column too,
    // in a matrix of its own (where the structure is small enough to have
    // one: then the threads are not held between the passes).
    const bool overGround = model.environment == 2 || model.environment == 3;
    if (model.environment == 3) rows.permittivity = groundPermittivity(model);
    const bool imageAlongside =
        std::is_same_v<Real, double> && overGround && count <= imageAlongsidePulses;
    // Every entry of the image's matrix -0.0 (set by the image pass's task of
    // its column), which adds nothing to any value, -0.0 included: each entry
    // then holds its image part with the bits the written order adds.
    BasicImpedanceMatrix<double> image;
    if (imageAlongside) image.resizeUnset(count);
    // The fill's thread count, fixed for both passes (the team may grow
    // meanwhile).
    EntryWorkers<Real> workers(static_cast<size_t>(fillThreadCount(count, threads)));
    workers[0] = std::make_unique<EntryWorker<Real>>(model);
    EntryWorker<Real>& worker = *workers[0];
    // The image pass of column n, into `into`.
    auto imageColumn = [&](EntryWorker<Real>& w, int n, auto& into) {
        if (isGroundPulse(model, n)) return;
        if constexpr (std::is_same_v<Real, double>) {
            addColumnPass(
                model, rows, n, 2, w, [](int) { return true; }, into);
        } else {
            for (int m = 1; m <= count; ++m) addPass(model, rows, m, n, 2, w);
        }
    };
    forEachTask(model, imageAlongside ? 2 * count : count, workers,
                [&](EntryWorker<Real>& w, int t) {
                    if (t > count) {
                        if constexpr (std::is_same_v<Real, double>) {
                            setColumn(image, t - count, -0.0);
                            imageColumn(w, t - count, image);
                        }
                        return;
                    }
                    const int n = t;
                    if constexpr (std::is_same_v<Real, double>) {
                        setColumn(z, n, 0.0);
                        addColumnPass(
                            model, rows, n, 1, w, [&](int m) { return !copied(m, n); }, z);
                    } else {
                        for (int m = 1; m <= count; ++m)
                            if (!copied(m, n)) addPass(model, rows, m, n, 1, w);
                    }
                });

    // 3. The copies in the written order; an entry whose copied real part is
    // zero is evaluated at its turn, as the written order evaluates it.
    for (int m = 1; m <= count; ++m)
        for (int n = 1; n <= count; ++n) {
            if (copied(m, n) && z.re(m, n) == Real(0)) addPass(model, rows, m, n, 1, worker);
            forEachCopy(pulses, count, m, n, [&](int r, int c) {
                z.re(r, c) = z.re(m, n);
                z.im(r, c) = z.im(m, n);
            });
        }

    // 4. Over ground, the image pass of every entry whose source pulse is
    // not a ground pulse, added last as it is in the written order; over a
    // real ground weighted by the reflection coefficients.
    if (imageAlongside) {
        if constexpr (std::is_same_v<Real, double>) {
            double* to = z.pairs();
            const double* from = image.pairs();
            for (size_t k = 0; k < 2 * static_cast<size_t>(count) * count; ++k)
                to[k] = to[k] + from[k];
        }
    } else if (overGround) {
        forEachTask(model, count, workers,
                    [&](EntryWorker<Real>& w, int n) { imageColumn(w, n, z); });
    }
}

template BasicTestingVector<float> testingVector(const BasicModelState<float>&, int);
template BasicTestingVector<double> testingVector(const BasicModelState<double>&, int);
template void assembleMatrix(BasicModelState<float>&);
template void assembleMatrix(BasicModelState<double>&);
template void assembleMatrix(BasicModelState<float>&, IntegralTally*);
template void assembleMatrix(BasicModelState<double>&, IntegralTally*);
template void assembleMatrixOnThreads(BasicModelState<float>&, int, int);
template void assembleMatrixOnThreads(BasicModelState<double>&, int, int);

}  // namespace zantrix
