#include "decks/deck_import.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <sstream>

#include "core/frequency_grid.h"
#include "core/model_state.h"
#include "core/pulse_numbering.h"

namespace zantrix::nec {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string str(double v) {
    std::ostringstream s;
    s.precision(4);
    s << v;
    return s.str();
}

int pulsesOf(int segments, int c1, int c2) {
    return static_cast<int>(pulsesOnWire(segments, c1 == 0, c2 == 0));
}

double segmentLength(const DeckWire& w) { return distance(w.a, w.b) / w.segments; }

// Whether two wire ends meet, as NEC-2 decides it: the sum of the absolute
// differences of their coordinates within the tolerance. This is never less
// than their distance, so ends that meet also pass the program's own check.
bool endsMeet(const Vec3& p, const Vec3& q, double tolerance) {
    return std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z) <= tolerance;
}

// A segment of the deck as NEC-2 numbers it: within its tag, counted over
// the wires of that tag, or over the whole structure for tag 0.
std::string segmentName(const Deck& deck, int wire, int segment) {
    const int tag = deck.wires[static_cast<size_t>(wire)].tag;
    int before = 0;
    for (int w = 0; w < wire; ++w) {
        const DeckWire& other = deck.wires[static_cast<size_t>(w)];
        if (tag == 0 || other.tag == tag) before += other.segments;
    }
    return "segment " + std::to_string(before + segment) +
           (tag == 0 ? " of the structure" : " of tag " + std::to_string(tag));
}

// Distance from p to the segment a-b, and where along it the nearest point lies.
double distanceToLine(const Vec3& p, const Vec3& a, const Vec3& b, double& fraction) {
    const Vec3 d = b - a, q = p - a;
    const double dd = d.x * d.x + d.y * d.y + d.z * d.z;
    fraction = std::clamp((q.x * d.x + q.y * d.y + q.z * d.z) / dd, 0.0, 1.0);
    return distance(p, along(a, b, fraction));
}

}  // namespace

void splitAtInnerJunctions(Deck& deck, std::vector<std::string>& notes) {
    for (bool again = true; again;) {
        again = false;
        for (size_t w = 0; w < deck.wires.size() && !again; ++w) {
            for (int end = 1; end <= 2 && !again; ++end) {
                const Vec3 p = end == 1 ? deck.wires[w].a : deck.wires[w].b;
                for (size_t k = 0; k < deck.wires.size() && !again; ++k) {
                    if (k == w) continue;
                    const DeckWire other = deck.wires[k];
                    const double tol = kJunctionTolerance *
                                       std::min(segmentLength(deck.wires[w]), segmentLength(other));
                    double at = 0.0;
                    if (distanceToLine(p, other.a, other.b, at) > tol ||
                        endsMeet(p, other.a, tol) || endsMeet(p, other.b, tol))
                        continue;
                    const double point = at * other.segments;
                    const long split = std::lround(point);
                    const std::string where =
                        "end " + std::to_string(end) + " of " + wireName(deck, w);
                    if (std::fabs(point - split) * segmentLength(other) > tol) {
                        const std::string note = where + " lies inside a segment of " +
                                                 wireName(deck, k) +
                                                 ": NEC-2 does not join it there, and neither "
                                                 "does the answer file";
                        if (std::find(notes.begin(), notes.end(), note) == notes.end())
                            notes.push_back(note);
                        continue;
                    }
                    const int j = static_cast<int>(split);
                    // Near an end of the other wire but not meeting it: a
                    // split there would leave a part without segments.
                    if (j <= 0 || j >= other.segments) continue;
                    const Vec3 joint = along(other.a, other.b, double(j) / other.segments);
                    notes.push_back(wireName(deck, k) + " split in two at its segment point " +
                                    std::to_string(j) + ", where " + where + " meets it");
                    DeckWire first = other, second = other;
                    first.segments = j;
                    first.b = joint;
                    second.segments = other.segments - j;
                    second.a = joint;
                    deck.wires[k] = first;
                    deck.wires.insert(deck.wires.begin() + static_cast<long>(k) + 1, second);
                    auto move = [&](int& wire, int& segment) {
                        if (wire > static_cast<int>(k)) {
                            ++wire;
                        } else if (wire == static_cast<int>(k) && segment > j) {
                            ++wire;
                            segment -= j;
                        }
                    };
                    for (DeckSource& src : deck.sources) move(src.wire, src.segment);
                    for (DeckLoad& l : deck.loads) move(l.wire, l.segment);
                    for (DeckNetwork& n : deck.networks) {
                        move(n.wireOne, n.segmentOne);
                        move(n.wireTwo, n.segmentTwo);
                    }
                    again = true;
                }
            }
        }
    }
}

namespace {

struct Junctions {
    std::vector<int> one, two;  // typed connection per wire end
    std::string refusal;
};

// Joins every wire end to the earliest earlier wire with an end there, or
// to its ground image.
Junctions findJunctions(Deck& deck) {
    Junctions j;
    const size_t n = deck.wires.size();
    j.one.assign(n, 0);
    j.two.assign(n, 0);
    for (size_t w = 0; w < n; ++w) {
        DeckWire& wire = deck.wires[w];
        for (int end = 1; end <= 2; ++end) {
            Vec3& p = end == 1 ? wire.a : wire.b;
            int connection = 0;
            for (size_t k = 0; k < w && connection == 0; ++k) {
                const DeckWire& other = deck.wires[k];
                const double tol =
                    kJunctionTolerance * std::min(segmentLength(wire), segmentLength(other));
                // Wire k arrives at end one of w with its end two (+k), or
                // leaves from it with its end one (-k); at end two of w the
                // signs are the other way round.
                if (endsMeet(p, other.b, tol)) {
                    connection = end == 1 ? static_cast<int>(k + 1) : -static_cast<int>(k + 1);
                    p = other.b;
                } else if (endsMeet(p, other.a, tol)) {
                    connection = end == 1 ? -static_cast<int>(k + 1) : static_cast<int>(k + 1);
                    p = other.a;
                }
            }
            if (connection == 0 && deck.ground &&
                std::fabs(p.z) <= kJunctionTolerance * segmentLength(wire)) {
                p.z = 0.0;
                if (deck.groundJoinsEnds) connection = -static_cast<int>(w + 1);
            }
            (end == 1 ? j.one : j.two)[w] = connection;
        }
        if (deck.ground && (wire.a.z < 0.0 || wire.b.z < 0.0)) {
            j.refusal = wire.card + ": " + wireName(deck, w) + " reaches below the ground at z = 0";
            return j;
        }
    }
    return j;
}

}  // namespace

double centreFraction(int m, int n) { return (2.0 * m - 1.0) / (2.0 * n); }

std::string wireName(const Deck& deck, size_t w) {
    const DeckWire& wire = deck.wires[w];
    std::string name = "wire " + std::to_string(w + 1);
    if (wire.tag != 0) name += " (tag " + std::to_string(wire.tag) + ")";
    return name;
}

PlaneWave programWave(const PlaneWave& nec) {
    double phi = std::fmod(nec.phi + 180.0, 360.0);
    if (phi < 0.0) phi += 360.0;
    return {180.0 - nec.theta, phi, nec.polarisation == 0.0 ? 0.0 : -nec.polarisation};
}

// The turn is its own inverse.
PlaneWave necWave(const PlaneWave& program) { return programWave(program); }

int nearestPoint(int necSegments, int segment, int segments, bool endOnePulse, bool endTwoPulse) {
    // The centre lies at (2m - 1) S / 2N segment points; rounded half up in
    // whole numbers, so that a centre halfway between two points goes to the
    // one toward end two whatever the rounding of a quotient would do.
    const long twoN = 2L * necSegments;
    const long j = ((2L * segment - 1) * segments + necSegments) / twoN;
    const int lowest = firstPulsePoint(!endOnePulse);
    const int highest = lastPulsePoint(segments, !endTwoPulse);
    return std::clamp(static_cast<int>(j), lowest, highest);
}

SegmentChoice chooseSegments(int necSegments, const std::vector<int>& feedSegments, int fewest,
                             int most, bool endOnePulse, bool endTwoPulse) {
    SegmentChoice best;
    bool have = false;
    double bestShift = 0.0;
    for (int s = std::max(1, fewest); s <= most; ++s) {
        double shift = 0.0;
        for (int m : feedSegments) {
            const int j = nearestPoint(necSegments, m, s, endOnePulse, endTwoPulse);
            shift = std::max(shift, std::fabs(centreFraction(m, necSegments) - double(j) / s));
        }
        // Shifts equal to rounding are equal.
        const double key = std::floor(shift * 1e9 + 0.5);
        const auto closer = [&](int a, int b) {
            const int da = std::abs(a - necSegments), db = std::abs(b - necSegments);
            return da != db ? da < db : a > b;
        };
        if (!have || key < bestShift || (key == bestShift && closer(s, best.segments))) {
            have = true;
            bestShift = key;
            best = {s, shift};
        }
    }
    return best;
}

namespace {

// The note on an FR card of several frequencies: the range, and the sweep
// command over it when the sweep takes that range (in ascending order, as
// the sweep runs), else why no command is given.
std::string frequencyRangeNote(const Deck& deck) {
    const int count = deck.frequencyCount;
    double last = deck.frequencyMhz;
    if (deck.frequencyMultiplies)
        for (int k = 1; k < count && std::isfinite(last); ++k) last *= deck.frequencyStep;
    else
        last = deck.frequencyMhz + deck.frequencyStep * (count - 1);
    std::ostringstream s;
    s << "FR asks for " << count << " frequencies";
    if (deck.frequencyMultiplies)
        s << ", each " << deck.frequencyStep << " times the one before, up to " << last << " MHz";
    s << "; the answers use the first.";
    const double low = std::min(deck.frequencyMhz, last), high = std::max(deck.frequencyMhz, last);
    // Equal steps over the range: the sweep's grid is arithmetic.
    const double step = (high - low) / (count - 1);
    std::ostringstream range;
    range << low << ":" << high << ":" << step;
    const sweep::FrequencyGrid grid = sweep::makeFrequencyGrid(range.str());
    if (grid.ok) {
        s << (deck.frequencyMultiplies ? " A sweep in equal steps over the range: "
                                       : " The whole range: ")
          << "zantrix-sweep ANSWERS --mhz " << range.str();
    } else {
        s << " No sweep command follows for " << low << " to " << high << " MHz: " << grid.error;
    }
    return s.str();
}

}  // namespace

Import importDeck(const Deck& original, bool writtenCapacity) {
    Import result;
    Deck deck = original;
    result.notes = deck.notes;
    AnswerSet& a = result.answers;
    a.comments = deck.comments;

    // Capacity in wires.
    const int wires = static_cast<int>(deck.wires.size());
    if (writtenCapacity && wires > kMaxWires) {
        int chords = 0;
        std::string card = "GW";
        for (const DeckWire& w : deck.wires)
            if (w.card != "GW") {
                ++chords;
                card = w.card;
            }
        std::string why = "the structure has " + std::to_string(wires) + " wires";
        if (chords > 0) why += ", " + std::to_string(chords) + " of them chords of arcs or helices";
        result.error = (chords > 0 ? card : std::string("GW")) + ": " + why + "; at most " +
                       std::to_string(kMaxWires) + " fit";
        return result;
    }

    splitAtInnerJunctions(deck, result.notes);
    if (writtenCapacity && deck.wires.size() > static_cast<size_t>(kMaxWires)) {
        result.error = "GW: the structure has " + std::to_string(deck.wires.size()) +
                       " wires once split where wires meet inside others; at most " +
                       std::to_string(kMaxWires) + " fit";
        return result;
    }
    Junctions j = findJunctions(deck);
    if (!j.refusal.empty()) {
        result.error = j.refusal;
        return result;
    }

    // Feeds (sources and loads) per wire, as NEC segment numbers.
    std::vector<std::vector<int>> feeds(deck.wires.size());
    for (const DeckSource& s : deck.sources) feeds[s.wire].push_back(s.segment);
    // Loads per metre and the conductivity are spread along their
    // segments, not placed on a pulse point.
    for (const DeckLoad& l : deck.loads)
        if (l.type == 0 || l.type == 1 || l.type == 4) feeds[l.wire].push_back(l.segment);
    for (const DeckNetwork& n : deck.networks) {
        feeds[n.wireOne].push_back(n.segmentOne);
        feeds[n.wireTwo].push_back(n.segmentTwo);
    }
    if (writtenCapacity && (deck.sources.size() > static_cast<size_t>(kMaxSources) ||
                            deck.loads.size() > static_cast<size_t>(kMaxLoads))) {
        result.error = std::string(deck.sources.size() > 72 ? "EX" : "LD") + ": more than " +
                       std::to_string(kMaxSources) + " sources or loads";
        return result;
    }

    // Segment counts: the deck's own where no feed asks otherwise, at least
    // the two pulses a wire needs.
    std::vector<int> segments(deck.wires.size());
    std::vector<int> fewest(deck.wires.size());
    int total = 0;
    for (size_t w = 0; w < deck.wires.size(); ++w) {
        const int freeEnds = (j.one[w] == 0 ? 1 : 0) + (j.two[w] == 0 ? 1 : 0);
        fewest[w] = 1 + freeEnds;
        segments[w] = std::max(deck.wires[w].segments, fewest[w]);
        total += pulsesOf(segments[w], j.one[w], j.two[w]);
    }
    if (writtenCapacity && total > kMaxPulses) {
        int necTotal = 0;
        for (const DeckWire& w : deck.wires) necTotal += w.segments;
        result.error = "GW: the structure needs " + std::to_string(total) + " pulses (" +
                       std::to_string(necTotal) + " NEC segments); the program holds " +
                       std::to_string(kMaxPulses) + ": about " +
                       std::to_string(necTotal * kMaxPulses / total) + " segments in all would fit";
        return result;
    }
    for (size_t w = 0; w < deck.wires.size(); ++w) {
        if (feeds[w].empty()) continue;
        const int before = pulsesOf(segments[w], j.one[w], j.two[w]);
        const int n = deck.wires[w].segments;
        const int room = writtenCapacity ? kMaxPulses - (total - before) : 4 * n + 2;
        const int most = room - 1 + (j.one[w] == 0 ? 1 : 0) + (j.two[w] == 0 ? 1 : 0);
        const SegmentChoice c =
            chooseSegments(n, feeds[w], fewest[w], std::min(most, std::max(4 * n, fewest[w])),
                           j.one[w] != 0, j.two[w] != 0);
        // No count puts every feed on a pulse point: the deck's count stays,
        // and each feed takes its nearest pulse.
        if (c.shift * 1e9 > 0.5) continue;
        segments[w] = c.segments;
        total += pulsesOf(c.segments, j.one[w], j.two[w]) - before;
    }

    // The wires. A run of wires changed alike (the chords of an arc or a
    // helix) is told in one note.
    for (size_t w = 0; w < deck.wires.size(); ++w) {
        const DeckWire& d = deck.wires[w];
        a.wires.push_back({segments[w], d.a, d.b, j.one[w], j.two[w], d.radius,
                           d.tag != 0 ? "tag " + std::to_string(d.tag) : ""});
    }
    for (size_t w = 0; w < deck.wires.size();) {
        const int from = deck.wires[w].segments, to = segments[w];
        if (from == to) {
            ++w;
            continue;
        }
        const bool fed = !feeds[w].empty();
        size_t last = w;
        while (!fed && last + 1 < deck.wires.size() && feeds[last + 1].empty() &&
               deck.wires[last + 1].segments == from && segments[last + 1] == to)
            ++last;
        const std::string who = last == w ? wireName(deck, w)
                                          : "wires " + std::to_string(w + 1) + " to " +
                                                std::to_string(last + 1) + ", each";
        result.notes.push_back(
            who + ": " + std::to_string(to) + " segments for the deck's " + std::to_string(from) +
            (fed ? ", so that its feeds lie on pulse points" : " (a wire needs two pulses)"));
        w = last + 1;
    }
    const std::vector<PulseSite> sites = pulseSites(a.wires);
    auto pulseAt = [&](int wire, int necSegment, const std::string& what) {
        const AnswerWire& aw = a.wires[wire];
        const int n = deck.wires[wire].segments;
        const int point =
            nearestPoint(n, necSegment, aw.segments, aw.connectionOne != 0, aw.connectionTwo != 0);
        const double length = distance(aw.endOne, aw.endTwo);
        const double shift = std::fabs(centreFraction(necSegment, n) - double(point) / aw.segments);
        if (shift * 1e9 > 0.5) {
            result.notes.push_back(what + " on segment " + std::to_string(necSegment) + " of " +
                                   wireName(deck, wire) + " moved " + str(shift * length) + " m (" +
                                   str(shift * aw.segments) +
                                   " segments) to the nearest pulse point");
        }
        for (size_t p = 0; p < sites.size(); ++p)
            if (sites[p].wire == wire && sites[p].point == point) return static_cast<int>(p + 1);
        return 0;
    };

    // Where a pulse lies, for the answer's comment: the fraction of its wire,
    // which tells a later reader whether the feed still lies there.
    auto placeOf = [&](int pulse) {
        if (pulse < 1 || pulse > static_cast<int>(sites.size())) return std::string();
        const PulseSite& site = sites[static_cast<size_t>(pulse - 1)];
        std::ostringstream f;
        f.precision(6);
        f << double(site.point) / a.wires[static_cast<size_t>(site.wire)].segments;
        return ", at " + f.str() + " of wire " + std::to_string(site.wire + 1);
    };

    a.frequencyMhz = deck.frequencyMhz;
    a.ground = deck.ground;
    a.scatterer = deck.scatterer;
    if (deck.scatterer) {
        a.wave = programWave(deck.wave);
        std::ostringstream s;
        s << "EX 1: NEC-2's plane wave at theta " << deck.wave.theta << ", phi " << deck.wave.phi
          << ", eta " << deck.wave.polarisation << " is the program's theta " << a.wave.theta
          << ", phi " << a.wave.phi << ", polarisation " << a.wave.polarisation
          << " (the two count the direction and the polarisation angle from opposite sides)";
        result.notes.push_back(s.str());
    }
    for (const DeckSource& s : deck.sources) {
        const std::complex<double> v(s.real, s.imag);
        const int pulse = pulseAt(s.wire, s.segment, "the source");
        a.sources.push_back({pulse, std::abs(v), std::arg(v) * 180.0 / kPi,
                             segmentName(deck, s.wire, s.segment) + placeOf(pulse)});
    }
    for (const DeckLoad& l : deck.loads)
        if (l.type == 0 || l.type == 1 || l.type == 4) {
            const int pulse = pulseAt(l.wire, l.segment, "a load");
            a.loads.push_back({pulse, l.resistance, l.reactance,
                               segmentName(deck, l.wire, l.segment) + placeOf(pulse)});
        }
    for (const DeckNetwork& n : deck.networks) {
        const std::string what =
            n.transmissionLine ? "a transmission line's end" : "a network's port";
        result.networkPulses.push_back(
            {pulseAt(n.wireOne, n.segmentOne, what), pulseAt(n.wireTwo, n.segmentTwo, what)});
    }
    a.currents = true;
    a.pattern = deck.pattern;
    a.zenith = deck.zenith;
    a.azimuth = deck.azimuth;
    a.furtherPatterns = deck.furtherPatterns;
    if (!a.furtherPatterns.empty())
        result.notes.push_back(std::to_string(a.furtherPatterns.size()) +
                               " further RP card(s): each a \"Change Pattern\" pass");

    if (deck.frequencyCount > 1) result.notes.push_back(frequencyRangeNote(deck));
    result.ok = true;
    return result;
}

}  // namespace zantrix::nec
