#include "setup/excitation.h"

#include <cstdlib>
#include <string>

#include "core/numeric.h"
#include "setup/pulse_lines.h"

namespace zantrix {

namespace {

// The incident field at unit strength and the wave vector of one direction
// and polarisation, each component a stored single.
struct IncidentWave {
    float ex, ey, ez;
    float kx, ky, kz;
};

IncidentWave incidentWave(const ModelState& model) {
    const float theta = S(X(model.incidenceTheta) * X(model.degToRad));
    const float phi = S(X(model.incidencePhi) * X(model.degToRad));
    const float psi = S(X(model.polarisationAngle) * X(model.degToRad));
    const float sinTheta = sinF(theta), cosTheta = cosF(theta);
    const float sinPhi = sinF(phi), cosPhi = cosF(phi);
    const float sinPsi = sinF(psi), cosPsi = cosF(psi);
    const float k = model.waveNumber;

    IncidentWave wave{};
    // Polarisation measured from the theta direction toward the phi direction.
    wave.ex = S(X(cosTheta) * X(cosPsi) * X(cosPhi) - X(sinPhi) * X(sinPsi));
    wave.ey = S(X(sinPhi) * X(cosTheta) * X(cosPsi) + X(cosPhi) * X(sinPsi));
    wave.ez = S(-X(sinTheta) * X(cosPsi));
    wave.kx = S(X(k) * X(sinTheta) * X(cosPhi));
    wave.ky = S(X(k) * X(sinTheta) * X(sinPhi));
    wave.kz = S(X(k) * X(cosTheta));
    return wave;
}

// Adds the field along one pulse half (or, for a ground pulse, the vertical
// field over the whole pulse) to the right-hand side v: the vertical part
// first, then the horizontal part, each part of v rounded after every
// addition.
void addTerm(const ModelState& model, const IncidentWave& wave, float beta, float sigma,
             float weight, int wire, bool verticalOnly, Complex& v) {
    const float delta = model.segmentLength(wire);
    const float a = model.wireDirX(wire);
    const float b = model.wireDirY(wire);
    const float c = model.wireDirZ(wire);
    const float p = S(X(delta) * X(cosF(beta)));
    const float q = S(-(X(delta) * X(sinF(beta))));

    v.re = S(X(v.re) + X(weight) * X(c) * X(wave.ez) * X(p));
    v.im = S(X(v.im) + X(weight) * X(c) * X(wave.ez) * X(q));
    if (verticalOnly) return;
    v.re = S(X(v.re) + (X(a) * X(wave.ex) + X(b) * X(wave.ey)) * X(weight) * X(sigma) * X(p));
    v.im = S(X(v.im) + (X(a) * X(wave.ex) + X(b) * X(wave.ey)) * X(weight) * X(sigma) * X(q));
}

}  // namespace

void askProblemKind(ModelState& model, Dialogue& dialogue) {
    // Step 1: the kind, by the first character of the answer, upper case only.
    char kind = ' ';
    do {
        dialogue.console.prompt(" Antenna or Scattering Problem (A/S)? ");
        kind = dialogue.answers.readA1("Antenna or Scattering Problem (A/S)?");
    } while (kind != 'A' && kind != 'S');
    model.problemKind = kind;

    // Step 2: the report line of the kind, then its own dialogue.
    dialogue.report.record("");
    if (kind == 'A') {
        dialogue.report.record(
            " **Wire Structure Treated as Antenna with Voltage Excitations Specified Below**");
        readVoltageSources(model, dialogue);
    } else {
        dialogue.report.record(
            " ***Wire Structure Treated as Scatterer with Unity Plane Wave Incident (1 v/m)***");
        buildPlaneWaveExcitation(model, dialogue);
    }
}

void readVoltageSources(ModelState& model, Dialogue& dialogue) {
    static constexpr PulseLineQuestions kQuestions{
        " Number of excitations? ", "Number of excitations?", " Number of excitations: ",
        "excitations", "excite", " Pulse number, voltage, phase (degrees): ",
        "Pulse number, voltage, phase (degrees):", kMaxSources};

    // Step 1: the number of sources; a null answer keeps the last one.
    model.sourceCount = askPulseLineCount(model, dialogue, kQuestions, model.sourceCount);
    if (dialogue.typed != nullptr) dialogue.typed->sources.clear();

    // Step 2: every source; its line is asked again until its pulse exists.
    // The magnitude and phase of the last accepted line answer a null value.
    for (int i = 1; i <= model.sourceCount; ++i) {
        const PulseLine line = askPulseLine(
            model, dialogue, kQuestions,
            PulseLine{model.sourcePulse(i), dialogue.remembered.sourceMagnitude,
                      dialogue.remembered.sourcePhase});
        const int16_t pulse = line.pulse;
        const float magnitude = line.first;
        const float phase = line.second;
        model.sourcePulse(i) = pulse;
        dialogue.remembered.sourceMagnitude = magnitude;
        dialogue.remembered.sourcePhase = phase;
        if (dialogue.typed != nullptr)
            dialogue.typed->sources.push_back(SourceSpec{pulse, magnitude, phase});

        dialogue.report.record(Fmt(" Pulse number, voltage, phase (deg): ")
                                   .i(pulse, 3)
                                   .t(",")
                                   .f(magnitude, 5, 1)
                                   .t(",")
                                   .f(phase, 9, 3));

        const float angle = S(X(phase) * X(model.degToRad));
        model.sourceVoltage(i).re = S(X(magnitude) * X(cosF(angle)));
        model.sourceVoltage(i).im = S(X(magnitude) * X(sinF(angle)));
    }
}

void buildPlaneWaveExcitation(ModelState& model, Dialogue& dialogue) {
    Console& console = dialogue.console;
    model.sourceCount = model.pulseCount;

    // Step 1: direction of incidence; the questions are whole records and the
    // answer is typed on the next line.
    console.records(
        ListWrite()
            .text(" Polar & Azimuth Angles of Incoming Plane Wave       (Theta, Phi: deg)?")
            .records());
    dialogue.answers.readList({model.incidenceTheta, model.incidencePhi},
                              "Polar & Azimuth Angles of Incoming Plane Wave       (Theta, Phi: "
                              "deg)?");
    dialogue.report.record(Fmt(" Polar & Azimuth Angles of Incoming Plane Wave:          Theta =")
                               .f(model.incidenceTheta, 6, 2)
                               .t(" deg; Phi = ")
                               .f(model.incidencePhi, 7, 2)
                               .t(" deg"));

    // Step 2: polarisation.
    console.records(
        ListWrite()
            .text(" Angle of Incident Polarization Vector               (0/90 deg = "
                  "Vert./Hori. Pol.)?")
            .records());
    dialogue.answers.readList(
        {model.polarisationAngle},
        "Angle of Incident Polarization Vector               (0/90 deg = Vert./Hori. Pol.)?");
    dialogue.report.record(Fmt(" Incident Polarization Vector Rotation from Vertical = ")
                               .f(model.polarisationAngle, 6, 2)
                               .t(" deg"));

    // Step 3: the right-hand side.
    computePlaneWaveRightHandSide(model);
}

void computePlaneWaveRightHandSide(ModelState& model) {
    model.sourceCount = model.pulseCount;
    const IncidentWave wave = incidentWave(model);

    // Every pulse is a source, starting from nothing.
    for (int i = 1; i <= model.pulseCount; ++i) {
        model.sourcePulse(i) = static_cast<int16_t>(i);
        model.sourceVoltage(i) = Complex{0.0f, 0.0f};
    }

    // The direct wave, then over ground the wave mirrored in z = 0: phase
    // taken at -z, horizontal field reversed, vertical field kept.
    const int passes = model.environment == 2 ? 2 : 1;
    for (int pass = 1; pass <= passes; ++pass) {
        const float sigma = pass == 1 ? 1.0f : -1.0f;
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
            const float beta = S(X(model.pointX(centre)) * X(wave.kx) +
                                 X(model.pointY(centre)) * X(wave.ky) +
                                 X(sigma) * X(model.pointZ(centre)) * X(wave.kz));

            Complex& v = model.sourceVoltage(i);
            if (ground) {
                addTerm(model, wave, beta, sigma, 1.0f, wire, true, v);
                continue;
            }
            // The half toward the next point, then the half toward the previous.
            for (int16_t half : {half2, half1}) {
                const float weight = S(X(0.5f) * X(int{integerSign(half)}));
                addTerm(model, wave, beta, sigma, weight, std::abs(half), false, v);
            }
        }
    }
}

}  // namespace zantrix
