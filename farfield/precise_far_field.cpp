/*
 * Sums the far field of a wire structure from flat lists of pulses, elements and element factors.
 * The plan's constructor copies the model into one pass per image, and the evaluation then only
 * reads these lists, writing its working values to the caller's scratch. Each pass takes the
 * element factors of the direction first, then turns every pulse's current by its phase and adds
 * its elements to three vector sums, which are projected on the theta and phi directions at the
 * end. The scalar and the four-lane evaluation are two copies of the same arithmetic, so a change
 * of grouping or order in one needs the same change in the other.
 */
#include "farfield/precise_far_field.h"

#include <cmath>

#include "core/batch_sincos.h"

// The AVX2 lanes pass 256-bit vectors between always-inlined functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrix {

PreciseFarFieldPlan::PreciseFarFieldPlan(const PreciseModelState& model)
    : waveNumber_(model.waveNumber),
      degToRad_(model.degToRad),
      fieldConstant_(model.fieldConstant) {
    const double k = model.waveNumber;
    // An environment of 1 gives the direct pass alone; 2 adds the image pass with g = -1.
    for (int p = 1; p <= model.environment; ++p) {
        Pass pass;
        pass.g = p == 1 ? 1.0 : -1.0;
        // The factor of a wire and slot (0: weight -0.5, 1: +0.5, 2: the whole
        // element of a ground pulse), by 3 v + slot, once it is first met.
        std::vector<int> factorOf(3 * (static_cast<size_t>(model.wireCount) + 1), -1);
        for (int n = 1; n <= model.pulseCount; ++n) {
            const bool ground = isGroundPulse(model, n);
            // A ground pulse is entered once, in the first pass, as one element of weight 1;
            // entering it in the image pass too would count it twice.
            if (p != 1 && ground) continue;
            const int j = pulseCentrePoint(model, n);
            const BasicComplex<double> current = model.pulseCurrent(n);
            // firstElement is the size of the element list before this pulse adds its own, so the
            // pulse must be pushed ahead of the loop below. A two-element pulse followed by a
            // ground pulse gives the starts 0 and 2, and 3 for the closing entry.
            pass.pulses.push_back(Pulse{model.pointX(j), model.pointY(j), model.pointZ(j) * pass.g,
                                        current.re, current.im,
                                        static_cast<int>(pass.elements.size())});
            const int h1 = model.pulseWire(n, 1);
            const int h2 = model.pulseWire(n, 2);
            // The second half comes before the first. This order fixes the order of summation, and
            // with it the last bits of the field.
            for (int e = 0; e < (ground ? 1 : 2); ++e) {
                int v = pulseCentreWire(model, n);
                double w = 1.0;
                if (!ground) {
                    const int half = e == 0 ? h2 : h1;
                    // The sign of the half's wire number becomes the sign of the weight: -3 means
                    // wire 3 with weight -0.5, which is slot 0 and entry 9 of factorOf.
                    v = half < 0 ? -half : half;
                    w = half > 0 ? 0.5 : -0.5;
                }
                const int slot = ground ? 2 : (w > 0.0 ? 1 : 0);
                // Taken by reference, so that the index assigned below is remembered, and later
                // elements with the same wire and weight share the factor.
                int& index = factorOf[3 * static_cast<size_t>(v) + static_cast<size_t>(slot)];
                if (index < 0) {
                    index = static_cast<int>(pass.factors.size());
                    pass.factors.push_back(Factor{model.wireDirX(v), model.wireDirY(v),
                                                  model.wireDirZ(v) * pass.g, w,
                                                  (model.segmentLength(v) * k) / 2.0});
                }
                // Unlike the factor's, this dz is not multiplied by g: the factor needs the angle
                // between the mirrored wire and the direction, while the sums apply g to the
                // horizontal parts only.
                pass.elements.push_back(Element{model.wireDirX(v), model.wireDirY(v),
                                                model.wireDirZ(v), w, index, ground});
            }
        }
        // The closing entry lets the last pulse find its end in the entry after it. It is present
        // even in a pass without pulses, so size() - 1 is then 0 and not -1.
        pass.pulses.push_back(
            Pulse{0.0, 0.0, 0.0, 0.0, 0.0, static_cast<int>(pass.elements.size())});
        passes_.push_back(std::move(pass));
    }
}

BasicFarField<double> PreciseFarFieldPlan::field(double theta, double phi, Scratch& scratch) const {
    const double k = waveNumber_;

    // Direction vectors.
    const double phiR = degToRad_ * phi;
    const double thetaR = theta * degToRad_;
    const double sp = std::sin(phiR);
    const double cp = std::cos(phiR);
    const double st = std::sin(thetaR);
    const double ct = std::cos(thetaR);
    // t and f are the unit vectors of growing theta and phi, r the one toward the direction. At
    // theta = 90, phi = 0 they are, up to rounding, (0, 0, -1), (0, 1, 0) and (1, 0, 0).
    const double tx = cp * ct, ty = sp * ct, tz = -st;
    const double fx = -sp, fy = cp;
    const double rx = st * cp, ry = sp * st, rz = ct;

    BasicComplex<double> ax, ay, az;
    for (const Pass& pass : passes_) {
        const double g = pass.g;
        const int pulses = static_cast<int>(pass.pulses.size()) - 1;
        const int factors = static_cast<int>(pass.factors.size());

        // The element factors of the direction: the series form near u = 0,
        // otherwise 2 sin(u a) / u with the sines of all products together.
        scratch.angle.resize(static_cast<size_t>(pulses > factors ? pulses : factors));
        // These arrays serve twice, first for the factors and then for the pulses, hence the
        // larger of the two sizes.
        scratch.sine.resize(scratch.angle.size());
        scratch.cosine.resize(scratch.angle.size());
        scratch.factor.resize(static_cast<size_t>(factors));
        for (int i = 0; i < factors; ++i) {
            const Factor& f = pass.factors[static_cast<size_t>(i)];
            const double u = -(((f.dx * rx + f.dy * ry) + f.dz * rz) * f.weight);
            // Holds u for now; the loop after the batch call replaces it by the factor itself.
            scratch.factor[static_cast<size_t>(i)] = u;
            scratch.angle[static_cast<size_t>(i)] = u * f.a;
        }
        sinCosBatch(scratch.angle.data(), scratch.sine.data(), scratch.cosine.data(), factors);
        for (int i = 0; i < factors; ++i) {
            const double u = scratch.factor[static_cast<size_t>(i)];
            const double a = pass.factors[static_cast<size_t>(i)].a;
            // The closed form would be 0 / 0 at u = 0. The series 2a - u^2 a^3 / 3 gives 2a there,
            // which is the wave number times the segment length.
            scratch.factor[static_cast<size_t>(i)] =
                std::fabs(u) <= 1.0E-7 ? (2.0 - ((u * u) * a) * a / 3.0) * a
                                       : (2.0 * scratch.sine[static_cast<size_t>(i)]) / u;
        }

        // The phases at the pulses' phase points, and their sines and cosines.
        for (int n = 0; n < pulses; ++n) {
            const Pulse& q = pass.pulses[static_cast<size_t>(n)];
            scratch.angle[static_cast<size_t>(n)] = ((q.x * rx + q.y * ry) + q.zg * rz) * k;
        }
        // Overwrites the sines of the factor arguments, so the factors must be finished by now.
        sinCosBatch(scratch.angle.data(), scratch.sine.data(), scratch.cosine.data(), pulses);

        // The sums in pulse and element order.
        for (int n = 0; n < pulses; ++n) {
            const Pulse& q = pass.pulses[static_cast<size_t>(n)];
            const double spsi = scratch.sine[static_cast<size_t>(n)];
            const double cpsi = scratch.cosine[static_cast<size_t>(n)];
            // The current times cos psi + j sin psi: a current of 1 + 0j at psi = pi/2 becomes 0 +
            // 1j.
            const double turnedRe = q.currentRe * cpsi - q.currentIm * spsi;
            const double turnedIm = q.currentIm * cpsi + q.currentRe * spsi;
            const int last = pass.pulses[static_cast<size_t>(n) + 1].firstElement;
            for (int i = q.firstElement; i < last; ++i) {
                const Element& e = pass.elements[static_cast<size_t>(i)];
                const double f = scratch.factor[static_cast<size_t>(e.factor)];
                const double tre = turnedRe * f;
                const double tim = turnedIm * f;
                const double w = e.weight;
                // With g = -1 the image's horizontal parts are subtracted. A horizontal wire at z
                // = 0 has the same phase and factor in both passes, so its two contributions
                // cancel.
                if (!e.ground) {
                    ax.re = ((e.dx * tre) * w) * g + ax.re;
                    ax.im = ((e.dx * tim) * w) * g + ax.im;
                    ay.re = ((e.dy * tre) * w) * g + ay.re;
                    ay.im = ((e.dy * tim) * w) * g + ay.im;
                }
                // No g here: the vertical parts of a wire and its image add with the same sign.
                az.re = (e.dz * tre) * w + az.re;
                az.im = (e.dz * tim) * w + az.im;
            }
        }
    }

    // Field components.
    const double kf = fieldConstant_;
    BasicFarField<double> out;
    out.eTheta.re = ((tx * ax.re + ty * ay.re) + tz * az.re) * kf;
    out.eTheta.im = ((ax.im * tx + ay.im * ty) + az.im * tz) * kf;
    // The phi direction has no z component, so az does not enter.
    out.ePhi.re = (fx * ax.re + fy * ay.re) * kf;
    out.ePhi.im = (ax.im * fx + ay.im * fy) * kf;
    return out;
}

namespace {

using batch_sincos::V;

// The sine and cosine of four angles: the batch kernel's lanes, and the
// library's for a lane outside its range, as sinCosBatch takes them.
__attribute__((target("avx2"), always_inline)) inline void sinCosOfLanes(V angle, V& s, V& c) {
    batch_sincos::sinCosLanes(angle, s, c);
    // Bit n of the mask stands for lane n: a mask of 4 sends lane 2 alone to the library.
    unsigned slow = batch_sincos::lanesOutsideFastRange(angle);
    if (slow == 0) return;
    double a[4], ss[4], cs[4];
    // The kernel's results are stored first, so that the lanes in range keep theirs when the
    // arrays are loaded back.
    _mm256_storeu_pd(a, angle);
    _mm256_storeu_pd(ss, s);
    _mm256_storeu_pd(cs, c);
    for (int lane = 0; lane < 4; ++lane, slow >>= 1) {
        if (slow & 1u) ::sincos(a[lane], &ss[lane], &cs[lane]);
    }
    s = _mm256_loadu_pd(ss);
    c = _mm256_loadu_pd(cs);
}

// -x, the sign bit turned, as the scalar negation.
__attribute__((target("avx2"), always_inline)) inline V negated(V x) {
    // Subtracting from zero would turn +0 into +0, where the scalar negation gives -0.
    return _mm256_xor_pd(x, _mm256_set1_pd(-0.0));
}

}  // namespace

void PreciseFarFieldPlan::fields(const double* theta, const double* phi, int count,
                                 BasicFarField<double>* out, Scratch& scratch) const {
    int i = 0;
    // Checked at run time because fieldsOfFour is compiled for AVX2 whatever the rest of the build
    // targets. With a count of 10 it takes two blocks of four and leaves two directions to field;
    // without AVX2 all ten go there.
    if (batch_sincos::hasAvx2()) {
        for (; i + 4 <= count; i += 4) fieldsOfFour(theta + i, phi + i, out + i, scratch);
    }
    for (; i < count; ++i) out[i] = field(theta[i], phi[i], scratch);
}

// Adding FMA to this target would let the compiler fuse products and sums, which rounds once
// instead of twice and could part the bits from those of field.
__attribute__((target("avx2"))) void PreciseFarFieldPlan::fieldsOfFour(const double* theta,
                                                                       const double* phi,
                                                                       BasicFarField<double>* out,
                                                                       Scratch& scratch) const {
    using namespace batch_sincos;
    // Direction vectors, each direction as field takes them.
    double txs[4], tys[4], tzs[4], fxs[4], fys[4], rxs[4], rys[4], rzs[4];
    // The library's sine and cosine are called here as in field; the batch kernel may differ in
    // the last bit.
    for (int j = 0; j < 4; ++j) {
        const double phiR = degToRad_ * phi[j];
        const double thetaR = theta[j] * degToRad_;
        const double sp = std::sin(phiR);
        const double cp = std::cos(phiR);
        const double st = std::sin(thetaR);
        const double ct = std::cos(thetaR);
        txs[j] = cp * ct;
        tys[j] = sp * ct;
        tzs[j] = -st;
        fxs[j] = -sp;
        fys[j] = cp;
        rxs[j] = st * cp;
        rys[j] = sp * st;
        rzs[j] = ct;
    }
    const V rx = _mm256_loadu_pd(rxs), ry = _mm256_loadu_pd(rys), rz = _mm256_loadu_pd(rzs);
    const V k = set(waveNumber_);

    V axRe = set(0.0), axIm = set(0.0), ayRe = set(0.0), ayIm = set(0.0), azRe = set(0.0),
      azIm = set(0.0);
    for (const Pass& pass : passes_) {
        const V g = set(pass.g);
        const int pulses = static_cast<int>(pass.pulses.size()) - 1;
        const int factors = static_cast<int>(pass.factors.size());

        // The element factors of the four directions.
        scratch.factor.resize(4 * static_cast<size_t>(factors));
        // Factor i fills entries 4i to 4i + 3, one per direction, so factor 2 lies at 8 to 11.
        for (int i = 0; i < factors; ++i) {
            const Factor& f = pass.factors[static_cast<size_t>(i)];
            const V u =
                negated(mul(add(add(mul(set(f.dx), rx), mul(set(f.dy), ry)), mul(set(f.dz), rz)),
                            set(f.weight)));
            const V a = set(f.a);
            V s, c;
            sinCosOfLanes(mul(u, a), s, c);
            // Both forms are computed for all four lanes and the blend picks one per lane; the NaN
            // of the closed form at u = 0 is dropped there.
            const V series =
                mul(sub(set(2.0), _mm256_div_pd(mul(mul(mul(u, u), a), a), set(3.0))), a);
            const V closed = _mm256_div_pd(mul(set(2.0), s), u);
            // Clearing the sign bit gives |u|. The ordered comparison is false for a NaN, which
            // therefore takes the closed form as in the scalar test.
            const V small = _mm256_cmp_pd(_mm256_andnot_pd(set(-0.0), u), set(1.0E-7), _CMP_LE_OQ);
            _mm256_storeu_pd(&scratch.factor[4 * static_cast<size_t>(i)],
                             _mm256_blendv_pd(closed, series, small));
        }

        // The sums in pulse and element order, the phases' sines and cosines
        // pulse by pulse.
        for (int n = 0; n < pulses; ++n) {
            const Pulse& q = pass.pulses[static_cast<size_t>(n)];
            // The four directions already fill a vector, so a pulse's phases are used at once and
            // need no scratch array.
            const V angle =
                mul(add(add(mul(set(q.x), rx), mul(set(q.y), ry)), mul(set(q.zg), rz)), k);
            V spsi, cpsi;
            sinCosOfLanes(angle, spsi, cpsi);
            const V currentRe = set(q.currentRe), currentIm = set(q.currentIm);
            const V turnedRe = sub(mul(currentRe, cpsi), mul(currentIm, spsi));
            const V turnedIm = add(mul(currentIm, cpsi), mul(currentRe, spsi));
            const int last = pass.pulses[static_cast<size_t>(n) + 1].firstElement;
            for (int i = q.firstElement; i < last; ++i) {
                const Element& e = pass.elements[static_cast<size_t>(i)];
                const V f = _mm256_loadu_pd(&scratch.factor[4 * static_cast<size_t>(e.factor)]);
                const V tre = mul(turnedRe, f);
                const V tim = mul(turnedIm, f);
                const V w = set(e.weight);
                // The flag belongs to the element and not to the direction, so one branch holds
                // for all four lanes.
                if (!e.ground) {
                    const V dx = set(e.dx), dy = set(e.dy);
                    axRe = add(mul(mul(mul(dx, tre), w), g), axRe);
                    axIm = add(mul(mul(mul(dx, tim), w), g), axIm);
                    ayRe = add(mul(mul(mul(dy, tre), w), g), ayRe);
                    ayIm = add(mul(mul(mul(dy, tim), w), g), ayIm);
                }
                const V dz = set(e.dz);
                azRe = add(mul(mul(dz, tre), w), azRe);
                azIm = add(mul(mul(dz, tim), w), azIm);
            }
        }
    }

    // Field components.
    const V kf = set(fieldConstant_);
    const V tx = _mm256_loadu_pd(txs), ty = _mm256_loadu_pd(tys), tz = _mm256_loadu_pd(tzs);
    const V fx = _mm256_loadu_pd(fxs), fy = _mm256_loadu_pd(fys);
    double thetaRe[4], thetaIm[4], phiRe[4], phiIm[4];
    _mm256_storeu_pd(thetaRe, mul(add(add(mul(tx, axRe), mul(ty, ayRe)), mul(tz, azRe)), kf));
    _mm256_storeu_pd(thetaIm, mul(add(add(mul(axIm, tx), mul(ayIm, ty)), mul(azIm, tz)), kf));
    _mm256_storeu_pd(phiRe, mul(add(mul(fx, axRe), mul(fy, ayRe)), kf));
    _mm256_storeu_pd(phiIm, mul(add(mul(axIm, fx), mul(ayIm, fy)), kf));
    // Lane j belongs to direction j, as the arrays were filled at the top.
    for (int j = 0; j < 4; ++j) {
        out[j].eTheta = {thetaRe[j], thetaIm[j]};
        out[j].ePhi = {phiRe[j], phiIm[j]};
    }
}

}  // namespace zantrix
