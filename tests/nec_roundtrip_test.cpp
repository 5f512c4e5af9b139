// Whole-tool tests of zantrix-nec on a table of structures: the imported
// answer file runs the built program to its end, the program's impedance
// and maximum gain lie within the known band of the peer nec2c on the deck,
// and the commands' exit status, output and refusals. The comparisons with
// nec2c are skipped when it is not installed.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "decks/answer_reading.h"
#include "decks/deck_import.h"
#include "decks/deck_reader.h"
#include "programs/nec/answer_writer.h"
#include "programs/nec/deck_writer.h"
#include "programs/nec/peer_output.h"
#include "programs/nec/peer_run.h"
#include "tests/first_pass_report.h"
#include "tests/program_runs.h"

namespace zantrix::nec {
namespace {

using zantrix::testing::runBinary;

struct Structure {
    std::string name;
    std::string deck;
};

std::string deck(const std::string& cards) {
    return "CM " + std::string("test") + "\nCE\n" + cards + "EN\n";
}

const std::vector<Structure>& structures() {
    static const std::vector<Structure> all = {
        {"dipole",
         deck("GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 1 0 0 299.8 0\nEX 0 1 11 0 1 0\n"
              "RP 0 19 1 1000 0 0 10 0\nRP 0 1 13 1000 90 0 0 30\n")},
        {"beam", deck("GW 1 21 -0.2 0 -0.25 -0.2 0 0.25 0.001\nGW 2 21 0 0 -0.235 0 0 0.235 0.001\n"
                      "GW 3 21 0.15 0 -0.215 0.15 0 0.215 0.001\nGE 0\nFR 0 1 0 0 299.8 0\n"
                      "EX 0 2 11 0 1 0\nRP 0 1 25 1000 90 0 0 15\n")},
        {"loop", deck("GW 1 15 0 0 0 0.25 0 0 0.001\nGW 2 15 0.25 0 0 0.25 0.25 0 0.001\n"
                      "GW 3 15 0.25 0.25 0 0 0.25 0 0.001\nGW 4 15 0 0.25 0 0 0 0 0.001\nGE 0\n"
                      "FR 0 1 0 0 299.8 0\nEX 0 1 8 0 1 0\nRP 0 13 1 1000 0 90 15 0\n")},
        {"monopole",
         deck("GW 1 11 0 0 0 0 0 0.25 0.001\nGE 1\nGN 1\nFR 0 1 0 0 299.8 0\nEX 0 1 1 0 1 0\n"
              "RP 0 10 1 1000 0 0 10 0\n")},
        {"load",
         deck("GW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 1 0 0 299.8 0\nEX 0 1 11 0 1 0\n"
              "LD 4 1 6 6 100 0\nRP 0 19 1 1000 0 0 10 0\n")},
        // A vertical fed at the ground, its top at the middle of a
        // horizontal wire: a junction inside a wire.
        {"T over ground",
         deck("GW 1 10 0 0 0 0 0 0.15 0.001\nGW 2 12 -0.1 0 0.15 0.1 0 0.15 0.001\nGE 1\nGN 1\n"
              "FR 0 1 0 0 299.8 0\nEX 0 1 1 0 1 0\nRP 0 10 1 1000 0 0 10 0\n")},
        {"plane wave", deck("GW 1 11 0 0 -0.235 0 0 0.235 0.001\nGE 0\nFR 0 1 0 0 299.8 0\n"
                            "EX 1 1 1 0 90 0 0 0 0 0\nRP 0 1 1 1000 90 0 0 0\n")},
    };
    return all;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string importedAnswers(const std::string& text) {
    const DeckReading r = readDeck(text);
    EXPECT_EQ(r.error, "");
    const Import i = importDeck(r.deck);
    EXPECT_EQ(i.error, "");
    return writeAnswers(i.answers);
}

// The relative difference of two impedances.
double difference(const PeerSource& a, const PeerSource& b) {
    return std::hypot(a.resistance - b.resistance, a.reactance - b.reactance) /
           std::hypot(b.resistance, b.reactance);
}

double maximum(const std::vector<testing::ReportedDirection>& p) {
    double m = -999.0;
    for (const testing::ReportedDirection& d : p) m = std::max(m, d.total);
    return m;
}

double maximum(const std::vector<PeerDirection>& p) {
    double m = -999.0;
    for (const PeerDirection& d : p) m = std::max(m, d.total);
    return m;
}

TEST(NecRoundTrip, ImportedAnswersRunTheProgramToItsEnd) {
    for (const Structure& s : structures()) {
        SCOPED_TRACE(s.name);
        const auto run = runBinary(importedAnswers(s.deck));
        EXPECT_EQ(run.status, 0) << run.console;
        EXPECT_NE(run.console.find("Stop - Program terminated."), std::string::npos) << run.console;
        EXPECT_EQ(run.console.find("Refused"), std::string::npos) << run.console;
        const testing::FirstPass out = testing::readFirstPass(run.report);
        EXPECT_FALSE(out.pattern.empty());
        // A further RP card is a "Change Pattern" pass of its own.
        EXPECT_EQ(
            occurrences(run.report, "Pattern Data") + occurrences(run.report, "Cross Section Data"),
            occurrences(s.deck, "\nRP "));
        EXPECT_EQ(out.radarCrossSection, s.name == "plane wave");
    }
}

TEST(NecRoundTripPeer, ExportedDecksRunInThePeerAsTheOriginalDoes) {
    const std::string peer = findPeer();
    if (peer.empty()) GTEST_SKIP() << "nec2c is not installed (Debian package nec2c)";
    for (const Structure& s : structures()) {
        SCOPED_TRACE(s.name);
        // Through the program's own reading of the imported answer file.
        const AnswerReading reading = readAnswerSet(importedAnswers(s.deck));
        ASSERT_EQ(reading.error, "");
        EXPECT_EQ(reading.answers.comments, std::vector<std::string>{"test"});
        const Export exported = exportDeck(reading.answers);
        const PeerRun original = runPeer(peer, s.deck);
        const PeerRun again = runPeer(peer, exported.deck);
        ASSERT_TRUE(original.ran) << original.console;
        ASSERT_TRUE(again.ran) << exported.deck << again.console;
        const PeerOutput a = readPeerOutput(original.output), b = readPeerOutput(again.output);
        // The same structure at nearly the same segmentation in NEC-2.
        ASSERT_EQ(a.sources.size(), b.sources.size());
        for (size_t k = 0; k < a.sources.size(); ++k)
            EXPECT_LT(difference(a.sources[k], b.sources[k]), 0.03) << exported.deck;
        EXPECT_NEAR(maximum(a.pattern), maximum(b.pattern), 0.1) << exported.deck;
    }
}

// The program on the imported answers against NEC-2 on the deck. The pulse
// basis and NEC-2's segment basis converge to each other as the segments
// shrink; at these segmentations (NEC segments of 0.015 to 0.043
// wavelengths) they were measured 4.2 % (monopole) to 9.7 % (beam) apart in
// impedance, within 0.04 dB in gain and 0.19 dB in radar cross section. One
// junction of the loop typed with the wrong sign puts it 42 % away.
TEST(NecRoundTripPeer, ImpedanceAndGainWithinTheMethodsBand) {
    const std::string peer = findPeer();
    if (peer.empty()) GTEST_SKIP() << "nec2c is not installed (Debian package nec2c)";
    for (const Structure& s : structures()) {
        SCOPED_TRACE(s.name);
        const auto run = runBinary(importedAnswers(s.deck));
        ASSERT_EQ(run.status, 0);
        const testing::FirstPass ours = testing::readFirstPass(run.report);
        const PeerRun theirsRun = runPeer(peer, s.deck);
        ASSERT_TRUE(theirsRun.ran) << theirsRun.console;
        const PeerOutput theirs = readPeerOutput(theirsRun.output);
        ASSERT_EQ(ours.sources.size(), theirs.sources.size());
        for (size_t k = 0; k < ours.sources.size(); ++k) {
            const testing::ReportedSource& o = ours.sources[k];
            const PeerSource& t = theirs.sources[k];
            ASSERT_TRUE(o.defined);
            const double gap = std::hypot(o.resistance - t.resistance, o.reactance - t.reactance) /
                               std::hypot(t.resistance, t.reactance);
            EXPECT_LT(gap, 0.12) << o.resistance << " " << o.reactance << " against "
                                 << t.resistance << " " << t.reactance;
        }
        EXPECT_NEAR(maximum(ours.pattern), maximum(theirs.pattern), 0.25);
    }
}

// Two dipoles a quarter wavelength apart, the second (at +x) fed 90 degrees
// behind: both programs beam toward +x. A phase taken with the wrong sign
// would beam toward -x with the same maximum.
TEST(NecRoundTripPeer, PhasedPairBeamsTheSameWayInBoth) {
    const std::string peer = findPeer();
    if (peer.empty()) GTEST_SKIP() << "nec2c is not installed (Debian package nec2c)";
    const std::string pair = deck(
        "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 11 0.25 0 -0.25 0.25 0 0.25 0.001\nGE 0\n"
        "FR 0 1 0 0 299.8 0\nEX 0 1 6 0 1 0\nEX 0 2 6 0 0 -1\nRP 0 1 2 1000 90 0 0 180\n");
    const auto run = runBinary(importedAnswers(pair));
    ASSERT_EQ(run.status, 0);
    const std::vector<testing::ReportedDirection> ours = testing::readFirstPass(run.report).pattern;
    const PeerRun theirsRun = runPeer(peer, pair);
    ASSERT_TRUE(theirsRun.ran);
    const std::vector<PeerDirection> theirs = readPeerOutput(theirsRun.output).pattern;
    ASSERT_EQ(ours.size(), 2u);
    ASSERT_EQ(theirs.size(), 2u);
    // Azimuth 0 (+x) against azimuth 180.
    EXPECT_GT(ours[0].total, ours[1].total + 3.0);
    EXPECT_GT(theirs[0].total, theirs[1].total + 3.0);
}

}  // namespace
}  // namespace zantrix::nec
