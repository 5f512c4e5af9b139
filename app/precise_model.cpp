/*
 * Fills a double-precision model from the single-precision one that holds the typed answers.
 * Inputs are copied and widened, and quantities that depend on them are computed again in double,
 * so that single-precision rounding in derived values does not carry over. makePreciseStructure
 * comes first: the excitation step reads constants such as degToRad from the precise model without
 * setting them. makePreciseOutputOptions only copies and depends on neither.
 */
#include "app/precise_model.h"

#include "geometry/segmentation.h"
#include "setup/excitation.h"
#include "setup/loads.h"
#include "setup/program_control.h"

namespace zantrix {

namespace {

// Widening is exact but restores no lost digits: a typed 0.1 arrives as about 0.1000000015, the
// value the single-precision model holds.
BasicPoint3<double> widened(const Point3& p) { return BasicPoint3<double>{p.x, p.y, p.z}; }

}  // namespace

void makePreciseStructure(const ModelState& typed, PreciseModelState& precise) {
    setStartUpConstants(precise);
    precise.capacity = typed.capacity;
    precise.threadCount = typed.threadCount;

    // Geometry: every wire segmented again from its typed ends, in order,
    // then the pulse table as the geometry report completed it.
    precise.wireCount = typed.wireCount;
    // The same precise model can be filled repeatedly, so the count left by an earlier fill is
    // cleared before segmentation.
    precise.pulseCount = 0;
    for (int16_t w = 1; w <= typed.wireCount; ++w) {
        precise.wireRadius(w) = typed.wireRadius(w);
        precise.wireConductivity(w) = typed.wireConductivity(w);
        segmentWire(precise, w, typed.wireSegments(w), widened(typed.wireEndOne(w)),
                    typed.wireEndOneConnection(w), widened(typed.wireEndTwo(w)),
                    typed.wireEndTwoConnection(w));
    }
    // Set after the loop so that the typed count and table stand, whatever segmentation left;
    // loads and sources then address the same pulse numbers in both models.
    precise.pulseCount = typed.pulseCount;
    precise.pulseWire = typed.pulseWire;

    // Control data.
    precise.frequencyMhz = typed.frequencyMhz;
    // Needs pi from the start-up constants, and must precede the loads, which use matrixScale.
    const WaveQuantities<double> q = waveQuantities(precise.pi, precise.frequencyMhz);
    precise.waveNumber = q.waveNumber;
    precise.halfWaveNumberSquared = q.halfWaveNumberSquared;
    precise.matrixScale = q.matrixScale;
    precise.environment = typed.environment;
    precise.ground = typed.ground;
    precise.matrixSolved = 0;

    // Loads, as applied (over ground already scaled on a ground pulse).
    precise.loadCount = typed.loadCount;
    // The tables are sized before the 1-based writes below.
    precise.growLoadTables(precise.loadCount);
    for (int k = 1; k <= typed.loadCount; ++k) {
        precise.loadPulse(k) = typed.loadPulse(k);
        const BasicComplex<double> ohms{typed.loadOhms(k).re, typed.loadOhms(k).im};
        precise.loadOhms(k) = ohms;
        precise.loadValue(k) = loadInMatrixScale(ohms, precise.matrixScale);
    }
}

void makePreciseExcitation(const ModelState& typed, PreciseModelState& precise) {
    precise.problemKind = typed.problemKind;
    // With 'S' the source count and tables keep their earlier contents, so readers must check
    // problemKind first.
    if (typed.problemKind == 'S') {
        precise.incidenceTheta = typed.incidenceTheta;
        precise.incidencePhi = typed.incidencePhi;
        precise.polarisationAngle = typed.polarisationAngle;
        computePlaneWaveRightHandSide(precise);
    } else {
        precise.sourceCount = typed.sourceCount;
        precise.growSourceTables(precise.sourceCount);
        for (int s = 1; s <= typed.sourceCount; ++s) {
            precise.sourcePulse(s) = typed.sourcePulse(s);
            precise.sourceMagnitude(s) = typed.sourceMagnitude(s);
            precise.sourcePhase(s) = typed.sourcePhase(s);
            // Derived from magnitude and phase; typed.sourceVoltage is not read, so a caller that
            // sets only that voltage must also fill those two.
            precise.sourceVoltage(s) = sourceVoltageOf(precise.sourceMagnitude(s),
                                                       precise.sourcePhase(s), precise.degToRad);
        }
    }
}

void makePreciseOutputOptions(const ModelState& typed, PreciseModelState& precise) {
    precise.currentPrintoutAnswer = typed.currentPrintoutAnswer;
    precise.patternAnswer = typed.patternAnswer;
    precise.zenithStart = typed.zenithStart;
    precise.zenithStep = typed.zenithStep;
    precise.zenithCount = typed.zenithCount;
    precise.azimuthStart = typed.azimuthStart;
    precise.azimuthStep = typed.azimuthStep;
    precise.azimuthCount = typed.azimuthCount;
}

}  // namespace zantrix
