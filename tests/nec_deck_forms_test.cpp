// Tests of the deck reader on decks as editors and later NEC generations
// write them: every blocker of a deck named in one refusal, symbols and
// expressions in fields, comment cards and lines, the cards that pass with a
// note, and decks that run more than once.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "decks/deck_import.h"
#include "decks/deck_reader.h"
#include "decks/deck_symbols.h"
#include "programs/nec/commands.h"
#include "tests/program_runs.h"

namespace zantrix::nec {
namespace {

// The first note that contains `words`, or "" when none does.
std::string noteWith(const std::vector<std::string>& notes, const std::string& words) {
    for (const std::string& n : notes)
        if (n.find(words) != std::string::npos) return n;
    return "";
}

std::vector<std::pair<int, std::string>> linesAndCards(const DeckReading& r) {
    std::vector<std::pair<int, std::string>> list;
    for (const Blocker& b : r.blockers) list.emplace_back(b.line, b.card);
    return list;
}

// Each deck holds several cards that do not map; the one refusal names them
// all, in the deck's order, each with its line, and nothing besides.
TEST(NecDeckBlockers, EveryBlockerOfADeckInOneRefusal) {
    using List = std::vector<std::pair<int, std::string>>;
    const struct {
        const char* what;
        std::string deck;
        List blockers;
    } cases[] = {
        {"program cards of five kinds",
         "CM blockers\nCE\n"               // 1, 2
         "GW 1 9 0 0 0.1 0 0 0.6 0.001\n"  // 3
         "GE 1\n"                          // 4
         "GN 2 0 0 0 13 0.005\n"           // 5
         "LD 5 1 0 0 5.8e7\n"              // 6
         "TL 1 5 1 3 50 0.1\n"             // 7
         "EK\n"                            // 8: passes
         "EX 3 1 5 0 1 0\n"                // 9
         "FR 0 1 0 0 10\n"                 // 10
         "RP 1 10 1 0 1 0 2 0 1e5\n"       // 11
         "EN\n",
         {{5, "GN 2"}, {6, "LD 5"}, {7, "TL"}, {9, "EX 3"}, {11, "RP 1"}}},
        {"geometry cards, a bad field and no EN",
         "CE\n"
         "GW 1 9 0 0 0.1 0 0 0.6 0.001\n"  // 2
         "GC 0 0 1 0.001 0.002\n"          // 3
         "SP 0 0 0.1 0.1 0.1 0 0 0.01\n"   // 4
         "GW 2 9 0 0 x 0 0 0.6 0.001\n"    // 5
         "GE 0\n"                          // 6
         "FR 0 1 0 0 10\n"                 // 7
         "EX 0 1 5 0 1 0\n"                // 8
         "NT 1 5 1 3 0 0 0 0 0 0\n",       // 9
         {{3, "GC"}, {4, "SP"}, {5, "GW"}, {9, "NT"}, {9, "EN"}}},
        {"feeds on segments the structure lacks, after a refused ground",
         "CE\nGW 1 9 0 0 0.1 0 0 0.6 0.001\nGE 1\nGN 0 0 0 0 13 0.005\n"  // GN: 4
         "FR 0 1 0 0 10\nEX 0 1 99 0 1 0\nLD 4 2 1 1 50 0\nEN\n",         // EX 6, LD 7
         {{4, "GN 0"}, {6, "EX"}, {7, "LD 4"}}},
        // Nothing but comments: the missing end alone, not every card missing.
        {"an empty file", "", {{0, "EN"}}},
        {"comments alone", "CM a\n' b\nCE c\n", {{3, "EN"}}},
        {"symbols: an unknown one, a bad SY card, a division by zero",
         "CE\nSY a=0.25\nSY b=\nGW 1 9 0 0 -a 0 0 c 0.001\nGW 2 9 1 0 0 1 0 1/(a-a) 0.001\n"
         "GE 0\nFR 0 1 0 0 10\nEX 0 1 5 0 1 0\nEN\n",
         {{3, "SY"}, {4, "GW"}, {5, "GW"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DeckReading r = readDeck(c.deck);
        EXPECT_EQ(linesAndCards(r), c.blockers) << r.error;
        // The refusal is the list, one blocker a line.
        std::string expected;
        for (const Blocker& b : r.blockers)
            expected += (expected.empty() ? "" : "\n") + describe(b);
        EXPECT_EQ(r.error, expected);
    }
    EXPECT_EQ(readDeck("").error, "an empty deck: EN: the deck does not end with an EN card");
}

// The import adds what the structure does not fit to the reader's list, and
// prints the whole list in one refusal that writes nothing.
// The note under an import refused for cards that zantrix-nec run reads.
std::string runNote(const std::string& deck) {
    return "Note: zantrix-nec run " + deck +
           " reads what is refused here, and analyses every run of the deck\n";
}

TEST(NecDeckBlockers, TheImportListsTheReadersBlockersAndTheStructures) {
    const std::string folder = zantrix::testing::makeWorkFolder();
    // 30 wires (beyond the written 26), a wire conductivity and a real ground.
    std::string deck = "CM thirty wires\nCE\n";
    for (int k = 0; k < 30; ++k)
        deck += "GW " + std::to_string(k + 1) + " 3 " + std::to_string(0.1 * k) + " 0 0 " +
                std::to_string(0.1 * k) + " 0 0.5 0.001\n";
    deck += "GE 0\nLD 5 0 0 0 5.8e7\nGN 2 0 0 0 13 0.005\nFR 0 1 0 0 300\nEX 0 1 2 0 1 0\nEN\n";
    const std::string path = folder + "/thirty.nec";
    { std::ofstream(path) << deck; }
    CommandSettings s;
    s.inputPath = path;
    s.outputPath = folder + "/thirty.in";
    s.written = true;
    std::ostringstream out, notes;
    EXPECT_EQ(runImport(s, out, notes), kRefused);
    EXPECT_EQ(notes.str(),
              "zantrix-nec: refused: 3 cards and values of the deck do not map:\n"
              "  line 34: LD 5: wire conductivity does not map\n"
              "  line 35: GN 2: a real ground does not map: only perfect ground (GN 1)\n"
              "  GW: the structure has 30 wires; at most 26 fit\n" +
                  runNote(path));
    EXPECT_FALSE(std::ifstream(s.outputPath).good());

    // One blocker alone keeps the one-line refusal.
    std::ostringstream out1, notes1;
    s.written = false;
    {
        std::ofstream(path) << "CE\nGW 1 9 0 0 0.1 0 0 0.6 0.001\nGE 0\nFR 0 1 0 0 10\n"
                               "EX 0 1 5 0 1 0\nLD 5 1 0 0 5.8e7\nEN\n";
    }
    EXPECT_EQ(runImport(s, out1, notes1), kRefused);
    EXPECT_EQ(notes1.str(), "zantrix-nec: refused: line 6: LD 5: wire conductivity does not map\n" +
                                runNote(path));
}

TEST(NecDeckSymbols, ExpressionsEvaluate) {
    Symbols sy;
    std::string error;
    ASSERT_TRUE(sy.define("len=0.5, Rad=len/250,n=3", error)) << error;
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"-len/2", -0.25},
        {"LEN*2+1", 2.0},  // names without regard to case
        {"rad*1000", 2.0},
        {"2^3^2", 512.0},  // power from right to left
        {"-2^2", -4.0},    // the sign after the power
        {"(1+2)*(3-1)/4", 1.5},
        {"1e-3*n", 0.003},
        {"0.5*(len*0.5)*(0.94)^2", 0.11045},
        {"sqr(16)+SQRT(9)", 7.0},
        {"sin(30)+cos(60)", 1.0},  // angles in degrees
        {"tan(45)", 1.0},
        {"atn(1)", 45.0},
        {"abs(-3)+int(2.7)+sgn(-5)", 4.0},
        {"exp(0)+log(1)+log10(1000)", 4.0},
        {"2*pi", 2.0 * 3.14159265358979323846},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 0.0;
        ASSERT_TRUE(sy.evaluate(c.text, v, error)) << error;
        EXPECT_NEAR(v, c.value, 1e-12);
    }
    const struct {
        const char* text;
        const char* says;
    } faults[] = {
        {"len+", "ends too soon"},
        {"(len", "not closed"},
        {"len)", "does not continue"},
        {"width*2", "symbol width is not defined"},
        {"1/(len-0.5)", "division by zero"},
        {"sqr(-1)", "square root of a negative"},
        {"log(0)", "logarithm"},
        {"foo(1)", "function FOO"},
        {"10^400", "out of range"},
        {"2 # 3", "does not continue"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.text);
        double v = 0.0;
        error.clear();
        EXPECT_FALSE(sy.evaluate(f.text, v, error));
        EXPECT_NE(error.find(f.says), std::string::npos) << error;
    }
    // Nesting deep enough to exhaust the stack is refused instead.
    for (const std::string& deep : {std::string(100000, '(') + "1" + std::string(100000, ')'),
                                    std::string(100000, '-') + "1"}) {
        double v = 0.0;
        EXPECT_FALSE(sy.evaluate(deep, v, error));
        EXPECT_NE(error.find("levels of nesting"), std::string::npos);
    }
    for (const char* bad : {"x", "=1", "2x=1", "a=1,b=", ""}) {
        SCOPED_TRACE(bad);
        Symbols fresh;
        EXPECT_FALSE(fresh.define(bad, error));
    }
}

// A deck written with symbols reads as the same deck written in numbers.
TEST(NecDeckSymbols, ADeckOfSymbolsIsTheDeckOfItsNumbers) {
    const DeckReading symbolic = readDeck(
        "CM dipole\nCE\n"
        "SY freq=150\n"
        "SY WL=299.8/freq, half=WL/2\t' half a wavelength\n"
        "SY segs=11, rad=0.001\n"
        "GW 1 segs 0 0 -half/2 0 0 half/2 rad\n"
        "GW 2 segs 0.5 0 -half/2 0.5 0 HALF/2 rad*2\n"
        "GE 0\n"
        "EX 0 1 (segs+1)/2 0 1 0\n"
        "FR 0 1 0 0 freq 0\n"
        "RP 0 1 int(360/5) 1000 90 0 0 5\n"
        "EN\n");
    const DeckReading plain = readDeck(
        "CM dipole\nCE\n"
        "GW 1 11 0 0 -0.4996666667 0 0 0.4996666667 0.001\n"
        "GW 2 11 0.5 0 -0.4996666667 0.5 0 0.4996666667 0.002\n"
        "GE 0\nEX 0 1 6 0 1 0\nFR 0 1 0 0 150 0\nRP 0 1 72 1000 90 0 0 5\nEN\n");
    ASSERT_EQ(symbolic.error, "");
    ASSERT_EQ(plain.error, "");
    ASSERT_EQ(symbolic.deck.wires.size(), 2u);
    for (size_t w = 0; w < 2; ++w) {
        EXPECT_EQ(symbolic.deck.wires[w].segments, plain.deck.wires[w].segments);
        EXPECT_NEAR(symbolic.deck.wires[w].a.z, plain.deck.wires[w].a.z, 1e-9);
        EXPECT_NEAR(symbolic.deck.wires[w].b.z, plain.deck.wires[w].b.z, 1e-9);
        EXPECT_DOUBLE_EQ(symbolic.deck.wires[w].radius, plain.deck.wires[w].radius);
    }
    EXPECT_EQ(symbolic.deck.sources[0].segment, 6);
    EXPECT_DOUBLE_EQ(symbolic.deck.frequencyMhz, 150.0);
    EXPECT_EQ(symbolic.deck.azimuth.count, 72);
    // A segment count that is no whole number is refused as before.
    const DeckReading half = readDeck(
        "CE\nSY n=5.5\nGW 1 n 0 0 0 0 0 1 0.001\nGE 0\nFR 0 1 0 0 100\nEX 0 1 1 0 1 0\nEN\n");
    ASSERT_EQ(half.blockers.size(), 1u) << half.error;
    EXPECT_EQ(half.blockers[0].line, 3);
    EXPECT_NE(half.blockers[0].why.find("whole number"), std::string::npos);
}

// Comment cards as decks write them: several CE, CM after CE, comment lines
// and comments after a card's fields.
TEST(NecDeckComments, CommentCardsAndLinesInTheirCommonForms) {
    const std::string body =
        "GW 1 9 0 0 -0.25 0 0 0.25 0.001\t' the dipole\n"
        "GE 0 ! free space\n"
        "EX 0 1 5 0 1 0\nFR 0 1 0 0 299.8\nEN\t' end\n";
    const struct {
        const char* what;
        std::string deck;
        std::vector<std::string> comments;
    } cases[] = {
        {"two CE cards", "CE first\nCE second\n" + body, {"first", "second"}},
        {"CM after CE", "CM one\nCE two\nCM three\n" + body, {"one", "two", "three"}},
        {"empty comment cards", "CM\nCE\n" + body, {}},
        {"comment lines", "CM head\n'\n' a line of its own\n! another\nCE\n" + body, {"head"}},
        {"a comment card between cards",
         "CM head\nCE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nCM the feed\nGE 0\nEX 0 1 5 0 1 0\n"
         "FR 0 1 0 0 299.8\nEN\n",
         {"head", "the feed"}},
        {"no comment card at all", body, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DeckReading r = readDeck(c.deck);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.deck.comments, c.comments);
        ASSERT_EQ(r.deck.wires.size(), 1u);
        EXPECT_DOUBLE_EQ(r.deck.wires[0].radius, 0.001);
        EXPECT_EQ(r.deck.sources.size(), 1u);
    }
}

// Cards that change nothing in this method pass, each with a note naming it
// and its line; what they asked is not in the deck read.
TEST(NecDeckNotes, CardsThatChangeNothingPassWithANote) {
    const DeckReading r = readDeck(
        "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\n"
        "EK\n"  // 4
        "EX 0 1 5 0 1 0\nFR 0 1 0 0 299.8\n"
        "NE 0 1 1 1 0 0 0 0 0 0\n"  // 7
        "NH 0 1 1 1 0 0 0 0 0 0\n"  // 8
        "ZO 50\n"                   // 9
        "PT -1\n"                   // 10
        "RP 0 1 1 1000 90 0 0 0\n"
        "EN\n");
    ASSERT_EQ(r.error, "");
    const struct {
        const char* start;
        const char* says;
    } expected[] = {
        {"line 4: EK card passed over", "reduced thin-wire kernel"},
        {"line 7: NE card passed over", "near fields are not computed"},
        {"line 8: NH card passed over", "near fields are not computed"},
        {"line 9: ZO card passed over", "reference impedance"},
        {"line 10: PT card passed over", "printing"},
    };
    for (const auto& e : expected) {
        const std::string n = noteWith(r.deck.notes, e.start);
        EXPECT_NE(n.find(e.says), std::string::npos) << e.start << ": " << n;
    }
    EXPECT_EQ(r.deck.notes.size(), 5u);
    // With EK gone the deck reads the same: the kernel changes nothing here.
    const DeckReading without = readDeck(
        "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 5 0 1 0\nFR 0 1 0 0 299.8\n"
        "RP 0 1 1 1000 90 0 0 0\nEN\n");
    const Import a = importDeck(r.deck), b = importDeck(without.deck);
    EXPECT_EQ(a.answers.wires.size(), b.answers.wires.size());
    EXPECT_EQ(a.answers.wires[0].segments, b.answers.wires[0].segments);
}

// A deck that runs more than once: the first run is read, and a note names
// the cards of the later runs and what they would change.
TEST(NecDeckRuns, TheFirstRunIsReadAndTheLaterOnesNamed) {
    const std::string head = "CM runs\nCE\nGW 0 8 0 0 -0.25 0 0 0.25 0.001\nGE 0\n";  // 1-4
    {
        // As NEC's first example: the load comes after the XQ.
        const DeckReading r = readDeck(head +
                                       "EX 0 0 4 0 1 0\n"                      // 5
                                       "FR 0 1 0 0 299.8\n"                    // 6
                                       "XQ\n"                                  // 7
                                       "LD 0 0 4 4 10 3e-9 5.3e-11\n"          // 8
                                       "PQ\n"                                  // 9
                                       "NE 0 10 1 10 -0.07 0 0 0.05 0 0.05\n"  // 10
                                       "XQ\n"                                  // 11
                                       "EN\n");
        ASSERT_EQ(r.error, "");
        EXPECT_TRUE(r.deck.loads.empty());  // the first run is unloaded
        const std::string n = noteWith(r.deck.notes, "runs more than once");
        EXPECT_NE(n.find("the XQ at line 7 executes its first run"), std::string::npos) << n;
        EXPECT_NE(n.find("from line 8 on"), std::string::npos) << n;
        EXPECT_NE(n.find("would change the loads and near fields"), std::string::npos) << n;
        EXPECT_NE(n.find("LD 0 (line 8), PQ (line 9), NE (line 10), XQ (line 11)"),
                  std::string::npos)
            << n;
        // The cards of a later run are not read, so they do not block.
        EXPECT_EQ(noteWith(r.deck.notes, "passed over"), "");
    }
    {
        // Patterns after the XQ of the same currents: the first run's.
        const DeckReading r = readDeck(head +
                                       "EX 0 0 4 0 1 0\nFR 0 1 0 0 299.8\nXQ\n"  // XQ: 7
                                       "RP 0 19 1 1000 0 0 10 0\n"               // 8
                                       "RP 0 1 37 1000 90 0 0 10\n"              // 9
                                       "EN\n");
        ASSERT_EQ(r.error, "");
        EXPECT_TRUE(r.deck.pattern);
        EXPECT_EQ(r.deck.zenith.count, 19);
        ASSERT_EQ(r.deck.furtherPatterns.size(), 1u);
        EXPECT_EQ(r.deck.furtherPatterns[0].second.count, 37);
        EXPECT_EQ(noteWith(r.deck.notes, "runs more than once"), "");
        EXPECT_NE(noteWith(r.deck.notes, "line 8: RP after the XQ at line 7").find("pattern"),
                  std::string::npos);
    }
    {
        // An RP executes the run: a second ground after it begins a later
        // run, and its real ground does not block the first.
        const DeckReading r = readDeck(
            "CE\nGW 0 9 0 0 2 0 0 7 0.3\nGE 1\nFR 0 1 0 0 30\nEX 0 0 5 0 1\nGN 1\n"
            "RP 0 10 2 1301 0 0 10 90\n"        // 7
            "GN 0 0 0 0 6 1e-3\n"               // 8
            "RP 0 10 2 1301 0 0 10 90\n"        // 9
            "EX 1 10 1 0 0 0 0 10\nXQ\nEN\n");  // 10, 11
        ASSERT_EQ(r.error, "");
        EXPECT_TRUE(r.deck.ground);
        EXPECT_FALSE(r.deck.scatterer);
        const std::string n = noteWith(r.deck.notes, "runs more than once");
        EXPECT_NE(n.find("the RP at line 7 executes its first run"), std::string::npos) << n;
        EXPECT_NE(n.find("would change the ground, patterns and the excitation"), std::string::npos)
            << n;
    }
    {
        // A second structure after NX: the first is read, the second named.
        const DeckReading r = readDeck(head +
                                       "EX 0 0 4 0 1 0\nFR 0 1 0 0 299.8\nXQ\n"          // XQ: 7
                                       "NX\nCE second\nGW 0 8 0 0 -0.5 0 0 0.5 0.001\n"  // 8, 10
                                       "GE 0\nEX 0 0 4 0 1 0\nXQ\nEN\n");
        ASSERT_EQ(r.error, "");
        ASSERT_EQ(r.deck.wires.size(), 1u);
        EXPECT_DOUBLE_EQ(r.deck.wires[0].b.z, 0.25);
        EXPECT_EQ(r.deck.comments, std::vector<std::string>{"runs"});
        const std::string n = noteWith(r.deck.notes, "runs more than once");
        EXPECT_NE(n.find("from line 8 on belong to a later run that would change the structure "
                         "and the excitation"),
                  std::string::npos)
            << n;
        EXPECT_NE(n.find("GW (line 10)"), std::string::npos) << n;
    }
    {
        // A frequency given only after the pattern, as some editors write
        // decks, belongs to the first run.
        const DeckReading r = readDeck(head +
                                       "EX 0 0 4 0 1 0\nRP 0 1 1 1000 90 0 0 0\n"
                                       "FR 0 1 0 0 146\nEN\n");
        ASSERT_EQ(r.error, "");
        EXPECT_DOUBLE_EQ(r.deck.frequencyMhz, 146.0);
        EXPECT_EQ(noteWith(r.deck.notes, "runs more than once"), "");
    }
}

}  // namespace
}  // namespace zantrix::nec
