/*
 * Turns the text of an answer file into an AnswerSet. readAnswerSet has readAnswerFile parse the
 * text, then copies wires, sources, loads, wave and pattern ranges field by field in their order.
 * A caller must look at the error of the result first, since the answers are filled in only after
 * a successful parse.
 */
#include "tools/nec/answer_reading.h"

#include "app/analysis.h"
#include "core/answers.h"

namespace zantrix::nec {

namespace {

Vec3 vec(const float (&p)[3]) { return {p[0], p[1], p[2]}; }

}  // namespace

AnswerReading readAnswerSet(const std::string& text) {
    AnswerReading reading;
    // Read as `zantrix --precise` reads it, without the written capacities:
    // needsPrecise tells whether the default arithmetic would take it too.
    const InputOrError read = readAnswerFile(text, Arithmetic::Precise);
    // A refused file leaves the answers at their defaults and hands back only the message.
    if (!read.ok) {
        reading.error = read.error;
        return reading;
    }
    const AnalysisInput& in = read.input;
    AnswerSet& a = reading.answers;
    a.comments = structureDescription(text);
    for (const WireSpec& w : in.wires)
        a.wires.push_back({w.segments, vec(w.endOne), vec(w.endTwo), w.endOneConnection,
                           w.endTwoConnection, w.radius, ""});
    a.frequencyMhz = in.frequencyMhz;
    // Only environment 2 counts as ground; any other number gives none.
    a.ground = in.environment == 2;
    a.scatterer = in.problemKind == 'S';
    for (const SourceSpec& s : in.sources)
        a.sources.push_back({s.pulse, s.magnitude, s.phaseDegrees, ""});
    a.wave = {in.incidenceTheta, in.incidencePhi, in.polarisationAngle};
    a.currents = in.printCurrents;
    a.pattern = in.pattern;
    a.zenith = {in.zenith.start, in.zenith.step, in.zenith.count};
    a.azimuth = {in.azimuth.start, in.azimuth.step, in.azimuth.count};
    for (const LoadSpec& l : in.loads) a.loads.push_back({l.pulse, l.resistance, l.reactance, ""});
    return reading;
}

}  // namespace zantrix::nec
