#include "farfield/precise_far_field.h"

#include <cmath>

#include "core/batch_sincos.h"

namespace zantrix {

PreciseFarFieldPlan::PreciseFarFieldPlan(const PreciseModelState& model)
    : waveNumber_(model.waveNumber),
      degToRad_(model.degToRad),
      fieldConstant_(model.fieldConstant) {
    const double k = model.waveNumber;
    for (int p = 1; p <= model.environment; ++p) {
        Pass pass;
        pass.g = p == 1 ? 1.0 : -1.0;
        // The factor of a wire and slot (0: weight -0.5, 1: +0.5, 2: the whole
        // element of a ground pulse), by 3 v + slot, once it is first met.
        std::vector<int> factorOf(3 * (static_cast<size_t>(model.wireCount) + 1), -1);
        for (int n = 1; n <= model.pulseCount; ++n) {
            const bool ground = isGroundPulse(model, n);
            if (p != 1 && ground) continue;
            const int j = pulseCentrePoint(model, n);
            const BasicComplex<double> current = model.pulseCurrent(n);
            pass.pulses.push_back(Pulse{model.pointX(j), model.pointY(j), model.pointZ(j) * pass.g,
                                        current.re, current.im,
                                        static_cast<int>(pass.elements.size())});
            const int h1 = model.pulseWire(n, 1);
            const int h2 = model.pulseWire(n, 2);
            for (int e = 0; e < (ground ? 1 : 2); ++e) {
                int v = pulseCentreWire(model, n);
                double w = 1.0;
                if (!ground) {
                    const int half = e == 0 ? h2 : h1;
                    v = half < 0 ? -half : half;
                    w = half > 0 ? 0.5 : -0.5;
                }
                const int slot = ground ? 2 : (w > 0.0 ? 1 : 0);
                int& index = factorOf[3 * static_cast<size_t>(v) + static_cast<size_t>(slot)];
                if (index < 0) {
                    index = static_cast<int>(pass.factors.size());
                    pass.factors.push_back(Factor{model.wireDirX(v), model.wireDirY(v),
                                                  model.wireDirZ(v) * pass.g, w,
                                                  (model.segmentLength(v) * k) / 2.0});
                }
                pass.elements.push_back(Element{model.wireDirX(v), model.wireDirY(v),
                                                model.wireDirZ(v), w, index, ground});
            }
        }
        pass.pulses.push_back(
            Pulse{0.0, 0.0, 0.0, 0.0, 0.0, static_cast<int>(pass.elements.size())});
        passes_.push_back(std::move(pass));
    }
}

BasicFarField<double> PreciseFarFieldPlan::field(double theta, double phi,
                                                 Scratch& scratch) const {
    const double k = waveNumber_;

    // Direction vectors.
    const double phiR = degToRad_ * phi;
    const double thetaR = theta * degToRad_;
    const double sp = std::sin(phiR);
    const double cp = std::cos(phiR);
    const double st = std::sin(thetaR);
    const double ct = std::cos(thetaR);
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
        scratch.sine.resize(scratch.angle.size());
        scratch.cosine.resize(scratch.angle.size());
        scratch.factor.resize(static_cast<size_t>(factors));
        for (int i = 0; i < factors; ++i) {
            const Factor& f = pass.factors[static_cast<size_t>(i)];
            const double u = -(((f.dx * rx + f.dy * ry) + f.dz * rz) * f.weight);
            scratch.factor[static_cast<size_t>(i)] = u;
            scratch.angle[static_cast<size_t>(i)] = u * f.a;
        }
        sinCosBatch(scratch.angle.data(), scratch.sine.data(), scratch.cosine.data(), factors);
        for (int i = 0; i < factors; ++i) {
            const double u = scratch.factor[static_cast<size_t>(i)];
            const double a = pass.factors[static_cast<size_t>(i)].a;
            scratch.factor[static_cast<size_t>(i)] =
                std::fabs(u) <= 1.0E-7 ? (2.0 - ((u * u) * a) * a / 3.0) * a
                                       : (2.0 * scratch.sine[static_cast<size_t>(i)]) / u;
        }

        // The phases at the pulses' phase points, and their sines and cosines.
        for (int n = 0; n < pulses; ++n) {
            const Pulse& q = pass.pulses[static_cast<size_t>(n)];
            scratch.angle[static_cast<size_t>(n)] = ((q.x * rx + q.y * ry) + q.zg * rz) * k;
        }
        sinCosBatch(scratch.angle.data(), scratch.sine.data(), scratch.cosine.data(), pulses);

        // The sums in pulse and element order.
        for (int n = 0; n < pulses; ++n) {
            const Pulse& q = pass.pulses[static_cast<size_t>(n)];
            const double spsi = scratch.sine[static_cast<size_t>(n)];
            const double cpsi = scratch.cosine[static_cast<size_t>(n)];
            const double turnedRe = q.currentRe * cpsi - q.currentIm * spsi;
            const double turnedIm = q.currentIm * cpsi + q.currentRe * spsi;
            const int last = pass.pulses[static_cast<size_t>(n) + 1].firstElement;
            for (int i = q.firstElement; i < last; ++i) {
                const Element& e = pass.elements[static_cast<size_t>(i)];
                const double f = scratch.factor[static_cast<size_t>(e.factor)];
                const double tre = turnedRe * f;
                const double tim = turnedIm * f;
                const double w = e.weight;
                if (!e.ground) {
                    ax.re = ((e.dx * tre) * w) * g + ax.re;
                    ax.im = ((e.dx * tim) * w) * g + ax.im;
                    ay.re = ((e.dy * tre) * w) * g + ay.re;
                    ay.im = ((e.dy * tim) * w) * g + ay.im;
                }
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
    out.ePhi.re = (fx * ax.re + fy * ay.re) * kf;
    out.ePhi.im = (ax.im * fx + ay.im * fy) * kf;
    return out;
}

}  // namespace zantrix
