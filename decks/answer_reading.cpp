/*
 * Converts the text of an answer file into an AnswerSet, and compares the places recorded in its
 * comments with where the sources and loads lie now. The conversion hands parsing to the program's
 * own reader, then copies the resulting model field by field, so a refused file yields just the
 * reader's error. The comparison goes back to the raw text, because the recorded places stand in
 * its comments, and pairs them by position with the answers. It therefore needs answers that keep
 * the sources and loads in the order of that text.
 */
#include "decks/answer_reading.h"

#include <cmath>
#include <sstream>

#include "app/analysis.h"
#include "app/engine.h"
#include "core/answers.h"

namespace zantrix::nec {

namespace {

Vec3 vec(const Vector3& p) { return {p.x, p.y, p.z}; }

AngleRange rangeOf(const AngleSpan& s) { return {s.start, s.step, s.count}; }

}  // namespace

AnswerReading readAnswerSet(const std::string& text) {
    AnswerReading reading;
    // Read as `zantrix --precise` reads it, without the written capacities:
    // needsPrecise tells whether the default arithmetic would take it too.
    const ModelOrError read = readAnswerFile(text, Arithmetic::Precise);
    if (!read.ok) {
        reading.error = read.error;
        return reading;
    }
    reading.ok = true;
    const Model& in = read.model;
    AnswerSet& a = reading.answers;
    a.comments = structureDescription(text);
    for (size_t w = 0; w < in.wires.size(); ++w) {
        const ModelWire& wire = in.wires[w];
        // Wire numbers count from 1 here, as the typed connections do, where 0 means a free end.
        const int number = static_cast<int>(w) + 1;
        a.wires.push_back({wire.segments, vec(wire.endOne), vec(wire.endTwo),
                           connectionOf(wire.joinOne, 1, number),
                           connectionOf(wire.joinTwo, 2, number), wire.radius, ""});
    }
    // An answer set holds one frequency and one main pattern, so the first of each is taken.
    a.frequencyMhz = in.frequenciesMhz.front();
    a.ground = in.environment.kind == Environment::Kind::PerfectGround;
    a.scatterer = in.problem == Model::Problem::Scatterer;
    // The reading keeps every source as typed (polarSource).
    for (const VoltageSource& s : in.sources)
        a.sources.push_back({s.site.pulse, s.magnitude, s.phaseDegrees, ""});
    a.wave = {in.wave.theta, in.wave.phi, in.wave.polarisation};
    a.currents = in.options.printCurrents;
    a.pattern = !in.patterns.empty();
    if (a.pattern) {
        a.zenith = rangeOf(in.patterns.front().zenith);
        a.azimuth = rangeOf(in.patterns.front().azimuth);
    }
    for (const Load& l : in.loads) a.loads.push_back({l.site.pulse, l.resistance, l.reactance, ""});
    return reading;
}

std::vector<std::string> movedFeeds(const std::string& text, const AnswerSet& answers) {
    // The comments in the order of the answers: the sources, then the loads.
    struct Origin {
        bool source;
        std::string segment;  // "segment 11 of tag 2"
        double fraction;
        // Counted from 1, as the comment writes it, whereas PulseSite::wire counts from 0.
        int wire;
    };
    std::vector<Origin> origins;
    std::istringstream lines(text);
    const std::string marker = "; the deck's ";
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(marker);
        // Searched from the end of the line, so that the last ", at " is the one that splits the
        // segment's name from its place.
        const size_t place = line.rfind(", at ");
        if (at == std::string::npos || place == std::string::npos || place < at) continue;
        const bool source = line.find(": voltage, phase") != std::string::npos;
        if (!source && line.find(": resistance, reactance") == std::string::npos) continue;
        std::istringstream rest(line.substr(place + 5));
        Origin o{source, line.substr(at + marker.size(), place - at - marker.size()), 0.0, 0};
        std::string of, wire;
        // The tail must read like "0.525 of wire 1"; a comment in another form is passed over and
        // takes no source or load number.
        if (!(rest >> o.fraction >> of >> wire >> o.wire) || of != "of" || wire != "wire") continue;
        origins.push_back(o);
    }
    std::vector<std::string> moved;
    const std::vector<PulseSite> sites = pulseSites(answers.wires);
    size_t source = 0, load = 0;
    for (const Origin& o : origins) {
        // Sources and loads are counted apart, and the count moves on even when the entry is
        // skipped below, so later comments keep their partners.
        const size_t k = o.source ? source++ : load++;
        const int pulse = o.source ? (k < answers.sources.size() ? answers.sources[k].pulse : 0)
                                   : (k < answers.loads.size() ? answers.loads[k].pulse : 0);
        // Pulses count from 1; the 0 given when no answer matches the comment is dropped here too.
        if (pulse < 1 || pulse > static_cast<int>(sites.size())) continue;
        const PulseSite& site = sites[static_cast<size_t>(pulse - 1)];
        const int segments = answers.wires[static_cast<size_t>(site.wire)].segments;
        // Point 5 of 10 segments gives 0.5, with a tolerance of 0.05: a recorded 0.52 on the same
        // wire counts as unmoved, 0.56 is reported.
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
