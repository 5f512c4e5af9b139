// Tests of the deck reader of zantrix-nec: the cards it takes, the cards it
// refuses by name, the load conversions, and the transforms and chords
// against the segment table that the peer program nec2c prints for the same
// deck (skipped when nec2c is not installed).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "decks/deck_import.h"
#include "decks/deck_reader.h"
#include "programs/nec/peer_output.h"
#include "programs/nec/peer_run.h"

namespace zantrix::nec {
namespace {

// A deck of the given geometry cards with a source on segment 1 of the
// first wire, at 299.8 MHz (a wavelength of 1 m).
std::string deckOf(const std::string& geometry, const std::string& program = "") {
    return "CM test deck\nCE\n" + geometry + "GE 0\nFR 0 1 0 0 299.8 0\n" +
           (program.empty() ? "EX 0 0 1 0 1 0\n" : program) + "XQ\nEN\n";
}

TEST(NecDeck, ReadsWiresSourcesPatternAndComments) {
    const DeckReading r = readDeck(
        "CM A dipole\nCM   second line\nCE\n"
        "GW 7 11 0 0 -0.25 0 0 0.25 0.001\n"
        "GE 0\n"
        "FR 0 3 0 0 144.0 2.5\n"
        "EX 0 7 6 0 0 2\n"
        "RP 0 37 2 1000 0 0 5 90\n"
        "EN\n");
    ASSERT_EQ(r.refusal, "");
    const Deck& d = r.deck;
    EXPECT_EQ(d.comments, (std::vector<std::string>{"A dipole", "second line"}));
    ASSERT_EQ(d.wires.size(), 1u);
    EXPECT_EQ(d.wires[0].tag, 7);
    EXPECT_EQ(d.wires[0].segments, 11);
    EXPECT_DOUBLE_EQ(d.wires[0].b.z, 0.25);
    EXPECT_DOUBLE_EQ(d.wires[0].radius, 0.001);
    EXPECT_FALSE(d.ground);
    EXPECT_DOUBLE_EQ(d.frequencyMhz, 144.0);
    EXPECT_EQ(d.frequencyCount, 3);
    EXPECT_DOUBLE_EQ(d.frequencyStep, 2.5);
    ASSERT_EQ(d.sources.size(), 1u);
    EXPECT_EQ(d.sources[0].wire, 0);
    EXPECT_EQ(d.sources[0].segment, 6);
    EXPECT_DOUBLE_EQ(d.sources[0].imag, 2.0);
    ASSERT_TRUE(d.pattern);
    EXPECT_DOUBLE_EQ(d.zenith.step, 5.0);
    EXPECT_EQ(d.zenith.count, 37);
    EXPECT_DOUBLE_EQ(d.azimuth.step, 90.0);
    EXPECT_EQ(d.azimuth.count, 2);
}

TEST(NecDeck, TakesCommasLowerCaseAndAbsoluteSegmentNumbers) {
    // Tag 0 numbers the segments over the whole structure: segment 7 is the
    // second segment of the second wire.
    const DeckReading r = readDeck(
        "CE\ngw,1,5,0,0,0,0,0,1,0.001\nGW 2 5 1 0 0 1 0 1 0.001\nge 0\n"
        "fr 0 1 0 0 100\nex 0 0 7 0 1.0 0.0\nen\n");
    ASSERT_EQ(r.refusal, "");
    ASSERT_EQ(r.deck.sources.size(), 1u);
    EXPECT_EQ(r.deck.sources[0].wire, 1);
    EXPECT_EQ(r.deck.sources[0].segment, 2);
}

TEST(NecDeck, PerfectGroundNeedsGnOne) {
    const std::string wire = "CE\nGW 1 5 0 0 0 0 0 0.25 0.001\n";
    const std::string rest = "FR 0 1 0 0 299.8\nEX 0 1 1 0 1 0\nEN\n";
    EXPECT_TRUE(readDeck(wire + "GE 1\nGN 1\n" + rest).deck.ground);
    EXPECT_FALSE(readDeck(wire + "GE 0\n" + rest).deck.ground);
    // GN 1 gives the ground whatever GE says; GE 0 leaves ends on it free.
    const DeckReading free = readDeck(wire + "GE 0\nGN 1\n" + rest);
    EXPECT_TRUE(free.deck.ground);
    EXPECT_FALSE(free.deck.groundJoinsEnds);
    EXPECT_FALSE(readDeck(wire + "GE 1\nGN -1\n" + rest).deck.ground);
    // NEC-2 computes GE 1 without a GN card in free space: refused, not guessed.
    const DeckReading noGround = readDeck(wire + "GE 1\n" + rest);
    ASSERT_EQ(noGround.blockers.size(), 1u) << noGround.refusal;
    EXPECT_EQ(noGround.blockers[0].card, "GE");
    EXPECT_EQ(noGround.blockers[0].line, 3);
}

// Each deck is refused, and the refusal names the card and its line.
TEST(NecDeck, RefusesWhatDoesNotMapByCardName) {
    const std::string w = "GW 1 9 0 0 0.1 0 0 0.6 0.001\n";
    struct Case {
        std::string deck, card;
    };
    const std::vector<Case> cases = {
        {"CE\n" + w + "GE 1\nGN 0 0 0 0 13 0.005\nFR 0 1 0 0 10\nEX 0 1 5 0 1\nEN\n", "GN 0"},
        {"CE\n" + w + "GE 1\nGN 2 0 0 0 13 0.005\nFR 0 1 0 0 10\nEX 0 1 5 0 1\nEN\n", "GN 2"},
        {deckOf(w + "SP 0 0 0.1 0.1 0.1 0 0 0.01\n"), "SP"},
        {deckOf(w + "SM 2 2 0 0 0 1 0 0\n"), "SM"},
        {deckOf(w, "TL 1 5 1 3 50 0.1\nEX 0 1 5 0 1 0\n"), "TL"},
        {deckOf(w, "NT 1 5 1 3 0 0 0 0 0 0\nEX 0 1 5 0 1 0\n"), "NT"},
        {deckOf(w, "EX 2 1 1 0 90 0 0 0 0 0\n"), "EX 2"},
        {deckOf(w, "EX 3 1 5 0 1 0\n"), "EX 3"},
        {deckOf(w, "EX 4 1 5 0 1 0\n"), "EX 4"},
        {deckOf(w, "EX 5 1 5 0 1 0\n"), "EX 5"},
        {deckOf(w, "EX 0 1 5 0 1 0\nLD 5 1 0 0 5.8e7\n"), "LD 5"},
        {deckOf(w, "EX 0 1 5 0 1 0\nLD 2 1 0 0 10 0 0\n"), "LD 2"},
        {deckOf(w + "GC 0 0 1 0.001 0.002\n"), "GC"},
        {deckOf(w, "EX 0 1 99 0 1 0\n"), "EX"},
        {"CE\n" + w + "GE 0\nFR 0 1 0 0 10\nEX 0 1 5 0 1 0\n", "EN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deck);
        const DeckReading r = readDeck(c.deck);
        ASSERT_EQ(r.blockers.size(), 1u) << r.refusal;
        EXPECT_EQ(r.blockers[0].card, c.card) << r.refusal;
        EXPECT_EQ(r.refusal, describe(r.blockers[0]));
        EXPECT_EQ(r.refusal.substr(0, 5), "line ") << r.refusal;
    }
}

// Malformed or runaway decks end in a refusal, never in a crash or a
// structure that grows without bound.
TEST(NecDeck, MalformedAndRunawayDecksAreRefused) {
    const std::string rest = "GE 0\nFR 0 1 0 0 299.8\nEX 0 1 1 0 1 0\nEN\n";
    struct Case {
        std::string deck, words;
    };
    const std::vector<Case> cases = {
        {"", "EN"},
        {"CE\nGW 1 0 0 0 0 0 0 1 0.001\n" + rest, "at least 1 segment"},
        {"CE\nGW 1 5 0 0 0 0 0 0 0.001\n" + rest, "zero length"},
        {"CE\nGW 1 5 0 0 0 0 0 1 -0.001\n" + rest, "radius"},
        {"CE\nGW 1 5 0 0 0 0 0 1 abc\n" + rest, "\"abc\" is not a number"},
        {"CE\nGW 1 5 0 0 0 0 0 1 1e999\n" + rest, "is not a number"},
        {"CE\nGW 1 2.5 0 0 0 0 0 1 0.001\n" + rest, "whole number"},
        {"CE\nGW 1 5 0 0 0 0 0 1 0.001\nGE 0\nFR 0 1 0 0 299.8\nEN\n", "no excitation"},
        {"CE\nGW 1 5 0 0 0 0 0 1 0.001\nGE 0\nFR 0 1 0 0 299.8\nEX 0 1 0 0 1 0\nEN\n",
         "segment numbers start at 1"},
        {"CE\nGW 1 5 0 0 0 0 0 1 0.001\nGE 0\nFR 0 1 0 0 299.8\nEX 0 1 1 0 1 0\n"
         "LD 4 1 0 3 50 0\nEN\n",
         "segment numbers start at 1"},
        {"CE\nGW 1 5 0 0 0 0 0 1 0.001\nGM 1 999999999 0 0 0 1 0 0 0\n" + rest, "10000 wires"},
        {"CE\nGW 1 5 0 0 0.1 0 0 1 0.001\nGR 1 20000\n" + rest, "10000 wires"},
        {"CE\nGA 1 999999999 1 0 90 0.001\n" + rest, "segments"},
        {"CE\nGW 1 5 0.1 0.1 0.1 0.1 0.1 1 0.001\nGM 900000000 0 0 0 0 0 0 0 0\n"
         "GM 900000000 0 0 0 0 0 0 0 0\n" +
             rest,
         "tags run out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deck);
        const DeckReading r = readDeck(c.deck);
        EXPECT_NE(r.refusal.find(c.words), std::string::npos) << r.refusal;
    }
}

// Arcs and helices become one chord per segment; beyond 26 wires as chords
// they are refused, by the card that made the chords.
TEST(NecDeck, ArcsAndHelicesBeyondTheWrittenCapacityOnlyWithoutIt) {
    const DeckReading arc = readDeck(deckOf("GA 1 8 0.3 0 180 0.001\n"));
    ASSERT_EQ(arc.refusal, "");
    ASSERT_EQ(arc.deck.wires.size(), 8u);
    EXPECT_NEAR(arc.deck.wires[0].a.x, 0.3, 1e-12);
    EXPECT_NEAR(arc.deck.wires[7].b.x, -0.3, 1e-12);
    const Import chords = importDeck(arc.deck);
    EXPECT_EQ(chords.refusal, "");
    // The chords after the first are joined at end one and need 2 segments
    // for two pulses: one note tells them all.
    EXPECT_NE(
        std::find(chords.notes.begin(), chords.notes.end(),
                  "wires 2 to 8, each: 2 segments for the deck's 1 (a wire needs two pulses)"),
        chords.notes.end());

    for (const std::string& card : {std::string("GA 1 27 0.3 0 180 0.001\n"),
                                    std::string("GH 1 40 0.1 0.4 0.05 0.05 0.05 0.05 0.001\n")}) {
        const DeckReading r = readDeck(deckOf(card));
        ASSERT_EQ(r.refusal, "");
        const Import i = importDeck(r.deck, true);
        EXPECT_EQ(i.refusal.substr(0, 3), card.substr(0, 2) + ":") << i.refusal;
        EXPECT_NE(i.refusal.find("at most 26"), std::string::npos) << i.refusal;
        const Import lifted = importDeck(r.deck);
        EXPECT_EQ(lifted.refusal, "");
        EXPECT_GT(lifted.answers.wires.size(), 26u);
    }
}

TEST(NecDeck, SeriesAndParallelLoadsBecomeResistanceAndReactance) {
    // At 299.8 MHz, omega = 1.88370e9 rad/s.
    struct Case {
        std::string card;
        double r, x;
    };
    const std::vector<Case> cases = {
        // 10 ohms, 100 nH (+188.370 ohms), 10 pF (-53.087 ohms) in series.
        {"LD 0 1 5 5 10 1e-7 1e-11\n", 10.0, 135.283},
        // Series R and L only: a capacitance of 0 is no capacitor.
        {"LD 0 1 5 5 10 1e-7 0\n", 10.0, 188.370},
        // 100 ohms parallel with 10 pF: Y = 0.01 + j0.0188370.
        {"LD 1 1 5 5 100 0 1e-11\n", 21.986, -41.415},
        // 100 ohms parallel with 100 nH: Y = 0.01 - j0.0053087.
        {"LD 1 1 5 5 100 1e-7 0\n", 78.014, 41.415},
        {"LD 4 1 5 5 50 -25\n", 50.0, -25.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        const DeckReading r =
            readDeck(deckOf("GW 1 9 0 0 0.1 0 0 0.6 0.001\n", "EX 0 1 5 0 1 0\n" + c.card));
        ASSERT_EQ(r.refusal, "");
        ASSERT_EQ(r.deck.loads.size(), 1u);
        EXPECT_NEAR(r.deck.loads[0].resistance, c.r, 2e-3);
        EXPECT_NEAR(r.deck.loads[0].reactance, c.x, 2e-3);
        // The conversion is told; an impedance given as R + jX is not.
        EXPECT_EQ(r.deck.notes.size(), c.card[3] == '4' ? 0u : 1u);
    }
}

TEST(NecDeck, LoadRangesCoverTheirSegments) {
    const DeckReading r = readDeck(deckOf("GW 1 4 0 0 0 0 0 1 0.001\nGW 2 4 1 0 0 1 0 1 0.001\n",
                                          "EX 0 1 1 0 1 0\nLD 4 2 0 0 5 0\nLD 4 0 3 4 7 0\n"));
    ASSERT_EQ(r.refusal, "");
    // All four segments of tag 2, then segments 3 and 4 of the structure.
    ASSERT_EQ(r.deck.loads.size(), 6u);
    EXPECT_EQ(r.deck.loads[0].wire, 1);
    EXPECT_EQ(r.deck.loads[3].segment, 4);
    EXPECT_EQ(r.deck.loads[4].wire, 0);
    EXPECT_EQ(r.deck.loads[4].segment, 3);
}

// ---------------------------------------------------------------------------
// Transforms against the peer's segment table.

std::vector<PeerSegment> ourSegments(const Deck& deck) {
    std::vector<PeerSegment> out;
    for (const DeckWire& w : deck.wires)
        for (int m = 1; m <= w.segments; ++m)
            out.push_back({0, along(w.a, w.b, (m - 0.5) / w.segments),
                           distance(w.a, w.b) / w.segments, w.tag});
    return out;
}

TEST(NecDeckPeer, TransformsAndChordsGiveThePeersSegments) {
    const std::string peer = findPeer();
    if (peer.empty()) GTEST_SKIP() << "nec2c is not installed (Debian package nec2c)";
    const std::vector<std::string> geometries = {
        "GA 1 8 0.3 10 170 0.001\n",
        "GH 1 12 0.1 0.3 0.05 0.05 0.08 0.08 0.001\n",
        "GH 1 12 0.1 -0.3 0.05 0.04 0.05 0.04 0.001\n",
        "GW 1 5 0 0 0 0 0 0.5 0.001\nGW 2 5 0.1 0 0 0.1 0 0.5 0.001\n"
        "GM 10 2 10 20 30 0.1 0.2 0.3 2\n",
        "GW 1 5 0 0 0 0 0 0.5 0.001\nGM 3 0 0 90 0 0 0 0.2 0\n",
        "GW 1 4 0.1 0 0.05 0.3 0 0.1 0.001\nGR 5 4\n",
        "GW 1 3 0.1 0.2 0.1 0.1 0.2 0.5 0.001\nGX 10 111\n",
        "GW 1 3 0.1 0.2 0.1 0.3 0.2 0.5 0.001\nGX 10 010\nGS 0 0 0.5\n",
    };
    for (const std::string& g : geometries) {
        SCOPED_TRACE(g);
        const std::string deck = deckOf(g);
        const DeckReading r = readDeck(deck);
        ASSERT_EQ(r.refusal, "");
        const PeerRun run = runPeer(peer, deck);
        ASSERT_TRUE(run.ran) << run.console;
        const std::vector<PeerSegment> theirs = readPeerOutput(run.output).segments;
        const std::vector<PeerSegment> ours = ourSegments(r.deck);
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t k = 0; k < ours.size(); ++k) {
            SCOPED_TRACE("segment " + std::to_string(k + 1));
            // The table prints four decimals.
            EXPECT_NEAR(ours[k].centre.x, theirs[k].centre.x, 6e-5);
            EXPECT_NEAR(ours[k].centre.y, theirs[k].centre.y, 6e-5);
            EXPECT_NEAR(ours[k].centre.z, theirs[k].centre.z, 6e-5);
            EXPECT_NEAR(ours[k].length, theirs[k].length, 6e-5);
            EXPECT_EQ(ours[k].tag, theirs[k].tag);
        }
    }
}

}  // namespace
}  // namespace zantrix::nec
