#include "farfield/far_field.h"

#include <cmath>

#include "run/numeric.h"
#include "solution/source_report.h"

namespace zantrix {

namespace {

struct Accumulator {
    float re = 0.0f;
    float im = 0.0f;
};

}  // namespace

float elementFactor(float u, float a) {
    if (std::fabs(u) <= 1.0E-7f) {
        return S((X(2.0f) - ((X(u) * X(u)) * X(a)) * X(a) / X(3.0f)) * X(a));
    }
    const float ua = S(X(u) * X(a));
    return S((X(2.0f) * X(sinF(ua))) / X(u));
}

FarField farFieldAt(const ModelState& model, float theta, float phi) {
    const float k = model.waveNumber;

    // Direction vectors.
    const float phiR = S(X(model.degToRad) * X(phi));
    const float thetaR = S(X(theta) * X(model.degToRad));
    const float sp = sinF(phiR);
    const float cp = cosF(phiR);
    const float st = sinF(thetaR);
    const float ct = cosF(thetaR);
    const float tx = S(X(cp) * X(ct));
    const float ty = S(X(sp) * X(ct));
    const float tz = S(-X(st));
    const float fx = S(-X(sp));
    const float fy = cp;
    const float rx = S(X(st) * X(cp));
    const float ry = S(X(sp) * X(st));
    const float rz = ct;

    // Far-field sum: the structure itself, and over ground its image.
    // The element factor depends on the direction only through u, which is
    // fixed by the element's wire, its weight (-0.5, 0.5, or 1 for the whole
    // element of a ground pulse) and the pass: it is evaluated once per wire
    // and weight in each pass and reused (the same operands give the same
    // bits). Both elements of a pulse share its phase point.
    Accumulator ax, ay, az;
    for (int pass = 1; pass <= model.environment; ++pass) {
        const float g = pass == 1 ? 1.0f : -1.0f;
        float factorOf[kMaxWires + 1][3];
        bool factorKnown[kMaxWires + 1][3] = {};
        auto factor = [&](int v, float w) {
            const int slot = w == 1.0f ? 2 : (w > 0.0f ? 1 : 0);
            if (!factorKnown[v][slot]) {
                const float dx = model.wireDirX(v);
                const float dy = model.wireDirY(v);
                const float dz = model.wireDirZ(v);
                const float len = model.segmentLength(v);
                const float u = S(-(((X(dx) * X(rx) + X(dy) * X(ry)) + (X(dz) * X(g)) * X(rz)) *
                                    X(w)));
                const float a = S((X(len) * X(k)) / X(2.0f));
                factorOf[v][slot] = elementFactor(u, a);
                factorKnown[v][slot] = true;
            }
            return factorOf[v][slot];
        };
        for (int n = 1; n <= model.pulseCount; ++n) {
            const bool ground = isGroundPulse(model, n);
            if (pass == 2 && ground) continue;

            // Phase point: the point the pulse is centred on, from the signed
            // larger half number.
            const int h1 = model.pulseWire(n, 1);
            const int h2 = model.pulseWire(n, 2);
            const int m = h1 > h2 ? h1 : h2;
            const int j = 2 * m + n - 1;
            const float x = model.pointX(j);
            const float y = model.pointY(j);
            const float z = model.pointZ(j);
            const Complex current = model.pulseCurrent(n);
            const float psi = S(((X(x) * X(rx) + X(y) * X(ry)) + (X(z) * X(g)) * X(rz)) * X(k));
            float spsi, cpsi;
            sinCosF(psi, spsi, cpsi);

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
                const float dx = model.wireDirX(v);
                const float dy = model.wireDirY(v);
                const float dz = model.wireDirZ(v);
                const float f = factor(v, w);
                const float tre = S((X(current.re) * X(cpsi) - X(current.im) * X(spsi)) * X(f));
                const float tim = S((X(current.im) * X(cpsi) + X(current.re) * X(spsi)) * X(f));

                az.re = S((X(dz) * X(tre)) * X(w) + X(az.re));
                az.im = S((X(dz) * X(tim)) * X(w) + X(az.im));
                if (!ground) {
                    ax.re = S(((X(dx) * X(tre)) * X(w)) * X(g) + X(ax.re));
                    ax.im = S(((X(dx) * X(tim)) * X(w)) * X(g) + X(ax.im));
                    ay.re = S(((X(dy) * X(tre)) * X(w)) * X(g) + X(ay.re));
                    ay.im = S(((X(dy) * X(tim)) * X(w)) * X(g) + X(ay.im));
                }
            }
        }
    }

    // Field components.
    const float kf = model.fieldConstant;
    FarField field;
    field.eTheta.re = S(((X(tx) * X(ax.re) + X(ty) * X(ay.re)) + X(tz) * X(az.re)) * X(kf));
    field.eTheta.im = S(((X(ax.im) * X(tx) + X(ay.im) * X(ty)) + X(az.im) * X(tz)) * X(kf));
    field.ePhi.re = S((X(fx) * X(ax.re) + X(fy) * X(ay.re)) * X(kf));
    field.ePhi.im = S((X(ax.im) * X(fx) + X(ay.im) * X(fy)) * X(kf));
    return field;
}

ComponentLevel componentLevel(Complex e, float patternNorm, float degToRad) {
    ComponentLevel out;
    out.phase = 0.0f;

    // Level; a power not above 1.0E-30 is floored and keeps phase 0.
    const float p = S((X(e.im) * X(e.im) + X(e.re) * X(e.re)) * X(patternNorm));
    if (!(p > 1.0E-30f)) {
        out.level = kLevelFloor;
        return out;
    }
    out.level = S(X(logF(p)) * X(4.343f));

    // Phase. A zero real part puts the field on the imaginary axis.
    if (e.re == 0.0f) {
        out.phase = e.im < 0.0f ? -90.0f : 90.0f;
        return out;
    }
    // A negative real field lies at 180, where the sign correction adds 0.
    if (e.re < 0.0f && e.im == 0.0f) {
        out.phase = 180.0f;
        return out;
    }
    const float quotient = S(X(e.im) / X(e.re));
    float phase;
    if (std::isinf(quotient)) {
        // Beyond the single range: the arctangent's limit, by the sign.
        phase = quotient > 0.0f ? 90.0f : -90.0f;
    } else {
        const float angle = atanF(quotient);
        phase = S(X(angle) / X(degToRad));
    }
    if (e.re < 0.0f) phase = S(X(realSign(e.im)) * X(180.0f) + X(phase));
    out.phase = phase;
    return out;
}

}  // namespace zantrix
