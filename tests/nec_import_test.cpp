// Tests of the translation from a deck to the program's answers: junction
// signs, ground connections, the segment-count chooser and the feed pulses,
// the capacity, and the answer file's fields as the program's own readers
// take them.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/answers.h"
#include "decks/answer_reading.h"
#include "decks/deck_import.h"
#include "decks/deck_reader.h"
#include "programs/nec/answer_writer.h"

namespace zantrix::nec {
namespace {

Import importText(const std::string& geometry, const std::string& program,
                  const std::string& ground = "GE 0\n", bool written = false) {
    const DeckReading r =
        readDeck("CE\n" + geometry + ground + "FR 0 1 0 0 299.8 0\n" + program + "EN\n");
    EXPECT_EQ(r.error, "");
    return importDeck(r.deck, written);
}

// Wire 2 meets wire 1 = (0,0,0)-(1,0,0) at one of its ends in each of the
// four ways; the connection is typed at wire 2 and names wire 1's end by
// its sign: at end one +1 is wire 1's end two, at end two +1 is its end one.
TEST(NecImport, JunctionSignsNameTheEndOfTheEarlierWire) {
    struct Case {
        std::string second;
        int one, two;
    };
    const std::vector<Case> cases = {
        {"GW 2 4 1 0 0 1 1 0 0.001\n", 1, 0},   // leaves wire 1's end two
        {"GW 2 4 1 1 0 1 0 0 0.001\n", 0, -1},  // arrives at wire 1's end two
        {"GW 2 4 0 0 0 0 1 0 0.001\n", -1, 0},  // leaves wire 1's end one
        {"GW 2 4 0 1 0 0 0 0 0.001\n", 0, 1},   // arrives at wire 1's end one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        const Import i = importText("GW 1 4 0 0 0 1 0 0 0.001\n" + c.second, "EX 0 1 2 0 1 0\n");
        ASSERT_EQ(i.error, "");
        ASSERT_EQ(i.answers.wires.size(), 2u);
        EXPECT_EQ(i.answers.wires[0].connectionOne, 0);
        EXPECT_EQ(i.answers.wires[0].connectionTwo, 0);
        EXPECT_EQ(i.answers.wires[1].connectionOne, c.one);
        EXPECT_EQ(i.answers.wires[1].connectionTwo, c.two);
    }
}

TEST(NecImport, ClosedLoopJoinsEveryCornerOnce) {
    // Wires 2 and 4 run against the loop's sense.
    const Import i = importText(
        "GW 1 4 0 0 0 0.25 0 0 0.001\nGW 2 4 0.25 0.25 0 0.25 0 0 0.001\n"
        "GW 3 4 0.25 0.25 0 0 0.25 0 0.001\nGW 4 4 0 0 0 0 0.25 0 0.001\n",
        "EX 0 1 2 0 1 0\n");
    ASSERT_EQ(i.error, "");
    const auto& w = i.answers.wires;
    EXPECT_EQ(w[1].connectionOne, 0);
    EXPECT_EQ(w[1].connectionTwo, -1);  // wire 1's end two
    EXPECT_EQ(w[2].connectionOne, -2);  // wire 2's end one
    EXPECT_EQ(w[2].connectionTwo, 0);
    EXPECT_EQ(w[3].connectionOne, -1);  // wire 1's end one
    EXPECT_EQ(w[3].connectionTwo, -3);  // wire 3's end two
    // The feed at 3/8 of wire 1 gives it 8 segments: 7 inner points there,
    // 3 on each other wire, and one junction pulse at each of the 4 corners.
    EXPECT_EQ(w[0].segments, 8);
    EXPECT_EQ(pulseSites(w).size(), 7u + 3 * 3 + 4);
}

// Ends meet within 1/1000 of the shorter segment, the test nec2c makes:
// with segments of 0.25 m it joins ends 0.99/1000 of a segment apart and
// not 1.01/1000 (measured).
TEST(NecImport, EndsWithinTheToleranceMeetAndTakeTheEarlierEnd) {
    const Import i = importText("GW 1 4 0 0 0 1 0 0 0.001\nGW 2 4 1.0002475 0 0 2 0 0 0.001\n",
                                "EX 0 1 2 0 1 0\n");
    ASSERT_EQ(i.error, "");
    EXPECT_EQ(i.answers.wires[1].connectionOne, 1);
    EXPECT_EQ(i.answers.wires[1].endOne.x, 1.0);
    const Import apart = importText("GW 1 4 0 0 0 1 0 0 0.001\nGW 2 4 1.0002525 0 0 2 0 0 0.001\n",
                                    "EX 0 1 2 0 1 0\n");
    EXPECT_EQ(apart.answers.wires[1].connectionOne, 0);
    // Ends meet by the sum of their coordinate differences, as NEC-2 takes
    // it: 1.7E-4 along x and along y is 2.4E-4 apart but does not meet.
    const Import diagonal = importText(
        "GW 1 4 0 0 0 1 0 0 0.001\nGW 2 4 1.00017 0.00017 0 2 0 0 0.001\n", "EX 0 1 2 0 1 0\n");
    EXPECT_EQ(diagonal.answers.wires[1].connectionOne, 0);
}

TEST(NecImport, GroundJoinsAnEndOnTheGroundToItsImage) {
    const Import i =
        importText("GW 1 5 0 0 0 0 0 0.25 0.001\n", "EX 0 1 1 0 1 0\n", "GE 1\nGN 1\n");
    ASSERT_EQ(i.error, "");
    ASSERT_TRUE(i.answers.ground);
    EXPECT_EQ(i.answers.wires[0].connectionOne, -1);
    EXPECT_EQ(i.answers.wires[0].connectionTwo, 0);
    // The centre of segment 1 of 5 is 1/10 of the wire: 10 segments put a
    // pulse point there, pulse 2 (pulse 1 is the ground pulse at z = 0).
    EXPECT_EQ(i.answers.wires[0].segments, 10);
    ASSERT_EQ(i.answers.sources.size(), 1u);
    EXPECT_EQ(i.answers.sources[0].pulse, 2);
    // GE -1 takes the current at the ground to zero: the end stays free.
    const Import zero =
        importText("GW 1 5 0 0 0 0 0 0.25 0.001\n", "EX 0 1 3 0 1 0\n", "GE -1\nGN 1\n");
    ASSERT_EQ(zero.error, "");
    EXPECT_TRUE(zero.answers.ground);
    EXPECT_EQ(zero.answers.wires[0].connectionOne, 0);
    // Below the ground: refused.
    EXPECT_NE(
        importText("GW 1 5 0 0 -0.1 0 0 0.25 0.001\n", "EX 0 1 1 0 1 0\n", "GE 1\nGN 1\n").error,
        "");
}

// A wire end on an inner segment point of another wire: NEC-2 joins them
// there, so the other wire is split in two and both joins are typed.
TEST(NecImport, EndOnAnInnerSegmentPointSplitsTheOtherWire) {
    const Import i =
        importText("GW 1 4 0 0 0 1 0 0 0.001\nGW 2 4 0.5 0 0 0.5 1 0 0.001\n", "EX 0 1 3 0 1 0\n");
    ASSERT_EQ(i.error, "");
    const auto& w = i.answers.wires;
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].endTwo.x, 0.5);
    EXPECT_EQ(w[1].endOne.x, 0.5);
    EXPECT_EQ(w[1].connectionOne, 1);  // the second half leaves wire 1's end two
    EXPECT_EQ(w[2].connectionOne, 1);  // and so does wire 2
    EXPECT_EQ(w[2].connectionTwo, 0);
    // The source on segment 3 of the deck's wire 1 is segment 1 of the
    // second half: its centre is 1/4 of the half, on pulse point 1 of 4
    // (pulse 3 of wire 1's 2 pulses plus the junction pulse, then one more).
    EXPECT_EQ(w[1].segments, 4);
    EXPECT_EQ(i.answers.sources[0].pulse, 1 + 2 + 1);
    bool told = false;
    for (const std::string& n : i.notes)
        if (n.find("split in two at its segment point 2") != std::string::npos) told = true;
    EXPECT_TRUE(told);

    // Inside a segment: joined by neither program, and noted.
    const Import inside =
        importText("GW 1 4 0 0 0 1 0 0 0.001\nGW 2 4 0.4 0 0 0.4 1 0 0.001\n", "EX 0 1 2 0 1 0\n");
    ASSERT_EQ(inside.error, "");
    EXPECT_EQ(inside.answers.wires.size(), 2u);
    EXPECT_EQ(inside.answers.wires[1].connectionOne, 0);
    bool noted = false;
    for (const std::string& n : inside.notes)
        if (n.find("lies inside a segment") != std::string::npos) noted = true;
    EXPECT_TRUE(noted);

    // Beside an end of the other wire, near its line but not meeting the
    // end: no split into a part without segments (which never ended).
    const Import beside =
        importText("GW 1 10 0 0 0 1 0 0 0.001\nGW 2 10 0.00008 0.00008 0 0.00008 1 0 0.001\n",
                   "EX 0 1 5 0 1 0\n");
    EXPECT_EQ(beside.answers.wires.size(), 2u);
    EXPECT_EQ(beside.answers.wires[1].connectionOne, 0);
}

// The chooser on an off-centre feed, with and without room for the exact count.
TEST(NecImport, SegmentCountPutsOffCentreFeedsOnPulsePoints) {
    struct Case {
        int nec;
        std::vector<int> feeds;
        int most;
        int segments;
        double shift;  // fraction of the wire
    };
    const std::vector<Case> cases = {
        // Centre of segment 11 of 21 is the middle: an even count, 22 before 20.
        {21, {11}, 84, 22, 0.0},
        // Segment 3 of 10 is centred at 1/4: multiples of 4, 12 before 8.
        {10, {3}, 40, 12, 0.0},
        // Two feeds, at 1/4 and 3/4 of 10 segments (3 and 8): still 12.
        {10, {3, 8}, 40, 12, 0.0},
        // Segment 2 of 7 is centred at 3/14: only 14 is exact...
        {7, {2}, 28, 14, 0.0},
        // ...and with at most 10 segments, 9 comes nearest (2/9).
        {7, {2}, 10, 9, 2.0 / 9.0 - 3.0 / 14.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nec) + " segments, most " + std::to_string(c.most));
        const SegmentChoice s = chooseSegments(c.nec, c.feeds, 3, c.most, false, false);
        EXPECT_EQ(s.segments, c.segments);
        EXPECT_NEAR(s.shift, c.shift, 1e-12);
    }
}

TEST(NecImport, OffCentreFeedLandsOnItsPulseAndAShiftIsReported) {
    // Segment 3 of 10 on a 1 m wire: centre at 0.25 m, pulse point 3 of 12.
    const Import exact = importText("GW 1 10 0 0 0 0 0 1 0.001\n", "EX 0 1 3 0 1 0\n");
    ASSERT_EQ(exact.error, "");
    EXPECT_EQ(exact.answers.wires[0].segments, 12);
    EXPECT_EQ(exact.answers.sources[0].pulse, 3);
    for (const std::string& n : exact.notes) EXPECT_EQ(n.find("moved"), std::string::npos) << n;

    // 66 pulses are taken by a second wire, 6 are left: no count of at most
    // 7 segments is exact, so the fed wire keeps its 7 and the feed, half
    // way between points 1 and 2, takes point 2 (pulse 2).
    const Import tight = importText("GW 1 7 0 0 0 0 0 1 0.001\nGW 2 67 1 0 0 1 0 1 0.001\n",
                                    "EX 0 1 2 0 1 0\n", "GE 0\n", true);
    ASSERT_EQ(tight.error, "");
    EXPECT_EQ(tight.answers.wires[0].segments, 7);
    EXPECT_EQ(tight.answers.sources[0].pulse, 2);
    bool reported = false;
    for (const std::string& n : tight.notes)
        if (n.find("moved 0.07143 m (0.5 segments)") != std::string::npos) reported = true;
    EXPECT_TRUE(reported);
}

TEST(NecImport, BeyondTheWrittenCapacityIsRefusedOnlyWhenItIsAskedFor) {
    std::string many;
    for (int w = 1; w <= 27; ++w)
        many += "GW " + std::to_string(w) + " 3 " + std::to_string(w) + " 0 0 " +
                std::to_string(w) + " 0 1 0.001\n";
    const std::string longWire = "GW 1 80 0 0 0 0 0 1 0.001\n";

    // With the written capacities: refused, with what would fit.
    const Import pulses = importText(longWire, "EX 0 1 40 0 1 0\n", "GE 0\n", true);
    EXPECT_NE(pulses.error.find("needs 79 pulses"), std::string::npos) << pulses.error;
    EXPECT_NE(pulses.error.find("about 72 segments"), std::string::npos) << pulses.error;
    const Import wires = importText(many, "EX 0 1 2 0 1 0\n", "GE 0\n", true);
    EXPECT_NE(wires.error.find("27 wires; at most 26 fit"), std::string::npos) << wires.error;

    // Without: segmented as written, the feed of segment 40 of 80 (centre
    // 0.49375 m) on pulse point 79 of 160, and the answers say they need
    // the precise arithmetic, which takes them.
    const Import lifted = importText(longWire, "EX 0 1 40 0 1 0\n");
    ASSERT_EQ(lifted.error, "");
    ASSERT_EQ(lifted.answers.wires.size(), 1u);
    EXPECT_EQ(lifted.answers.wires[0].segments, 160);
    EXPECT_EQ(lifted.answers.sources[0].pulse, 79);
    EXPECT_TRUE(needsPrecise(lifted.answers));
    const std::string text = writeAnswers(lifted.answers);
    EXPECT_NE(text.find("run it with zantrix --precise"), std::string::npos);
    EXPECT_EQ(readAnswerSet(text).error, "");

    const Import manyWires = importText(many, "EX 0 1 2 0 1 0\n");
    ASSERT_EQ(manyWires.error, "");
    EXPECT_EQ(manyWires.answers.wires.size(), 27u);
    EXPECT_TRUE(needsPrecise(manyWires.answers));

    // A deck within the capacities needs nothing more.
    const Import small = importText("GW 1 11 0 0 -0.25 0 0 0.25 0.001\n", "EX 0 1 6 0 1 0\n");
    EXPECT_FALSE(needsPrecise(small.answers));
    EXPECT_EQ(writeAnswers(small.answers).find("--precise"), std::string::npos);
}

TEST(NecImport, SeveralFrequenciesGiveTheSweepCommand) {
    const DeckReading r = readDeck(
        "CE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 5 0 0 280 10\nEX 0 1 6 0 1 0\nEN\n");
    const Import i = importDeck(r.deck);
    EXPECT_DOUBLE_EQ(i.answers.frequencyMhz, 280.0);
    bool sweep = false;
    for (const std::string& n : i.notes)
        if (n.find("zantrix-sweep ANSWERS --mhz 280:320:10") != std::string::npos) sweep = true;
    EXPECT_TRUE(sweep);
}

TEST(NecImport, PlaneWaveIsTurnedToTheProgramsAngles) {
    const Import i =
        importText("GW 1 11 0 0 -0.235 0 0 0.235 0.001\n", "EX 1 1 1 0 60 30 20 0 0 0\n");
    ASSERT_EQ(i.error, "");
    ASSERT_TRUE(i.answers.scatterer);
    EXPECT_DOUBLE_EQ(i.answers.wave.theta, 120.0);
    EXPECT_DOUBLE_EQ(i.answers.wave.phi, 210.0);
    EXPECT_DOUBLE_EQ(i.answers.wave.polarisation, -20.0);
    const PlaneWave back = necWave(i.answers.wave);
    EXPECT_DOUBLE_EQ(back.theta, 60.0);
    EXPECT_DOUBLE_EQ(back.phi, 30.0);
    EXPECT_DOUBLE_EQ(back.polarisation, 20.0);
}

// ---------------------------------------------------------------------------
// The answer file's fields, read back by the program's own readers.

TEST(NecAnswers, RadiusFillsEightColumnsAndReadsBackAsTyped) {
    for (double radius : {0.001, 0.0005, 0.00127, 0.000123456, 2.5e-6, 0.0254, 0.5, 1.5, 12.7}) {
        SCOPED_TRACE(radius);
        const std::string field = radiusField(radius);
        ASSERT_EQ(field.size(), 8u) << field;
        EXPECT_NE(field.find('.'), std::string::npos) << field;
        // Followed by a comment, as in the answer file.
        float read = 0.0f;
        int error = 0;
        ASSERT_TRUE(parseF85(field + " Wire 1: radius", read, error)) << field;
        EXPECT_NEAR(read, radius, radius * 5e-4) << field;
    }
}

TEST(NecAnswers, ListRealsReadBackToTheSameSingle) {
    for (double v : {0.0, 2.0, -0.25, 0.1, 1.0 / 3.0, 1.5e-5, 1e-5, 299.8, -1234567.0, 3e20}) {
        SCOPED_TRACE(v);
        const std::string text = listReal(v);
        EXPECT_NE(text.find('.'), std::string::npos) << text;
        float read = 0.0f;
        int error = 0;
        ASSERT_TRUE(parseListReal(text, read, error)) << text;
        EXPECT_EQ(read, static_cast<float>(v)) << text;
    }
}

TEST(NecAnswers, EveryLineFitsTheReaderAndCarriesAComment) {
    const Import i = importText("GW 1 4 0 0 0 0.25 0 0 0.001\nGW 2 4 0.25 0 0 0.25 0.25 0 0.001\n",
                                "EX 0 1 2 0 1 0\nLD 4 2 2 2 100 -50\nRP 0 1 1 1000 90 0 0 0\n");
    ASSERT_EQ(i.error, "");
    std::istringstream text(writeAnswers(i.answers));
    std::string line;
    int answers = 0;
    while (std::getline(text, line) && !line.empty()) {
        ++answers;
        EXPECT_LE(line.size(), kMaxAnswerLength);
        // The answer, at least one blank, and the comment.
        EXPECT_NE(line.find("  "), std::string::npos) << line;
    }
    // 1 + 2 x 6 geometry, then 15: the geometry question, frequency,
    // environment, kind, count, source, currents, pattern, 2 ranges, load
    // count, load and the 3 change questions.
    EXPECT_EQ(answers, 13 + 15);
}

// An imported answer file names where each feed lay; an edit of a segment
// count that moves a feed off that place is found, one that keeps it is not.
TEST(NecImport, FeedsThatMovedSinceTheImportAreFound) {
    // Three parallel wires, the source at the centre of the middle one and a
    // load on the first one's segment 2.
    const DeckReading r = readDeck(
        "CE\nGW 1 5 0 -0.2 0 0 0.2 0 0.001\nGW 2 5 0.1 -0.2 0 0.1 0.2 0 0.001\n"
        "GW 3 5 0.2 -0.2 0 0.2 0.2 0 0.001\nGE 0\nFR 0 1 0 0 299.8 0\nEX 0 2 3 0 1 0\n"
        "LD 4 1 2 2 50 0\nEN\n");
    ASSERT_EQ(r.error, "");
    const std::string text = writeAnswers(importDeck(r.deck).answers);
    // Replaces the segment count of wire `wire` (the line naming it).
    auto withSegments = [&](int wire, int segments) {
        std::istringstream in(text);
        std::string out;
        for (std::string line; std::getline(in, line);) {
            if (line.find("Wire " + std::to_string(wire) + ": number of segments") !=
                std::string::npos)
                line = std::to_string(segments) + line.substr(line.find(' '));
            out += line + "\n";
        }
        return out;
    };
    struct Case {
        std::string name, text;
        std::vector<std::string> found;  // words of each finding
    };
    const std::vector<Case> cases = {
        {"as imported", text, {}},
        {"the last wire finer: nothing before it moves", withSegments(3, 20), {}},
        {"the first wire coarser: the feed slides along its wire",
         withSegments(1, 8),
         {"source 1 (pulse 12) lies at 0.8333 of wire 2, but the deck's segment 3 of tag 2 "
          "lies at 0.5 of wire 2"}},
        {"the first wire much coarser: the feed lands on the third wire",
         withSegments(1, 4),
         {"source 1 (pulse 12) lies at 0.8 of wire 3"}},
        {"the first wire much finer: the feed leaves for wire 1",
         withSegments(1, 20),
         {"source 1 (pulse", "of wire 1, but the deck's segment 3 of tag 2"}},
        {"the load's wire finer: the load slides",
         withSegments(1, 12),
         {"load 1 (pulse", "the deck's segment 2 of tag 1 lies at 0.3 of wire 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AnswerReading a = readAnswerSet(c.text);
        ASSERT_EQ(a.error, "");
        const std::vector<std::string> moved = movedFeeds(c.text, a.answers);
        std::string all;
        for (const std::string& m : moved) all += m + "\n";
        if (c.found.empty()) {
            EXPECT_TRUE(moved.empty()) << all;
            continue;
        }
        ASSERT_FALSE(moved.empty());
        for (const std::string& words : c.found)
            EXPECT_NE(all.find(words), std::string::npos) << all;
    }
}

}  // namespace
}  // namespace zantrix::nec
