#include "farfield/far_field.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <optional>
#include <vector>

#include "core/arithmetic.h"
#include "core/real_ground.h"
#include "core/thread_team.h"
#include "farfield/phase_sincos.h"
#include "farfield/precise_far_field.h"

namespace zantrix {

namespace {

struct Accumulator {
    float re = 0.0f;
    float im = 0.0f;
};

using Term = FarFieldPlan::Term;
using Layout = FarFieldPlan::Layout;

constexpr uint32_t kMinusZero = 0x80000000u;

bool isFiniteFloat(float v) { return (floatBits(v) & 0x7F800000u) != 0x7F800000u; }

// True when every one of the first `count` values is finite. The exponent
// field plus one carries into the sign bit only when it is all ones.
bool allFinite(const float* t, int count) {
    uint32_t carries = 0;
    for (int i = 0; i < count; ++i) carries |= (floatBits(t[i]) & 0x7F800000u) + 0x00800000u;
    return (carries & 0x80000000u) == 0;
}

// One term of a sum as written: sum = S(((d t) w) g + sum) for the x and y
// components, S((d t) w + sum) for z, which the image does not turn.
template <bool kImaged>
float addTerm(float d, float t, float w, float g, float sum) {
    if constexpr (kImaged) return S(((X(d) * X(t)) * X(w)) * X(g) + X(sum));
    return S((X(d) * X(t)) * X(w) + X(sum));
}

// A zero direction component with a finite field value t makes the term a
// zero. A zero added to a non-zero float, an infinity or a NaN leaves it as
// it is (the NaN the same quiet NaN), and +0 plus a zero of either sign is
// +0: so the sum changes only when it is -0 (to +0 if the term is +0). Such
// a term is therefore evaluated only when t is not finite or the sum is -0.
bool zeroTermChangesNothing(float t, float sum) {
    return isFiniteFloat(t) && floatBits(sum) != kMinusZero;
}

// The field values of the elements of a pass, in each direction of a group.
template <int G>
struct FieldValues {
    float re[G][FarFieldPlan::kMaxElements];
    float im[G][FarFieldPlan::kMaxElements];
    bool reFinite[G];  // every real value of that direction is finite
    bool imFinite[G];
};

// Adds the terms of one component over the elements of a pass, in element
// order, to the real and the imaginary sum of each direction of the group:
// 2 G chains of additions that run side by side. In a component without a
// general term, a finite field value leaves a sum that is not -0 unchanged,
// and then the sum does not become -0: the whole pass changes nothing.
template <bool kImaged, int G>
void addComponent(const FarFieldPlan::Pass& pass, int c, const FieldValues<G>& t,
                  Accumulator* sum) {
    const int count = pass.elementCount;
    const float* d = pass.dir[c];
    const float* w = pass.weight;
    const Term* term = pass.term[c];
    const float g = pass.imageSign;
    float re[G], im[G];
    for (int q = 0; q < G; ++q) re[q] = sum[q].re, im[q] = sum[q].im;
    switch (pass.layout[c]) {
        case Layout::kAllGeneral:
            for (int i = 0; i < count; ++i) {
                for (int q = 0; q < G; ++q) {
                    re[q] = addTerm<kImaged>(d[i], t.re[q][i], w[i], g, re[q]);
                    im[q] = addTerm<kImaged>(d[i], t.im[q][i], w[i], g, im[q]);
                }
            }
            break;
        case Layout::kNoGeneral: {
            bool changesNothing = true;
            for (int q = 0; q < G; ++q) {
                changesNothing = changesNothing && t.reFinite[q] && t.imFinite[q] &&
                                 floatBits(re[q]) != kMinusZero && floatBits(im[q]) != kMinusZero;
            }
            if (changesNothing) break;
        }
            [[fallthrough]];
        case Layout::kMixed:
            for (int i = 0; i < count; ++i) {
                if (term[i] == Term::kNone) continue;
                const bool zero = term[i] == Term::kZero;
                for (int q = 0; q < G; ++q) {
                    if (!(zero && zeroTermChangesNothing(t.re[q][i], re[q]))) {
                        re[q] = addTerm<kImaged>(d[i], t.re[q][i], w[i], g, re[q]);
                    }
                    if (!(zero && zeroTermChangesNothing(t.im[q][i], im[q]))) {
                        im[q] = addTerm<kImaged>(d[i], t.im[q][i], w[i], g, im[q]);
                    }
                }
            }
            break;
    }
    for (int q = 0; q < G; ++q) sum[q].re = re[q], sum[q].im = im[q];
}

// The direction vectors of one direction.
struct Direction {
    float tx, ty, tz;  // theta unit vector
    float fx, fy;      // phi unit vector (no z part)
    float rx, ry, rz;  // radial unit vector
};

Direction directionOf(float degToRad, float theta, float phi) {
    const float phiR = S(X(degToRad) * X(phi));
    const float thetaR = S(X(theta) * X(degToRad));
    const float sp = sinF(phiR);
    const float cp = cosF(phiR);
    const float st = sinF(thetaR);
    const float ct = cosF(thetaR);
    Direction d;
    d.tx = S(X(cp) * X(ct));
    d.ty = S(X(sp) * X(ct));
    d.tz = S(-X(st));
    d.fx = S(-X(sp));
    d.fy = cp;
    d.rx = S(X(st) * X(cp));
    d.ry = S(X(sp) * X(st));
    d.rz = ct;
    return d;
}

// The far fields of a group of G directions. Each direction's sums take
// their terms in the same order as alone; the directions are independent,
// and evaluating several together lets their chains of additions overlap.
template <int G>
void farFieldsOfGroup(const FarFieldPlan& plan, const float* theta, const float* phi,
                      FarField* field) {
    using Plan = FarFieldPlan;
    const float k = plan.waveNumber;
    Direction dir[G];
    for (int q = 0; q < G; ++q) dir[q] = directionOf(plan.degToRad, theta[q], phi[q]);

    // Far-field sum: the structure itself, and over ground its image. Each
    // of the six sums takes its terms in pulse and element order; the sums
    // are independent of each other, so each is run over a whole pass at a
    // time from the field values of the pass's elements.
    Accumulator ax[G], ay[G], az[G];
    FieldValues<G> t;
    for (int passNumber = 1; passNumber <= plan.passCount; ++passNumber) {
        const Plan::Pass& pass = plan.passes[passNumber == 1 ? 0 : 1];
        const float g = pass.imageSign;
        for (int q = 0; q < G; ++q) {
            const float rx = dir[q].rx, ry = dir[q].ry, rz = dir[q].rz;

            // The element factor depends on the direction only through u,
            // which is fixed by the element's wire, its weight and the pass.
            float factor[Plan::kMaxFactors];
            for (int f = 0; f < pass.factorCount; ++f) {
                const float dx = pass.factorDir[Plan::kX][f];
                const float dy = pass.factorDir[Plan::kY][f];
                const float dz = pass.factorDir[Plan::kZ][f];
                const float w = pass.factorWeight[f];
                const float u =
                    S(-(((X(dx) * X(rx) + X(dy) * X(ry)) + (X(dz) * X(g)) * X(rz)) * X(w)));
                factor[f] = elementFactor(u, pass.factorHalfLength[f]);
            }

            // Phases at the pulses' phase points, and their sines and cosines.
            float psi[kMaxPulses], spsi[kMaxPulses], cpsi[kMaxPulses];
            for (int n = 0; n < pass.pulseCount; ++n) {
                psi[n] = S(((X(pass.x[n]) * X(rx) + X(pass.y[n]) * X(ry)) +
                            (X(pass.z[n]) * X(g)) * X(rz)) *
                           X(k));
            }
            phaseSinCos(psi, spsi, cpsi, pass.pulseCount);

            // Field values of the elements: the current turned by the phase,
            // times the element factor. Both elements of a pulse share the
            // turned current, held in extended precision as the written
            // expression holds it.
            float* tre = t.re[q];
            float* tim = t.im[q];
            for (int n = 0; n < pass.pulseCount; ++n) {
                const Complex current = pass.current[n];
                const X turnedRe = X(current.re) * X(cpsi[n]) - X(current.im) * X(spsi[n]);
                const X turnedIm = X(current.im) * X(cpsi[n]) + X(current.re) * X(spsi[n]);
                for (int i = pass.firstElement[n]; i < pass.firstElement[n + 1]; ++i) {
                    const X f(factor[pass.factor[i]]);
                    tre[i] = S(turnedRe * f);
                    tim[i] = S(turnedIm * f);
                }
            }
            t.reFinite[q] = allFinite(tre, pass.elementCount);
            t.imFinite[q] = allFinite(tim, pass.elementCount);
        }

        addComponent<true>(pass, Plan::kX, t, ax);
        addComponent<true>(pass, Plan::kY, t, ay);
        addComponent<false>(pass, Plan::kZ, t, az);
    }

    // Field components.
    const float kf = plan.fieldConstant;
    for (int q = 0; q < G; ++q) {
        const float tx = dir[q].tx, ty = dir[q].ty, tz = dir[q].tz;
        const float fx = dir[q].fx, fy = dir[q].fy;
        FarField& out = field[q];
        out.eTheta.re =
            S(((X(tx) * X(ax[q].re) + X(ty) * X(ay[q].re)) + X(tz) * X(az[q].re)) * X(kf));
        out.eTheta.im =
            S(((X(ax[q].im) * X(tx) + X(ay[q].im) * X(ty)) + X(az[q].im) * X(tz)) * X(kf));
        out.ePhi.re = S((X(fx) * X(ax[q].re) + X(fy) * X(ay[q].re)) * X(kf));
        out.ePhi.im = S((X(ax[q].im) * X(fx) + X(ay[q].im) * X(fy)) * X(kf));
    }
}

}  // namespace

template <typename Real>
Real elementFactor(Real u, Real a) {
    using W = Wide<Real>;
    if (std::fabs(u) <= lit<Real>(ZK(1.0E-7))) {
        return S((W(ZK(2.0)) - ((W(u) * W(u)) * W(a)) * W(a) / W(ZK(3.0))) * W(a));
    }
    const Real ua = S(W(u) * W(a));
    return S((W(ZK(2.0)) * W(sinOf(ua))) / W(u));
}

template float elementFactor(float, float);
template double elementFactor(double, double);

FarFieldPlan::FarFieldPlan(const ModelState& model)
    : waveNumber(model.waveNumber),
      degToRad(model.degToRad),
      fieldConstant(model.fieldConstant),
      passCount(model.environment) {
    if (model.pulseCount > kMaxPulses) tableIndexFault("pulse", model.pulseCount, kMaxPulses);
    const float k = model.waveNumber;
    for (int p = 0; p < 2; ++p) {
        Pass& pass = passes[p];
        pass.imageSign = p == 0 ? 1.0f : -1.0f;

        // Element factors: one per wire and weight, numbered as first used.
        int16_t factorOf[kMaxWires + 1][3];
        for (auto& row : factorOf) row[0] = row[1] = row[2] = -1;
        auto factor = [&](int v, float w) {
            const int slot = w == 1.0f ? 2 : (w > 0.0f ? 1 : 0);
            if (factorOf[v][slot] < 0) {
                const int f = pass.factorCount++;
                pass.factorDir[kX][f] = model.wireDirX(v);
                pass.factorDir[kY][f] = model.wireDirY(v);
                pass.factorDir[kZ][f] = model.wireDirZ(v);
                pass.factorWeight[f] = w;
                const float len = model.segmentLength(v);
                pass.factorHalfLength[f] = S((X(len) * X(k)) / X(2.0f));
                factorOf[v][slot] = static_cast<int16_t>(f);
            }
            return factorOf[v][slot];
        };

        for (int n = 1; n <= model.pulseCount; ++n) {
            const bool ground = isGroundPulse(model, n);
            if (p == 1 && ground) continue;

            // Phase point: the point the pulse is centred on, on wire m.
            const int h1 = model.pulseWire(n, 1);
            const int h2 = model.pulseWire(n, 2);
            const int m = pulseCentreWire(model, n);
            const int j = pulseCentrePoint(model, n);
            const int q = pass.pulseCount++;
            pass.x[q] = model.pointX(j);
            pass.y[q] = model.pointY(j);
            pass.z[q] = model.pointZ(j);
            pass.current[q] = model.pulseCurrent(n);
            pass.firstElement[q] = static_cast<int16_t>(pass.elementCount);

            // Elements: one whole element on wire m for a ground pulse,
            // otherwise half 2 and then half 1, each of weight +-0.5.
            const int elementCount = ground ? 1 : 2;
            for (int e = 0; e < elementCount; ++e) {
                int v;
                float w;
                if (ground) {
                    v = m;
                    w = 1.0f;
                } else {
                    const int half = e == 0 ? h2 : h1;
                    v = half < 0 ? -half : half;
                    w = half > 0 ? 0.5f : -0.5f;
                }
                const int i = pass.elementCount++;
                pass.dir[kX][i] = model.wireDirX(v);
                pass.dir[kY][i] = model.wireDirY(v);
                pass.dir[kZ][i] = model.wireDirZ(v);
                for (int c = kX; c <= kZ; ++c) {
                    pass.term[c][i] = pass.dir[c][i] == 0.0f ? Term::kZero : Term::kGeneral;
                }
                // The horizontal parts of a ground pulse stand with those of
                // its image and are not summed.
                if (ground) pass.term[kX][i] = pass.term[kY][i] = Term::kNone;
                pass.weight[i] = w;
                pass.factor[i] = factor(v, w);
            }
        }
        pass.firstElement[pass.pulseCount] = static_cast<int16_t>(pass.elementCount);

        for (int c = kX; c <= kZ; ++c) {
            bool anyGeneral = false, allGeneral = true;
            for (int i = 0; i < pass.elementCount; ++i) {
                anyGeneral = anyGeneral || pass.term[c][i] == Term::kGeneral;
                allGeneral = allGeneral && pass.term[c][i] == Term::kGeneral;
            }
            pass.layout[c] = allGeneral ? Layout::kAllGeneral
                                        : (anyGeneral ? Layout::kMixed : Layout::kNoGeneral);
        }
    }
}

FarField farFieldAt(const ModelState& model, float theta, float phi) {
    const FarFieldPlan plan(model);
    return farFieldAt(plan, theta, phi);
}

FarField farFieldAt(const FarFieldPlan& plan, float theta, float phi) {
    FarField field;
    farFieldsOfGroup<1>(plan, &theta, &phi, &field);
    return field;
}

void farFieldsAt(const FarFieldPlan& plan, const float* theta, const float* phi, int count,
                 FarField* field) {
    int i = 0;
    for (; i + kFarFieldGroup <= count; i += kFarFieldGroup) {
        farFieldsOfGroup<kFarFieldGroup>(plan, theta + i, phi + i, field + i);
    }
    for (; i < count; ++i) farFieldsOfGroup<1>(plan, theta + i, phi + i, field + i);
}

template <typename Real>
BasicComponentLevel<Real> componentLevel(BasicComplex<Real> e, Real patternNorm, Real degToRad) {
    using W = Wide<Real>;
    BasicComponentLevel<Real> out;
    out.phase = Real(0);

    // Level; a power not above 1.0E-30 is floored and keeps phase 0.
    const Real p = S((W(e.im) * W(e.im) + W(e.re) * W(e.re)) * W(patternNorm));
    if (!(p > lit<Real>(ZK(1.0E-30)))) {
        out.level = Real(kLevelFloor);
        return out;
    }
    out.level = S(W(logOf(p)) * W(ZK(4.343)));

    // Phase. A zero real part puts the field on the imaginary axis.
    if (e.re == Real(0)) {
        out.phase = e.im < Real(0) ? Real(-90) : Real(90);
        return out;
    }
    // A negative real field lies at 180, where the sign correction adds 0.
    if (e.re < Real(0) && e.im == Real(0)) {
        out.phase = Real(180);
        return out;
    }
    const Real quotient = S(W(e.im) / W(e.re));
    Real phase;
    if (std::isinf(quotient)) {
        // Beyond the range of the reals: the arctangent's limit, by the sign.
        phase = quotient > Real(0) ? Real(90) : Real(-90);
    } else {
        const Real angle = atanOf(quotient);
        phase = S(W(angle) / W(degToRad));
    }
    if (e.re < Real(0)) phase = S(W(signOf(e.im)) * W(ZK(180.0)) + W(phase));
    out.phase = phase;
    return out;
}

template BasicComponentLevel<float> componentLevel(BasicComplex<float>, float, float);
template BasicComponentLevel<double> componentLevel(BasicComplex<double>, double, double);

template <typename Real>
BasicFarField<Real> farFieldWritten(const BasicModelState<Real>& model, Real theta, Real phi) {
    using W = Wide<Real>;
    const Real k = model.waveNumber;

    // Direction vectors.
    const Real phiR = S(W(model.degToRad) * W(phi));
    const Real thetaR = S(W(theta) * W(model.degToRad));
    const Real sp = sinOf(phiR);
    const Real cp = cosOf(phiR);
    const Real st = sinOf(thetaR);
    const Real ct = cosOf(thetaR);
    const Real tx = S(W(cp) * W(ct)), ty = S(W(sp) * W(ct)), tz = S(-W(st));
    const Real fx = S(-W(sp)), fy = cp;
    const Real rx = S(W(st) * W(cp)), ry = S(W(sp) * W(st)), rz = ct;

    // Far-field sums over the structure and, over ground, its image. The
    // element factor of a direction and pass depends on the wire and the
    // weight alone: each is evaluated once, when first met.
    // Over a real ground (3) the image's sums are kept apart, in bx, by, bz,
    // to be weighted by the reflection coefficients of the direction.
    const bool realGround = model.environment == 3;
    if (realGround && ct < Real(0)) return BasicFarField<Real>{};
    BasicComplex<Real> ax, ay, az, bx, by, bz;
    const int passes = realGround ? 2 : model.environment;
    for (int pass = 1; pass <= passes; ++pass) {
        const Real g = pass == 1 ? Real(1) : Real(-1);
        BasicComplex<Real>& sx = realGround && pass == 2 ? bx : ax;
        BasicComplex<Real>& sy = realGround && pass == 2 ? by : ay;
        BasicComplex<Real>& sz = realGround && pass == 2 ? bz : az;
        // By wire and slot, 3 v + slot: as many wires as the structure has.
        std::vector<Real> factorOf(3 * (static_cast<size_t>(model.wireCount) + 1));
        std::vector<char> known(factorOf.size(), 0);
        for (int n = 1; n <= model.pulseCount; ++n) {
            const bool ground = isGroundPulse(model, n);
            if (pass != 1 && ground) continue;

            // Phase at the point the pulse is centred on, and the current
            // turned by it.
            const int h1 = model.pulseWire(n, 1);
            const int h2 = model.pulseWire(n, 2);
            const int m = pulseCentreWire(model, n);
            const int j = pulseCentrePoint(model, n);
            const Real psi = S(((W(model.pointX(j)) * W(rx) + W(model.pointY(j)) * W(ry)) +
                                (W(model.pointZ(j)) * W(g)) * W(rz)) *
                               W(k));
            Real spsi, cpsi;
            sinCosOf(psi, spsi, cpsi);
            const BasicComplex<Real> current = model.pulseCurrent(n);
            const W turnedRe = W(current.re) * W(cpsi) - W(current.im) * W(spsi);
            const W turnedIm = W(current.im) * W(cpsi) + W(current.re) * W(spsi);

            // Elements: one whole element on wire m for a ground pulse, whose
            // horizontal parts stand with its image's and are not summed;
            // otherwise half 2, then half 1, of weight +-0.5.
            for (int e = 0; e < (ground ? 1 : 2); ++e) {
                int v = m;
                Real w = Real(1);
                if (!ground) {
                    const int half = e == 0 ? h2 : h1;
                    v = half < 0 ? -half : half;
                    w = half > 0 ? lit<Real>(ZK(0.5)) : lit<Real>(ZK(-0.5));
                }
                const Real dx = model.wireDirX(v), dy = model.wireDirY(v), dz = model.wireDirZ(v);
                const int slot = ground ? 2 : (w > Real(0) ? 1 : 0);
                const size_t at = 3 * static_cast<size_t>(v) + static_cast<size_t>(slot);
                if (!known[at]) {
                    const Real u =
                        S(-(((W(dx) * W(rx) + W(dy) * W(ry)) + (W(dz) * W(g)) * W(rz)) * W(w)));
                    const Real a = S((W(model.segmentLength(v)) * W(k)) / W(ZK(2.0)));
                    factorOf[at] = elementFactor(u, a);
                    known[at] = 1;
                }
                const W f(factorOf[at]);
                const Real tre = S(turnedRe * f);
                const Real tim = S(turnedIm * f);
                if (ground && realGround) {
                    // Over a real ground a ground pulse's element is its half
                    // on the wire and its half in the image: the one summed
                    // with the structure, the other, mirrored, with the image,
                    // which the direction's reflection coefficients weight
                    // (with R_v = 1 and R_h = -1 the two make the whole
                    // element of a perfect ground, its horizontal parts
                    // cancelling).
                    const Real half = lit<Real>(ZK(0.5));
                    const Real hre = S(W(tre) * W(half)), him = S(W(tim) * W(half));
                    ax.re = S(W(dx) * W(hre) + W(ax.re));
                    ax.im = S(W(dx) * W(him) + W(ax.im));
                    ay.re = S(W(dy) * W(hre) + W(ay.re));
                    ay.im = S(W(dy) * W(him) + W(ay.im));
                    az.re = S(W(dz) * W(hre) + W(az.re));
                    az.im = S(W(dz) * W(him) + W(az.im));
                    bx.re = S(W(bx.re) - W(dx) * W(hre));
                    bx.im = S(W(bx.im) - W(dx) * W(him));
                    by.re = S(W(by.re) - W(dy) * W(hre));
                    by.im = S(W(by.im) - W(dy) * W(him));
                    bz.re = S(W(dz) * W(hre) + W(bz.re));
                    bz.im = S(W(dz) * W(him) + W(bz.im));
                    continue;
                }
                if (!ground) {
                    sx.re = S(((W(dx) * W(tre)) * W(w)) * W(g) + W(sx.re));
                    sx.im = S(((W(dx) * W(tim)) * W(w)) * W(g) + W(sx.im));
                    sy.re = S(((W(dy) * W(tre)) * W(w)) * W(g) + W(sy.re));
                    sy.im = S(((W(dy) * W(tim)) * W(w)) * W(g) + W(sy.im));
                }
                sz.re = S((W(dz) * W(tre)) * W(w) + W(sz.re));
                sz.im = S((W(dz) * W(tim)) * W(w) + W(sz.im));
            }
        }
    }

    // Field components.
    const Real kf = model.fieldConstant;
    BasicFarField<Real> out;
    out.eTheta.re = S(((W(tx) * W(ax.re) + W(ty) * W(ay.re)) + W(tz) * W(az.re)) * W(kf));
    out.eTheta.im = S(((W(ax.im) * W(tx) + W(ay.im) * W(ty)) + W(az.im) * W(tz)) * W(kf));
    out.ePhi.re = S((W(fx) * W(ax.re) + W(fy) * W(ay.re)) * W(kf));
    out.ePhi.im = S((W(ax.im) * W(fx) + W(ay.im) * W(fy)) * W(kf));
    if (realGround) {
        // The reflection-coefficient approximation in the far field: the
        // image's E-theta (in the plane of incidence) weighted by R_v, its
        // E-phi (across it) by -R_h, at the incidence angle theta of the
        // direction (a perfect ground's R_v = 1 and R_h = -1 are in the
        // image already). Below the horizon (cos theta < 0) the field is
        // that of the ground's interior, which is not computed: 0.
        const ReflectionCoefficients rc = reflectionCoefficients(
            complexPermittivity(model.ground, double(model.frequencyMhz) * 1e6), double(ct));
        const std::complex<double> imageTheta(
            (double(tx) * bx.re + double(ty) * by.re + double(tz) * bz.re) * double(kf),
            (double(tx) * bx.im + double(ty) * by.im + double(tz) * bz.im) * double(kf));
        const std::complex<double> imagePhi((double(fx) * bx.re + double(fy) * by.re) * double(kf),
                                            (double(fx) * bx.im + double(fy) * by.im) * double(kf));
        const std::complex<double> reflectedTheta = rc.vertical * imageTheta;
        const std::complex<double> reflectedPhi = -rc.horizontal * imagePhi;
        out.eTheta.re = Real(double(out.eTheta.re) + reflectedTheta.real());
        out.eTheta.im = Real(double(out.eTheta.im) + reflectedTheta.imag());
        out.ePhi.re = Real(double(out.ePhi.re) + reflectedPhi.real());
        out.ePhi.im = Real(double(out.ePhi.im) + reflectedPhi.imag());
    }
    return out;
}

template BasicFarField<float> farFieldWritten(const BasicModelState<float>&, float, float);
template BasicFarField<double> farFieldWritten(const BasicModelState<double>&, double, double);

void farFieldsWritten(const PreciseModelState& model, const double* theta, const double* phi,
                      int count, BasicFarField<double>* fields) {
    // A team thread is worth its share for about 2^11 pulse and direction
    // pairs (some tens of microseconds of the gathered plan's evaluation,
    // four directions a vector; against some microseconds to hand a block
    // to a team thread that is awake); over a real ground, evaluated as
    // written, for 2^20.
    const long work = static_cast<long>(count) * (model.pulseCount + 1);
    const long worthwhile = 1 + work / (model.environment == 3 ? 1L << 20 : 1L << 11);
    const long wanted =
        std::min<long>({static_cast<long>(model.threadCount), worthwhile, long{count}});
    const int threads = static_cast<int>(wanted > 1 ? std::min<long>(wanted, freeProcessors()) : 1);
    // Over a real ground the image is weighted in every direction by that
    // direction's reflection coefficients, which the gathered plan does not
    // hold: each direction is then evaluated as written.
    const bool realGround = model.environment == 3;
    std::optional<PreciseFarFieldPlan> plan;
    if (!realGround) plan.emplace(model);
    if (threads <= 1) {
        if (realGround) {
            for (int i = 0; i < count; ++i) fields[i] = farFieldWritten(model, theta[i], phi[i]);
            return;
        }
        PreciseFarFieldPlan::Scratch scratch;
        plan->fields(theta, phi, count, fields, scratch);
        return;
    }
    // Blocks of directions handed out to the threads; each block evaluated
    // as one thread evaluates it (fields, the same bits as field).
    constexpr int kBlock = 16;
    std::atomic<int> next{0};
    auto run = [&] {
        PreciseFarFieldPlan::Scratch scratch;
        for (int first = next.fetch_add(kBlock); first < count; first = next.fetch_add(kBlock)) {
            const int last = std::min(count, first + kBlock);
            if (realGround) {
                for (int i = first; i < last; ++i)
                    fields[i] = farFieldWritten(model, theta[i], phi[i]);
            } else {
                plan->fields(theta + first, phi + first, last - first, fields + first, scratch);
            }
        }
    };
    runOnThreads(threads, [&](int) { run(); });
}

}  // namespace zantrix
