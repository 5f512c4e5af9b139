// Tests of a deck read as the engine's models: the runs a deck executes and
// what each carries, the structure and the sites of feeds, loads and
// networks, the loads evaluated at every frequency, the ground and the
// patterns, and the one refusal that names every card that does not map.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "decks/deck_import.h"
#include "decks/deck_model.h"

namespace zantrix::nec {
namespace {

// A centre-fed dipole of 7 segments at 150 MHz (tag 1), with the program
// cards given.
std::string dipole(const std::string& program) {
    return "CM a test dipole\nCE\nGW 1 7 0 0 -0.5 0 0 0.5 0.002\nGE 0\nFR 0 1 0 0 150 0\n" +
           program + "EN\n";
}

DeckModels modelsOf(const std::string& deck) {
    DeckModels m = deckModels(deck);
    EXPECT_EQ(m.refusal, "") << deck;
    return m;
}

// The source of the dipole lies on its centre pulse: the import's 8 segments
// put segment 4's centre on point 4.
TEST(NecDeckModel, DipoleBecomesOneModelWithItsFeedOnThePoint) {
    const DeckModels m = modelsOf(dipole("EX 0 1 4 0 1 0.5\nRP 0 19 1 1000 0 0 10 0\n"));
    ASSERT_EQ(m.runs.size(), 1u);
    const Model& model = m.runs[0].model;
    EXPECT_EQ(model.comments, std::vector<std::string>{"a test dipole"});
    ASSERT_EQ(model.wires.size(), 1u);
    EXPECT_EQ(model.wires[0].tag, 1);
    EXPECT_EQ(model.wires[0].segments, 8);
    EXPECT_DOUBLE_EQ(model.wires[0].radius, 0.002);
    EXPECT_EQ(model.wires[0].joinOne.join, WireEnd::Join::Free);
    ASSERT_EQ(model.sources.size(), 1u);
    EXPECT_EQ(model.sources[0].site.by, Site::By::Point);
    EXPECT_EQ(model.sources[0].site.wire, 0);
    EXPECT_EQ(model.sources[0].site.point, 4);
    EXPECT_EQ(model.sources[0].volts, std::complex<double>(1.0, 0.5));
    EXPECT_EQ(m.runs[0].sourceSegments, (std::vector<std::pair<int, int>>{{1, 4}}));
    EXPECT_EQ(model.frequenciesMhz, std::vector<double>{150.0});
    EXPECT_EQ(model.environment.kind, Environment::Kind::FreeSpace);
    ASSERT_EQ(model.patterns.size(), 1u);
    EXPECT_EQ(model.patterns[0].zenith.count, 19);
    EXPECT_DOUBLE_EQ(model.patterns[0].zenith.step, 10.0);
    EXPECT_EQ(m.runs[0].executedAt, 7);
}

// The runs a deck executes, as nec2c executes them: XQ and RP run the cards
// before them; a later group of EX or LD cards replaces the earlier one; an
// RP right after an execution adds a pattern of the same currents; EN runs a
// deck nothing executed; NX begins a structure of its own.
TEST(NecDeckModel, EveryRunInOrder) {
    struct Run {
        size_t sources, loads, patterns;
        int line;
    };
    struct Case {
        std::string name, deck;
        std::vector<Run> runs;
    };
    const std::vector<Case> cases = {
        {"load after XQ (the unloaded run first)",
         dipole("EX 0 1 4 0 1 0\nXQ\nLD 0 1 2 2 10 3e-9 5.3e-11\nXQ\n"),
         {{1, 0, 0, 7}, {1, 1, 0, 9}}},
        {"no XQ: EN runs the deck", dipole("EX 0 1 4 0 1 0\n"), {{1, 0, 0, 7}}},
        {"EX after XQ replaces the source",
         dipole("EX 0 1 4 0 1 0\nEX 0 1 3 0 1 0\nXQ\nEX 0 1 2 0 1 0\nXQ\n"),
         {{2, 0, 0, 8}, {1, 0, 0, 10}}},
        {"an LD group after another card replaces the loads",
         dipole("LD 4 1 2 2 50 0\nEX 0 1 4 0 1 0\nLD 4 1 6 6 50 0\nLD 4 1 5 5 50 0\nXQ\n"),
         {{1, 2, 0, 10}}},
        {"RP after XQ with nothing changed: a pattern of the same currents",
         dipole("EX 0 1 4 0 1 0\nXQ\nRP 0 1 1 1000 90 0 0 0\nRP 0 1 1 1000 0 0 0 0\n"),
         {{1, 0, 2, 7}}},
        {"RP after a change executes a new run",
         dipole("EX 0 1 4 0 1 0\nRP 0 1 1 1000 90 0 0 0\nLD 4 1 4 4 50 0\n"
                "RP 0 1 1 1000 90 0 0 0\n"),
         {{1, 0, 1, 7}, {1, 1, 1, 9}}},
        {"XQ 3: the patterns of both planes", dipole("EX 0 1 4 0 1 0\nXQ 3\n"), {{1, 0, 2, 7}}},
        {"XQ 1 after an XQ with nothing changed: a pattern of the same currents",
         dipole("EX 0 1 4 0 1 0\nXQ\nXQ 1\n"),
         {{1, 0, 1, 7}}},
        {"changes after the last execution are not run",
         dipole("EX 0 1 4 0 1 0\nXQ\nLD 4 1 4 4 50 0\n"),
         {{1, 0, 0, 7}}},
        {"NX: a second structure",
         dipole("EX 0 1 4 0 1 0\nXQ\nNX\nCM second\nCE\nGW 5 3 0 0 -0.3 0 0 0.3 0.001\n"
                "GW 6 3 0.2 0 -0.3 0.2 0 0.3 0.001\nGE 0\nFR 0 1 0 0 200 0\n"
                "EX 0 5 2 0 1 0\nEX 0 6 2 0 1 0\nXQ\n"),
         {{1, 0, 0, 7}, {2, 0, 0, 17}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeckModels m = modelsOf(c.deck);
        ASSERT_EQ(m.runs.size(), c.runs.size());
        for (size_t k = 0; k < c.runs.size(); ++k) {
            SCOPED_TRACE("run " + std::to_string(k + 1));
            const Model& model = m.runs[k].model;
            EXPECT_EQ(model.sources.size(), c.runs[k].sources);
            EXPECT_EQ(model.loads.size(), c.runs[k].loads);
            EXPECT_EQ(model.patterns.size(), c.runs[k].patterns);
            EXPECT_EQ(m.runs[k].executedAt, c.runs[k].line);
        }
    }
}

TEST(NecDeckModel, ReplacedGroupsKeepTheLaterCards) {
    const DeckModels m = modelsOf(
        dipole("LD 4 1 2 2 50 0\nEX 0 1 4 0 1 0\nLD 4 1 6 6 70 0\nXQ\nEX 0 1 3 0 2 0\nXQ\n"));
    ASSERT_EQ(m.runs.size(), 2u);
    // The surviving load is the one on segment 6, 70 ohms, in both runs.
    for (const DeckRunModel& run : m.runs) {
        ASSERT_EQ(run.model.loads.size(), 1u);
        EXPECT_DOUBLE_EQ(run.model.loads[0].resistance, 70.0);
    }
    EXPECT_EQ(m.runs[0].sourceSegments, (std::vector<std::pair<int, int>>{{1, 4}}));
    EXPECT_EQ(m.runs[1].sourceSegments, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(m.runs[1].model.sources[0].volts, std::complex<double>(2.0, 0.0));
    // The note names the cards left unexecuted at the end.
    const DeckModels trailing = modelsOf(dipole("EX 0 1 4 0 1 0\nXQ\nLD 4 1 4 4 50 0\n"));
    bool noted = false;
    for (const std::string& n : trailing.notes)
        noted = noted || n.find("no XQ or RP executes them") != std::string::npos;
    EXPECT_TRUE(noted);
}

// A frequency given only after the pattern, as editors write decks, is the
// frequency of the run the pattern executed; after a run that had its own
// it changes nothing, and is noted as not run.
TEST(NecDeckModel, AFrequencyAfterThePatternBelongsToARunWithoutOne) {
    const std::string head = "CE\nGW 1 7 0 0 -0.5 0 0 0.5 0.002\nGE 0\nEX 0 1 4 0 1 0\n";
    struct Case {
        std::string name, cards;
        std::vector<double> frequencies;
        std::string note;
    };
    const std::vector<Case> cases = {
        {"no FR before the RP",
         "RP 0 1 1 1000 90 0 0 0\nFR 0 3 0 0 144 1\n",
         {144, 145, 146},
         "gives the frequencies of that run"},
        {"an FR before it",
         "FR 0 1 0 0 150 0\nRP 0 1 1 1000 90 0 0 0\nFR 0 3 0 0 144 1\n",
         {150},
         "no XQ or RP executes them"},
        {"a load with the FR after it",
         "RP 0 1 1 1000 90 0 0 0\nFR 0 3 0 0 144 1\nLD 4 1 4 4 50 0\n",
         {299.8},
         "no XQ or RP executes them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeckModels m = modelsOf(head + c.cards + "EN\n");
        ASSERT_EQ(m.runs.size(), 1u);
        EXPECT_EQ(m.runs[0].model.frequenciesMhz, c.frequencies);
        std::string notes;
        for (const std::string& n : m.notes) notes += n + "\n";
        EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
    }
}

// Lumped loads keep their elements (the engine evaluates them at every
// frequency); loads per metre are spread so that their totals are the
// values times the loaded length; a conductivity becomes the wire's.
TEST(NecDeckModel, LoadsKeepTheirElements) {
    struct Case {
        std::string card;
        Load::Kind kind;
        double r, l, c, x;
    };
    const std::vector<Case> lumped = {
        {"LD 0 1 2 2 10 3e-9 5.3e-11", Load::Kind::SeriesRLC, 10, 3e-9, 5.3e-11, 0},
        {"LD 1 1 2 2 0 1.2e-6 2.2e-12", Load::Kind::ParallelRLC, 0, 1.2e-6, 2.2e-12, 0},
        {"LD 4 1 2 2 12 -30", Load::Kind::Impedance, 12, 0, 0, -30},
    };
    for (const Case& c : lumped) {
        SCOPED_TRACE(c.card);
        const DeckModels m = modelsOf(dipole("EX 0 1 4 0 1 0\n" + c.card + "\nXQ\n"));
        ASSERT_EQ(m.runs.size(), 1u);
        const std::vector<Load>& loads = m.runs[0].model.loads;
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0].kind, c.kind);
        EXPECT_DOUBLE_EQ(loads[0].resistance, c.r);
        EXPECT_DOUBLE_EQ(loads[0].inductance, c.l);
        EXPECT_DOUBLE_EQ(loads[0].capacitance, c.c);
        EXPECT_DOUBLE_EQ(loads[0].reactance, c.x);
        // Segment 2 of 7 is centred at 3/14 of the wire: point 3 of the 14
        // segments that put both it and the source's centre on points.
        EXPECT_EQ(m.runs[0].model.wires[0].segments, 14);
        EXPECT_EQ(loads[0].site.by, Site::By::Point);
        EXPECT_EQ(loads[0].site.point, 3);
    }

    // Per metre: on the fed dipole (8 segments, pulses 1 to 7) and on a
    // parasitic wire of 4 segments whose first segment holds no pulse point.
    const std::string two =
        "CE\nGW 1 7 0 0 -0.5 0 0 0.5 0.002\nGW 2 4 0.3 0 -0.4 0.3 0 0.4 0.001\nGE 0\n"
        "FR 0 1 0 0 150 0\nEX 0 1 4 0 1 0\n";
    struct Spread {
        std::string card;
        Load::Kind kind;
        double perMetre, length;
    };
    const std::vector<Spread> spread = {
        {"LD 2 1 3 5 20 0 0", Load::Kind::SeriesRLC, 20, 3.0 / 7.0},
        {"LD 3 2 0 0 400 0 0", Load::Kind::ParallelRLC, 400, 0.8},
        {"LD 2 2 1 1 20 0 0", Load::Kind::SeriesRLC, 20, 0.2},
    };
    for (const Spread& s : spread) {
        SCOPED_TRACE(s.card);
        const DeckModels m = modelsOf(two + s.card + "\nXQ\nEN\n");
        ASSERT_EQ(m.runs.size(), 1u);
        double total = 0.0;
        for (const Load& l : m.runs[0].model.loads) {
            EXPECT_EQ(l.kind, s.kind);
            EXPECT_EQ(l.site.by, Site::By::Point);
            total += l.resistance;
        }
        EXPECT_FALSE(m.runs[0].model.loads.empty());
        EXPECT_NEAR(total, s.perMetre * s.length, 1e-9);
    }

    const DeckModels copper = modelsOf(two + "LD 5 2 0 0 5.8e7\nXQ\nEN\n");
    ASSERT_EQ(copper.runs.size(), 1u);
    EXPECT_DOUBLE_EQ(copper.runs[0].model.wires[0].conductivity, 0.0);
    EXPECT_DOUBLE_EQ(copper.runs[0].model.wires[1].conductivity, 5.8e7);
    EXPECT_TRUE(copper.runs[0].model.loads.empty());
}

TEST(NecDeckModel, NetworksGroundFrequenciesAndWave) {
    const std::string two = "CE\nGW 1 5 0 0 0 0 0 0.5 0.002\nGW 2 5 1 0 0 1 0 0.5 0.002\nGE 1\n";
    const DeckModels lines =
        modelsOf(two +
                 "GN 2 0 0 0 13 0.005\nFR 1 3 0 0 10 2\nEX 0 1 1 0 1 0\n"
                 "TL 1 1 2 1 -300 0.7 0 0.01 0.02 0\nNT 1 3 2 3 0 -0.01 0 0.02 0 -0.01\n"
                 "RP 0 10 4 1000 0 0 10 90\nEN\n");
    ASSERT_EQ(lines.runs.size(), 1u);
    const DeckRunModel& run = lines.runs[0];
    const Model& m = run.model;
    // Both verticals stand on the ground.
    EXPECT_EQ(m.wires[0].joinOne.join, WireEnd::Join::Ground);
    EXPECT_EQ(m.wires[1].joinOne.join, WireEnd::Join::Ground);
    EXPECT_EQ(m.environment.kind, Environment::Kind::RealGround);
    EXPECT_DOUBLE_EQ(m.environment.relativePermittivity, 13.0);
    EXPECT_DOUBLE_EQ(m.environment.conductivity, 0.005);
    bool approximated = false;
    for (const std::string& n : run.notes)
        approximated = approximated || n.find("Sommerfeld-Norton") != std::string::npos;
    EXPECT_TRUE(approximated);
    EXPECT_EQ(m.frequenciesMhz, (std::vector<double>{10.0, 20.0, 40.0}));
    ASSERT_EQ(m.networks.size(), 2u);
    const Network& tl = m.networks[0];
    EXPECT_EQ(tl.kind, Network::Kind::TransmissionLine);
    EXPECT_DOUBLE_EQ(tl.impedance, 300.0);
    EXPECT_TRUE(tl.crossed);
    EXPECT_DOUBLE_EQ(tl.length, 0.7);
    EXPECT_EQ(tl.shuntOne, std::complex<double>(0.0, 0.01));
    EXPECT_EQ(tl.shuntTwo, std::complex<double>(0.02, 0.0));
    EXPECT_EQ(tl.one.wire, 0);
    EXPECT_EQ(tl.two.wire, 1);
    const Network& nt = m.networks[1];
    EXPECT_EQ(nt.kind, Network::Kind::TwoPort);
    EXPECT_EQ(nt.y11, std::complex<double>(0.0, -0.01));
    EXPECT_EQ(nt.y12, std::complex<double>(0.0, 0.02));
    EXPECT_EQ(nt.y22, std::complex<double>(0.0, -0.01));
    // Segment 3 of 5 is centred at half the wire's height, on a pulse point.
    EXPECT_EQ(nt.one.by, Site::By::Point);
    EXPECT_EQ(2 * nt.one.point, m.wires[0].segments);
    ASSERT_EQ(m.patterns.size(), 1u);
    EXPECT_EQ(m.patterns[0].azimuth.count, 4);

    const DeckModels perfect = modelsOf(two + "GN 1\nFR 0 2 0 0 10 5\nEX 0 1 1 0 1 0\nXQ\nEN\n");
    ASSERT_EQ(perfect.runs.size(), 1u);
    EXPECT_EQ(perfect.runs[0].model.environment.kind, Environment::Kind::PerfectGround);
    EXPECT_EQ(perfect.runs[0].model.frequenciesMhz, (std::vector<double>{10.0, 15.0}));

    // Several directions of incidence: a run each, theta within phi.
    const DeckModels lit = modelsOf(dipole("EX 1 2 3 0 10 20 0 5 30 0\nRP 0 1 1 1000 90 0 0 0\n"));
    ASSERT_EQ(lit.runs.size(), 6u);
    const std::vector<std::pair<double, double>> directions = {{10, 20}, {15, 20}, {10, 50},
                                                               {15, 50}, {10, 80}, {15, 80}};
    for (size_t k = 0; k < 6; ++k) {
        const PlaneWave nec = necWave({lit.runs[k].model.wave.theta, lit.runs[k].model.wave.phi,
                                       lit.runs[k].model.wave.polarisation});
        EXPECT_DOUBLE_EQ(nec.theta, directions[k].first) << k;
        EXPECT_DOUBLE_EQ(nec.phi, directions[k].second) << k;
    }

    // NEC-2's wave from above is the program's wave from below (deck_import.h).
    const DeckModels wave = modelsOf(dipole("EX 1 1 1 0 0 0 30 0 0 0\nRP 0 1 1 1000 90 0 0 0\n"));
    ASSERT_EQ(wave.runs.size(), 1u);
    EXPECT_EQ(wave.runs[0].model.problem, Model::Problem::Scatterer);
    EXPECT_DOUBLE_EQ(wave.runs[0].model.wave.theta, 180.0);
    EXPECT_DOUBLE_EQ(wave.runs[0].model.wave.phi, 180.0);
    EXPECT_DOUBLE_EQ(wave.runs[0].model.wave.polarisation, -30.0);
}

// Junctions and the wires split where an end meets another wire inside, as
// the import finds them: a T whose stem meets the bar's centre.
TEST(NecDeckModel, JunctionsAsTheImportFindsThem) {
    const DeckModels m = modelsOf(
        "CE\nGW 1 6 -0.3 0 0 0.3 0 0 0.001\nGW 2 4 0 0 0 0 0 -0.4 0.001\nGE 0\n"
        "FR 0 1 0 0 150 0\nEX 0 2 1 0 1 0\nXQ\nEN\n");
    ASSERT_EQ(m.runs.size(), 1u);
    const Model& model = m.runs[0].model;
    ASSERT_EQ(model.wires.size(), 3u);
    EXPECT_EQ(model.wires[0].tag, 1);
    EXPECT_EQ(model.wires[1].tag, 1);
    EXPECT_EQ(model.wires[1].joinOne.join, WireEnd::Join::Wire);
    EXPECT_EQ(model.wires[1].joinOne.wire, 0);
    EXPECT_EQ(model.wires[1].joinOne.touchingEnd, 2);
    EXPECT_EQ(model.wires[2].joinOne.join, WireEnd::Join::Wire);
    EXPECT_EQ(model.wires[2].joinOne.wire, 0);
    EXPECT_EQ(model.wires[2].joinOne.touchingEnd, 2);
    // The source on the stem's first segment, named by its own tag.
    ASSERT_EQ(model.sources.size(), 1u);
    EXPECT_EQ(model.sources[0].site.wire, 2);
    EXPECT_EQ(m.runs[0].sourceSegments, (std::vector<std::pair<int, int>>{{2, 1}}));
}

// Every card and value that does not map, with its line, in one refusal;
// no model is given then.
TEST(NecDeckModel, EveryBlockerInOneRefusal) {
    struct Case {
        std::string name, deck;
        std::vector<std::pair<int, std::string>> blockers;  // line and card
    };
    const std::string w = "CE\nGW 1 7 0 0 -0.5 0 0 0.5 0.002\n";
    const std::vector<Case> cases = {
        {"surface patch, elliptic wave and surface-wave pattern",
         w + "SP 0 0 0.1 0.1 0.1 0 0 0.01\nGE 0\nFR 0 1 0 0 150 0\n"
             "EX 2 1 1 0 0 0 0 0 0 0.5\nRP 1 1 1 1000 0 0 0 0\nEN\n",
         {{3, "SP"}, {6, "EX 2"}, {7, "RP 1"}}},
        {"current element, radial screen, second medium and no end",
         w + "GE 1\nGN 1 4 0 0 0 0 0.3 0.001\nGD 0 0 0 0 10 0.01 5 0\nEX 4 1 4 0 1 0\n",
         {{4, "GN 1"}, {5, "GD"}, {6, "EX 4"}, {6, "EN"}}},
        {"sites beyond the structure in two runs",
         w + "GE 0\nFR 0 1 0 0 150 0\nEX 0 1 9 0 1 0\nXQ\nEX 0 1 4 0 1 0\n"
             "TL 1 4 3 1 50 0\nLD 4 1 12 12 1 0\nXQ\nEN\n",
         {{5, "EX"}, {8, "TL"}, {9, "LD 4"}}},
        {"a conductivity on part of a wire and a wire below the ground",
         "CE\nGW 1 4 0 0 0.1 0 0 0.5 0.001\nGW 2 4 1 0 -0.1 1 0 0.5 0.001\nGE 1\nGN 1\n"
         "FR 0 1 0 0 150 0\nEX 0 1 1 0 1 0\nLD 5 1 1 2 5.8e7\nXQ\nEN\n",
         {{8, "LD 5"}, {9, "GW"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeckModels m = deckModels(c.deck);
        EXPECT_TRUE(m.runs.empty());
        ASSERT_EQ(m.blockers.size(), c.blockers.size()) << m.refusal;
        std::string expected;
        for (size_t k = 0; k < c.blockers.size(); ++k) {
            EXPECT_EQ(m.blockers[k].line, c.blockers[k].first) << m.refusal;
            EXPECT_EQ(m.blockers[k].card, c.blockers[k].second) << m.refusal;
            expected += (k == 0 ? "" : "\n") + describe(m.blockers[k]);
        }
        EXPECT_EQ(m.refusal, expected);
    }
}

}  // namespace
}  // namespace zantrix::nec
