#include "decks/answer_reading.h"

#include <cmath>
#include <sstream>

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

std::vector<std::string> movedFeeds(const std::string& text, const AnswerSet& answers) {
    // The comments in the order of the answers: the sources, then the loads.
    struct Origin {
        bool source;
        std::string segment;  // "segment 11 of tag 2"
        double fraction;
        int wire;
    };
    std::vector<Origin> origins;
    std::istringstream lines(text);
    const std::string marker = "; the deck's ";
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(marker);
        const size_t place = line.rfind(", at ");
        if (at == std::string::npos || place == std::string::npos || place < at) continue;
        const bool source = line.find(": voltage, phase") != std::string::npos;
        if (!source && line.find(": resistance, reactance") == std::string::npos) continue;
        std::istringstream rest(line.substr(place + 5));
        Origin o{source, line.substr(at + marker.size(), place - at - marker.size()), 0.0, 0};
        std::string of, wire;
        if (!(rest >> o.fraction >> of >> wire >> o.wire) || of != "of" || wire != "wire") continue;
        origins.push_back(o);
    }
    std::vector<std::string> moved;
    const std::vector<PulseSite> sites = pulseSites(answers.wires);
    size_t source = 0, load = 0;
    for (const Origin& o : origins) {
        const size_t k = o.source ? source++ : load++;
        const int pulse = o.source ? (k < answers.sources.size() ? answers.sources[k].pulse : 0)
                                   : (k < answers.loads.size() ? answers.loads[k].pulse : 0);
        if (pulse < 1 || pulse > static_cast<int>(sites.size())) continue;
        const PulseSite& site = sites[static_cast<size_t>(pulse - 1)];
        const int segments = answers.wires[static_cast<size_t>(site.wire)].segments;
        const double fraction = double(site.point) / segments;
        // Within half a segment of the place: the same point.
        if (site.wire + 1 == o.wire && std::fabs(fraction - o.fraction) <= 0.5 / segments) continue;
        std::ostringstream s;
        s.precision(4);
        s << (o.source ? "source " : "load ") << k + 1 << " (pulse " << pulse << ") lies at "
          << fraction << " of wire " << site.wire + 1 << ", but the deck's " << o.segment
          << " lies at " << o.fraction << " of wire " << o.wire << ": the "
          << (o.source ? "feed" : "load")
          << " moved since the import (a changed segment count renumbers every later pulse)";
        moved.push_back(s.str());
    }
    return moved;
}

}  // namespace zantrix::nec
