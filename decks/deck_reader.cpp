#include "decks/deck_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/visible_text.h"
#include "decks/deck_symbols.h"

namespace zantrix::nec {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMostSegments = 100000;
// Far beyond the program's 26 wires; keeps a runaway GM or GR small.
constexpr size_t kMostWires = 10000;
constexpr long long kMostTag = 1000000000;
// The ceilings of what a deck may generate, checked before the wires or loads
// are made: far beyond the program's 72 pulses and loads, and small enough
// that a runaway GM, GR, GX or LD costs little memory and time.
constexpr long long kMostStructureSegments = 1000000;
constexpr long long kMostLoads = 100000;
// The directions of incidence one EX 1 card may ask, each a run of its own.
constexpr long long kMostWaves = 10000;

// The reading stops after this many blockers: a file that is no deck at all
// gives one a line.
constexpr size_t kMostBlockers = 100;

// A card or value that does not map, carrying the card and the reason to the
// reading loop, which adds the line.
struct Refusal : std::runtime_error {
    std::string card, why;
    Refusal(std::string c, std::string w)
        : std::runtime_error(c + ": " + w), card(std::move(c)), why(std::move(w)) {}
};

[[noreturn]] void refuse(const std::string& card, const std::string& why) {
    throw Refusal(card, why);
}

// One card: its two-letter name and its numeric fields in order (missing
// fields read as 0). The integer fields come first on every card read here.
struct Card {
    std::string name;
    std::vector<double> fields;
    int line = 0;

    double f(size_t i) const { return i < fields.size() ? fields[i] : 0.0; }
    int i(size_t k) const {
        const double v = f(k);
        if (v != std::floor(v) || std::fabs(v) > 1e9)
            refuse(name, "field " + std::to_string(k + 1) + " must be a whole number");
        return static_cast<int>(v);
    }
    // The real fields follow the `ints` integer fields.
    double real(int ints, int k) const { return f(static_cast<size_t>(ints + k)); }
};

// A field is a number, or else an expression of the deck's symbols.
double fieldValue(const std::string& token, const std::string& card, size_t field,
                  const Symbols& symbols) {
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (end != token.c_str() && *end == '\0') {
        if (!std::isfinite(v)) refuse(card, "\"" + visibleText(token) + "\" is not a number");
        return v;
    }
    double value = 0.0;
    std::string error;
    if (symbols.evaluate(token, value, error)) return value;
    // A plain word without symbols reads better as "not a number".
    if (symbols.empty() && error.find("is not defined") != std::string::npos)
        refuse(card, "\"" + visibleText(token) + "\" is not a number");
    refuse(card, "field " + std::to_string(field) + ": " + error);
}

Card parseCard(const std::string& raw, int line, const Symbols& symbols) {
    Card card;
    card.line = line;
    std::string text = raw;
    for (char& c : text)
        if (c == ',' || c == '\t' || c == '\r') c = ' ';
    std::istringstream in(text);
    std::string head;
    in >> head;
    card.name = upperCase(head.substr(0, 2));
    // A card name may run into its first field, as in "GW1".
    std::string rest = head.size() > 2 ? head.substr(2) + " " : "";
    std::string token;
    std::ostringstream tail;
    tail << rest << in.rdbuf();
    std::istringstream fields(tail.str());
    while (fields >> token)
        card.fields.push_back(fieldValue(token, card.name, card.fields.size() + 1, symbols));
    return card;
}

// Rotation about x, then y, then z (degrees), then a shift: the GM move.
struct Move {
    double rx = 0, ry = 0, rz = 0;
    Vec3 shift;

    Vec3 apply(const Vec3& p) const {
        const double ax = rx * kPi / 180.0, ay = ry * kPi / 180.0, az = rz * kPi / 180.0;
        Vec3 q = p;
        q = {q.x, q.y * std::cos(ax) - q.z * std::sin(ax), q.y * std::sin(ax) + q.z * std::cos(ax)};
        q = {q.x * std::cos(ay) + q.z * std::sin(ay), q.y,
             -q.x * std::sin(ay) + q.z * std::cos(ay)};
        q = {q.x * std::cos(az) - q.y * std::sin(az), q.x * std::sin(az) + q.y * std::cos(az), q.z};
        return q + shift;
    }
};

// The program cards NEC-2 knows, read or refused below.
bool isProgramCard(const std::string& name) {
    static const char* const names[] = {"GN", "FR", "EX", "LD", "RP", "XQ", "PT",
                                        "PQ", "PL", "CP", "WG", "KH", "TL", "NT",
                                        "EK", "NE", "NH", "NX", "GD", "EN", "ZO"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// The cards that change what a run computes: after the run has executed,
// one of them begins a later run.
bool changesRun(const std::string& name) {
    static const char* const names[] = {"GN", "FR", "EX", "LD", "TL", "NT", "GD"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// What a later run's card would change, for the note on it.
std::string laterChange(const std::string& name) {
    if (name == "GN" || name == "GD") return "the ground";
    if (name == "FR") return "the frequency";
    if (name == "EX") return "the excitation";
    if (name == "LD") return "the loads";
    if (name == "TL" || name == "NT") return "the networks";
    if (name == "NX") return "the structure";
    if (name == "RP") return "patterns";
    if (name == "NE" || name == "NH") return "near fields";
    return "";
}

std::string lineText(int line) { return "line " + std::to_string(line); }

// One step of the reading; its refusal joins the blockers at `line`.
template <typename Step>
void tryStep(std::vector<Blocker>& blockers, int line, Step&& step) {
    try {
        step();
    } catch (const Refusal& r) {
        blockers.push_back({line, r.card, r.why});
    }
}

class Reader {
public:
    Deck deck;
    Symbols symbols;

    void symbol(const std::string& assignments) {
        std::string error;
        if (!symbols.define(assignments, error)) refuse("SY", error);
    }

    void geometryCard(const Card& c) {
        if (c.name == "GW") return wire(c);
        if (c.name == "GA") return arc(c);
        if (c.name == "GH") return helix(c);
        if (c.name == "GM") return move(c);
        if (c.name == "GR") return turn(c);
        if (c.name == "GX") return mirror(c);
        if (c.name == "GS") return scale(c);
        if (c.name == "GC") refuse("GC", "tapered wires do not map to wires of one radius");
        if (c.name == "SP" || c.name == "SM" || c.name == "SC")
            refuse(c.name, "surface patches do not map to thin wires");
        if (c.name == "GF") refuse("GF", "a stored Green's function file does not map");
        if (isProgramCard(c.name))
            refuse("GE", "no GE card ends the geometry before the " + c.name + " card at line " +
                             std::to_string(c.line));
        refuse(c.name, "unknown geometry card");
    }

    void programCard(const Card& c) {
        if (everyRun) return runCard(c);
        const std::string& n = c.name;
        if (!later_.empty() || n == "NX" ||
            (changesRun(n) && (executedAt_ > 0 || (patternAt_ > 0 && alreadySet(n))))) {
            // NX begins a second structure: its geometry cards, read as
            // program cards here, are only listed.
            const bool typed = n == "GN" || n == "EX" || n == "LD" || n == "RP";
            later_.push_back({c.line, typed ? n + " " + shortReal(c.f(0)) : n});
            return;
        }
        if (n == "GN") return groundCard(c);
        if (n == "FR") return frequency(c);
        if (n == "EX") return excitation(c);
        if (n == "LD") return load(c);
        if (n == "RP") {
            patternAt_ = c.line;
            const bool first = !deck.pattern;
            patternCard(c);
            if (executedAt_ > 0)
                note(lineText(c.line) + ": RP after the XQ at " + lineText(executedAt_) +
                     " asks a pattern of the same currents, written as the answer file's " +
                     (first ? "pattern" : "further Change Pattern pass"));
            return;
        }
        if (n == "XQ") {
            if (executedAt_ == 0) executedAt_ = c.line;
            return;
        }
        if (n == "TL" || n == "NT") {
            seenNetwork_ = true;
            refuse(n, "networks and transmission lines do not map");
        }
        passOver(c);
    }

    // The cards that change nothing the program computes pass with a note;
    // any other card here is refused.
    void passOver(const Card& c) {
        const std::string& n = c.name;
        if (n == "PT" || n == "PQ" || n == "PL" || n == "CP" || n == "WG" || n == "KH") {
            note(lineText(c.line) + ": " + n +
                 " card passed over: it sets printing, plotting or speed only");
            return;
        }
        if (n == "ZO") {
            note(lineText(c.line) +
                 ": ZO card passed over: it sets the reference impedance of an editor's "
                 "standing-wave display only");
            return;
        }
        if (n == "EK") {
            note(lineText(c.line) +
                 ": EK card passed over: the program has one kernel, the reduced thin-wire "
                 "kernel, with the exact static term of close intervals in the precise "
                 "arithmetic");
            return;
        }
        if (n == "NE" || n == "NH") {
            note(lineText(c.line) + ": " + n +
                 " card passed over: near fields are not computed by the program");
            return;
        }
        if (n == "GD") refuse("GD", "a second ground medium does not map");
        refuse(n, "unknown program card");
    }

    // Every run of the deck: the program cards set the state of the next
    // run, and XQ or RP executes it. A group of EX, LD, or TL and NT cards
    // replaces the group of the same kind before it once another card came
    // between them, as nec2c reads them; an RP that follows an execution with
    // nothing changed asks a further pattern of the same currents.
    void runCard(const Card& c) {
        const std::string& n = c.name;
        const std::string previous = last_;
        last_ = n;
        if (changesRun(n)) changedBy_.push_back(n);
        if (n == "GN") {
            changed_ = true;
            return groundCard(c);
        }
        if (n == "FR") {
            changed_ = true;
            haveFrequency_ = false;
            return frequency(c);
        }
        if (n == "EX") {
            changed_ = true;
            if (previous != "EX") {
                pendingSources_.clear();
                haveExcitation_ = false;
                excitationCard_ = false;
                deck.scatterer = false;
            }
            return excitation(c);
        }
        if (n == "LD") {
            changed_ = true;
            if (previous != "LD") pendingLoads_.clear();
            return load(c);
        }
        if (n == "TL" || n == "NT") {
            changed_ = true;
            if (previous != "TL" && previous != "NT") pendingNetworks_.clear();
            return network(c);
        }
        if (n == "RP") return execute(c.line, &c);
        if (n == "XQ") {
            // XQ 1, 2 and 3 also ask the pattern in the plane phi = 0, the
            // plane phi = 90 or both: theta 0 to 90 by 1 degree, as nec2c
            // computes them.
            const int planes = c.i(0);
            if (planes < 0 || planes > 3)
                refuse("XQ", "unknown option " + std::to_string(planes) + ": 0 to 3");
            if (changed_ || snapshots_.empty()) execute(c.line, nullptr);
            Deck& run = snapshots_.back().deck;
            const AngleRange zenith{0.0, 1.0, 91};
            if (planes == 1 || planes == 3) addPattern(run, zenith, {0.0, 0.0, 1});
            if (planes == 2 || planes == 3) addPattern(run, zenith, {90.0, 0.0, 1});
            return;
        }
        passOver(c);
    }

    static void addPattern(Deck& target, const AngleRange& zenith, const AngleRange& azimuth) {
        if (target.pattern) {
            target.furtherPatterns.push_back({zenith, azimuth});
            return;
        }
        target.pattern = true;
        target.zenith = zenith;
        target.azimuth = azimuth;
    }

    void groundFlag(const Card& c) {
        seenGe_ = true;
        geLine_ = c.line;
        geFlag_ = c.i(0);
    }

    // Whether the cards read now belong to a later run.
    bool inLaterRun() const { return !later_.empty(); }

    // A program card before any GE: the geometry ends there.
    void missingGe() { seenGe_ = true; }

    // After EN (or the last line, `endLine`): the ground, the sources and
    // loads resolved to wires, each refusal added to `blockers`. With a
    // geometry card refused the sites are not resolved: the structure is
    // not the deck's, so they would fail for want of its wires.
    void finish(int endLine, bool geometryRefused, std::vector<Blocker>& blockers) {
        auto attempt = [&](int line, auto&& step) { tryStep(blockers, line, step); };
        attempt(endLine, [&] {
            if (!seenGe_) refuse("GE", "the deck has no GE card ending its geometry");
        });
        if (!geometryRefused)
            attempt(endLine, [&] {
                if (deck.wires.empty()) refuse("GW", "the deck has no wires");
            });
        attempt(geLine_, [&] {
            if (geFlag_ != 0 && groundType_ == kNoGround)
                refuse("GE", "GE " + std::to_string(geFlag_) +
                                 " without GN 1: give GN 1 for perfect ground, or GE 0 for "
                                 "free space");
        });
        // GN 1 alone gives the ground; GE only says whether wire ends on it
        // join their images.
        deck.ground = groundType_ == 1;
        deck.groundJoinsEnds = geFlag_ == 1;
        if (!haveFrequency_) {
            deck.frequencyMhz = 299.8;
            note("no FR card: 299.8 MHz, NEC-2's own default");
        }
        attempt(endLine, [&] {
            if (!excitationCard_ && !everyRun)
                refuse("EX", later_.empty() ? "the deck has no excitation"
                                            : "the deck's first run has no excitation");
        });
        if (everyRun) return finishRuns(endLine, geometryRefused, blockers);
        noteLaterRuns();
        if (geometryRefused) return;
        for (const PendingSite& s : pendingSources_)
            attempt(s.line, [&] {
                const auto [wire, segment] = site("EX", s.tag, s.segment);
                deck.sources.push_back({wire, segment, s.real, s.imag});
            });
        if (!loadCountFits(pendingLoads_, blockers)) return;
        for (const PendingLoad& l : pendingLoads_) attempt(l.line, [&] { addLoads(l); });
    }

    // Read with `everyRun`: the deck of each run, in order.
    std::vector<Deck> runs;
    bool everyRun = false;

private:
    static constexpr int kNoGround = -99;
    static constexpr int kRefusedGround = -98;

    struct PendingSite {
        int tag, segment;
        double real, imag;
        int line;
    };
    struct PendingLoad {
        int type, tag, from, to;
        double a, b, c;
        int line;
    };
    // Every load card's segments counted before any load is made: false,
    // with the refusal, when together they load more than kMostLoads.
    bool loadCountFits(const std::vector<PendingLoad>& pending, std::vector<Blocker>& blockers) {
        long long loads = 0;
        bool tooMany = false;
        for (const PendingLoad& l : pending)
            tryStep(blockers, l.line, [&] {
                const auto [from, to] = loadRange(l);
                if (to >= from) loads += static_cast<long long>(to) - from + 1;
                if (loads > kMostLoads) {
                    tooMany = true;
                    refuse("LD " + std::to_string(l.type), "the load cards load more than " +
                                                               std::to_string(kMostLoads) +
                                                               " segments");
                }
            });
        return !tooMany;
    }
    // A card of a later run: its line and its name with its type.
    struct LaterCard {
        int line;
        std::string card;
    };

    int geFlag_ = 0;
    bool seenGe_ = false;
    int geLine_ = 0;
    int groundType_ = kNoGround;
    bool haveFrequency_ = false;
    bool haveExcitation_ = false;
    bool excitationCard_ = false;
    bool seenNetwork_ = false;
    std::vector<PendingSite> pendingSources_;
    std::vector<PendingLoad> pendingLoads_;
    // The line of the first XQ, and of the last RP, of the first run (0: none).
    int executedAt_ = 0;
    int patternAt_ = 0;
    std::vector<LaterCard> later_;

    // Every-run reading: the state of each executed run, its sites resolved
    // once the deck has been read.
    struct PendingNetwork {
        bool line;
        int tagOne, segmentOne, tagTwo, segmentTwo;
        double values[6];
        int cardLine;
    };
    struct Snapshot {
        Deck deck;  // frequency, excitation kind, wave and patterns of the run
        int groundType;
        bool excitationCard;  // an EX card, read or refused, excites the run
        bool frequencyGiven;  // an FR card came before the execution
        std::vector<PendingSite> sources;
        std::vector<PendingLoad> loads;
        std::vector<PendingNetwork> networks;
    };
    std::vector<PendingNetwork> pendingNetworks_;
    std::vector<Snapshot> snapshots_;
    std::string last_;
    bool changed_ = true;
    // The cards that changed the run since its last execution.
    std::vector<std::string> changedBy_;

    void execute(int line, const Card* pattern) {
        if (!changed_ && !snapshots_.empty()) {
            if (pattern) patternCard(*pattern, snapshots_.back().deck);
            return;
        }
        Snapshot s{deck, groundType_, excitationCard_, haveFrequency_, {}, {}, {}};
        s.sources = pendingSources_;
        s.loads = pendingLoads_;
        s.networks = pendingNetworks_;
        s.deck.notes.clear();
        if (!haveFrequency_) s.deck.frequencyMhz = 299.8;
        s.deck.pattern = false;
        s.deck.furtherPatterns.clear();
        s.deck.executedAt = line;
        snapshots_.push_back(std::move(s));
        changed_ = false;
        changedBy_.clear();
        if (pattern) patternCard(*pattern, snapshots_.back().deck);
    }

    void network(const Card& c) {
        PendingNetwork p{c.name == "TL", c.i(0), c.i(1), c.i(2), c.i(3), {}, c.line};
        for (int k = 0; k < 6; ++k) p.values[k] = c.real(4, k);
        if (p.line && p.values[0] == 0.0) refuse("TL", "a characteristic impedance of 0 ohms");
        if (p.line && p.values[1] < 0.0) refuse("TL", "a negative line length");
        pendingNetworks_.push_back(p);
    }

    void finishRuns(int endLine, bool geometryRefused, std::vector<Blocker>& blockers) {
        auto attempt = [&](int line, auto&& step) { tryStep(blockers, line, step); };
        const bool onlyFrequency =
            !changedBy_.empty() && std::all_of(changedBy_.begin(), changedBy_.end(),
                                               [](const std::string& c) { return c == "FR"; });
        if (snapshots_.empty()) {
            execute(endLine, nullptr);
        } else if (changed_ && onlyFrequency && !snapshots_.back().frequencyGiven) {
            // A frequency given only after the run's pattern, as editors
            // write decks, is that run's (the answer file's import reads it
            // so too); NEC-2 itself would have run it at 299.8 MHz.
            Deck& last = snapshots_.back().deck;
            last.frequencyMhz = deck.frequencyMhz;
            last.frequencyCount = deck.frequencyCount;
            last.frequencyStep = deck.frequencyStep;
            last.frequencyMultiplies = deck.frequencyMultiplies;
            note("the FR card after the execution at " + lineText(last.executedAt) +
                 " gives the frequencies of that run, which had none: editors write decks "
                 "so, though NEC-2 would run it at 299.8 MHz");
        } else if (changed_) {
            note("the cards after the execution at " + lineText(snapshots_.back().deck.executedAt) +
                 " change the run but no XQ or RP executes them: they are not run");
        }
        if (geometryRefused) return;
        const Deck structure = deck;
        for (const Snapshot& s : snapshots_) {
            Deck run = s.deck;
            run.wires = structure.wires;
            run.ground = s.groundType == 1 || s.groundType == 0 || s.groundType == 2;
            run.realGround = s.groundType == 0 || s.groundType == 2;
            run.sommerfeld = s.groundType == 2;
            run.groundJoinsEnds = geFlag_ == 1;
            if (!run.realGround) {
                run.relativePermittivity = 1.0;
                run.groundConductivity = 0.0;
            }
            const std::string when = "the run executed at " + lineText(run.executedAt);
            attempt(run.executedAt, [&] {
                if (!s.excitationCard) refuse("EX", when + " has no excitation");
            });
            for (const PendingSite& p : s.sources)
                attempt(p.line, [&] {
                    const auto [wire, segment] = site("EX", p.tag, p.segment);
                    run.sources.push_back({wire, segment, p.real, p.imag});
                });
            if (loadCountFits(s.loads, blockers))
                for (const PendingLoad& l : s.loads) attempt(l.line, [&] { addLoads(l, run); });
            for (const PendingNetwork& p : s.networks)
                attempt(p.cardLine, [&] {
                    const std::string card = p.line ? "TL" : "NT";
                    const auto [w1, s1] = site(card, p.tagOne, p.segmentOne);
                    const auto [w2, s2] = site(card, p.tagTwo, p.segmentTwo);
                    if (w1 == w2 && s1 == s2)
                        refuse(card, "both ends on the same segment " + std::to_string(s1) +
                                         " of one wire");
                    DeckNetwork n;
                    n.transmissionLine = p.line;
                    n.wireOne = w1;
                    n.segmentOne = s1;
                    n.wireTwo = w2;
                    n.segmentTwo = s2;
                    n.impedance = p.line ? p.values[0] : 0.0;
                    n.length = p.line ? p.values[1] : 0.0;
                    for (int k = 0; k < 6; ++k)
                        n.values[k] = p.line ? (k < 4 ? p.values[k + 2] : 0.0) : p.values[k];
                    n.cardLine = p.cardLine;
                    run.networks.push_back(n);
                });
            runs.push_back(std::move(run));
        }
    }

    // Whether the first run has already set what card `name` sets.
    bool alreadySet(const std::string& name) const {
        if (name == "GN" || name == "GD") return groundType_ != kNoGround;
        if (name == "FR") return haveFrequency_;
        if (name == "EX") return excitationCard_;
        if (name == "LD") return !pendingLoads_.empty();
        if (name == "TL" || name == "NT") return seenNetwork_;
        return false;
    }

    // The note naming the cards of the later runs and what they would change.
    void noteLaterRuns() {
        if (later_.empty()) return;
        const LaterCard& first = later_.front();
        const std::string opener =
            executedAt_ > 0 && executedAt_ < first.line
                ? "the XQ at " + lineText(executedAt_) + " executes its first run"
            : patternAt_ > 0 && patternAt_ < first.line
                ? "the RP at " + lineText(patternAt_) + " executes its first run"
                : "its first run ends before " + lineText(first.line);
        // The cards named one by one up to a dozen, the rest counted.
        constexpr size_t kNamed = 12;
        std::vector<std::string> changes;
        std::string cards;
        for (size_t k = 0; k < later_.size(); ++k) {
            const LaterCard& c = later_[k];
            if (k < kNamed)
                cards += (cards.empty() ? "" : ", ") + c.card + " (" + lineText(c.line) + ")";
            const std::string change = laterChange(c.card.substr(0, 2));
            if (!change.empty() &&
                std::find(changes.begin(), changes.end(), change) == changes.end())
                changes.push_back(change);
        }
        if (later_.size() > kNamed)
            cards += " and " + std::to_string(later_.size() - kNamed) + " cards more";
        std::string what;
        for (size_t k = 0; k < changes.size(); ++k)
            what += (k == 0 ? "" : k + 1 == changes.size() ? " and " : ", ") + changes[k];
        note("the deck runs more than once: " + opener + ", which is imported; the cards from " +
             lineText(first.line) + " on belong to a later run" +
             (what.empty() ? "" : " that would change " + what) +
             ", and are not imported, since the answer file holds one first run: " + cards +
             ". Import a later run from a deck of its own");
    }

    long long totalSegments_ = 0;

    void note(const std::string& text) { deck.notes.push_back(text); }

    // Counts a wire's segments into the structure's, within the ceiling.
    void countSegments(int segments, const std::string& card) {
        if (totalSegments_ + segments > kMostStructureSegments)
            refuse(card, "more than " + std::to_string(kMostStructureSegments) +
                             " segments in the structure");
        totalSegments_ += segments;
    }

    void addWire(int tag, int segments, const Vec3& a, const Vec3& b, double radius,
                 const std::string& card) {
        if (segments < 1) refuse(card, "a wire needs at least 1 segment");
        // Far beyond what the program holds; keeps the counts' sums small.
        if (segments > kMostSegments)
            refuse(card, "more than " + std::to_string(kMostSegments) + " segments on one wire");
        if (radius <= 0.0) refuse(card, "the wire radius must be greater than 0");
        if (distance(a, b) == 0.0) refuse(card, "a wire of zero length");
        if (deck.wires.size() >= kMostWires)
            refuse(card, "more than " + std::to_string(kMostWires) + " wires");
        countSegments(segments, card);
        deck.wires.push_back({tag, segments, a, b, radius, card});
    }

    void wire(const Card& c) {
        const Vec3 a{c.real(2, 0), c.real(2, 1), c.real(2, 2)};
        const Vec3 b{c.real(2, 3), c.real(2, 4), c.real(2, 5)};
        const double radius = c.real(2, 6);
        if (radius == 0.0)
            refuse("GW", "radius 0 announces a tapered wire (GC), which does not map");
        addWire(c.i(0), c.i(1), a, b, radius, "GW");
    }

    // A chain of chords through the points, one wire per segment.
    void chords(const std::vector<Vec3>& points, int tag, double radius, const std::string& card) {
        for (size_t k = 0; k + 1 < points.size(); ++k)
            addWire(tag, 1, points[k], points[k + 1], radius, card);
    }

    void arc(const Card& c) {
        const int tag = c.i(0), n = c.i(1);
        const double r = c.real(2, 0), from = c.real(2, 1), to = c.real(2, 2),
                     radius = c.real(2, 3);
        if (n < 1 || n > kMostSegments)
            refuse("GA", "an arc needs 1 to " + std::to_string(kMostSegments) + " segments");
        std::vector<Vec3> points;
        for (int k = 0; k <= n; ++k) {
            const double t = (from + (to - from) * k / n) * kPi / 180.0;
            points.push_back({r * std::cos(t), 0.0, r * std::sin(t)});
        }
        chords(points, tag, radius, "GA");
    }

    // The helix along +z: turn spacing s, length hl, radii a1, b1 at z = 0
    // growing linearly to a2, b2. A right-handed helix starts on +x at
    // (a1, 0, 0) and turns toward +y; a negative hl makes it left-handed,
    // starting on +y at (0, a1, 0) and turning toward +x, as NEC-2 lays it.
    void helix(const Card& c) {
        const int tag = c.i(0), n = c.i(1);
        const double s = c.real(2, 0), hl = c.real(2, 1);
        const double a1 = c.real(2, 2), b1 = c.real(2, 3), a2 = c.real(2, 4), b2 = c.real(2, 5);
        const double radius = c.real(2, 6);
        if (n < 1 || n > kMostSegments)
            refuse("GH", "a helix needs 1 to " + std::to_string(kMostSegments) + " segments");
        if (s <= 0.0 || hl == 0.0) refuse("GH", "the turn spacing and the length must not be 0");
        const double length = std::fabs(hl);
        std::vector<Vec3> points;
        for (int k = 0; k <= n; ++k) {
            const double z = length * k / n;
            const double t = 2.0 * kPi * z / s;
            const double ra = a1 + (a2 - a1) * z / length, rb = b1 + (b2 - b1) * z / length;
            if (hl > 0.0)
                points.push_back({ra * std::cos(t), rb * std::sin(t), z});
            else
                points.push_back({rb * std::sin(t), ra * std::cos(t), z});
        }
        chords(points, tag, radius, "GH");
    }

    // The wires to move or copy: those from the first wire whose tag is
    // `fromTag` on (all wires when it is 0).
    size_t firstMoved(int fromTag, const std::string& card) const {
        if (fromTag == 0) return 0;
        for (size_t w = 0; w < deck.wires.size(); ++w)
            if (deck.wires[w].tag == fromTag) return w;
        refuse(card, "no wire has tag " + std::to_string(fromTag));
    }

    void transform(const Move& m, int increment, int copies, size_t first) {
        if (copies == 0) {
            for (size_t w = first; w < deck.wires.size(); ++w) {
                DeckWire& wire = deck.wires[w];
                wire.a = m.apply(wire.a);
                wire.b = m.apply(wire.b);
                bumpTag(wire.tag, increment, "GM");
            }
            return;
        }
        const size_t end = deck.wires.size();
        if (static_cast<double>(copies) * static_cast<double>(end - first) + end > kMostWires)
            refuse("GM", "more than " + std::to_string(kMostWires) + " wires");
        long long copied = 0;
        for (size_t w = first; w < end; ++w) copied += deck.wires[w].segments;
        if (static_cast<double>(copies) * static_cast<double>(copied) + totalSegments_ >
            static_cast<double>(kMostStructureSegments))
            refuse("GM", "more than " + std::to_string(kMostStructureSegments) +
                             " segments in the structure");
        std::vector<DeckWire> last(deck.wires.begin() + static_cast<long>(first),
                                   deck.wires.begin() + static_cast<long>(end));
        for (int k = 0; k < copies; ++k) {
            for (DeckWire& wire : last) {
                wire.a = m.apply(wire.a);
                wire.b = m.apply(wire.b);
                bumpTag(wire.tag, increment, "GM");
                if (deck.wires.size() >= kMostWires)
                    refuse("GM", "more than " + std::to_string(kMostWires) + " wires");
                countSegments(wire.segments, "GM");
                deck.wires.push_back(wire);
            }
        }
    }

    // A tag moved by a copy's increment; tag 0 stays 0.
    static void bumpTag(int& tag, long long increment, const std::string& card) {
        if (tag == 0) return;
        const long long moved = tag + increment;
        if (moved > kMostTag || moved < -kMostTag) refuse(card, "the tags run out of range");
        tag = static_cast<int>(moved);
    }

    void move(const Card& c) {
        const int increment = c.i(0), copies = c.i(1);
        if (copies < 0) refuse("GM", "the number of copies must not be negative");
        Move m;
        m.rx = c.real(2, 0);
        m.ry = c.real(2, 1);
        m.rz = c.real(2, 2);
        m.shift = {c.real(2, 3), c.real(2, 4), c.real(2, 5)};
        const double fromTag = c.real(2, 6);
        if (fromTag != std::floor(fromTag) || std::fabs(fromTag) > kMostTag)
            refuse("GM", "the first tag to move must be a whole number from " +
                             std::to_string(-kMostTag) + " to " + std::to_string(kMostTag));
        transform(m, increment, copies, firstMoved(static_cast<int>(fromTag), "GM"));
    }

    // GR: the structure turned about z into n equal copies.
    void turn(const Card& c) {
        const int increment = c.i(0), n = c.i(1);
        if (n < 1) refuse("GR", "the number of copies must be at least 1");
        Move m;
        m.rz = 360.0 / n;
        transform(m, increment, n - 1, 0);
    }

    // GX: reflections in the planes z = 0, y = 0 and x = 0, in that order,
    // each doubling the structure; the tag increment doubles with each.
    void mirror(const Card& c) {
        long long increment = c.i(0);
        const int flags = c.i(1);
        const bool planes[3] = {flags % 10 != 0, (flags / 10) % 10 != 0, (flags / 100) % 10 != 0};
        for (int axis = 2; axis >= 0; --axis) {
            if (!planes[2 - axis]) continue;
            const size_t end = deck.wires.size();
            for (size_t w = 0; w < end; ++w) {
                DeckWire wire = deck.wires[w];
                auto flip = [axis](Vec3 p) {
                    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) *= -1.0;
                    return p;
                };
                const double ca = axis == 0 ? wire.a.x : axis == 1 ? wire.a.y : wire.a.z;
                const double cb = axis == 0 ? wire.b.x : axis == 1 ? wire.b.y : wire.b.z;
                if (ca == 0.0 && cb == 0.0) refuse("GX", "a wire lies in the plane of reflection");
                wire.a = flip(wire.a);
                wire.b = flip(wire.b);
                bumpTag(wire.tag, increment, "GX");
                if (deck.wires.size() >= kMostWires)
                    refuse("GX", "more than " + std::to_string(kMostWires) + " wires");
                countSegments(wire.segments, "GX");
                deck.wires.push_back(wire);
            }
            increment *= 2;
        }
    }

    void scale(const Card& c) {
        const double s = c.real(2, 0);
        if (s <= 0.0) refuse("GS", "the scale must be greater than 0");
        for (DeckWire& w : deck.wires) {
            w.a = s * w.a;
            w.b = s * w.b;
            w.radius *= s;
        }
    }

    void groundCard(const Card& c) {
        const int type = c.i(0);
        // Set before any refusal: a refused ground is still a ground card,
        // so that GE is not refused for the want of one as well.
        groundType_ = type == 1 ? kRefusedGround : type;
        if ((type == 0 || type == 2) && !everyRun)
            refuse("GN " + std::to_string(type),
                   "a real ground does not map: only perfect ground (GN 1)");
        if (type != 1 && type != -1 && type != 0 && type != 2)
            refuse("GN", "unknown ground type " + std::to_string(type));
        if (type != -1 && c.i(1) != 0)
            refuse("GN " + std::to_string(type), "radial ground screens do not map");
        if (type == 0 || type == 2) {
            // GN 0 and 2: the relative permittivity and the conductivity.
            deck.relativePermittivity = c.real(4, 0);
            deck.groundConductivity = c.real(4, 1);
            if (!(deck.relativePermittivity >= 1.0) || deck.groundConductivity < 0.0)
                refuse("GN " + std::to_string(type),
                       "a real ground needs a relative permittivity of at least 1 and a "
                       "conductivity of at least 0");
        }
        // GN -1 takes the ground away: free space.
        groundType_ = type == -1 ? kNoGround : type;
    }

    void frequency(const Card& c) {
        if (haveFrequency_) {
            note("a further FR card ignored: the first one gives the frequency");
            return;
        }
        haveFrequency_ = true;
        deck.frequencyMultiplies = c.i(0) == 1;
        deck.frequencyCount = std::max(1, c.i(1));
        deck.frequencyMhz = c.real(4, 0);
        deck.frequencyStep = c.real(4, 1);
        if (deck.frequencyMhz <= 0.0) refuse("FR", "the frequency must be above 0 MHz");
    }

    void excitation(const Card& c) {
        // A refused excitation card is an excitation all the same: the deck
        // is not refused for the want of one as well.
        excitationCard_ = true;
        int type = c.i(0);
        if (type == 5 && everyRun) {
            // The current-slope source is a voltage source across a segment
            // too; a pulse carries its voltage across its point.
            note(lineText(c.line) + ": EX 5 taken as a voltage source at the pulse of its segment");
            type = 0;
        }
        if (type != 0 && type != 1)
            refuse("EX " + std::to_string(type), "only voltage sources (EX 0" +
                                                     std::string(everyRun ? " or 5" : "") +
                                                     ") and a plane wave (EX 1) map");
        if (haveExcitation_ && (type == 1) != deck.scatterer)
            refuse("EX", "voltage sources and a plane wave together do not map");
        if (type == 1 && haveExcitation_) refuse("EX 1", "only one plane wave maps");
        haveExcitation_ = true;
        if (type == 0) {
            pendingSources_.push_back({c.i(1), c.i(2), c.real(4, 0), c.real(4, 1), c.line});
            return;
        }
        deck.scatterer = true;
        if (c.real(4, 5) != 0.0) refuse("EX 1", "an elliptically polarised wave does not map");
        deck.wave = {c.real(4, 0), c.real(4, 1), c.real(4, 2)};
        deck.waveThetaCount = std::max(1, c.i(1));
        deck.wavePhiCount = std::max(1, c.i(2));
        deck.waveThetaStep = c.real(4, 3);
        deck.wavePhiStep = c.real(4, 4);
        if (static_cast<long long>(deck.waveThetaCount) * deck.wavePhiCount > kMostWaves)
            refuse("EX 1", "more than " + std::to_string(kMostWaves) + " directions of incidence");
        if ((c.i(1) > 1 || c.i(2) > 1) && !everyRun)
            note("EX 1 gives several directions of incidence: only the first is used");
    }

    void load(const Card& c) {
        const int type = c.i(0);
        if (type == -1) {
            pendingLoads_.clear();
            return;
        }
        if ((type == 2 || type == 3) && !everyRun)
            refuse("LD " + std::to_string(type), "distributed loads per metre do not map");
        if (type == 5 && !everyRun) refuse("LD 5", "wire conductivity does not map");
        if (type == 5 && !(c.real(4, 0) > 0.0))
            refuse("LD 5", "a wire conductivity must be greater than 0");
        if (type < 0 || type > 5) refuse("LD", "unknown load type " + std::to_string(type));
        pendingLoads_.push_back(
            {type, c.i(1), c.i(2), c.i(3), c.real(4, 0), c.real(4, 1), c.real(4, 2), c.line});
    }

    void patternCard(const Card& c) { patternCard(c, deck); }

    void patternCard(const Card& c, Deck& target) {
        // RP -1 executes the run and asks no pattern.
        if (everyRun && c.i(0) == -1) return;
        if (c.i(0) != 0)
            refuse("RP " + std::to_string(c.i(0)), "only the normal far field (RP 0) maps");
        const AngleRange zenith{c.real(4, 0), c.real(4, 2), std::max(1, c.i(1))};
        const AngleRange azimuth{c.real(4, 1), c.real(4, 3), std::max(1, c.i(2))};
        const bool first = !target.pattern;
        addPattern(target, zenith, azimuth);
        if (!first) return;
        if (c.real(4, 4) != 0.0)
            note(
                "RP gives a range for the far field, which scales only the field "
                "strength: the gain the program reports does not depend on it");
    }

    // Segment `segment` of tag `tag` (tag 0: the segment number counted over
    // the whole structure), as a wire index and a segment within that wire.
    std::pair<int, int> site(const std::string& card, int tag, int segment) const {
        if (segment < 1) refuse(card, "segment numbers start at 1");
        int seen = 0;
        for (size_t w = 0; w < deck.wires.size(); ++w) {
            const DeckWire& wire = deck.wires[w];
            if (tag != 0 && wire.tag != tag) continue;
            if (segment <= seen + wire.segments) return {static_cast<int>(w), segment - seen};
            seen += wire.segments;
        }
        refuse(card, tag != 0 ? "tag " + std::to_string(tag) + " has no segment " +
                                    std::to_string(segment)
                              : "the structure has no segment " + std::to_string(segment));
    }

    int segmentsOfTag(int tag) const {
        int n = 0;
        for (const DeckWire& w : deck.wires)
            if (tag == 0 || w.tag == tag) n += w.segments;
        return n;
    }

    // The impedance of a load card at the first frequency (of `run`); none
    // for the loads per metre and the conductivity.
    std::complex<double> impedance(const PendingLoad& l, const Deck& run) const {
        const double omega = 2.0 * kPi * run.frequencyMhz * 1e6;
        if (l.type == 4) return {l.a, l.b};
        if (l.type == 2 || l.type == 3 || l.type == 5) return {0.0, 0.0};
        const double r = l.a, ind = l.b, cap = l.c;
        if (l.type == 0) {
            std::complex<double> z(r, omega * ind);
            if (cap != 0.0) z += std::complex<double>(0.0, -1.0 / (omega * cap));
            return z;
        }
        std::complex<double> y(0.0, 0.0);
        if (r != 0.0) y += 1.0 / r;
        if (ind != 0.0) y += std::complex<double>(0.0, -1.0 / (omega * ind));
        if (cap != 0.0) y += std::complex<double>(0.0, omega * cap);
        if (y == std::complex<double>(0.0, 0.0))
            refuse("LD 1", "a parallel load with no element is an open circuit");
        return 1.0 / y;
    }

    // The first and last segment a load card loads.
    std::pair<int, int> loadRange(const PendingLoad& l) const {
        if (l.from == 0 && l.to == 0) return {1, segmentsOfTag(l.tag)};  // the whole tag
        return {l.from, l.to == 0 ? l.from : l.to};
    }

    void addLoads(const PendingLoad& l) { addLoads(l, deck); }

    void addLoads(const PendingLoad& l, Deck& run) {
        const std::string card = "LD " + std::to_string(l.type);
        const auto [from, to] = loadRange(l);
        if (to < from) refuse(card, "the last segment comes before the first");
        const std::complex<double> z = impedance(l, run);
        // The loads of every run are evaluated at each frequency: no note.
        if (l.type != 4 && !everyRun) {
            std::ostringstream s;
            s << card << " (" << (l.type == 0 ? "series" : "parallel") << " R, L, C) taken as "
              << z.real() << (z.imag() < 0 ? " - j" : " + j") << std::fabs(z.imag()) << " ohms at "
              << deck.frequencyMhz << " MHz";
            note(s.str());
        }
        for (int s = from; s <= to; ++s) {
            const auto [wire, segment] = site(card, l.tag, s);
            run.loads.push_back({wire, segment, z.real(), z.imag(), l.type, l.a, l.b, l.c, l.line});
        }
    }
};

// A line of a deck holds text: a carriage return inside it means line ends
// of CR alone, which are not taken as line ends, and any other control byte
// (a NUL, say) means the file is no deck.
void checkText(const std::string& line) {
    for (size_t k = 0; k < line.size(); ++k) {
        const auto byte = static_cast<unsigned char>(line[k]);
        if (byte == '\r')
            refuse("", "a carriage return at column " + std::to_string(k + 1) +
                           " ends a line without a line feed: lines ending in CR alone are not "
                           "read as line ends; convert the deck to LF or CR LF line ends");
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            refuse("", "the byte " + visibleText(line.substr(k, 1)) + " at column " +
                           std::to_string(k + 1) + " is not text");
    }
}

// The text of a comment card after its name.
std::string commentText(const std::string& card) {
    std::string comment = card.size() > 2 ? card.substr(2) : "";
    const size_t first = comment.find_first_not_of(" \t");
    return first == std::string::npos ? "" : comment.substr(first);
}

}  // namespace

std::string describe(const Blocker& b) {
    return (b.line > 0 ? lineText(b.line) : std::string("an empty deck")) + ": " +
           (b.card.empty() ? "" : b.card + ": ") + b.why;
}

namespace {

DeckReading readText(const std::string& text, bool everyRun) {
    DeckReading result;
    Reader reader;
    reader.everyRun = everyRun;
    std::vector<Blocker>& blockers = result.blockers;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    bool inGeometry = true, ended = false, anyCard = false;
    while (std::getline(in, raw)) {
        ++line;
        if (blockers.size() >= kMostBlockers) {
            blockers.push_back({line, "",
                                "the reading stops after " + std::to_string(kMostBlockers) +
                                    " cards or values that do not map"});
            break;
        }
        std::string trimmed = raw;
        while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == ' '))
            trimmed.pop_back();
        try {
            checkText(trimmed);
        } catch (const Refusal& r) {
            blockers.push_back({line, r.card, r.why});
            continue;
        }
        const size_t start = trimmed.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        trimmed = trimmed.substr(start);
        // A comment line, as editors write them between cards.
        if (trimmed[0] == '\'' || trimmed[0] == '!') continue;
        if (trimmed.size() < 2) {
            blockers.push_back({line, visibleText(trimmed), "the line is no card"});
            continue;
        }
        const std::string name = upperCase(trimmed.substr(0, 2));
        // Comment cards: several CM and CE at the head, in any order, and
        // between cards; their text is kept.
        if (name == "CM" || name == "CE") {
            const std::string comment = commentText(trimmed);
            if (!comment.empty() && !reader.inLaterRun()) reader.deck.comments.push_back(comment);
            continue;
        }
        anyCard = true;
        // A ' or ! on a card ends its fields and begins a comment.
        const size_t remark = trimmed.find_first_of("'!");
        if (remark != std::string::npos) trimmed = trimmed.substr(0, remark);
        if (name == "EN") {
            ended = true;
            break;
        }
        try {
            if (name == "SY") {
                reader.symbol(trimmed.substr(2));
                continue;
            }
            if (inGeometry && name == "GE") {
                inGeometry = false;
                reader.groundFlag(parseCard(trimmed, line, reader.symbols));
                continue;
            }
            if (inGeometry && isProgramCard(name)) {
                // The geometry ends here all the same, so that the program
                // cards after it are read as such.
                inGeometry = false;
                reader.missingGe();
                blockers.push_back(
                    {line, "GE", "no GE card ends the geometry before this " + name + " card"});
            }
            const Card card = parseCard(trimmed, line, reader.symbols);
            if (inGeometry)
                reader.geometryCard(card);
            else
                reader.programCard(card);
        } catch (const Refusal& r) {
            blockers.push_back({line, r.card, r.why});
            if (inGeometry) result.geometryRefused = true;
        }
    }
    if (!ended) blockers.push_back({line, "EN", "the deck does not end with an EN card"});
    // A deck of no cards but comments is refused for its missing end alone.
    if (anyCard && blockers.size() <= kMostBlockers)
        reader.finish(line, result.geometryRefused, blockers);
    std::stable_sort(blockers.begin(), blockers.end(),
                     [](const Blocker& x, const Blocker& y) { return x.line < y.line; });
    result.deck = std::move(reader.deck);
    result.runs = std::move(reader.runs);
    return result;
}

void writeRefusal(DeckReading& result) {
    result.error.clear();
    for (const Blocker& b : result.blockers) {
        if (!result.error.empty()) result.error += '\n';
        result.error += describe(b);
    }
    result.ok = result.error.empty();
}

// The card name of a line, upper case; empty for a blank or comment line.
std::string cardName(const std::string& raw) {
    const size_t start = raw.find_first_not_of(" \t");
    if (start == std::string::npos || raw[start] == '\'' || raw[start] == '!') return "";
    return upperCase(raw.substr(start, 2));
}

}  // namespace

DeckReading readDeck(const std::string& text) {
    DeckReading result = readText(text, false);
    writeRefusal(result);
    return result;
}

DeckReading readDeckRuns(const std::string& text) {
    // Each structure read on its own, the lines of the others left blank so
    // that every line keeps its number; an NX ends its structure as EN would.
    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        std::string raw;
        while (std::getline(in, raw)) lines.push_back(raw);
    }
    std::vector<size_t> starts{0};
    for (size_t k = 0; k < lines.size(); ++k)
        if (cardName(lines[k]) == "NX") starts.push_back(k + 1);
    DeckReading result;
    for (size_t part = 0; part < starts.size(); ++part) {
        const size_t from = starts[part];
        const size_t to = part + 1 < starts.size() ? starts[part + 1] : lines.size();
        std::string piece;
        for (size_t k = 0; k < lines.size(); ++k) {
            if (k < from || k >= to)
                piece += '\n';
            else if (k + 1 == to && part + 1 < starts.size())
                piece += "EN\n";
            else
                piece += lines[k] + '\n';
        }
        DeckReading one = readText(piece, true);
        if (part == 0) {
            result.deck = one.deck;
        } else {
            result.deck.notes.push_back(lineText(static_cast<int>(from)) +
                                        ": NX begins a further structure");
            result.deck.notes.insert(result.deck.notes.end(), one.deck.notes.begin(),
                                     one.deck.notes.end());
        }
        result.geometryRefused = result.geometryRefused || one.geometryRefused;
        result.blockers.insert(result.blockers.end(), one.blockers.begin(), one.blockers.end());
        for (Deck& run : one.runs) result.runs.push_back(std::move(run));
    }
    writeRefusal(result);
    return result;
}

}  // namespace zantrix::nec
