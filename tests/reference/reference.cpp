// The second evaluation of the method; see reference.h.

#include "tests/reference/reference.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace crossref {

namespace {

// E widens an operand to Ext and F rounds a finished expression to float. Inside one F the
// intermediate results keep the width of Ext, so regrouping an expression, or moving an F, can
// change the last bits of a result even where the algebra is the same.
inline Ext E(float f) { return static_cast<Ext>(f); }
inline Ext E(int n) { return static_cast<Ext>(n); }
inline float F(Ext x) { return static_cast<float>(x); }

// The argument is widened, the long double function evaluated, and the result rounded to float
// once.
inline float fsin(float x) { return F(sinl(E(x))); }
inline float fcos(float x) { return F(cosl(E(x))); }
inline float fatan(float x) { return F(atanl(E(x))); }
inline float flog(float x) { return F(logl(E(x))); }
inline float fsqrt(float x) { return F(sqrtl(E(x))); }
inline float fpow(float x, float y) { return F(powl(E(x), E(y))); }

inline int16_t isign(int n) { return static_cast<int16_t>(n < 0 ? -1 : (n > 0 ? 1 : 0)); }
inline float rsign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }
inline int16_t iabs(int n) { return static_cast<int16_t>(n < 0 ? -n : n); }

// trunc and frac of a position in point units.
inline int ipart(float p) { return static_cast<int>(p); }
// Positions count in points, and a half means the middle of a segment: 4.5 gives 0.5 and 4 gives
// 0. Callers use a zero result to tell a point from a midpoint.
inline float fpart(float p) { return F(E(p) - E(static_cast<int>(p))); }

}  // namespace

// Sets the constants the later stages read, so it must run before the stages that convert degrees,
// integrate or scale the field. It also clears the load count, so a run without loads adds nothing
// to the diagonal.
void startUp(RefModel& m) {
    // Three quadrature rules on the interval -0.5 to 0.5, stored one after another as abscissa and
    // weight pairs: one pair from index 1, two from index 3, four from index 7. The weights of
    // each rule sum to one half, because every pair is used at both plus and minus the abscissa.
    // potential() relies on this layout.
    const float table[14] = {0.28867513f, 0.5f,        0.43056816f,  0.17392743f, 0.16999052f,
                             0.32607257f, 0.48014492f, 0.050614268f, 0.39833325f, 0.11119052f,
                             0.26276621f, 0.15685332f, 0.091717318f, 0.18134189f};
    for (int i = 1; i <= 14; ++i) m.gauss[i] = table[i - 1];
    m.fieldConstant = 29.979221f;
    m.loadCount = 0;
    m.pi = F(E(4.0f) * E(fatan(1.0f)));
    m.degToRad = F(E(m.pi) / E(180.0f));
}

// Adds one wire and its pulses and points behind those already present. Wires must come in order
// from 1, as wire 1 resets the pulse count. A connection names a wire whose direction and segment
// length are already set, either an earlier one or this one.
void segment(RefModel& m, int16_t w, const Wire& s) {
    if (w == 1) m.pulseCount = 0;
    m.wireCount = w;
    m.radius[w] = s.radius;
    const int16_t S = s.segments;
    const float dX = F(E(s.x2) - E(s.x1));
    const float dY = F(E(s.y2) - E(s.y1));
    const float dZ = F(E(s.z2) - E(s.z1));
    const float sumSquares = F(E(dX) * E(dX) + E(dY) * E(dY) + E(dZ) * E(dZ));
    const float L = fsqrt(sumSquares);
    m.dirX[w] = F(E(dX) / E(L));
    m.dirY[w] = F(E(dY) / E(L));
    m.dirZ[w] = F(E(dZ) / E(L));
    m.segLen[w] = F(E(L) / E(static_cast<int>(S)));

    const int first = m.pulseCount + 1;
    // A wire of S segments has S - 1 inner pulses, plus one for each end that is connected. With S
    // = 4 and both ends free this leaves 3 pulses; with one end connected, 4.
    int count = m.pulseCount + S + 1;
    if (s.c1 == 0) --count;
    if (s.c2 == 0) --count;
    m.pulseCount = static_cast<int16_t>(count);
    const int last = m.pulseCount;
    for (int i = first; i <= last; ++i) {
        m.pw[i][1] = w;
        m.pw[i][2] = w;
    }
    // The outer half of an end pulse lies on the connected wire, and the sign of the entry gives
    // its direction. A zero entry marks a free end and steers the two branches below, until
    // completePulseTable() fills it in.
    m.pw[first][1] = s.c1;
    m.pw[last][2] = s.c2;

    // Each wire takes two points more than it has pulses. A first wire with 3 pulses fills points
    // 1 to 5; the second then has first = 4 and starts at point 6, so the ranges neither overlap
    // nor leave gaps.
    const int p0 = 2 * w + first - 2;
    m.px[p0] = s.x1;
    m.py[p0] = s.y1;
    m.pz[p0] = s.z1;
    int q = p0;
    // A connected start needs an extra point one segment outside the wire, on the wire it joins.
    // It takes slot p0, and q moves up by one so that the wire's own start lands in the next slot.
    if (m.pw[first][1] != 0) {
        const int a = iabs(s.c1);
        float d = F(E(static_cast<int>(isign(s.c1))) * E(m.segLen[a]));
        m.px[p0] = F(E(s.x1) - E(m.dirX[a]) * E(d));
        m.py[p0] = F(E(s.y1) - E(m.dirY[a]) * E(d));
        // The halves of this pulse are opposite in sign on the same wire, so the outer half is an
        // image. Turning d round for z alone mirrors the first inner point: a vertical wire
        // starting at z = 0 with segments of 0.5 upwards gets its extra point at z = -0.5.
        if (m.pw[first][1] == -m.pw[first][2]) d = -d;
        m.pz[p0] = F(E(s.z1) - E(m.dirZ[a]) * E(d));
        q = p0 + 1;
    }
    const int pEnd = 2 * w + m.pulseCount;
    for (int i = p0 + 1; i <= pEnd; ++i) {
        const int kk = i - q;
        // Each point is computed straight from the wire's start, not from the point before it, so
        // rounding does not build up along the wire.
        m.px[i] = F((E(kk) * E(dX)) / E(static_cast<int>(S)) + E(s.x1));
        m.py[i] = F((E(kk) * E(dY)) / E(static_cast<int>(S)) + E(s.y1));
        m.pz[i] = F((E(kk) * E(dZ)) / E(static_cast<int>(S)) + E(s.z1));
    }
    // With a connected end, the loop's value in the last slot is replaced by a point one segment
    // along the joined wire. It is measured from slot pEnd - 1, which holds the wire's own end, so
    // this must follow the loop.
    if (m.pw[last][2] != 0) {
        const int a = iabs(s.c2);
        float d = F(E(static_cast<int>(isign(s.c2))) * E(m.segLen[a]));
        m.px[pEnd] = F(E(m.px[pEnd - 1]) + E(m.dirX[a]) * E(d));
        m.py[pEnd] = F(E(m.py[pEnd - 1]) + E(m.dirY[a]) * E(d));
        if (m.pw[last][1] == a) d = -d;
        m.pz[pEnd] = F(E(m.pz[pEnd - 1]) + E(m.dirZ[a]) * E(d));
    }
}

// Gives the free-end pulses the wire of their other half. It belongs after the geometry and before
// the stages that use the entries as wire numbers; assemble() also compares the two halves to
// recognise a pulse lying on a single wire.
void completePulseTable(RefModel& m) {
    for (int i = 1; i <= m.pulseCount; ++i) {
        if (m.pw[i][1] == 0) m.pw[i][1] = m.pw[i][2];
        if (m.pw[i][2] == 0) m.pw[i][2] = m.pw[i][1];
    }
}

// Must precede planeWave(), loads() and the matrix stages, which read these values. At 299.8 MHz
// the wavelength is 1, k about 6.283 and halfK2 about 19.74. The environment is used as a number
// of passes: 1 for the wires alone, 2 to add their image.
void control(RefModel& m, float frequencyMhz, int16_t environment) {
    m.wavelength = F(E(299.8f) / E(frequencyMhz));
    m.matrixScale = F(E(m.wavelength) * E(4.7778335f));
    m.k = F((E(m.pi) * E(2.0f)) / E(m.wavelength));
    m.halfK2 = F((E(m.k) * E(m.k)) / E(2.0f));
    m.environment = environment;
}

void voltageSources(RefModel& m, const std::vector<Source>& sources) {
    m.kind = 'A';
    m.sourceCount = static_cast<int16_t>(sources.size());
    int s = 0;
    for (const Source& src : sources) {
        ++s;
        m.sourcePulse[s] = src.pulse;
        const float a = F(E(src.phaseDeg) * E(m.degToRad));
        m.sourceVoltage[s].re = F(E(src.magnitude) * E(fcos(a)));
        m.sourceVoltage[s].im = F(E(src.magnitude) * E(fsin(a)));
    }
}

// Turns an incident wave into one source per pulse, so currents() can treat it like applied
// voltages. Geometry, pulse table and control() must be ready, since the phase needs k and the
// point coordinates.
void planeWave(RefModel& m, float thetaDeg, float phiDeg, float psiDeg) {
    m.kind = 'S';
    m.sourceCount = m.pulseCount;
    const float th = F(E(thetaDeg) * E(m.degToRad));
    const float ph = F(E(phiDeg) * E(m.degToRad));
    const float ps = F(E(psiDeg) * E(m.degToRad));
    const float st = fsin(th), ct = fcos(th);
    const float sp = fsin(ph), cp = fcos(ph);
    const float ss = fsin(ps), cs = fcos(ps);
    // The field direction is cos(psi) times the theta unit vector plus sin(psi) times the phi unit
    // vector. With psi = 0 the field lies along theta, with psi = 90 along phi.
    const float ex = F(E(ct) * E(cs) * E(cp) - E(sp) * E(ss));
    const float ey = F(E(sp) * E(ct) * E(cs) + E(cp) * E(ss));
    const float ez = F(-E(st) * E(cs));
    const float kx = F(E(m.k) * E(st) * E(cp));
    const float ky = F(E(m.k) * E(st) * E(sp));
    const float kz = F(E(m.k) * E(ct));
    for (int i = 1; i <= m.pulseCount; ++i) {
        m.sourcePulse[i] = static_cast<int16_t>(i);
        m.sourceVoltage[i] = Cx{};
    }
    // The second pass adds the image, with z and the horizontal part reversed through sigma.
    // Ground pulses are left out of it, because their single pass already takes the whole weight.
    for (int pass = 1; pass <= m.environment; ++pass) {
        const float sigma = pass == 1 ? 1.0f : -1.0f;
        for (int i = 1; i <= m.pulseCount; ++i) {
            const bool ground = m.groundPulse(i);
            if (pass == 2 && ground) continue;
            const int w0 = m.pw[i][1] > m.pw[i][2] ? m.pw[i][1] : m.pw[i][2];
            // The centre point of pulse i. On a first wire with free ends pulse 2 sits at point 2
            // + 2 - 1 = 3. Taking the larger entry picks the positive one of a ground pulse's
            // pair.
            const int r = 2 * w0 + i - 1;
            const float beta =
                F(E(m.px[r]) * E(kx) + E(m.py[r]) * E(ky) + E(sigma) * E(m.pz[r]) * E(kz));
            struct Term {
                float weight;
                int wire;
            };
            Term terms[2];
            int termCount;
            if (ground) {
                terms[0] = {1.0f, w0};
                termCount = 1;
            } else {
                // An ordinary pulse spans half a segment on each side, hence the two weights of
                // 0.5. The sign of the entry turns a half that runs against its wire's direction.
                terms[0] = {F(E(0.5f) * E(rsign(static_cast<float>(m.pw[i][2])))),
                            iabs(m.pw[i][2])};
                terms[1] = {F(E(0.5f) * E(rsign(static_cast<float>(m.pw[i][1])))),
                            iabs(m.pw[i][1])};
                termCount = 2;
            }
            Cx& v = m.sourceVoltage[i];
            for (int t = 0; t < termCount; ++t) {
                const float wt = terms[t].weight;
                const int W = terms[t].wire;
                const float delta = m.segLen[W];
                const float a = m.dirX[W], b = m.dirY[W], c = m.dirZ[W];
                const float p = F(E(delta) * E(fcos(beta)));
                const float q = F(-(E(delta) * E(fsin(beta))));
                v.re = F(E(v.re) + E(wt) * E(c) * E(ez) * E(p));
                v.im = F(E(v.im) + E(wt) * E(c) * E(ez) * E(q));
                // For a ground pulse the horizontal parts of the wire and its image cancel, so
                // only the vertical part enters.
                if (!ground) {
                    v.re = F(E(v.re) + (E(a) * E(ex) + E(b) * E(ey)) * E(wt) * E(sigma) * E(p));
                    v.im = F(E(v.im) + (E(a) * E(ex) + E(b) * E(ey)) * E(wt) * E(sigma) * E(q));
                }
            }
        }
    }
}

// Loads are scaled by matrixScale, so control() must have run for the current frequency. A load on
// a ground pulse counts once per pass of the environment.
void loads(RefModel& m, const std::vector<Load>& list) {
    m.loadCount = static_cast<int16_t>(list.size());
    int k = 0;
    for (const Load& l : list) {
        ++k;
        m.loadPulse[k] = l.pulse;
        float R = l.resistance, X = l.reactance;
        if (m.groundPulse(l.pulse)) {
            R = F(E(static_cast<int>(m.environment)) * E(R));
            X = F(E(static_cast<int>(m.environment)) * E(X));
        }
        // This is (R + jX) divided by j and by matrixScale, the form in which the matrix is held.
        // At 299.8 MHz a pure resistance of 50 becomes about -10.465 in the imaginary part and
        // zero in the real part.
        m.loadValue[k].re = F(E(X) / E(m.matrixScale));
        m.loadValue[k].im = F(-(E(R) / E(m.matrixScale)));
    }
}

// ------------------------------------------------------------------ kernel

namespace {

// What stays fixed while kernel() samples one source interval, plus the running sum: source
// direction u, image sign sigma, ground sign gamma, signed factor d of the cross term, offset a
// from the interval's start to the observer, and q0, the squared offset plus the squared wire
// radius.
struct Context {
    float ux, uy, uz;
    float sigma;
    int16_t gamma;
    float d;
    float ax, ay, az;
    float q0;
    float k;
    float sumRe, sumIm;
};

void kernel(Context& c, float t) {
    const float px = F(E(c.ux) * E(t));
    const float py = F(E(c.uy) * E(t));
    const float pz = F(E(t) * E(c.sigma) * E(c.uz) * E(static_cast<int>(c.gamma)));
    const float pp = F(E(px) * E(px) + E(py) * E(py) + E(pz) * E(pz));
    // The squared distance from the observer to the sample at t, expanded as q0 - d(a.p) + p.p.
    // The radius inside q0 keeps the distance from vanishing on the wire's axis, and fabs keeps
    // the root defined should rounding take the sum below zero.
    const float r2 =
        F((E(c.q0) - (E(c.ax) * E(px) + E(c.ay) * E(py) + E(c.az) * E(pz)) * E(c.d)) + E(pp));
    const float R = fsqrt(std::fabs(r2));
    const float kR = F(E(c.k) * E(R));
    c.sumRe = F(E(fcos(kR)) / E(R) + E(c.sumRe));
    c.sumIm = F(E(c.sumIm) - E(fsin(kR)) / E(R));
}

}  // namespace

static float largestMagnitude(std::initializer_list<float> values) {
    float top = 0.0f;
    for (float v : values)
        if (std::fabs(v) > top) top = std::fabs(v);
    return top;
}

// The least power of two 2^e with 2^e > x (x >= 0 finite), from the bits of
// x: its exponent field plus one; 2^-127 for zero and the subnormals.
static Ext powerOfTwoAbove(float x) {
    // The bits are copied because reading a float through an integer pointer is undefined. For 5.0
    // the exponent field is 129, which gives 2 to the power 3, or 8.
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int field = static_cast<int>((bits >> 23) & 0xFFu);
    if (field == 0) return std::ldexp(1.0L, -127);
    return std::ldexp(1.0L, field - 127 + 1);
}

// Integrates exp(-jkR)/R along a wire from position from to position to, seen from position obs.
// The column and half select the pulse entry whose sign orients the source, and sigma = -1 places
// the source at its image.
Cx potential(const RefModel& m, float obs, float from, float to, int16_t wire, int16_t column,
             int16_t half, float sigma) {
    const int16_t own = m.pw[column][half];
    int16_t gamma = 1;
    if (m.groundPulse(column)) gamma = isign(own);
    const float d = F(E(2.0f) * E(static_cast<int>(isign(own))));

    float ox, oy, oz, ax, ay, az, bx, by, bz;
    float top = 0.0f;  // largest coordinate magnitude the offsets are formed from
    // With the observer at a midpoint both ends of the source are taken as whole points, which is
    // how assemble() calls it. The other branch has the observer on a point and also accepts a
    // half position for from, averaging the two neighbouring points; to is truncated.
    if (fpart(obs) != 0.0f) {
        const int i = ipart(obs), j = ipart(F(E(obs) + E(1.0f)));
        ox = F((E(m.px[i]) + E(m.px[j])) / E(2.0f));
        oy = F((E(m.py[i]) + E(m.py[j])) / E(2.0f));
        oz = F((E(m.pz[i]) + E(m.pz[j])) / E(2.0f));
        const int s = ipart(from), e = ipart(to);
        ax = F(E(ox) - E(m.px[s]));
        ay = F(E(oy) - E(m.py[s]));
        az = F(E(oz) - E(sigma) * E(m.pz[s]));
        bx = F(E(ox) - E(m.px[e]));
        by = F(E(oy) - E(m.py[e]));
        bz = F(E(oz) - E(sigma) * E(m.pz[e]));
        top = largestMagnitude({ox, oy, oz, m.px[s], m.py[s], m.pz[s]});
    } else {
        const int o = ipart(obs);
        ox = m.px[o];
        oy = m.py[o];
        oz = m.pz[o];
        const int s1 = ipart(from);
        const int s2 = fpart(from) == 0.0f ? s1 : ipart(F(E(from) + E(1.0f)));
        const int e = ipart(to);
        ax = F(E(ox) - (E(m.px[s1]) + E(m.px[s2])) / E(2.0f));
        ay = F(E(oy) - (E(m.py[s1]) + E(m.py[s2])) / E(2.0f));
        az = F(E(oz) - ((E(m.pz[s1]) + E(m.pz[s2])) * E(sigma)) / E(2.0f));
        bx = F(E(ox) - E(m.px[e]));
        by = F(E(oy) - E(m.py[e]));
        bz = F(E(oz) - E(m.pz[e]) * E(sigma));
        top = largestMagnitude(
            {ox, oy, oz, m.px[s1], m.py[s1], m.pz[s1], m.px[s2], m.py[s2], m.pz[s2]});
    }
    const float a2 = F(E(ax) * E(ax) + E(ay) * E(ay) + E(az) * E(az));
    const float b2 = F(E(bx) * E(bx) + E(by) * E(by) + E(bz) * E(bz));

    float D = F((E(to) - E(from)) * E(m.segLen[wire]));
    float f = 1.0f;
    int rule = 7;
    const float bound = F(E(m.radius[wire]) * E(0.001f) + E(m.segLen[wire]));
    const float rad2 = F(E(m.radius[wire]) * E(m.radius[wire]));
    const float distanceSum = F(E(fsqrt(a2)) + E(fsqrt(b2)));
    // Near also within the rounding band above the bound: 2^-20 times the
    // segment length plus the power of two just above the largest
    // coordinate magnitude.
    const Ext band = (powerOfTwoAbove(top) + E(m.segLen[wire])) / 1048576.0L;
    // The distances to the two ends can add up to no more than the segment length only if the
    // observer lies practically on the source, where the integrand peaks. Such cases keep the
    // finest rule.
    if (distanceSum <= bound || E(distanceSum) <= E(bound) + band) {
        // A midpoint observer on its own segment sees the same on both sides. Integrating one half
        // and doubling it puts the peak at the end of the interval instead of its middle.
        if (fpart(obs) > 0.0f) {
            f = 2.0f;
            D = F(E(m.segLen[wire]) / E(2.0f));
        }
    } else {
        // Farther off the integrand is smoother and fewer samples do: eight up to a ratio of 3,
        // four above 3, two above 5. The tests must stay in this order, since the second overrides
        // the first.
        const float rho = F(E(fsqrt(a2)) / std::fabs(E(D)));
        if (rho > 3.0f) rule = 3;
        if (rho > 5.0f) rule = 1;
    }

    Context c{m.dirX[wire], m.dirY[wire], m.dirZ[wire],       sigma, gamma, d,   ax,
              ay,           az,           F(E(rad2) + E(a2)), m.k,   0.0f,  0.0f};
    float re = 0.0f, im = 0.0f;
    // The rule number is also the start index in the table, and twice the rule bounds the loop:
    // rule 3 visits indices 3 and 5, rule 7 visits 7, 9, 11 and 13. Each visit samples two
    // positions symmetric about the middle; for rule 1 and D = 1 they are about 0.789 and 0.211.
    for (int e = rule; e < 2 * rule; e += 2) {
        const float x = m.gauss[e], wt = m.gauss[e + 1];
        c.sumRe = 0.0f;
        c.sumIm = 0.0f;
        kernel(c, F((E(x) + E(0.5f)) * E(D)));
        kernel(c, F((E(0.5f) - E(x)) * E(D)));
        re = F(E(c.sumRe) * E(wt) + E(re));
        im = F(E(c.sumIm) * E(wt) + E(im));
    }
    return Cx{F((E(re) * E(f)) * E(D)), F((E(im) * E(f)) * E(D))};
}

// ---------------------------------------------------------------- assembly

void assemble(RefModel& m) {
    // Entries are cleared first because a nonzero real part later means that an entry was already
    // filled by a copy.
    const int n = m.pulseCount;
    for (int M = 1; M <= n; ++M)
        for (int N = 1; N <= n; ++N) m.z[M][N] = Cx{};
    // The centre of a pulse in point units, as a float so that half and whole steps can be added
    // to it.
    auto centre = [&](int i) {
        const int a = iabs(m.pw[i][1]), b = iabs(m.pw[i][2]);
        return static_cast<float>(i + 2 * (a > b ? a : b) - 1);
    };
    for (int M = 1; M <= n; ++M) {
        for (int N = 1; N <= n; ++N) {
            const int16_t a1 = iabs(m.pw[M][1]), a2 = iabs(m.pw[M][2]);
            float s1 = F(E(rsign(m.pw[M][1])) * E(m.segLen[a1]));
            float s2 = F(E(rsign(m.pw[M][2])) * E(m.segLen[a2]));
            const float tx = F(E(m.dirX[a2]) * E(s2) + E(m.dirX[a1]) * E(s1));
            const float ty = F(E(m.dirY[a2]) * E(s2) + E(m.dirY[a1]) * E(s1));
            // tx and ty are formed before this step and tz after it. For a ground pulse on wire 1
            // with entries -1 and 1, the signed lengths cancel horizontally, while the restored
            // magnitudes add vertically to twice the segment's z component.
            if (m.groundPulse(M)) {
                s1 = F(E(rsign(m.pw[M][1])) * E(s1));
                s2 = F(E(rsign(m.pw[M][2])) * E(s2));
            }
            const float tz = F(E(m.dirZ[a2]) * E(s2) + E(m.dirZ[a1]) * E(s1));

            const int16_t b1 = iabs(m.pw[N][1]), b2 = iabs(m.pw[N][2]);
            const float g1 = rsign(m.pw[N][1]), g2 = rsign(m.pw[N][2]);
            float q1 = 1.0f, q2 = 1.0f;
            for (int K = 1; K <= m.environment; ++K) {
                const float sigma = static_cast<float>(3 - 2 * K);
                bool compute = true;
                if (m.groundPulse(N)) {
                    // A ground pulse already includes its image half, so it is evaluated in the
                    // first pass alone. Here q1 and q2 repeat the signs g1 and g2, which cancels
                    // them in the z part of the vector potential.
                    if (K == 1) {
                        q1 = g1;
                        q2 = g2;
                    } else {
                        continue;
                    }
                }
                // Skips the direct part of an entry that was copied. The second pass still runs,
                // since copies are made before the image part is added.
                if (K == 1 && m.z[M][N].re != 0.0f) compute = false;
                if (compute) {
                    const float cM = centre(M), cN = centre(N);
                    const float h = 0.5f;
                    const Cx psi2 = potential(m, cM, cN, F(E(cN) + E(h)), b2, N, 2, sigma);
                    Cx psi1;
                    // Seen from the pulse's own centre, two halves on the same wire give equal
                    // integrals.
                    if (K == 1 && m.pw[N][1] == m.pw[N][2] && N == M)
                        psi1 = psi2;
                    else
                        psi1 = potential(m, cM, F(E(cN) - E(h)), cN, b1, N, 1, sigma);
                    // The four scalar integrals cover the whole segments after and before the
                    // centre of N, seen from half a segment ahead of and behind the centre of M.
                    // Their differences divided by segment length form the charge term in
                    // scalarPart().
                    const Cx ppp =
                        potential(m, F(E(cM) + E(h)), cN, F(E(cN) + E(1.0f)), b2, N, 2, sigma);
                    const Cx pmp =
                        potential(m, F(E(cM) - E(h)), cN, F(E(cN) + E(1.0f)), b2, N, 2, sigma);
                    const Cx ppm =
                        potential(m, F(E(cM) + E(h)), F(E(cN) - E(1.0f)), cN, b1, N, 1, sigma);
                    const Cx pmm =
                        potential(m, F(E(cM) - E(h)), F(E(cN) - E(1.0f)), cN, b1, N, 1, sigma);

                    const Cx va{F(E(psi2.re) * E(g2)), F(E(psi2.im) * E(g2))};
                    auto vectorPart = [&](float vaPart, float psi1Part) {
                        const float ax =
                            F(E(m.dirX[b2]) * E(vaPart) + (E(m.dirX[b1]) * E(psi1Part)) * E(g1));
                        const float ay =
                            F(E(m.dirY[b2]) * E(vaPart) + (E(m.dirY[b1]) * E(psi1Part)) * E(g1));
                        // This sigma and the one applied to the whole sum below cancel, so the
                        // vertical part keeps its sign in the image while the horizontal and
                        // scalar parts change theirs.
                        const float az = F(((E(m.dirZ[b2]) * E(q2)) * E(vaPart) +
                                            ((E(m.dirZ[b1]) * E(psi1Part)) * E(q1)) * E(g1)) *
                                           E(sigma));
                        return F(((E(ax) * E(tx) + E(ay) * E(ty)) + E(az) * E(tz)) * E(m.halfK2));
                    };
                    const Cx vec{vectorPart(va.re, psi1.re), vectorPart(va.im, psi1.im)};
                    auto scalarPart = [&](float pp, float mp, float pm, float mm) {
                        float sc = -pp;
                        sc = F((E(mp) + E(sc)) / E(m.segLen[b2]));
                        sc = F((E(pm) - E(mm)) / E(m.segLen[b1]) + E(sc));
                        return sc;
                    };
                    const Cx sca{scalarPart(ppp.re, pmp.re, ppm.re, pmm.re),
                                 scalarPart(ppp.im, pmp.im, ppm.im, pmm.im)};
                    m.z[M][N].re = F((E(vec.re) + E(sca.re)) * E(sigma) + E(m.z[M][N].re));
                    m.z[M][N].im = F((E(vec.im) + E(sca.im)) * E(sigma) + E(m.z[M][N].im));
                }
                // When both pulses lie wholly on one wire, the direct part depends only on their
                // separation. It is therefore mirrored across the diagonal and passed one step
                // down it; a copied entry passes its value on in turn, so the chain runs until the
                // next pulse leaves the wire.
                if (K == 1 && N >= M && m.pw[N][1] == m.pw[N][2] && m.pw[M][1] == m.pw[M][2] &&
                    iabs(m.pw[N][1]) == iabs(m.pw[M][1])) {
                    m.z[N][M] = m.z[M][N];
                    if (N + 1 <= n && m.pw[N + 1][2] == m.pw[N][2] && M + 1 <= n)
                        m.z[M + 1][N + 1] = m.z[M][N];
                }
            }
        }
    }
}

// ------------------------------------------------------------------ solver

void addLoadsToDiagonal(RefModel& m) {
    // Runs after assemble(), which rewrites the matrix, and before the inversion. Several loads on
    // one pulse add up.
    for (int l = 1; l <= m.loadCount; ++l) {
        const int p = m.loadPulse[l];
        m.z[p][p].re = F(E(m.loadValue[l].re) + E(m.z[p][p].re));
        m.z[p][p].im = F(E(m.loadValue[l].im) + E(m.z[p][p].im));
    }
}

// Subtracts from every other row its multiplier times the pivot row, which must already be divided
// by the pivot.
void eliminate(Matrix& z, int n, int icol, bool skipRowsWithZero) {
    for (int r = 1; r <= n; ++r) {
        if (r == icol) continue;
        const Cx d = z[r][icol];
        if (skipRowsWithZero && d.re == 0.0f && d.im == 0.0f) continue;
        // Cleared after d is saved, so that the loop leaves minus d times the pivot row's entry
        // here. That is the inverse's element, built in the space the eliminated column frees.
        z[r][icol] = Cx{};
        for (int l = 1; l <= n; ++l) {
            z[r][l].re =
                F((E(z[icol][l].im) * E(d.im) + E(z[r][l].re)) - E(z[icol][l].re) * E(d.re));
            z[r][l].im =
                F((E(z[r][l].im) - E(z[icol][l].im) * E(d.re)) - E(z[icol][l].re) * E(d.im));
        }
    }
}

// Inverts z in place by Gauss-Jordan elimination, searching all unused rows and columns for the
// largest pivot. The switches in fault change the tie rule, the scan order, the treatment of zero
// multipliers and the order of the final swaps.
Inversion invert(Matrix& z, int n, const InversionFaults& fault) {
    Inversion out;
    Tab<int, kPulses> used{};
    for (int i = 1; i <= n; ++i) {
        float big = 0.0f;
        int irow = 0, icol = 0;
        auto consider = [&](int j, int k) {
            if (used[j] == 1 || used[k] == 1) return;
            const float mag = F(E(z[j][k].re) * E(z[j][k].re) + E(z[j][k].im) * E(z[j][k].im));
            // By default the last of several equally large candidates wins: of two with squared
            // magnitude 4, the second is taken. The scan order therefore affects which pivot is
            // chosen, and with it the rounding.
            if (fault.firstCandidateWins ? (irow == 0 || mag > big) : !(big > mag)) {
                irow = j;
                icol = k;
                big = mag;
            }
        };
        for (int u = 1; u <= n; ++u)
            for (int v = 1; v <= n; ++v) fault.columnsOuter ? consider(v, u) : consider(u, v);
        // No usable pivot is left, so the matrix is singular. The function returns with z partly
        // reduced and its rows still exchanged; the caller must check complete before using it.
        if (big == 0.0f) {
            out.complete = false;
            return out;
        }
        used[icol] += 1;
        if (irow != icol)
            for (int l = 1; l <= n; ++l) std::swap(z[irow][l], z[icol][l]);
        out.pivots.emplace_back(irow, icol);
        const Cx piv = z[icol][icol];
        const float q = F(E(piv.re) * E(piv.re) + E(piv.im) * E(piv.im));
        // The pivot is saved and replaced by 1 before its row is divided, so its place ends up
        // holding the reciprocal: a pivot of 2 leaves 0.5.
        z[icol][icol] = Cx{1.0f, 0.0f};
        for (int l = 1; l <= n; ++l) {
            const Cx old = z[icol][l];
            z[icol][l].re = F((E(old.re) * E(piv.re) + E(old.im) * E(piv.im)) / E(q));
            z[icol][l].im = F((E(old.im) * E(piv.re) - E(old.re) * E(piv.im)) / E(q));
        }
        eliminate(z, n, icol, fault.skipRowsWithZero);
    }
    // A row exchange made before inverting appears as a column exchange in the inverse. The swaps
    // are undone from the last to the first, as they do not commute in general.
    auto undo = [&](size_t i) {
        const auto [a, b] = out.pivots[i];
        if (a != b)
            for (int r = 1; r <= n; ++r) std::swap(z[r][a], z[r][b]);
    };
    if (fault.unscrambleForward)
        for (size_t i = 0; i < out.pivots.size(); ++i) undo(i);
    else
        for (size_t i = out.pivots.size(); i-- > 0;) undo(i);
    return out;
}

// Overwrites the matrix with its inverse, so assemble() and the loads must be repeated before
// another solution at a new frequency.
bool invert(RefModel& m) { return invert(m.z, m.pulseCount).complete; }

// Multiplies the inverse by the sources and sums over them, so z must already be inverted.
void currents(RefModel& m) {
    const int n = m.pulseCount;
    for (int i = 1; i <= n; ++i) m.current[i] = Cx{};
    for (int s = 1; s <= m.sourceCount; ++s) {
        const int p = m.sourcePulse[s];
        const Cx v = m.sourceVoltage[s];
        const float mm = m.groundPulse(p) ? 2.0f : 1.0f;
        for (int i = 1; i <= n; ++i) {
            const Cx y = m.z[i][p];
            // The product of y and v is divided by j and by matrixScale, matching the scaling used
            // for the loads. Sources on ground pulses count twice.
            m.current[i].re =
                F((E(mm) * (E(v.im) * E(y.re) + E(v.re) * E(y.im))) / E(m.matrixScale) +
                  E(m.current[i].re));
            m.current[i].im =
                F(((E(y.im) * E(v.im) - E(y.re) * E(v.re)) * E(mm)) / E(m.matrixScale) +
                  E(m.current[i].im));
        }
    }
}

// ----------------------------------------------------------------- reports

std::vector<SourceRow> sourceData(RefModel& m) {
    std::vector<SourceRow> rows;
    // The power is rebuilt from zero on each call and stays zero for an incident wave. For applied
    // voltages patternNorm() divides by it, so this must run before the pattern.
    m.inputPower = 0.0f;
    if (m.kind == 'S') return rows;
    for (int s = 1; s <= m.sourceCount; ++s) {
        const int p = m.sourcePulse[s];
        const Cx v = m.sourceVoltage[s];
        const Cx c = m.current[p];
        const float nn = F(E(c.re) * E(c.re) + E(c.im) * E(c.im));
        // The impedance is v times the conjugate of c over the squared magnitude of c. With v = 1
        // and c = 0.02 it is 50, and the power added is 0.01. Each row carries the running total,
        // so the last one shows the sum.
        const Cx zin{F((E(c.re) * E(v.re) + E(c.im) * E(v.im)) / E(nn)),
                     F((E(c.re) * E(v.im) - E(c.im) * E(v.re)) / E(nn))};
        m.inputPower = F((E(c.re) * E(v.re) + E(c.im) * E(v.im)) / E(2.0f) + E(m.inputPower));
        rows.push_back(SourceRow{static_cast<int16_t>(p), v, c, zin, m.inputPower});
    }
    return rows;
}

std::vector<CurrentRow> currentTable(RefModel& m) {
    std::vector<CurrentRow> rows;
    for (int i = 1; i <= m.pulseCount; ++i) {
        Cx& c = m.current[i];
        const float amp = fpow(F(E(c.re) * E(c.re) + E(c.im) * E(c.im)), 0.5f);
        // Avoids a division by zero in the quotient. The substitute is written through the
        // reference into the model, so a far field computed afterwards uses it too; the amplitude
        // is taken before the change.
        if (c.re == 0.0f) c.re = 1.0E-10f;
        const float quotient = F(E(c.im) / E(c.re));
        float phase = F(E(fatan(quotient)) / E(m.degToRad));
        // The arctangent covers only -90 to 90 degrees. For -1 + 1j it gives -45, and adding 180
        // gives 135.
        if (c.re < 0.0f) phase = F(E(rsign(c.im)) * E(180.0f) + E(phase));
        rows.push_back(CurrentRow{c.re, c.im, amp, phase});
    }
    return rows;
}

// --------------------------------------------------------------- far field

Field farField(const RefModel& m, float thetaDeg, float phiDeg) {
    const float phiR = F(E(m.degToRad) * E(phiDeg));
    const float thetaR = F(E(thetaDeg) * E(m.degToRad));
    const float sp = fsin(phiR), cp = fcos(phiR), st = fsin(thetaR), ct = fcos(thetaR);
    const float tx = F(E(cp) * E(ct)), ty = F(E(sp) * E(ct)), tz = -st;
    const float fx = -sp, fy = cp;
    const float rx = F(E(st) * E(cp)), ry = F(E(sp) * E(st)), rz = ct;
    Cx ax, ay, az;
    for (int pass = 1; pass <= m.environment; ++pass) {
        const float g = pass == 1 ? 1.0f : -1.0f;
        for (int n = 1; n <= m.pulseCount; ++n) {
            const bool ground = m.groundPulse(n);
            if (pass == 2 && ground) continue;
            const int mw = m.pw[n][1] > m.pw[n][2] ? m.pw[n][1] : m.pw[n][2];
            const int j = 2 * mw + n - 1;
            struct Element {
                int wire;
                float weight;
            };
            Element el[2];
            int count;
            if (ground) {
                el[0] = {mw, 1.0f};
                count = 1;
            } else {
                el[0] = {iabs(m.pw[n][2]), m.pw[n][2] > 0 ? 0.5f : -0.5f};
                el[1] = {iabs(m.pw[n][1]), m.pw[n][1] > 0 ? 0.5f : -0.5f};
                count = 2;
            }
            for (int e = 0; e < count; ++e) {
                const int v = el[e].wire;
                const float w = el[e].weight;
                const float dx = m.dirX[v], dy = m.dirY[v], dz = m.dirZ[v], L = m.segLen[v];
                const float u =
                    F(-(((E(dx) * E(rx) + E(dy) * E(ry)) + (E(dz) * E(g)) * E(rz)) * E(w)));
                const float a = F((E(L) * E(m.k)) / E(2.0f));
                float fac;
                // The general form is 2 sin(ua)/u, which becomes 0/0 when the view is square to
                // the wire. For tiny u the first two terms of its series, 2a - u²a³/3, take over.
                if (std::fabs(u) <= 1.0E-7f) {
                    fac = F((E(2.0f) - (((E(u) * E(u)) * E(a)) * E(a)) / E(3.0f)) * E(a));
                } else {
                    const float ua = F(E(u) * E(a));
                    fac = F((E(2.0f) * E(fsin(ua))) / E(u));
                }
                const float psi =
                    F(((E(m.px[j]) * E(rx) + E(m.py[j]) * E(ry)) + (E(m.pz[j]) * E(g)) * E(rz)) *
                      E(m.k));
                const float cps = fcos(psi), sps = fsin(psi);
                const Cx I = m.current[n];
                const float tre = F((E(I.re) * E(cps) - E(I.im) * E(sps)) * E(fac));
                const float tim = F((E(I.im) * E(cps) + E(I.re) * E(sps)) * E(fac));
                az.re = F((E(dz) * E(tre)) * E(w) + E(az.re));
                az.im = F((E(dz) * E(tim)) * E(w) + E(az.im));
                // As in planeWave(), a ground pulse contributes vertically only, while g reverses
                // the horizontal part of an image.
                if (!ground) {
                    ax.re = F(((E(dx) * E(tre)) * E(w)) * E(g) + E(ax.re));
                    ax.im = F(((E(dx) * E(tim)) * E(w)) * E(g) + E(ax.im));
                    ay.re = F(((E(dy) * E(tre)) * E(w)) * E(g) + E(ay.re));
                    ay.im = F(((E(dy) * E(tim)) * E(w)) * E(g) + E(ay.im));
                }
            }
        }
    }
    const float K = m.fieldConstant;
    Field f;
    f.eTheta.re = F(((E(tx) * E(ax.re) + E(ty) * E(ay.re)) + E(tz) * E(az.re)) * E(K));
    f.eTheta.im = F(((E(ax.im) * E(tx) + E(ay.im) * E(ty)) + E(az.im) * E(tz)) * E(K));
    f.ePhi.re = F((E(fx) * E(ax.re) + E(fy) * E(ay.re)) * E(K));
    f.ePhi.im = F((E(ax.im) * E(fx) + E(ay.im) * E(fy)) * E(K));
    return f;
}

float patternNorm(const RefModel& m) {
    if (m.kind == 'S') return F(E(m.pi) * E(4.0f));
    return F(E(0.016678f) / E(m.inputPower));
}

Level level(Cx e, float norm, float degToRad) {
    Level out{0.0f, 0.0f};
    const float p = F((E(e.im) * E(e.im) + E(e.re) * E(e.re)) * E(norm));
    // Written as a negation so that a NaN also ends here, along with powers too small for a useful
    // logarithm. The level is then -999 and the phase 0.
    if (!(p > 1.0E-30f)) {
        out.level = -999.0f;
        return out;
    }
    // The factor is 10/ln 10 rounded, so the natural logarithm becomes decibels: a power of 100
    // gives about 20.
    out.level = F(E(flog(p)) * E(4.343f));
    // A zero real part puts the field on the imaginary axis: +90 degrees, or
    // -90 when the imaginary part is negative (taking 90 for both would put
    // a field pointing down the axis on the wrong side).
    if (e.re == 0.0f) {
        out.phase = e.im < 0.0f ? -90.0f : 90.0f;
        return out;
    }
    const float quotient = F(E(e.im) / E(e.re));
    out.phase = F(E(fatan(quotient)) / E(degToRad));
    if (e.re < 0.0f) out.phase = F(E(rsign(e.im)) * E(180.0f) + E(out.phase));
    return out;
}

// Zenith runs fastest and restarts for each azimuth: 2 azimuths and 3 zeniths give 6 rows, the
// first 3 at azimuthStart. A count of zero gives no rows.
std::vector<PatternRow> pattern(const RefModel& m, float zenithStart, float zenithStep,
                                int zenithCount, float azimuthStart, float azimuthStep,
                                int azimuthCount) {
    std::vector<PatternRow> rows;
    const float norm = patternNorm(m);
    float phi = azimuthStart;
    for (int a = 0; a < azimuthCount; ++a) {
        float theta = zenithStart;
        for (int z = 0; z < zenithCount; ++z) {
            const Field f = farField(m, theta, phi);
            rows.push_back(PatternRow{theta, phi, level(f.ePhi, norm, m.degToRad),
                                      level(f.eTheta, norm, m.degToRad)});
            // The angle grows by repeated float addition, so rounding carries from row to row;
            // start plus index times step could differ in the last bits.
            theta = F(E(theta) + E(zenithStep));
        }
        phi = F(E(phi) + E(azimuthStep));
    }
    return rows;
}

}  // namespace crossref
