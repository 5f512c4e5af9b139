#include "setup/excitation.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>

#include "core/arithmetic.h"
#include "core/real_ground.h"
#include "setup/pulse_lines.h"

namespace zantrix {

namespace {

constexpr PulseLineQuestions kSourceQuestions{" Number of excitations? ",
                                              "Number of excitations?",
                                              " Number of excitations: ",
                                              "excitations",
                                              "excite",
                                              " Pulse number, voltage, phase (degrees): ",
                                              "Pulse number, voltage, phase (degrees):",
                                              &Capacities::sources};

// The incident field at unit strength and the wave vector of one direction
// and polarisation, each component a stored single.
template <typename Real>
struct IncidentWave {
    Real ex, ey, ez;
    Real kx, ky, kz;
};

template <typename Real>
IncidentWave<Real> incidentWave(const BasicModelState<Real>& model) {
    using W = Wide<Real>;
    const Real theta = S(W(model.incidenceTheta) * W(model.degToRad));
    const Real phi = S(W(model.incidencePhi) * W(model.degToRad));
    const Real psi = S(W(model.polarisationAngle) * W(model.degToRad));
    const Real sinTheta = sinOf(theta), cosTheta = cosOf(theta);
    const Real sinPhi = sinOf(phi), cosPhi = cosOf(phi);
    const Real sinPsi = sinOf(psi), cosPsi = cosOf(psi);
    const Real k = model.waveNumber;

    IncidentWave<Real> wave{};
    // Polarisation measured from the theta direction toward the phi direction.
    wave.ex = S(W(cosTheta) * W(cosPsi) * W(cosPhi) - W(sinPhi) * W(sinPsi));
    wave.ey = S(W(sinPhi) * W(cosTheta) * W(cosPsi) + W(cosPhi) * W(sinPsi));
    wave.ez = S(-W(sinTheta) * W(cosPsi));
    wave.kx = S(W(k) * W(sinTheta) * W(cosPhi));
    wave.ky = S(W(k) * W(sinTheta) * W(sinPhi));
    wave.kz = S(W(k) * W(cosTheta));
    return wave;
}

// Adds the field along one pulse half (or, for a ground pulse, the vertical
// field over the whole pulse) to the right-hand side v: the vertical part
// first, then the horizontal part, each part of v rounded after every
// addition.
template <typename Real>
void addTerm(const BasicModelState<Real>& model, const IncidentWave<Real>& wave, Real beta,
             Real sigma, Real weight, int wire, bool verticalOnly, BasicComplex<Real>& v) {
    using W = Wide<Real>;
    const Real delta = model.segmentLength(wire);
    const Real a = model.wireDirX(wire);
    const Real b = model.wireDirY(wire);
    const Real c = model.wireDirZ(wire);
    const Real p = S(W(delta) * W(cosOf(beta)));
    const Real q = S(-(W(delta) * W(sinOf(beta))));

    v.re = S(W(v.re) + W(weight) * W(c) * W(wave.ez) * W(p));
    v.im = S(W(v.im) + W(weight) * W(c) * W(wave.ez) * W(q));
    if (verticalOnly) return;
    v.re = S(W(v.re) + (W(a) * W(wave.ex) + W(b) * W(wave.ey)) * W(weight) * W(sigma) * W(p));
    v.im = S(W(v.im) + (W(a) * W(wave.ex) + W(b) * W(wave.ey)) * W(weight) * W(sigma) * W(q));
}

// The wave reflected by a real ground along one pulse half, added to v.
//
// The incident wave is E_i(r) = e exp(-j k d . r): d the unit vector of its
// travel (kx, ky, kz) / k, which points down onto the ground (d_z < 0), e its
// unit field. The field a perfect ground reflects is that of the mirrored
// wave, (M e) exp(-j k d_r . r) with M = diag(-1, -1, 1) and
// d_r = (d_x, d_y, -d_z): the horizontal field reversed, the vertical kept,
// the phase taken at the image point (x, y, -z). The plane of incidence holds
// the vertical and d; h = z x d / |z x d| is the horizontal unit vector
// across it, and e_h = e . h the incident field's part across it. Over a
// real ground the reflected field's part in the plane of incidence is
// weighted by R_v and its part across it by R_h (core/real_ground.h, signed
// as the perfect image: R_v = 1, R_h = -1 over a perfect conductor), at the
// incidence angle theta_i, cos theta_i = -d_z:
//
//     E_r = R_v (M e + e_h h) - R_h (-e_h h) = R_v M e + (R_v + R_h) e_h h,
//
// since (M e) . h = -e_h. Over a perfect ground E_r = M e; with the
// constants of free space (R_v = R_h = 0) there is no reflection. At normal
// incidence R_h = -R_v and h is not needed. The pulse half of direction t
// and length delta takes weight * delta * (t . E_r) at the phase of its
// pulse centre, exp(-j beta) with beta = k d_r . centre.
void addReflectedTerm(const BasicModelState<double>& model, const IncidentWave<double>& wave,
                      const ReflectionCoefficients& rc, double beta, double weight, int wire,
                      BasicComplex<double>& v) {
    const double k = model.waveNumber;
    const double dx = wave.kx / k, dy = wave.ky / k;
    const double rho = std::hypot(dx, dy);
    const double tx = model.wireDirX(wire), ty = model.wireDirY(wire), tz = model.wireDirZ(wire);
    // t . (M e)
    std::complex<double> along = rc.vertical * (-tx * wave.ex - ty * wave.ey + tz * wave.ez);
    if (rho > 1e-12) {
        const double hx = -dy / rho, hy = dx / rho;
        const double eh = wave.ex * hx + wave.ey * hy;
        along += (rc.vertical + rc.horizontal) * eh * (tx * hx + ty * hy);
    }
    const std::complex<double> term =
        weight * model.segmentLength(wire) * along * std::polar(1.0, -beta);
    v.re += term.real();
    v.im += term.imag();
}

// The single-precision model has no real ground (the default arithmetic
// refuses environment 3).
void addReflectedTerm(const BasicModelState<float>&, const IncidentWave<float>&,
                      const ReflectionCoefficients&, float, float, int, BasicComplex<float>&) {}

}  // namespace

void askProblemKind(ModelState& model, Dialogue& dialogue) {
    // Step 1: the kind, by the first character of the answer, upper case only.
    char kind = ' ';
    for (;;) {
        dialogue.console.prompt(" Antenna or Scattering Problem (A/S)? ");
        kind = dialogue.answers.readA1("Antenna or Scattering Problem (A/S)?");
        if (kind != 'A' && kind != 'S') continue;
        break;
    }
    model.problemKind = kind;

    // Step 2: the report line of the kind, then its own dialogue.
    reportProblemKind(dialogue.report, kind);
    if (kind == 'A') {
        readVoltageSources(model, dialogue);
    } else {
        buildPlaneWaveExcitation(model, dialogue);
    }
}

void reportProblemKind(Report& report, char kind) {
    report.record("");
    report.record(
        kind == 'A'
            ? " **Wire Structure Treated as Antenna with Voltage Excitations Specified Below**"
            : " ***Wire Structure Treated as Scatterer with Unity Plane Wave Incident (1 "
              "v/m)***");
}

void echoVoltageSourceCount(Report& report, int16_t count) {
    echoPulseLineCount(report, kSourceQuestions, count);
}

void echoVoltageSource(Report& report, int16_t pulse, float magnitude, float phase) {
    report.record(Fmt(" Pulse number, voltage, phase (deg): ")
                      .i(pulse, 3)
                      .t(",")
                      .f(magnitude, 5, 1)
                      .t(",")
                      .f(phase, 9, 3));
}

void echoIncidence(Report& report, float theta, float phi) {
    report.record(Fmt(" Polar & Azimuth Angles of Incoming Plane Wave:          Theta =")
                      .f(theta, 6, 2)
                      .t(" deg; Phi = ")
                      .f(phi, 7, 2)
                      .t(" deg"));
}

void echoPolarisation(Report& report, float angle) {
    report.record(
        Fmt(" Incident Polarization Vector Rotation from Vertical = ").f(angle, 6, 2).t(" deg"));
}

void readVoltageSources(ModelState& model, Dialogue& dialogue) {
    const PulseLineQuestions& kQuestions = kSourceQuestions;

    // Step 1: the number of sources; a null answer keeps the last one.
    model.sourceCount = askPulseLineCount(model, dialogue, kQuestions, model.sourceCount);
    model.growSourceTables(model.sourceCount);

    // Step 2: every source; its line is asked again until its pulse exists.
    // The magnitude and phase of the last accepted line answer a null value.
    for (int i = 1; i <= model.sourceCount; ++i) {
        const PulseLine line =
            askPulseLine(model, dialogue, kQuestions,
                         PulseLine{model.sourcePulse(i), dialogue.remembered.sourceMagnitude,
                                   dialogue.remembered.sourcePhase});
        const int16_t pulse = line.pulse;
        const float magnitude = line.first;
        const float phase = line.second;
        dialogue.remembered.sourceMagnitude = magnitude;
        dialogue.remembered.sourcePhase = phase;

        echoVoltageSource(dialogue.report, pulse, magnitude, phase);
        takeVoltageSource(model, i, SourceSpec{pulse, magnitude, phase});
    }
}

std::string sourceCountFault(const ModelState& model, int count) {
    return pulseLineCountFault(model, kSourceQuestions, count);
}

void takeVoltageSource(ModelState& model, int i, const SourceSpec& source) {
    model.sourcePulse(i) = source.pulse;
    model.sourceMagnitude(i) = source.magnitude;
    model.sourcePhase(i) = source.phaseDegrees;
    model.sourceVoltage(i) = sourceVoltageOf(source.magnitude, source.phaseDegrees, model.degToRad);
}

void buildPlaneWaveExcitation(ModelState& model, Dialogue& dialogue) {
    Console& console = dialogue.console;
    model.sourceCount = model.pulseCount;
    model.growSourceTables(model.sourceCount);

    // Step 1: direction of incidence; the questions are whole records and the
    // answer is typed on the next line. Over a real ground the wave must
    // travel down onto it (theta from 90 to 180 degrees) for its reflection
    // to be one: the angles are asked again otherwise.
    for (;;) {
        console.records(
            ListWrite()
                .text(" Polar & Azimuth Angles of Incoming Plane Wave       (Theta, Phi: deg)?")
                .records());
        dialogue.answers.readList({model.incidenceTheta, model.incidencePhi},
                                  "Polar & Azimuth Angles of Incoming Plane Wave       (Theta, "
                                  "Phi: deg)?");
        if (model.environment != 3 || !waveLeavesGround(model.incidenceTheta)) break;
        refuse(dialogue, upwardWaveRefusal());
    }
    echoIncidence(dialogue.report, model.incidenceTheta, model.incidencePhi);

    // Step 2: polarisation.
    console.records(ListWrite()
                        .text(" Angle of Incident Polarization Vector               (0/90 deg = "
                              "Vert./Hori. Pol.)?")
                        .records());
    dialogue.answers.readList(
        {model.polarisationAngle},
        "Angle of Incident Polarization Vector               (0/90 deg = Vert./Hori. Pol.)?");
    echoPolarisation(dialogue.report, model.polarisationAngle);

    // Step 3: the right-hand side.
    computePlaneWaveRightHandSide(model);
}

bool waveLeavesGround(double thetaDegrees) {
    // cos theta > 0, judged on the angle itself so that 90 degrees is
    // exactly grazing whatever the rounding of the cosine.
    const double t = std::fmod(std::fabs(thetaDegrees), 360.0);
    return t < 90.0 || t > 270.0;
}

std::string upwardWaveRefusal() {
    return "over a real ground the plane wave travels down onto it: theta lies from 90 to 180 "
           "degrees (180 straight down)";
}

template <typename Real>
BasicComplex<Real> sourceVoltageOf(Real magnitude, Real phase, Real degToRad) {
    using W = Wide<Real>;
    const Real angle = S(W(phase) * W(degToRad));
    return BasicComplex<Real>{S(W(magnitude) * W(cosOf(angle))), S(W(magnitude) * W(sinOf(angle)))};
}

template <typename Real>
void computePlaneWaveRightHandSide(BasicModelState<Real>& model) {
    using W = Wide<Real>;
    model.sourceCount = model.pulseCount;
    model.growSourceTables(model.sourceCount);
    const IncidentWave<Real> wave = incidentWave(model);

    // Every pulse is a source, starting from nothing.
    for (int i = 1; i <= model.pulseCount; ++i) {
        model.sourcePulse(i) = static_cast<int16_t>(i);
        model.sourceVoltage(i) = BasicComplex<Real>{};
    }

    // The direct wave, then over ground the wave mirrored in z = 0: phase
    // taken at -z, horizontal field reversed, vertical field kept; over a
    // real ground that mirrored wave weighted by the reflection coefficients
    // at the incidence angle (addReflectedTerm).
    const bool realGround = model.environment == 3;
    const int passes = model.environment == 2 || realGround ? 2 : 1;
    ReflectionCoefficients rc{};
    if (realGround) {
        const double cosIncidence = -double(wave.kz) / double(model.waveNumber);
        rc = reflectionCoefficients(
            complexPermittivity(model.ground, double(model.frequencyMhz) * 1e6),
            std::clamp(cosIncidence, 0.0, 1.0));
    }
    for (int pass = 1; pass <= passes; ++pass) {
        const Real sigma = pass == 1 ? Real(1) : Real(-1);
        for (int i = 1; i <= model.pulseCount; ++i) {
            const bool ground = isGroundPulse(model, i);
            // A ground pulse spans its wire end and its image; it takes the
            // vertical field of the direct wave over its whole length, and
            // nothing from the reflected wave.
            if (pass == 2 && ground) continue;

            const int16_t half1 = model.pulseWire(i, 1);
            const int16_t half2 = model.pulseWire(i, 2);
            const int wire = pulseCentreWire(model, i);
            const int centre = pulseCentrePoint(model, i);
            const Real beta =
                S(W(model.pointX(centre)) * W(wave.kx) + W(model.pointY(centre)) * W(wave.ky) +
                  W(sigma) * W(model.pointZ(centre)) * W(wave.kz));

            BasicComplex<Real>& v = model.sourceVoltage(i);
            if (ground) {
                addTerm(model, wave, beta, sigma, Real(1), wire, true, v);
                continue;
            }
            // The half toward the next point, then the half toward the previous.
            for (int16_t half : {half2, half1}) {
                const Real weight = S(W(ZK(0.5)) * W(int{integerSign(half)}));
                if (pass == 2 && realGround) {
                    addReflectedTerm(model, wave, rc, beta, weight, std::abs(half), v);
                    continue;
                }
                addTerm(model, wave, beta, sigma, weight, std::abs(half), false, v);
            }
        }
    }
}

template void computePlaneWaveRightHandSide(BasicModelState<float>&);
template void computePlaneWaveRightHandSide(BasicModelState<double>&);
template BasicComplex<float> sourceVoltageOf(float, float, float);
template BasicComplex<double> sourceVoltageOf(double, double, double);

}  // namespace zantrix
