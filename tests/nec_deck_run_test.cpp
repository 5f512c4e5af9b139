// Tests of decks run directly by the engine: the runs of a deck whose load
// comes after its XQ, the summary and the refusals of `zantrix-nec run`, and
// a trap dipole swept across its two bands against nec2c's FR sweep of the
// same deck (skipped when nec2c is not installed), and the decks of
// tests/networks/ with their TL and NT cards against nec2c's figures.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/engine.h"
#include "decks/deck_model.h"
#include "programs/nec/deck_run.h"
#include "programs/nec/peer_output.h"
#include "programs/nec/peer_run.h"
#include "programs/sweep/band_features.h"
#include "programs/sweep/model_points.h"

namespace zantrix::nec {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A centre-fed dipole at two frequencies, its unloaded run first and a
// series R, L, C on the fed segment in the second, as NEC's first example
// lays it out.
const char* const kLoadAfterXq =
    "CM centre-fed dipole, loaded in its second run\n"
    "CE\n"
    "GW 0 7 0 0 -0.25 0 0 0.25 0.001\n"
    "GE 0\n"
    "FR 0 2 0 0 280 40\n"
    "EX 0 0 4 0 1 0\n"
    "XQ\n"
    "LD 0 0 4 4 10 3e-9 5.3e-11\n"
    "XQ\n"
    "EN\n";

// The load sits on the source's pulse, so the second run's input impedance
// is the first's plus the load's impedance at each frequency.
TEST(NecDeckRun, LoadAfterXqGivesBothRuns) {
    const DeckModels deck = deckModels(kLoadAfterXq);
    ASSERT_EQ(deck.error, "");
    ASSERT_EQ(deck.runs.size(), 2u);
    EXPECT_TRUE(deck.runs[0].model.loads.empty());
    ASSERT_EQ(deck.runs[1].model.loads.size(), 1u);
    const ModelResult unloaded = analyseModel(deck.runs[0].model);
    const ModelResult loaded = analyseModel(deck.runs[1].model);
    ASSERT_TRUE(unloaded.ok) << unloaded.error;
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(unloaded.frequencies.size(), 2u);
    ASSERT_EQ(loaded.frequencies.size(), 2u);
    for (size_t f = 0; f < 2; ++f) {
        const double mhz = 280.0 + 40.0 * static_cast<double>(f);
        SCOPED_TRACE(mhz);
        const double omega = 2.0 * kPi * mhz * 1e6;
        const std::complex<double> load(10.0, omega * 3e-9 - 1.0 / (omega * 5.3e-11));
        const std::complex<double> z0 = unloaded.frequencies[f].sources.at(0).impedance;
        const std::complex<double> z1 = loaded.frequencies[f].sources.at(0).impedance;
        EXPECT_NEAR(std::abs(z1 - z0 - load) / std::abs(load), 0.0, 1e-6)
            << z0 << " then " << z1 << " for a load of " << load;
    }

    // The command prints both runs, each source by its tag and segment.
    const std::string path = ::testing::TempDir() + "load_after_xq.nec";
    std::ofstream(path) << kLoadAfterXq;
    std::ostringstream out, notes;
    RunSettings settings;
    settings.deckPath = path;
    settings.reportPath = ::testing::TempDir() + "load_after_xq.out";
    ASSERT_EQ(runDeck(settings, out, notes), 0) << notes.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("Run 1 (executed at line 7)"), std::string::npos) << text;
    EXPECT_NE(text.find("Run 2 (executed at line 9)"), std::string::npos) << text;
    EXPECT_NE(text.find("280.0000    tag 0 seg 4"), std::string::npos) << text;
    EXPECT_NE(text.find("320.0000    tag 0 seg 4"), std::string::npos) << text;
    // The report holds the program's report of each run, one after the
    // other, the second with its load.
    std::ifstream in(settings.reportPath);
    const std::string report((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const size_t second = report.find("*** ZANTRIX ***", report.find("*** ZANTRIX ***") + 1);
    ASSERT_NE(second, std::string::npos) << report;
    const size_t load = report.find("Load No.");
    ASSERT_NE(load, std::string::npos) << report;
    EXPECT_GT(load, second) << "only the second run is loaded";
}

TEST(NecDeckRun, TheReportGoesBesideTheWorkingFolder) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/work/shared/nec-decks/001-2m-yagi.nec", "001-2m-yagi.out"},
        {"dipole", "dipole.out"},
        {"a.b/dipole.NEC", "dipole.out"},
        {".nec", ".nec.out"},
        {"decks/", "deck.out"},
    };
    for (const auto& [deck, report] : cases) EXPECT_EQ(defaultReportPath(deck), report) << deck;
}

// --converge gives the impedance at 1, 2 and 4 times the segments; the
// finer the segments, the smaller the change.
TEST(NecDeckRun, ConvergeShowsTheChangeShrinking) {
    const std::string path = ::testing::TempDir() + "converge.nec";
    std::ofstream(path) << "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 1 0 0 299.8 0\n"
                           "EX 0 1 5 0 1 0\nXQ\nEN\n";
    std::ostringstream out, notes;
    RunSettings settings;
    settings.deckPath = path;
    settings.reportPath = ::testing::TempDir() + "converge.out";
    settings.converge = true;
    ASSERT_EQ(runDeck(settings, out, notes), 0) << notes.str();
    // The row: the frequency, the source and three impedances, the last two
    // with their change in per cent.
    std::istringstream lines(out.str());
    std::vector<double> changes;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("299.8000    tag 1 seg 5") == std::string::npos ||
            line.find('%') == std::string::npos)
            continue;
        for (size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1))
            changes.push_back(std::stod(line.substr(at + 1)));
    }
    ASSERT_EQ(changes.size(), 2u) << out.str();
    EXPECT_GT(changes[0], 0.0);
    EXPECT_LT(changes[1], changes[0]);
}

// The console text of `zantrix-nec run` on a deck written to a file named
// after `name` in the test folder, every wire's segments times refine.
std::string runDeckText(const std::string& deck, const std::string& name, int refine = 1) {
    const std::string path = ::testing::TempDir() + name + ".nec";
    std::ofstream(path) << deck;
    std::ostringstream out, notes;
    RunSettings settings;
    settings.deckPath = path;
    settings.reportPath = ::testing::TempDir() + name + ".out";
    settings.refine = refine;
    EXPECT_EQ(runDeck(settings, out, notes), 0) << notes.str();
    return out.str();
}

// Over a real ground the reflection coefficients stand poorly for a wire
// joined to it: a vertical over average soil and a small loop whose two
// lower wires meet at the ground (a receiving loop's feed and load there)
// come out far from a perfect contact and drift with refinement, the loop
// even with a negative input resistance. Every wire that touches the
// ground, also one that meets another wire there, says so once, with what
// to do; none is told it comes within 0 wavelength of the ground.
TEST(NecDeckRun, WiresJoinedToARealGroundAreWarnedWithWhatToDo) {
    const std::vector<std::pair<std::string, std::vector<int>>> cases = {
        {"CE\nGW 1 20 0 0 0 0 0 10.7 0.001\nGE 1\nGN 0 0 0 0 13 0.005\n"
         "EX 0 1 1 0 1 0\nFR 0 1 0 0 7 0\nXQ\nEN\n",
         {1}},
        {"CE\nGW 1 8 0 0 8.5 5 0 1.5 0.0015\nGW 2 5 0 0 0 5 0 1.5 0.0015\n"
         "GW 3 8 0 0 8.5 -5 0 1.5 0.0015\nGW 4 5 0 0 0 -5 0 1.5 0.0015\nGE 1\n"
         "GN 0 0 0 0 12 0.01\nEX 0 4 1 0 1 0\nLD 4 2 1 1 470 0\nFR 0 1 0 0 1.8 0\nXQ\nEN\n",
         {2, 4}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const std::string text = runDeckText(cases[c].first, "joined" + std::to_string(c));
        for (const int wire : cases[c].second) {
            const std::string warning =
                "Warning: wire " + std::to_string(wire) + " is joined to the real ground";
            const size_t at = text.find(warning);
            ASSERT_NE(at, std::string::npos) << text;
            EXPECT_EQ(text.find(warning, at + 1), std::string::npos) << "once: " << text;
            const std::string line = text.substr(at, text.find('\n', at) - at);
            for (const char* advice : {"the impedance is uncertain", "refining does not help",
                                       "over perfect ground", "as a load on pulse "})
                EXPECT_NE(line.find(advice), std::string::npos) << line;
        }
        EXPECT_EQ(text.find("within 0 wavelength"), std::string::npos) << text;
    }
}

// Segments shorter than twice the radius: a deck run says whether the
// deck's own segments are that short or the refinement made them so, and
// what to change, in the deck's terms (its GW card, --refine), never the
// dialogue's "type".
TEST(NecDeckRun, ShortSegmentsSayWhetherTheDeckOrTheRefinementMadeThem) {
    struct Case {
        const char* deck;
        int refine;
        std::vector<const char*> said;
    };
    const std::vector<Case> cases = {
        // 9 segments (10 to put the feed on a pulse point) of 50 mm at 1 mm
        // radius: fine until refined 40 times.
        {"CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 1 0 0 299.8 0\nEX 0 1 5 0 1 0\nXQ\nEN\n",
         40,
         {"the segments of wire 1 ", "the deck's own segments (0.05 m) are long enough",
          "--refine 40", "refine less"}},
        // 9 segments of 2.2 mm at 2 mm radius: short as written.
        {"CE\nGW 7 9 0 0 -0.01 0 0 0.01 0.002\nGE 0\nFR 0 1 0 0 299.8 0\nEX 0 7 5 0 1 0\nXQ\nEN\n",
         1,
         {"the segments of wire 1 ", "give fewer segments on the GW card of tag 7"}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const std::string text =
            runDeckText(cases[c].deck, "short" + std::to_string(c), cases[c].refine);
        const size_t at = text.find("Warning: the segments of wire 1 ");
        ASSERT_NE(at, std::string::npos) << text;
        const std::string line = text.substr(at, text.find('\n', at) - at);
        for (const char* part : cases[c].said)
            EXPECT_NE(line.find(part), std::string::npos) << line;
        EXPECT_EQ(line.find(" type "), std::string::npos) << line;
        EXPECT_EQ(line.find("refine less") != std::string::npos, cases[c].refine > 1) << line;
    }
}

// A deck that does not map is refused with every blocker, and a run the
// engine refuses passes the engine's "Refused:" lines on; nothing is
// computed for it and the status says so.
TEST(NecDeckRun, RefusalsReachTheUser) {
    struct Case {
        std::string name, deck, words;
    };
    const std::vector<Case> cases = {
        {"blockers",
         "CE\nGW 1 7 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 4 1 4 0 1 0\nGD 0 0 0 0 1\nEN\n",
         "Refused: 2 cards and values of the deck do not map:\n"
         "  line 4: EX 4: only voltage sources (EX 0 or 5) and a plane wave (EX 1) map\n"
         "  line 5: GD: a second ground medium does not map\n"},
        {"engine", "CE\nGW 1 1 0 0 0 0 0 0.01 0.02\nGE 0\nEX 0 1 1 0 1 0\nXQ\nEN\n",
         "Refused: wire index 0 (tag 1): the radius 0.02 m is larger than the wire itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ::testing::TempDir() + "refused_" + c.name + ".nec";
        std::ofstream(path) << c.deck;
        std::ostringstream out, notes;
        RunSettings settings;
        settings.deckPath = path;
        settings.reportPath = ::testing::TempDir() + "refused_" + c.name + ".out";
        EXPECT_EQ(runDeck(settings, out, notes), 1);
        EXPECT_NE(notes.str().find(c.words), std::string::npos) << notes.str();
    }
}

// The X = 0 crossings of a sweep, as the sweep's summary finds them.
std::vector<sweep::Resonance> resonancesOf(const std::vector<double>& mhz,
                                           const std::vector<std::complex<double>>& z) {
    std::vector<sweep::ImpedanceSample> samples;
    for (size_t k = 0; k < mhz.size() && k < z.size(); ++k)
        samples.push_back({mhz[k], z[k].real(), z[k].imag(), 1.0});
    return sweep::findFeatures(samples).resonances;
}

// A dipole with a parallel L and C in each leg (traps resonant near
// 200 MHz) resonates in series at two bands. Swept through the sweep's deck
// path, both series resonances lie within 0.5 % of nec2c's on the same deck.
TEST(NecDeckPeer, TrapDipoleResonatesInBothBandsWithThePeer) {
    const std::string peer = findPeer();
    if (peer.empty()) GTEST_SKIP() << "nec2c is not installed (Debian package nec2c)";
    const std::string deck =
        "CM trap dipole: parallel L and C 0.36 m out on each leg\n"
        "CE\n"
        "GW 1 55 0 0 -0.55 0 0 0.55 0.001\n"
        "GE 0\n"
        "LD 1 1 10 10 0 1e-7 6.33e-12\n"
        "LD 1 1 46 46 0 1e-7 6.33e-12\n"
        "EX 0 1 28 0 1 0\n"
        "FR 0 201 0 0 100 0.75\n"
        "XQ\n"
        "EN\n";
    const DeckModels models = deckModels(deck);
    ASSERT_EQ(models.error, "");
    ASSERT_EQ(models.runs.size(), 1u);
    const Model& model = models.runs[0].model;
    ASSERT_EQ(model.frequenciesMhz.size(), 201u);
    const sweep::ModelSweep prepared = sweep::prepareModelSweep(model);
    ASSERT_TRUE(prepared.ok) << prepared.error;
    EXPECT_TRUE(prepared.layout.circuitLoads);
    std::vector<std::complex<double>> ours;
    for (double f : model.frequenciesMhz) {
        const sweep::PointOutcome p = sweep::analyseModelPoint(model, static_cast<float>(f));
        ASSERT_TRUE(p.ok) << p.error;
        ours.emplace_back(p.point.sources.at(0).resistance, p.point.sources.at(0).reactance);
    }
    const PeerRun run = runPeer(peer, deck);
    ASSERT_TRUE(run.ran) << run.console;
    const std::vector<PeerSource> sources = readPeerOutput(run.output).sources;
    ASSERT_EQ(sources.size(), 201u);
    std::vector<std::complex<double>> theirs;
    for (const PeerSource& s : sources) theirs.emplace_back(s.resistance, s.reactance);

    std::vector<sweep::Resonance> a, b;
    for (const sweep::Resonance& r : resonancesOf(model.frequenciesMhz, ours))
        if (r.series) a.push_back(r);
    for (const sweep::Resonance& r : resonancesOf(model.frequenciesMhz, theirs))
        if (r.series) b.push_back(r);
    ASSERT_EQ(b.size(), 2u);
    ASSERT_EQ(a.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE("band " + std::to_string(k + 1));
        EXPECT_NEAR(a[k].frequencyMhz / b[k].frequencyMhz, 1.0, 0.005)
            << a[k].frequencyMhz << " MHz against nec2c's " << b[k].frequencyMhz;
    }
    // The two bands: below the traps' resonance, and near it.
    EXPECT_LT(b[0].frequencyMhz, 150.0);
    EXPECT_GT(b[1].frequencyMhz, 180.0);
}

// --- The decks of tests/networks/ against the peer ------------------------------

// The text of a deck of tests/networks/.
std::string networksDeck(const std::string& name) {
    const std::string path = std::string(ZANTRIX_SOURCE_DIR) + "/tests/networks/" + name + ".nec";
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << path;
    return text;
}

// A deck of tests/networks/ read by the deck reader and analysed as
// `zantrix-nec run` analyses it (with --refine `refine`): the first
// source's impedance at each of its frequencies. `ports`, when given,
// receives where each network's two ports came to lie, as the fraction of
// the way along their wires.
std::vector<std::complex<double>> networksDeckImpedances(
    const std::string& name, int refine = 1,
    std::vector<std::pair<double, double>>* ports = nullptr) {
    const DeckModels deck = deckModels(networksDeck(name));
    EXPECT_EQ(deck.error, "") << name;
    if (!deck.ok || deck.runs.size() != 1) {
        ADD_FAILURE() << name << ": " << deck.runs.size() << " runs";
        return {};
    }
    Model model = deck.runs[0].model;
    model.options.refine = refine;
    const ModelResult result = analyseModel(model);
    EXPECT_TRUE(result.ok) << name << ": " << result.error;
    const auto fraction = [&](const PlacedSite& site) {
        return double(site.point) / (model.wires[static_cast<size_t>(site.wire)].segments * refine);
    };
    if (ports != nullptr)
        for (const auto& [one, two] : result.networkSites)
            ports->emplace_back(fraction(one), fraction(two));
    std::vector<std::complex<double>> z;
    for (const FrequencyResult& f : result.frequencies) {
        EXPECT_FALSE(f.singularMatrix) << name;
        EXPECT_FALSE(f.sources.empty()) << name;
        if (f.sources.empty()) continue;
        EXPECT_TRUE(f.sources[0].impedanceDefined) << name;
        z.push_back(f.sources[0].impedance);
    }
    return z;
}

// Each deck with TL or NT cards, and the same structures without them,
// against the input impedance nec2c printed for the same deck
// (`nec2c -i DECK -o OUT`, one figure a frequency). The deck reader moves
// each feed onto a pulse point (22 segments for a dipole's 21), so the
// structures without lines differ from the peer by the pulse basis alone:
// up to 8.3 % (the log-periodic's elements at 300 MHz), the short wire's
// own gap 16 % (a pulse on 4 segments against the peer's 3). The decks with
// lines agree within the same 10 %: a line of the wrong length, a crossed
// line taken straight, a stub's short at its far end lost or a line
// related only at the first frequency of a sweep each moves the impedance
// far further (the crossed and straight pair differ by a factor of two).
using C = std::complex<double>;
struct NetworkDeckCase {
    const char* deck;
    double tolerance;     // relative to the peer's |Z|
    std::vector<C> peer;  // ohms, as nec2c printed them, one a frequency
    // A deck with lines: nec2c's figures for it with twice the segments
    // (doubledDeck), the peer of --refine 2.
    std::vector<C> doubledPeer = {};
};
// clang-format off
const std::vector<NetworkDeckCase> kNetworkDecks = {
    // Without lines: what the pulse basis alone explains.
    {"dipole",                     0.10, {C(84.823, 48.033)}},
    {"pair",                       0.10, {C(106.03, 65.091)}},
    {"short_wire",                 0.20, {C(0.11856, -3511.3)}},
    {"log_periodic_elements",      0.10, {C(6.8817, -60.844)}},
    {"log_periodic_band_elements", 0.10, {C(7.1047, -59.972), C(39.266, 42.352), C(72.516, 135.39)}},
    // The dipole fed through a line from the short wire, or a stub across its feed.
    {"quarter_wave",               0.10, {C(605.77, -525.39)},
     {C(575.70, -522.70)}},
    {"quarter_wave_loaded",        0.10, {C(450.67, -312.75)},
     {C(436.50, -314.62)}},
    {"half_wave",                  0.10, {C(87.183, 46.573)},
     {C(88.477, 47.015)}},
    {"two_port",                   0.10, {C(237.07, -387.66)},
     {C(230.00, -380.85)}},
    {"shorted_stub",               0.10, {C(7.8215, 28.548)},
     {C(7.7578, 28.630)}},
    // Two dipoles, the second fed from the first.
    {"pair_half_wave",             0.10, {C(27.263, 46.328)},
     {C(27.742, 47.146)}},
    {"pair_half_wave_crossed",     0.10, {C(55.560, 2.4339)},
     {C(55.783, 2.4304)}},
    {"pair_line",                  0.10, {C(63.677, 18.435)},
     {C(63.972, 18.875)}},
    {"pair_line_crossed",          0.10, {C(120.04, 66.293)},
     {C(122.60, 66.894)}},
    {"pair_two_port",              0.10, {C(63.677, 18.435)},
     {C(63.972, 18.875)}},
    {"pair_two_port_crossed",      0.10, {C(120.04, 66.293)},
     {C(122.60, 66.894)}},
    // The log-periodic fed through its crossed lines.
    {"log_periodic",               0.10, {C(22.478, -14.079)},
     {C(22.316, -13.848)}},
    {"log_periodic_band",          0.10, {C(22.324, -13.778), C(18.419, 32.764), C(8.5850, -17.760)},
     {C(22.165, -13.548), C(18.653, 33.142), C(7.7540, -13.271)}},
};
// clang-format on

TEST(NecDeckPeer, TheNetworkDecksAgreeWithThePeer) {
    for (const NetworkDeckCase& c : kNetworkDecks) {
        SCOPED_TRACE(c.deck);
        const std::vector<C> ours = networksDeckImpedances(c.deck);
        ASSERT_EQ(ours.size(), c.peer.size());
        for (size_t f = 0; f < ours.size(); ++f) {
            SCOPED_TRACE(f);
            EXPECT_LT(std::abs(ours[f] - c.peer[f]), c.tolerance * std::abs(c.peer[f]))
                << ours[f] << " against nec2c's " << c.peer[f];
        }
    }
}

// A deck of tests/networks/ with twice the segments less one on every
// wire, and each segment a card names moved to the same point: those decks
// name only centre segments of wires of odd segments, which stay centres
// (segment s of n becomes 2s - 1 of 2n - 1).
std::string doubledDeck(const std::string& deck) {
    std::istringstream in(deck);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream card(line);
        std::vector<std::string> f;
        for (std::string field; card >> field;) f.push_back(field);
        const auto twice = [&f](size_t k) { f[k] = std::to_string(2 * std::stoi(f[k]) - 1); };
        if (f.empty()) {
        } else if (f[0] == "GW") {
            twice(2);
        } else if (f[0] == "TL" || f[0] == "NT") {
            twice(2);
            twice(4);
        } else if (f[0] == "EX") {
            twice(3);
        } else if (f[0] == "LD") {
            twice(3);
            twice(4);
        } else {
            out += line + "\n";
            continue;
        }
        std::string joined;
        for (const std::string& field : f) joined += (joined.empty() ? "" : " ") + field;
        out += joined + "\n";
    }
    return out;
}

// Refined, a deck's lines stay between the same physical points of its
// wires (a port that kept its pulse number would land near a quarter of
// the way along its wire), and its impedance agrees with the peer's on the
// deck of twice the segments as the plain deck's does with the plain peer
// (the log-periodic's reactance at 360 MHz moves by 4.5 ohms a doubling in
// both methods).
TEST(NecDeckPeer, TheNetworkDecksRefinedKeepTheirPortsAndAgree) {
    for (const NetworkDeckCase& c : kNetworkDecks) {
        if (c.doubledPeer.empty()) continue;  // no lines
        SCOPED_TRACE(c.deck);
        std::vector<std::pair<double, double>> plain, refined;
        networksDeckImpedances(c.deck, 1, &plain);
        ASSERT_FALSE(plain.empty());
        const std::vector<C> ours = networksDeckImpedances(c.deck, 2, &refined);
        EXPECT_EQ(refined, plain);
        ASSERT_EQ(ours.size(), c.doubledPeer.size());
        for (size_t f = 0; f < ours.size(); ++f) {
            SCOPED_TRACE(f);
            EXPECT_LT(std::abs(ours[f] - c.doubledPeer[f]),
                      c.tolerance * std::abs(c.doubledPeer[f]))
                << ours[f] << " against nec2c's " << c.doubledPeer[f];
        }
    }
}

// The figures above are what nec2c prints for the decks as they stand
// (to its five digits), so that an edited deck cannot keep a stale figure.
TEST(NecDeckPeer, TheNetworkDecksFiguresAreThePeers) {
    const std::string peer = findPeer();
    if (peer.empty()) GTEST_SKIP() << "nec2c is not installed (Debian package nec2c)";
    for (const NetworkDeckCase& c : kNetworkDecks) {
        SCOPED_TRACE(c.deck);
        for (const bool doubled : {false, true}) {
            if (doubled && c.doubledPeer.empty()) continue;
            SCOPED_TRACE(doubled ? "doubled" : "as written");
            const std::vector<C>& figures = doubled ? c.doubledPeer : c.peer;
            const std::string deck = networksDeck(c.deck);
            const PeerRun run = runPeer(peer, doubled ? doubledDeck(deck) : deck);
            ASSERT_TRUE(run.ran) << run.console;
            const std::vector<PeerSource> sources = readPeerOutput(run.output).sources;
            ASSERT_EQ(sources.size(), figures.size());
            for (size_t f = 0; f < sources.size(); ++f) {
                SCOPED_TRACE(f);
                const C printed(sources[f].resistance, sources[f].reactance);
                EXPECT_LT(std::abs(printed - figures[f]), 1e-4 * std::abs(figures[f])) << printed;
            }
        }
    }
}

// An NT card of a line's admittances is that line: the pair fed through
// the two-port of a 0.3 m 300-ohm line, straight and crossed (y12
// negated), gives the TL deck's impedance to the card's seven digits, as
// the peer's figures for the two decks are the same.
TEST(NecDeckRun, ALinesTwoPortIsTheLine) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"pair_two_port", "pair_line"},
        {"pair_two_port_crossed", "pair_line_crossed"},
    };
    for (const auto& [twoPort, line] : cases) {
        SCOPED_TRACE(twoPort);
        const std::vector<std::complex<double>> a = networksDeckImpedances(twoPort);
        const std::vector<std::complex<double>> b = networksDeckImpedances(line);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_LT(std::abs(a[0] - b[0]), 1e-5 * std::abs(b[0])) << a[0] << " against " << b[0];
    }
}

}  // namespace
}  // namespace zantrix::nec
