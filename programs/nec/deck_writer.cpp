/*
 * Turns an answer set into the text of a NEC deck. The difficulty is that the answer set places
 * sources and loads on pulse points, where segments meet, while NEC places them at segment
 * centres. exportDeck therefore gathers the points used on each wire, lets chooseNecSegments pick
 * a segment count that puts them on centres, and only then writes the cards. Its segmentOf later
 * maps each pulse with those same counts and notes how far it had to move. The cards follow in
 * NEC's order: comments, geometry, ground, frequency, excitation, loads, then the pattern or
 * execute card.
 */
#include "programs/nec/deck_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "decks/deck_import.h"

namespace zantrix::nec {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The distance from a pulse point to the centre of its NEC segment, as a fraction of the wire's
// length. Point 5 of 10 lies at 0.5: with 10 NEC segments it falls in segment 6, centred at 0.55,
// a shift of 0.05; with 11 the centre of segment 6 is 0.5 and the shift is 0.
double shiftOf(int segments, int point, int necSegments) {
    const int m = necSegmentAt(segments, point, necSegments);
    return std::fabs(double(point) / segments - (2.0 * m - 1.0) / (2.0 * necSegments));
}

std::string number(double v) {
    std::ostringstream s;
    s.precision(4);
    s << v;
    return s.str();
}

// Over ground: GE 1 joins every wire end on z = 0 to its image, GE -1 none.
// The program joins an end there only when it is typed so (-W); a free end
// on the ground stays free.
std::string groundCards(const AnswerSet& a, std::vector<std::string>& notes) {
    // Only ends exactly on z = 0 count. An end whose connection is minus its own wire number is
    // joined to its image; one with connection 0 is free unless a later wire joins it, which is
    // why the later wires are searched too.
    int joined = 0, free = 0;
    for (size_t w = 0; w < a.wires.size(); ++w) {
        const AnswerWire& wire = a.wires[w];
        for (int end = 1; end <= 2; ++end) {
            const double z = end == 1 ? wire.endOne.z : wire.endTwo.z;
            const int c = end == 1 ? wire.connectionOne : wire.connectionTwo;
            if (z != 0.0) continue;
            if (c == -static_cast<int>(w + 1))
                ++joined;
            else if (c == 0 && laterWireJoining(a.wires, static_cast<int>(w), end) == 0)
                ++free;
        }
    }
    // The GE card holds for the whole structure, so free ends can be honoured only when no end is
    // joined. In a mix the joined ends win and a note tells how many free ones are changed.
    if (free > 0 && joined == 0) return "GE -1\nGN 1\n";
    if (free > 0)
        notes.push_back(std::to_string(free) +
                        " free wire end(s) on the ground: GE 1 joins them to their images, as "
                        "it must for the " +
                        std::to_string(joined) + " joined end(s)");
    return "GE 1\nGN 1\n";
}

}  // namespace

std::string deckReal(double value) { return shortReal(value); }

int necSegmentAt(int segments, int point, int necSegments) {
    const double f = double(point) / segments;
    // A point on the border of two segments goes to the upper one. The clamp is for the wire's far
    // end, where the floor plus 1 gives necSegments + 1.
    return std::clamp(static_cast<int>(std::floor(f * necSegments)) + 1, 1, necSegments);
}

int chooseNecSegments(int segments, const std::vector<int>& all) {
    // A point at a wire end is never a segment centre: it takes the end
    // segment whatever the count, and does not steer it.
    std::vector<int> points;
    for (int p : all)
        if (p > 0 && p < segments) points.push_back(p);
    // With no interior point to place, the wire keeps its own count.
    if (points.empty()) return segments;
    int best = segments;
    double bestKey = INFINITY;
    // Tries counts from half to about twice the wire's own and judges each by its worst point. For
    // 10 segments with a point at 5, the counts 5, 7, 9, 11 and so on all centre it; 9 and 11 are
    // equally near to 10, and the lower one is taken.
    for (int n = std::max(1, segments / 2); n <= 2 * segments + 1; ++n) {
        double shift = 0.0;
        for (int p : points) shift = std::max(shift, shiftOf(segments, p, n));
        // Shifts are rounded to units of 1e-9 of the wire, so that rounding noise neither breaks a
        // tie between equal counts nor hides an exact fit from the test for 0 at the end.
        const double key = std::floor(shift * 1e9 + 0.5);
        const int dn = std::abs(n - segments), db = std::abs(best - segments);
        if (key < bestKey || (key == bestKey && (dn < db || (dn == db && n < best)))) {
            bestKey = key;
            best = n;
        }
    }
    // No count puts every point on a centre: the wire keeps its count, and
    // each point takes its nearest centre.
    return bestKey == 0.0 ? best : segments;
}

Export exportDeck(const AnswerSet& a) {
    Export out;
    const std::vector<PulseSite> sites = pulseSites(a.wires);
    // Pulses are numbered from 1 and sites from 0. A number outside the list gives null, and the
    // gathering of points below then passes over it.
    auto siteOf = [&](int pulse) -> const PulseSite* {
        if (pulse < 1 || pulse > static_cast<int>(sites.size())) return nullptr;
        return &sites[static_cast<size_t>(pulse - 1)];
    };

    // The pulse points that must be segment centres, per wire.
    std::vector<std::vector<int>> points(a.wires.size());
    // A scatterer is driven by the plane wave, so its sources put no demand on the segment counts;
    // its loads still do.
    if (!a.scatterer)
        for (const AnswerSource& s : a.sources)
            if (const PulseSite* site = siteOf(s.pulse)) points[site->wire].push_back(site->point);
    for (const AnswerLoad& l : a.loads)
        if (const PulseSite* site = siteOf(l.pulse)) points[site->wire].push_back(site->point);
    // The counts must be settled for all wires before the first GW card, since segmentOf and the
    // notes rely on the numbers written there.
    for (size_t w = 0; w < a.wires.size(); ++w)
        out.necSegments.push_back(chooseNecSegments(a.wires[w].segments, points[w]));

    std::ostringstream d;
    if (a.comments.empty()) d << "CM Written by zantrix-nec from an answer file\n";
    // A card holds 80 columns: a longer comment goes on several cards.
    for (const std::string& c : a.comments)
        for (const std::string& part : wrapWords(c, 76)) d << "CM " << part << "\n";
    d << "CE\n";
    for (size_t w = 0; w < a.wires.size(); ++w) {
        const AnswerWire& wire = a.wires[w];
        // The tag of a wire is its place in the list counted from 1; the EX and LD cards refer to
        // it by this number.
        d << "GW " << w + 1 << " " << out.necSegments[w] << " " << deckReal(wire.endOne.x) << " "
          << deckReal(wire.endOne.y) << " " << deckReal(wire.endOne.z) << " "
          << deckReal(wire.endTwo.x) << " " << deckReal(wire.endTwo.y) << " "
          << deckReal(wire.endTwo.z) << " " << deckReal(wire.radius) << "\n";
        if (out.necSegments[w] != wire.segments)
            out.notes.push_back("wire " + std::to_string(w + 1) + ": " +
                                std::to_string(out.necSegments[w]) + " NEC segments for " +
                                std::to_string(wire.segments) +
                                ", so that its sources and loads lie on segment centres");
    }
    d << (a.ground ? groundCards(a, out.notes) : "GE 0\n");
    d << "FR 0 1 0 0 " << deckReal(a.frequencyMhz) << " 0\n";

    // The NEC segment of a pulse, with the shift reported.
    auto segmentOf = [&](int pulse, const std::string& what) {
        const PulseSite* site = siteOf(pulse);
        if (site == nullptr) return std::pair<int, int>{0, 0};
        const AnswerWire& wire = a.wires[site->wire];
        const int n = out.necSegments[site->wire];
        const int m = necSegmentAt(wire.segments, site->point, n);
        const double shift = shiftOf(wire.segments, site->point, n);
        // The limit is the half unit at which chooseNecSegments rounds up, so a fit it took as
        // exact gives no note. A point shifted by 0.125 on a 10 m wire of 4 NEC segments is
        // reported as 1.25 m and 0.5 segments.
        if (shift * 1e9 > 0.5) {
            const double length = distance(wire.endOne, wire.endTwo);
            out.notes.push_back(what + " on pulse " + std::to_string(pulse) + " goes to segment " +
                                std::to_string(m) + " of wire " + std::to_string(site->wire + 1) +
                                ", " + number(shift * length) + " m (" + number(shift * n) +
                                " NEC segments) from the pulse point");
        }
        return std::pair<int, int>{site->wire + 1, m};
    };

    if (a.scatterer) {
        const PlaneWave wave = necWave(a.wave);
        d << "EX 1 1 1 0 " << deckReal(wave.theta) << " " << deckReal(wave.phi) << " "
          << deckReal(wave.polarisation) << " 0 0 0\n";
    } else {
        for (const AnswerSource& s : a.sources) {
            const auto [tag, seg] = segmentOf(s.pulse, "the source");
            // Kept in the order of a.sources, so that the caller can find the tag and segment of
            // each source by its index.
            out.sourceSegments.push_back({tag, seg});
            // The answer set has volts and a phase in degrees, the EX card a real and an imaginary
            // part: 2 V at 60 degrees becomes 1 and 1.732.
            const double phase = s.phase * kPi / 180.0;
            d << "EX 0 " << tag << " " << seg << " 0 " << deckReal(s.volts * std::cos(phase)) << " "
              << deckReal(s.volts * std::sin(phase)) << "\n";
        }
    }
    for (const AnswerLoad& l : a.loads) {
        const auto [tag, seg] = segmentOf(l.pulse, "a load");
        // LD 4 takes a fixed resistance and reactance over a range of segments; first and last are
        // the same here, so the load sits on one segment.
        d << "LD 4 " << tag << " " << seg << " " << seg << " " << deckReal(l.resistance) << " "
          << deckReal(l.reactance) << "\n";
    }
    // In NEC an RP card also starts the computation, so it must follow the sources and loads.
    // Without a pattern XQ has to do this, or the deck would compute nothing.
    if (a.pattern) {
        const auto rp = [&](const AngleRange& zenith, const AngleRange& azimuth) {
            d << "RP 0 " << zenith.count << " " << azimuth.count << " 1000 "
              << deckReal(zenith.start) << " " << deckReal(azimuth.start) << " "
              << deckReal(zenith.step) << " " << deckReal(azimuth.step) << "\n";
        };
        rp(a.zenith, a.azimuth);
        for (const auto& [zenith, azimuth] : a.furtherPatterns) rp(zenith, azimuth);
    } else {
        d << "XQ\n";
    }
    d << "EN\n";
    out.deck = d.str();
    return out;
}

}  // namespace zantrix::nec
