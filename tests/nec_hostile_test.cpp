// zantrix-nec under hostile situations. The first table runs the built tool
// as a child: standard output on a full device for each command, a
// file-size limit and a planted link at the answer file, a nec2c that hangs
// (with a time limit, and ended by SIGINT and SIGTERM), a deck that would
// generate a billion loads under a memory limit, and an endless deck. The
// second table gives the importer decks whose refusal must name the fault:
// numbers too large for an integer, NUL bytes, CR-only line ends, a missing
// GE, a runaway load card. Last, what the importer writes back: long
// comments on several CM cards, and FR notes whose sweep commands the sweep
// takes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "decks/deck_import.h"
#include "decks/deck_reader.h"
#include "programs/nec/answer_writer.h"
#include "programs/nec/deck_writer.h"
#include "programs/sweep/command_line.h"
#include "tests/companion_runs.h"

namespace zantrix::testing {
namespace {

using namespace zantrix::nec;

const std::string kOlder = "older file\n";

const std::string kDipoleDeck =
    "CE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nFR 0 1 0 0 300 0\nEX 0 1 6 0 1 0\nEN\n";

// GW of 100000 segments, copied 9999 times, loaded everywhere: a billion
// loads if the copies and the loads were made before they are counted.
const std::string kRunawayDeck =
    "CE\nGW 1 100000 0 0 0 0 0 10 0.001\nGM 0 9999 0 0 0 0.01 0 0 0\nGE 0\nFR 0 1 0 0 300 0\n"
    "EX 0 1 1 0 1 0\nLD 4 0 0 0 50 0\nEN\n";

#if defined(ZANTRIX_NEC_BINARY)

struct NecSituation {
    const char* name;
    CompanionSetup setup;
    bool exits;  // true: exits with `status`; false: ended by signal `status`
    int status;
    std::vector<std::string> errSays;
    bool hangingPeer = false;                 // a nec2c on the PATH that never ends
    std::vector<std::string> olderKept = {};  // files that must be as they were
    std::function<void(const std::string& folder)> prepare = nullptr;
    std::function<void(const std::string& folder)> check = nullptr;
};

std::vector<NecSituation> necSituations() {
    std::vector<NecSituation> all;
    const std::vector<std::pair<const char*, std::vector<std::string>>> toStdout = {
        {"import to a full standard output", {"import", "deck.nec"}},
        {"export to a full standard output", {"export", "answers.in"}},
        {"check to a full standard output", {"check", "answers.in"}},
        {"the help to a full standard output", {"--help"}},
    };
    for (const auto& [name, args] : toStdout) {
        NecSituation s{
            name, {}, true, 2, {"cannot write to standard output", "No space left on device"}};
        s.setup.args = args;
        s.setup.stdoutToFullDevice = true;
        all.push_back(s);
    }
    {
        NecSituation s{"import to a pipe whose reader has gone",
                       {},
                       true,
                       2,
                       {"cannot write to standard output", "Broken pipe"}};
        s.setup.args = {"import", "deck.nec"};
        s.setup.stdoutToClosedPipe = true;
        all.push_back(s);
    }
    {
        NecSituation s{"a file-size limit on the answer file",  {},    true,    2,
                       {"cannot write y.in", "File too large"}, false, {"y.in"}};
        s.setup.args = {"import", "deck.nec", "-o", "y.in"};
        s.setup.fileSizeLimit = 400;  // the notes on stderr fit, the answers do not
        s.prepare = [](const std::string& folder) { writeTextFile(folder + "/y.in", kOlder); };
        all.push_back(s);
    }
    {
        NecSituation s{"a link planted at the answer file", {}, true, 0, {}, false, {"victim"}};
        s.setup.args = {"import", "deck.nec", "-o", "y.in"};
        s.prepare = [](const std::string& folder) {
            writeTextFile(folder + "/victim", kOlder);
            ASSERT_EQ(symlink("victim", (folder + "/y.in").c_str()), 0);
        };
        s.check = [](const std::string& folder) { EXPECT_TRUE(isRegularFile(folder + "/y.in")); };
        all.push_back(s);
    }
    {
        NecSituation s{"a hanging nec2c and a time limit",        {},  true, 1,
                       {"nec2c did not finish within 1 seconds"}, true};
        s.setup.args = {"check", "answers.in", "--timeout", "1"};
        all.push_back(s);
    }
    for (int sig : {SIGINT, SIGTERM}) {
        NecSituation s{sig == SIGINT ? "SIGINT while nec2c hangs" : "SIGTERM while nec2c hangs",
                       {},
                       false,
                       sig,
                       {},
                       true};
        s.setup.args = {"check", "answers.in"};
        s.setup.signal = sig;
        all.push_back(s);
    }
    {
        NecSituation s{"a deck that generates a billion loads",
                       {},
                       true,
                       1,
                       {"refused", "more than 1000000 segments"}};
        s.setup.args = {"import", "runaway.nec"};
        if (kCanLimitMemory) s.setup.memoryLimit = 1u << 30;
        all.push_back(s);
    }
    {
        NecSituation s{"an endless deck", {}, true, 2, {"/dev/zero is larger than"}};
        s.setup.args = {"import", "/dev/zero"};
        if (kCanLimitMemory) s.setup.memoryLimit = 1u << 30;
        all.push_back(s);
    }
    return all;
}

TEST(NecHostileSituations, EachEndsAsItShouldAndLeavesNothingBehind) {
    const std::string answers = exampleAnswers("dipole.in");
    for (NecSituation& s : necSituations()) {
        SCOPED_TRACE(s.name);
        const std::string folder = makeWorkFolder();
        const std::string temporary = folder + "/tmp";
        ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
        s.setup.temporaryFolder = temporary;
        writeTextFile(folder + "/deck.nec", kDipoleDeck);
        writeTextFile(folder + "/runaway.nec", kRunawayDeck);
        writeTextFile(folder + "/answers.in", answers);
        if (s.prepare) s.prepare(folder);
        if (s.hangingPeer) {
            // The fake nec2c starts a grandchild and waits: both must end
            // with the check.
            const std::string bin = folder + "/bin";
            ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
            writeTextFile(bin + "/nec2c",
                          "#!/bin/sh\nsleep 60 &\necho $! > " + folder + "/grandchild\nwait\n");
            ASSERT_EQ(chmod((bin + "/nec2c").c_str(), 0700), 0);
            s.setup.pathPrefix = bin;
            if (s.setup.signal != 0)
                s.setup.whenToSignal = [folder] {
                    return !readWholeFile(folder + "/grandchild").empty();
                };
        }
        const CompanionRun run = runCompanion(ZANTRIX_NEC_BINARY, folder, s.setup);
        expectEnding(run, s.exits, s.status, s.errSays, folder, s.olderKept, kOlder);
        EXPECT_EQ(folderNames(temporary), std::set<std::string>{}) << "a temporary folder is left";
        if (s.hangingPeer) {
            const std::string grandchild = readWholeFile(folder + "/grandchild");
            EXPECT_FALSE(grandchild.empty()) << "the fake nec2c did not start";
            if (!grandchild.empty()) {
                const pid_t pid = std::stoi(grandchild);
                EXPECT_TRUE(processGone(pid)) << "what nec2c started still runs";
                if (!processGone(pid)) kill(pid, SIGKILL);
            }
        }
        if (s.check) s.check(folder);
        removeTestFolder(folder);
    }
}

#endif

// Decks whose refusal must name the fault (and come out whole: no byte of
// the deck cuts it short).
TEST(NecHostileDecks, RefusalsNameTheFault) {
    const std::string geometry = "CE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\n";
    const std::string program = "GE 0\nFR 0 1 0 0 300 0\nEX 0 1 6 0 1 0\nEN\n";
    const struct {
        const char* what;
        std::string deck;
        std::vector<std::string> says;
    } cases[] = {
        {"a first tag beyond any integer",
         geometry + "GM 0 1 0 0 0 0.1 0 0 1e10\n" + program,
         {"GM: the first tag to move must be a whole number"}},
        {"a NUL byte inside a card",
         geometry + std::string("GW 2 1\0 0 0 0 0 10 0.001\n", 26) + program,
         {"line 3", "\\x00", "column 7", "is not text"}},
        {"CR-only line ends",
         "CE\rGW 1 11 0 0 -0.25 0 0 0.25 0.001\rGE 0\rFR 0 1 0 0 300 0\rEX 0 1 6 0 1 0\rEN\r",
         {"line 1", "CR alone"}},
        {"no GE before the program cards",
         geometry + "FR 0 1 0 0 300 0\nEX 0 1 6 0 1 0\nEN\n",
         {"line 3: GE: no GE card ends the geometry before this FR card"}},
        {"more loaded segments than the ceiling",
         "CE\nGW 1 100000 0 0 0 0 0 10 0.001\nGM 0 1 0 0 0 0.01 0 0 0\nGE 0\nFR 0 1 0 0 300 0\n"
         "EX 0 1 6 0 1 0\nLD 4 0 0 0 50 0\nEN\n",
         {"LD 4: the load cards load more than 100000 segments"}},
        {"a GX doubling past the segment ceiling",
         "CE\nGW 1 100000 0 0 0.1 0 0 10 0.001\nGM 1 7 0 0 0 0.01 0 0 0\nGX 100 111\n" + program,
         {"GX: more than 1000000 segments in the structure"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DeckReading reading = readDeck(c.deck);
        for (const std::string& text : c.says)
            EXPECT_NE(reading.error.find(text), std::string::npos) << reading.error;
        EXPECT_EQ(reading.error.find('\0'), std::string::npos);
    }
}

TEST(NecHostileDecks, ALongCommentGoesOnSeveralCardsOfACardsWidth) {
    const std::string words = std::string(40, 'w') + " " + std::string(200, 'x') + " tail";
    const DeckReading reading = readDeck("CM " + words + "\n" + kDipoleDeck);
    ASSERT_EQ(reading.error, "");
    const Import imported = importDeck(reading.deck);
    ASSERT_EQ(imported.error, "");
    const std::string deck = exportDeck(imported.answers).deck;
    std::istringstream lines(deck);
    std::string line, joined;
    int cards = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 80u) << line;
        if (line.compare(0, 3, "CM ") == 0) {
            ++cards;
            joined += line.substr(3);
        }
    }
    EXPECT_GE(cards, 4);
    // Nothing of the comment is lost but the blanks where it was broken.
    std::string squeezed;
    for (char ch : words)
        if (ch != ' ') squeezed += ch;
    std::string joinedSqueezed;
    for (char ch : joined)
        if (ch != ' ') joinedSqueezed += ch;
    EXPECT_EQ(joinedSqueezed, squeezed);
}

// Every sweep command an FR note suggests is one the sweep takes; a range
// the sweep cannot run is said, with no command.
TEST(NecHostileDecks, TheFrNoteSuggestsOnlyCommandsTheSweepTakes) {
    const struct {
        const char* fr;
        bool command;
    } cases[] = {
        {"FR 0 5 0 0 144 -1", true},      // descending: the sweep runs it ascending
        {"FR 0 5 0 0 144 1", true},       // ascending
        {"FR 1 5 0 0 144 0.9", true},     // multiplying down
        {"FR 1 4 0 0 100 2", true},       // multiplying up
        {"FR 0 5 0 0 144 0", false},      // five times one frequency
        {"FR 0 5 0 0 2 -1", false},       // through 0 MHz
        {"FR 0 500000 0 0 1 1", false},   // more frequencies than a sweep takes
        {"FR 1 3 0 0 100 1e300", false},  // beyond any real
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fr);
        const std::string deck = "CE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\n" +
                                 std::string(c.fr) + "\nEX 0 1 6 0 1 0\nEN\n";
        const DeckReading reading = readDeck(deck);
        ASSERT_EQ(reading.error, "");
        const Import imported = importDeck(reading.deck);
        ASSERT_EQ(imported.error, "");
        std::string note;
        for (const std::string& n : imported.notes)
            if (n.compare(0, 3, "FR ") == 0) note = n;
        ASSERT_FALSE(note.empty());
        const size_t at = note.find("zantrix-sweep ANSWERS ");
        EXPECT_EQ(at != std::string::npos, c.command) << note;
        if (at == std::string::npos) {
            EXPECT_NE(note.find("No sweep command"), std::string::npos) << note;
            continue;
        }
        std::istringstream words(note.substr(at + 14));
        std::vector<std::string> args;
        for (std::string w; words >> w;) args.push_back(w);
        const sweep::ParsedCommandLine parsed = sweep::parseCommandLine(args);
        EXPECT_TRUE(parsed.ok) << parsed.error << " in: " << note;
    }
}

}  // namespace
}  // namespace zantrix::testing
