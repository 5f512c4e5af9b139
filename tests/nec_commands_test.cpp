// Tests of the export side and of the three commands of zantrix-nec: the NEC
// segment counts chosen for pulse feeds, the deck's cards, the exit status
// and what is (not) written on a refusal, check with and without nec2c, and
// the example deck and its imported answer file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "decks/answer_reading.h"
#include "programs/nec/answer_writer.h"
#include "programs/nec/commands.h"
#include "programs/nec/deck_writer.h"
#include "programs/nec/peer_output.h"
#include "programs/nec/peer_run.h"
#include "tests/first_pass_report.h"
#include "tests/program_runs.h"

namespace zantrix::nec {
namespace {

using zantrix::testing::exampleAnswers;
using zantrix::testing::makeWorkFolder;
using zantrix::testing::readWholeFile;

std::string example(const std::string& name) {
    return std::string(ZANTRIX_SOURCE_DIR) + "/examples/" + name;
}

struct Outcome {
    int status = -1;
    std::string out, notes;
};

template <typename Command>
Outcome run(Command command, CommandSettings settings) {
    std::ostringstream out, notes;
    Outcome o;
    o.status = command(settings, out, notes);
    o.out = out.str();
    o.notes = notes.str();
    return o;
}

std::string writeTemp(const std::string& folder, const std::string& name, const std::string& text) {
    const std::string path = folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST(NecExport, SegmentCountPutsPulseFeedsOnSegmentCentres) {
    struct Case {
        int segments;
        std::vector<int> points;
        int nec;
    };
    const std::vector<Case> cases = {
        {10, {5}, 9},     // the middle: an odd count, 9 before 11
        {10, {3, 5}, 5},  // 3/10 and 1/2: centres of segments 2 and 3 of 5 (or 5 and 8 of 15)
        {4, {1}, 2},      // 1/4: segment 1 of 2 (or 2 of 6)
        {22, {11}, 21},   // an imported 21-segment dipole goes back to 21
        {10, {0}, 10},    // a wire end is never a centre and does not steer the count
        {10, {}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        const int n = chooseNecSegments(c.segments, c.points);
        EXPECT_EQ(n, c.nec);
        for (int p : c.points) {
            if (p == 0 || p == c.segments) continue;
            const int m = necSegmentAt(c.segments, p, n);
            EXPECT_DOUBLE_EQ((m - 0.5) / n, double(p) / c.segments);
        }
    }
    // 2/5 is the centre of no segment of any count: the wire keeps its 5
    // rather than taking the finest count for the smallest shift.
    EXPECT_EQ(chooseNecSegments(5, {2}), 5);
}

TEST(NecExport, MonopoleDeckHasGroundAndTheBaseFeedShiftReported) {
    const AnswerReading r = readAnswerSet(exampleAnswers("monopole.in"));
    ASSERT_EQ(r.error, "");
    const Export e = exportDeck(r.answers);
    EXPECT_NE(e.deck.find("GW 1 5 0 0 0 0 0 0.25 0.001\n"), std::string::npos) << e.deck;
    EXPECT_NE(e.deck.find("GE 1\nGN 1\n"), std::string::npos) << e.deck;
    EXPECT_NE(e.deck.find("EX 0 1 1 0 1 0\n"), std::string::npos) << e.deck;
    EXPECT_NE(e.deck.find("RP 0 10 1 1000 0 0 10 0\n"), std::string::npos) << e.deck;
    // The ground pulse is centred on the ground, segment 1 half a segment up.
    ASSERT_EQ(e.notes.size(), 1u);
    EXPECT_NE(e.notes[0].find("0.025 m (0.5 NEC segments)"), std::string::npos) << e.notes[0];
}

// The program joins a wire end on the ground to its image only when it is
// typed -W; a free end there stays free, which in NEC-2 is GE -1.
TEST(NecExport, FreeEndOnTheGroundIsGeMinusOne) {
    AnswerSet a;
    a.ground = true;
    a.wires = {{5, {0, 0, 0}, {0, 0, 0.25}, 0, 0, 0.001, ""}};
    a.sources = {{2, 1.0, 0.0, ""}};
    EXPECT_NE(exportDeck(a).deck.find("GE -1\nGN 1\n"), std::string::npos);
    a.wires[0].connectionOne = -1;
    EXPECT_NE(exportDeck(a).deck.find("GE 1\nGN 1\n"), std::string::npos);
}

TEST(NecExport, LoadsAndPlaneWaveCards) {
    const AnswerReading loaded = readAnswerSet(exampleAnswers("loaded_dipole.in"));
    ASSERT_EQ(loaded.error, "");
    const Export l = exportDeck(loaded.answers);
    // Pulses 5 and 3 of 10 segments (1/2 and 3/10): 5 NEC segments, each
    // as long as a pulse.
    EXPECT_NE(l.deck.find("GW 1 5 "), std::string::npos) << l.deck;
    EXPECT_NE(l.deck.find("EX 0 1 3 0 1 0\n"), std::string::npos) << l.deck;
    EXPECT_NE(l.deck.find("LD 4 1 2 2 100 0\n"), std::string::npos) << l.deck;
    const AnswerReading wave = readAnswerSet(exampleAnswers("scatterer.in"));
    ASSERT_EQ(wave.error, "");
    // The program's wave from theta 90, phi 0 is NEC-2's theta 90, phi 180.
    EXPECT_NE(exportDeck(wave.answers).deck.find("EX 1 1 1 0 90 180 0 0 0 0\n"), std::string::npos);
}

TEST(NecCommands, ImportWritesTheAnswersOrNothingWhenRefused) {
    const std::string folder = makeWorkFolder();
    CommandSettings s;
    s.inputPath = example("yagi.nec");
    s.outputPath = folder + "/yagi.in";
    const Outcome ok = run(runImport, s);
    EXPECT_EQ(ok.status, kDone);
    EXPECT_EQ(ok.out, "");
    // The example answer file is this import, kept in step with the tool.
    EXPECT_EQ(readWholeFile(s.outputPath), readWholeFile(example("yagi.in")));
    EXPECT_NE(ok.notes.find("zantrix-sweep " + s.outputPath + " --mhz 144:148:1"),
              std::string::npos)
        << ok.notes;

    s.inputPath = writeTemp(folder, "ground.nec",
                            "CE\nGW 1 9 0 0 0.1 0 0 0.6 0.001\nGE 1\nGN 2 0 0 0 13 0.005\n"
                            "FR 0 1 0 0 10\nEX 0 1 5 0 1\nEN\n");
    s.outputPath = folder + "/ground.in";
    const Outcome refused = run(runImport, s);
    EXPECT_EQ(refused.status, kRefused);
    EXPECT_NE(refused.notes.find("refused: line 4: GN 2:"), std::string::npos) << refused.notes;
    // The real ground is no answer, but run takes it.
    EXPECT_NE(
        refused.notes.find("Note: zantrix-nec run " + s.inputPath + " reads what is refused here"),
        std::string::npos)
        << refused.notes;
    EXPECT_FALSE(exists(s.outputPath));

    // Read as a deck, but the program refuses the frequency: no answer file.
    s.inputPath = writeTemp(folder, "far.nec",
                            "CE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 1 0 0 1e30 0\n"
                            "EX 0 1 6 0 1 0\nEN\n");
    s.outputPath = folder + "/far.in";
    const Outcome far = run(runImport, s);
    EXPECT_EQ(far.status, kRefused);
    EXPECT_NE(far.notes.find("the program would not take the answers: the frequency"),
              std::string::npos)
        << far.notes;
    EXPECT_EQ(far.notes.find("zantrix-nec run"), std::string::npos) << far.notes;
    EXPECT_FALSE(exists(s.outputPath));

    s.inputPath = folder + "/missing.nec";
    EXPECT_EQ(run(runImport, s).status, kFileFault);
    std::filesystem::remove_all(folder);
}

TEST(NecCommands, ExportRefusesWhatTheProgramRefuses) {
    const std::string folder = makeWorkFolder();
    CommandSettings s;
    // Wire 1 names wire 2, which comes later: the program refuses it.
    std::string answers = exampleAnswers("dipole.in");
    answers.replace(answers.find("0                  End one connection"), 1, "2");
    s.inputPath = writeTemp(folder, "bad.in", answers);
    s.outputPath = folder + "/bad.nec";
    const Outcome o = run(runExport, s);
    EXPECT_EQ(o.status, kRefused);
    EXPECT_NE(o.notes.find("no wire end for wire 1"), std::string::npos) << o.notes;
    EXPECT_FALSE(exists(s.outputPath));
    std::filesystem::remove_all(folder);
}

TEST(NecCommands, CheckWithoutThePeerShowsTheProgramAndHowToInstall) {
    // By default the program's precise arithmetic, with --written the
    // written one: the impedance each run of the program reports.
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "--written" : "precise");
        CommandSettings s;
        s.inputPath = example("dipole.in");
        s.necProgram = "/nonexistent/nec2c";
        s.written = written;
        const Outcome o = run(runCheck, s);
        EXPECT_EQ(o.status, kDone);
        const testing::ProgramRun program =
            testing::runBinary(testing::exampleAnswers("dipole.in"), written ? "" : "--precise");
        const testing::FirstPass reported = testing::readFirstPass(program.report);
        ASSERT_EQ(reported.sources.size(), 1u);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.3f +j %.3f", reported.sources[0].resistance,
                      reported.sources[0].reactance);
        EXPECT_NE(o.out.find(expected), std::string::npos) << o.out;
        EXPECT_EQ(o.out.find(" --precise):") != std::string::npos, !written) << o.out;
        EXPECT_NE(o.out.find("Debian package nec2c"), std::string::npos) << o.out;
        EXPECT_NE(o.out.find("2.15 at zenith 90.0, azimuth 0.0"), std::string::npos) << o.out;
        EXPECT_NE(o.out.find("Warnings of the program: none ("), std::string::npos) << o.out;
    }
}

// The program's warnings, as short codes: a dipole of 10.08 m at 14150 MHz
// (the frequency typed in kHz) with its radius typed without a point.
TEST(NecCommands, CheckCarriesTheProgramsWarningsAsShortCodes) {
    const std::string folder = makeWorkFolder();
    CommandSettings s;
    s.inputPath = writeTemp(folder, "khz.in",
                            "1\n20\n0 0 -5.04\n0\n0 0 5.04\n0\n100\nN\n14150\n1\nA\n1\n10 1 0\nN\n"
                            "Y\n90 0 1\n0 0 1\n0\nN\nN\nN\n");
    s.necProgram = "/nonexistent/nec2c";
    const Outcome o = run(runCheck, s);
    EXPECT_EQ(o.status, kDone) << o.notes;
    EXPECT_NE(o.out.find("Warnings of the program: radius-point? khz? seg-long ("),
              std::string::npos)
        << o.out;
    std::filesystem::remove_all(folder);
}

TEST(NecCommandsPeer, CheckPutsBothSideBySideWithTheMethodsBand) {
    if (findPeer().empty()) GTEST_SKIP() << "nec2c is not installed (Debian package nec2c)";
    CommandSettings s;
    s.inputPath = example("beam.in");
    const Outcome o = run(runCheck, s);
    EXPECT_EQ(o.status, kDone) << o.notes;
    // The driven element's centre, pulse 14, is the centre of segment 5 of
    // its 9 NEC segments.
    EXPECT_NE(o.out.find("1       14     tag 2 seg 5"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("NEC-2:   7.3"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("a half-wave dipole of the\nsame radius (0.001 m) in 10 segments"),
              std::string::npos)
        << o.out;
}

TEST(NecCommandsPeer, CheckOfAThinDipoleIsThePreciseArithmeticsAnswer) {
    // The 20 m dipole of 0.1 mm wire: the written arithmetic is 26 ohms off
    // here, the precise one within 3 ohms of NEC-2. The check gives the
    // impedance zantrix --precise prints, and its guide figure is the
    // precise arithmetic's too (in single precision it once read 25 %).
    if (findPeer().empty()) GTEST_SKIP() << "nec2c is not installed (Debian package nec2c)";
    const std::string answers =
        "1\n20\n0 0 -5.04\n0\n0 0 5.04\n0\n0.0001\nN\n14.15\n1\nA\n1\n10 1 0\nN\nN\n0\nN\nN\nN\n";
    const std::string folder = makeWorkFolder();
    CommandSettings s;
    s.inputPath = writeTemp(folder, "thin.in", answers);
    const Outcome o = run(runCheck, s);
    EXPECT_EQ(o.status, kDone) << o.notes;
    const testing::FirstPass reported =
        testing::readFirstPass(testing::runBinary(answers, "--precise").report);
    ASSERT_EQ(reported.sources.size(), 1u);
    char expected[64];
    std::snprintf(expected, sizeof expected, "tag 1 seg 10  %.3f -j %.3f",
                  reported.sources[0].resistance, -reported.sources[0].reactance);
    EXPECT_NE(o.out.find(expected), std::string::npos) << o.out;
    const size_t guide = o.out.find("difference of ", o.out.find("What the methods differ by"));
    ASSERT_NE(guide, std::string::npos) << o.out;
    const size_t percent = o.out.find(" %)", guide);
    ASSERT_NE(percent, std::string::npos) << o.out;
    const double figure = std::strtod(o.out.c_str() + o.out.rfind('(', percent) + 1, nullptr);
    EXPECT_LT(figure, 5.0) << o.out;
    std::filesystem::remove_all(folder);
}

TEST(NecCommandsPeer, CheckOfAScattererComparesTheCrossSections) {
    if (findPeer().empty()) GTEST_SKIP() << "nec2c is not installed (Debian package nec2c)";
    CommandSettings s;
    s.inputPath = example("scatterer.in");
    const Outcome o = run(runCheck, s);
    EXPECT_EQ(o.status, kDone) << o.notes;
    // No source table; both cross sections in dBsm, in the backscatter
    // direction the example asks for.
    EXPECT_EQ(o.out.find("source  pulse"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Maximum radar cross section (dBsm):\n  program: -0.93 at zenith 90.0"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("NEC-2:   -0.7"), std::string::npos) << o.out;
}

TEST(NecCommandsPeer, ExportOfEveryExampleRunsInThePeer) {
    const std::string peer = findPeer();
    if (peer.empty()) GTEST_SKIP() << "nec2c is not installed (Debian package nec2c)";
    for (const char* name :
         {"dipole", "monopole", "beam", "loop", "loaded_dipole", "scatterer", "changes", "yagi"}) {
        SCOPED_TRACE(name);
        const AnswerReading r = readAnswerSet(exampleAnswers(std::string(name) + ".in"));
        ASSERT_EQ(r.error, "");
        const Export e = exportDeck(r.answers);
        const PeerRun run = runPeer(peer, e.deck);
        EXPECT_TRUE(run.ran) << e.deck << run.console;
        const PeerOutput out = readPeerOutput(run.output);
        EXPECT_EQ(out.sources.size(), r.answers.scatterer ? 0u : r.answers.sources.size());
        EXPECT_EQ(out.pattern.empty(), !r.answers.pattern);
    }
}

TEST(NecCommands, ToolExitStatusOnTheCommandLine) {
    const std::string tool = ZANTRIX_NEC_BINARY;
    const auto status = [&](const std::string& args) {
        const int raw = std::system((tool + " " + args + " > /dev/null 2>&1").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(status("--help"), 0);
    EXPECT_EQ(status(""), 2);
    EXPECT_EQ(status("convert " + example("yagi.nec")), 2);
    EXPECT_EQ(status("import " + example("yagi.nec")), 0);
    EXPECT_EQ(status("import " + example("dipole.in")), 1);  // an answer file is no deck
    // run: the refinement is a whole number from 1 to 16; the report goes
    // where -o says.
    const std::string report = makeWorkFolder() + "/yagi.out";
    EXPECT_EQ(status("run " + example("yagi.nec") + " -o " + report + " --refine 2"), 0);
    EXPECT_TRUE(exists(report));
    for (const char* bad : {"--refine 0", "--refine 17", "--refine 1.5", "--refine", "--fast"})
        EXPECT_EQ(status("run " + example("yagi.nec") + " -o " + report + " " + bad), 2) << bad;
}

}  // namespace
}  // namespace zantrix::nec
