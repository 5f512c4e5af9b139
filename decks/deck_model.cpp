/*
 * Turns the text of an antenna deck into models ready to solve, one for each run the deck
 * executes, or one for each direction of incidence where a run asks for several. The reader
 * supplies the runs, and each is split at its inner junctions, passed through the import, and
 * rebuilt from both the split deck and the import's answers. The two are matched by index, so
 * wires, sources, lumped loads and networks must keep the same order in both. Obstacles are
 * gathered as blockers across all runs instead of stopping at the first, and a single blocker
 * leaves the caller with no runs at all.
 */
#include "decks/deck_model.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <sstream>

#include "decks/deck_import.h"

namespace zantrix::nec {

namespace {

// The most frequencies one FR card may ask of a run.
constexpr int kMostFrequencies = 100000;

// Segment `segment` of wire `wire` as NEC numbers it within its tag.
std::pair<int, int> tagSegment(const Deck& deck, int wire, int segment) {
    // The count runs over earlier wires of the same tag. With wires of tags 1, 2, 1 and 5, 7, 4
    // segments, segment 2 of the third wire gives {1, 7}. Tag 0 counts every earlier wire, so the
    // result is then the absolute segment number: the same segment with tag 0 would give {0, 14}.
    const int tag = deck.wires[static_cast<size_t>(wire)].tag;
    int before = 0;
    for (int w = 0; w < wire; ++w)
        if (tag == 0 || deck.wires[static_cast<size_t>(w)].tag == tag)
            before += deck.wires[static_cast<size_t>(w)].segments;
    return {tag, before + segment};
}

// A wire end's typed connection (as the answer file types it) as a join:
// at end one +k arrives from end two of wire k, -k leaves from its end one;
// at end two the other way round; a wire's own number, negative, is its
// ground image.
WireEnd joinOf(int connection, int wire, int end) {
    // Zero is a free end and returns the default join. The wire's own negative number must be
    // tested before the general case, which would otherwise read it as a join to itself.
    WireEnd e;
    if (connection == 0) return e;
    if (connection == -(wire + 1)) {
        e.join = WireEnd::Join::Ground;
        return e;
    }
    e.join = WireEnd::Join::Wire;
    e.wire = std::abs(connection) - 1;
    const bool positive = connection > 0;
    // The sign means opposite things at the two ends, so the test compares them. At end one, +3
    // gives wire 2 (0-based) touching with its end 2, and -3 its end 1; at end two, +3 gives its
    // end 1.
    e.touchingEnd = (end == 1) == positive ? 2 : 1;
    return e;
}

// Six significant digits, so a small value such as a conductivity of 0.0000001 still shows in a
// note, where std::to_string would print zeros.
std::string text(double v) {
    std::ostringstream s;
    s.precision(6);
    s << v;
    return s.str();
}

}  // namespace

// Each frequency is stepped from the one before it, by factor or by addition: 10 MHz, step 1.5 and
// count 3 give 10, 15, 22.5 when multiplying and 10, 11.5, 13 when adding. A count of zero or less
// gives an empty list.
std::vector<double> runFrequencies(const Deck& run) {
    std::vector<double> list;
    double f = run.frequencyMhz;
    for (int k = 0; k < run.frequencyCount; ++k) {
        list.push_back(f);
        f = run.frequencyMultiplies ? f * run.frequencyStep : f + run.frequencyStep;
    }
    return list;
}

// Blockers are appended to the caller's list and do not always end the work: a partly covered wire
// is reported and the translation goes on, while an import that fails or too many frequencies
// returns a partial model. The caller must therefore check the blockers before using the result.
DeckRunModel modelOfRun(const Deck& run, std::vector<Blocker>& blockers) {
    DeckRunModel result;
    result.executedAt = run.executedAt;
    Model& m = result.model;
    m.comments = run.comments;
    for (const DeckSource& s : run.sources)
        result.sourceSegments.push_back(tagSegment(run, s.wire, s.segment));

    Deck deck = run;
    std::vector<std::string>& notes = result.notes;
    // Splitting here, on a copy, makes the wire indices below agree with those of the import,
    // which finds nothing left to split. The source segments above were taken from the unsplit
    // run, so they keep the deck's own numbering.
    splitAtInnerJunctions(deck, notes);
    // The conductivity per wire, which it must cover whole.
    std::vector<int> conductive(deck.wires.size(), 0);
    std::vector<double> conductivity(deck.wires.size(), 0.0);
    std::vector<int> conductivityLine(deck.wires.size(), 0);
    for (const DeckLoad& l : deck.loads)
        if (l.type == 5) {
            // One load entry counts as one segment, so the count equals the wire's segments when
            // the conductivity covers it whole. The value and card line kept are those of the last
            // entry.
            ++conductive[static_cast<size_t>(l.wire)];
            conductivity[static_cast<size_t>(l.wire)] = l.first;
            conductivityLine[static_cast<size_t>(l.wire)] = l.cardLine;
        }
    for (size_t w = 0; w < deck.wires.size(); ++w)
        if (conductive[w] != 0 && conductive[w] != deck.wires[w].segments)
            blockers.push_back({conductivityLine[w], "LD 5",
                                "a conductivity on " + std::to_string(conductive[w]) + " of the " +
                                    std::to_string(deck.wires[w].segments) + " segments of " +
                                    wireName(deck, w) +
                                    " does not map: it applies to whole wires"});
    const Import im = importDeck(deck, false);
    if (!im.error.empty()) {
        // Text before the first ": " becomes the card and the rest the reason; without that
        // separator the card stays empty.
        const size_t colon = im.error.find(": ");
        blockers.push_back({run.executedAt,
                            colon == std::string::npos ? "" : im.error.substr(0, colon),
                            colon == std::string::npos ? im.error : im.error.substr(colon + 2)});
        return result;
    }
    // The import's notes, less those that speak of the answer file alone.
    for (const std::string& n : im.notes)
        if (n.find("answer") == std::string::npos && n.find("FR asks") == std::string::npos &&
            n.find("Change Pattern") == std::string::npos &&
            std::find(notes.begin(), notes.end(), n) == notes.end())
            notes.push_back(n);

    const AnswerSet& a = im.answers;
    for (size_t w = 0; w < a.wires.size(); ++w) {
        const AnswerWire& aw = a.wires[w];
        ModelWire mw;
        mw.tag = deck.wires[w].tag;
        mw.segments = aw.segments;
        mw.endOne = {aw.endOne.x, aw.endOne.y, aw.endOne.z};
        mw.endTwo = {aw.endTwo.x, aw.endTwo.y, aw.endTwo.z};
        mw.joinOne = joinOf(aw.connectionOne, static_cast<int>(w), 1);
        mw.joinTwo = joinOf(aw.connectionTwo, static_cast<int>(w), 2);
        mw.radius = aw.radius;
        if (conductive[w] == deck.wires[w].segments) mw.conductivity = conductivity[w];
        m.wires.push_back(mw);
    }
    const std::vector<PulseSite> sites = pulseSites(a.wires);
    // The site of NEC segment `segment` of wire `wire` at the import's pulse:
    // its point when the segment centre lies on it, else its position.
    auto siteOf = [&](int pulse, int wire, int segment) {
        // The centre is a fraction of the wire in the deck's segments, the pulse point one in the
        // import's, and the two counts may differ. Segment 3 of 5 has its centre at 0.5, which is
        // point 3 of 6, so the site is that point. If the import kept 5 segments, no point lies at
        // 0.5 and the site is the position 0.5. The tolerance of half a billionth of the wire
        // absorbs rounding only.
        const int n = deck.wires[static_cast<size_t>(wire)].segments;
        const int s = a.wires[static_cast<size_t>(wire)].segments;
        const double centre = centreFraction(segment, n);
        if (pulse >= 1 && pulse <= static_cast<int>(sites.size())) {
            const PulseSite& p = sites[static_cast<size_t>(pulse - 1)];
            if (p.wire == wire && std::fabs(centre - double(p.point) / s) * 1e9 <= 0.5)
                return Site::atPoint(wire, p.point);
        }
        return Site::atPosition(wire, centre);
    };

    for (size_t k = 0; k < deck.sources.size(); ++k) {
        const DeckSource& s = deck.sources[k];
        m.sources.push_back({siteOf(a.sources[k].pulse, s.wire, s.segment), {s.real, s.imag}});
    }

    // The loads: circuits at their pulses, loads per metre spread, the
    // conductivity per wire.
    size_t lumped = 0;
    int spreadPulses = 0;
    for (const DeckLoad& l : deck.loads) {
        if (l.type == 5) continue;
        Load load;
        if (l.type == 4) {
            load.kind = Load::Kind::Impedance;
            load.resistance = l.first;
            load.reactance = l.second;
        } else {
            load.kind =
                (l.type == 0 || l.type == 2) ? Load::Kind::SeriesRLC : Load::Kind::ParallelRLC;
            load.resistance = l.first;
            load.inductance = l.second;
            load.capacitance = l.third;
        }
        if (l.type == 0 || l.type == 1 || l.type == 4) {
            // The import's loads are taken to hold types 0, 1 and 4 alone, in deck order, so the
            // counter moves only here. Advancing it for another type would give later loads the
            // wrong pulse.
            load.site = siteOf(a.loads[lumped++].pulse, l.wire, l.segment);
            m.loads.push_back(load);
            continue;
        }
        // Per metre: the segment's length shared among the pulses whose
        // points lie in it (the nearest pulse when none does), each taking
        // the values times its share.
        const size_t w = static_cast<size_t>(l.wire);
        const AnswerWire& aw = a.wires[w];
        const int n = deck.wires[w].segments, s = aw.segments;
        const double length = distance(deck.wires[w].a, deck.wires[w].b) / n;
        // A free end carries no pulse, so its point is left out of the range; a connected or
        // grounded end keeps its point.
        const int lowest = aw.connectionOne != 0 ? 0 : 1;
        const int highest = aw.connectionTwo != 0 ? s : s - 1;
        std::vector<int> points;
        for (int j = lowest; j <= highest; ++j) {
            // Point j belongs to the deck segment it falls in, a boundary point going to the later
            // one. With 4 deck segments and 8 in the import, points 2 and 3 belong to segment 2,
            // and each takes half its length. The minimum keeps the far end, j = 8, in segment 4
            // instead of a fifth.
            const int owner = std::min(n, static_cast<int>(std::floor(double(j) * n / s)) + 1);
            if (owner == l.segment) points.push_back(j);
        }
        // With equal counts and a free first end, segment 1 owns only the missing point 0, so its
        // load moves to the nearest pulse. Without this step the load would vanish and the
        // division below would be by zero.
        if (points.empty())
            points.push_back(nearestPoint(n, l.segment, s, lowest == 0, highest == s));
        const double share = length / static_cast<double>(points.size());
        for (int j : points) {
            Load piece = load;
            piece.site = Site::atPoint(static_cast<int>(w), j);
            piece.resistance *= share;
            piece.inductance *= share;
            piece.capacitance *= share;
            m.loads.push_back(piece);
            ++spreadPulses;
        }
    }
    if (spreadPulses > 0)
        notes.push_back("loads per metre (LD 2, 3) spread over " + std::to_string(spreadPulses) +
                        " pulses, each taking the values times its share of its segment's length");
    for (size_t k = 0; k < deck.networks.size(); ++k) {
        const DeckNetwork& d = deck.networks[k];
        Network n;
        n.kind = d.transmissionLine ? Network::Kind::TransmissionLine : Network::Kind::TwoPort;
        n.one = siteOf(im.networkPulses[k].first, d.wireOne, d.segmentOne);
        n.two = siteOf(im.networkPulses[k].second, d.wireTwo, d.segmentTwo);
        if (d.transmissionLine) {
            // The sign of the deck's impedance only marks a crossed line: -50 becomes 50 with
            // crossed set.
            n.impedance = std::fabs(d.impedance);
            n.crossed = d.impedance < 0.0;
            n.length = d.length;
            n.shuntOne = {d.values[0], d.values[1]};
            n.shuntTwo = {d.values[2], d.values[3]};
        } else {
            n.y11 = {d.values[0], d.values[1]};
            n.y12 = {d.values[2], d.values[3]};
            n.y22 = {d.values[4], d.values[5]};
        }
        m.networks.push_back(n);
    }

    if (run.realGround) {
        m.environment.kind = Environment::Kind::RealGround;
        m.environment.relativePermittivity = run.relativePermittivity;
        m.environment.conductivity = run.groundConductivity;
        if (run.sommerfeld)
            notes.push_back(
                "GN 2 asks for the Sommerfeld-Norton treatment of the ground: the real "
                "ground of relative permittivity " +
                text(run.relativePermittivity) + " and conductivity " +
                text(run.groundConductivity) + " S/m approximates it");
    } else if (run.ground) {
        m.environment.kind = Environment::Kind::PerfectGround;
    }

    // Checked before the list is built, so an enormous count never allocates it.
    if (run.frequencyCount > kMostFrequencies) {
        blockers.push_back({run.executedAt, "FR",
                            "more than " + std::to_string(kMostFrequencies) + " frequencies"});
        return result;
    }
    m.frequenciesMhz = runFrequencies(run);
    for (double f : m.frequenciesMhz)
        if (!(f > 0.0) || !std::isfinite(f)) {
            blockers.push_back({run.executedAt, "FR",
                                "the frequencies of the FR card leave the range above 0 MHz"});
            break;
        }

    if (run.scatterer) {
        m.problem = Model::Problem::Scatterer;
        const PlaneWave w = programWave(run.wave);
        m.wave = {w.theta, w.phi, w.polarisation};
    }
    auto span = [](const AngleRange& r) { return AngleSpan{r.start, r.step, r.count}; };
    if (run.pattern) {
        // The run's own pattern comes first and the further ones follow in order; they are read
        // only when the run asks for a pattern.
        m.patterns.push_back({span(run.zenith), span(run.azimuth)});
        for (const auto& [zenith, azimuth] : run.furtherPatterns)
            m.patterns.push_back({span(zenith), span(azimuth)});
    }
    return result;
}

// A refused geometry skips the runs but still reports the reader's blockers. Notes from the reader
// and about directions of incidence go on the whole result, while those of a translation stay with
// its run.
DeckModels deckModels(const std::string& deckText) {
    DeckModels result;
    DeckReading reading = readDeckRuns(deckText);
    result.notes = reading.deck.notes;
    result.blockers = reading.blockers;
    if (!reading.geometryRefused)
        for (const Deck& run : reading.runs) {
            if (!run.scatterer || run.waveThetaCount * run.wavePhiCount == 1) {
                result.runs.push_back(modelOfRun(run, result.blockers));
                continue;
            }
            // Several directions of incidence: a run each, theta stepping
            // within each phi, as NEC-2 lights them.
            result.notes.push_back("EX 1 of the run executed at line " +
                                   std::to_string(run.executedAt) + " asks " +
                                   std::to_string(run.waveThetaCount * run.wavePhiCount) +
                                   " directions of incidence: one run each");
            for (int p = 0; p < run.wavePhiCount; ++p)
                for (int t = 0; t < run.waveThetaCount; ++t) {
                    // Each copy differs from the run only in its wave. From theta 0 and phi 0,
                    // three thetas 30 apart and two phis 90 apart give (0, 0), (30, 0), (60, 0),
                    // (0, 90), (30, 90), (60, 90).
                    Deck one = run;
                    one.wave.theta = run.wave.theta + t * run.waveThetaStep;
                    one.wave.phi = run.wave.phi + p * run.wavePhiStep;
                    result.runs.push_back(modelOfRun(one, result.blockers));
                }
        }
    // The sort is stable, so blockers on the same line stay in the order they were found.
    std::stable_sort(result.blockers.begin(), result.blockers.end(),
                     [](const Blocker& x, const Blocker& y) { return x.line < y.line; });
    // A blocker the structure gives every run is named once.
    std::vector<Blocker> once;
    // Only blockers equal in line, card and reason merge. A wire's conductivity blocker carries
    // its card's line and so repeats identically in each run, whereas one carrying the line of
    // execution stays separate for runs executed at different lines.
    for (const Blocker& b : result.blockers) {
        const bool seen = std::any_of(once.begin(), once.end(), [&](const Blocker& o) {
            return o.line == b.line && o.card == b.card && o.why == b.why;
        });
        if (!seen) once.push_back(b);
    }
    result.blockers = once;
    for (const Blocker& b : result.blockers) {
        if (!result.error.empty()) result.error += '\n';
        result.error += describe(b);
    }
    result.ok = result.error.empty();
    // Runs that translated cleanly are dropped along with the blocked ones, so a caller never
    // solves only part of a deck.
    if (!result.ok) result.runs.clear();
    return result;
}

}  // namespace zantrix::nec
