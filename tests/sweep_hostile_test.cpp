// zantrix-sweep under hostile situations, one row each: standard output on a
// full device, a file-size limit, a later output name that cannot take its
// file, links planted at the output names, signals in the middle of a long
// sweep, an endless answer file under a memory limit, a reference impedance
// out of range, a line end in the answer file's name. A row says how the run
// ends, what it says on stderr and what the folder holds afterwards: the
// older files as they were unless the sweep succeeded, and never an
// unfinished file.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/companion_runs.h"

namespace zantrix::testing {
namespace {

#ifdef ZANTRIX_SWEEP_BINARY

const std::string kOlder = "older file\n";

struct SweepSituation {
    const char* name;
    std::string answersName;  // the answer file in the folder
    CompanionSetup setup;
    // Before the run: what the folder holds (links, folders, older files).
    std::function<void(const std::string& folder)> prepare;
    bool exits;  // true: exits with `status`; false: ended by signal `status`
    int status;
    std::vector<std::string> errSays;
    // After the run: the older files that must be as they were, and any
    // further check of the folder.
    std::vector<std::string> olderKept = {};
    std::function<void(const std::string& folder)> check = nullptr;
};

void plantOlderFiles(const std::string& folder) {
    for (const char* n : {"p.csv", "p.s1p", "p.svg"}) writeTextFile(folder + "/" + n, kOlder);
}

std::vector<SweepSituation> sweepSituations() {
    const std::string kRange = "260:320:1";
    std::vector<SweepSituation> all;
    {
        SweepSituation s{"summary on a full device",
                         "a.in",
                         {},
                         nullptr,
                         true,
                         3,
                         {"cannot write to standard output", "No space left on device"}};
        s.setup.args = {"a.in", "--mhz", kRange, "-o", "p"};
        s.setup.stdoutToFullDevice = true;
        all.push_back(s);
    }
    {
        SweepSituation s{
            "the summary to a pipe whose reader has gone",     "a.in", {}, nullptr, true, 3,
            {"cannot write to standard output", "Broken pipe"}};
        s.setup.args = {"a.in", "--mhz", kRange, "-o", "p"};
        s.setup.stdoutToClosedPipe = true;
        all.push_back(s);
    }
    {
        SweepSituation s{"the help on a full device",        "a.in", {}, nullptr, true, 3,
                         {"cannot write to standard output"}};
        s.setup.args = {"--help"};
        s.setup.stdoutToFullDevice = true;
        all.push_back(s);
    }
    {
        SweepSituation s{"a file-size limit",
                         "a.in",
                         {},
                         plantOlderFiles,
                         true,
                         3,
                         {"cannot write p.", "File too large"},
                         {"p.csv", "p.s1p", "p.svg"}};
        s.setup.args = {"a.in", "--mhz", kRange, "-o", "p"};
        s.setup.fileSizeLimit = 2048;
        all.push_back(s);
    }
    {
        // The picture's name is a folder: found once the CSV and s1p are
        // complete, and neither older file may have been replaced.
        SweepSituation s{"the last name cannot take its file",
                         "a.in",
                         {},
                         [](const std::string& folder) {
                             writeTextFile(folder + "/p.csv", kOlder);
                             mkdir((folder + "/p.svg").c_str(), 0755);
                         },
                         true,
                         3,
                         {"p.svg", "no file was replaced"},
                         {"p.csv"}};
        s.setup.args = {"a.in", "--mhz", kRange, "-o", "p"};
        s.check = [](const std::string& folder) {
            EXPECT_FALSE(isRegularFile(folder + "/p.s1p")) << "a new s1p file was left";
        };
        all.push_back(s);
    }
    {
        SweepSituation s{"links planted at every name",
                         "a.in",
                         {},
                         [](const std::string& folder) {
                             for (const char* n : {"csv", "s1p", "svg"}) {
                                 writeTextFile(folder + "/victim." + n, kOlder);
                                 ASSERT_EQ(symlink(("victim." + std::string(n)).c_str(),
                                                   (folder + "/p." + n).c_str()),
                                           0);
                             }
                         },
                         true,
                         0,
                         {},
                         {"victim.csv", "victim.s1p", "victim.svg"}};
        s.setup.args = {"a.in", "--mhz", kRange, "-o", "p"};
        s.check = [](const std::string& folder) {
            for (const char* n : {"p.csv", "p.s1p", "p.svg"})
                EXPECT_TRUE(isRegularFile(folder + "/" + n)) << n << " is not a file of its own";
        };
        all.push_back(s);
    }
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        // A long sweep, signalled once its unfinished files exist.
        SweepSituation s{sig == SIGINT    ? "SIGINT in the middle"
                         : sig == SIGTERM ? "SIGTERM in the middle"
                                          : "SIGHUP in the middle",
                         "a.in",
                         {},
                         plantOlderFiles,
                         false,
                         sig,
                         {},
                         {"p.csv", "p.s1p", "p.svg"}};
        s.setup.args = {"a.in", "--mhz", "100:900:0.05", "--jobs", "1", "-o", "p"};
        s.setup.signal = sig;
        all.push_back(s);
    }
    {
        SweepSituation s{
            "an endless answer file under a memory limit", "a.in", {}, nullptr, true, 1,
            {"refused", "/dev/zero is larger than"}};
        s.setup.args = {"/dev/zero", "--mhz", "299:300:1", "-o", "p"};
        if (kCanLimitMemory) s.setup.memoryLimit = 1u << 30;
        all.push_back(s);
    }
    {
        SweepSituation s{"a reference impedance out of range", "a.in", {}, nullptr, true, 2,
                         {"--z0 1e308 lies outside"}};
        s.setup.args = {"a.in", "--mhz", kRange, "--z0", "1e308", "-o", "p"};
        all.push_back(s);
    }
    {
        SweepSituation s{
            "a line end in the answer file's name", "a\nb.in", {}, nullptr, true, 0, {}};
        s.setup.args = {"a\nb.in", "--mhz", kRange, "-o", "p"};
        s.check = [](const std::string& folder) {
            const std::string s1p = readWholeFile(folder + "/p.s1p");
            const std::string header = s1p.substr(0, s1p.find('\n'));
            EXPECT_NE(header.find("of a\\x0ab.in: S11"), std::string::npos) << header;
            EXPECT_EQ(s1p.compare(s1p.find('\n') + 1, 1, "#"), 0) << s1p.substr(0, 200);
        };
        all.push_back(s);
    }
    return all;
}

TEST(SweepHostileSituations, EachEndsAsItShouldAndLeavesNoUnfinishedFile) {
    const std::string dipole = exampleAnswers("dipole.in");
    for (SweepSituation& s : sweepSituations()) {
        SCOPED_TRACE(s.name);
        const std::string folder = makeWorkFolder();
        writeTextFile(folder + "/" + s.answersName, dipole);
        if (s.prepare) s.prepare(folder);
        if (s.setup.signal != 0)
            s.setup.whenToSignal = [&folder] { return !leftovers(folder).empty(); };
        const CompanionRun run = runCompanion(ZANTRIX_SWEEP_BINARY, folder, s.setup);
        expectEnding(run, s.exits, s.status, s.errSays, folder, s.olderKept, kOlder);
        // A file that cannot be written is said in one line on stderr.
        if (run.exited && run.status == 3) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
        if (s.check) s.check(folder);
        removeTestFolder(folder);
    }
}

#endif

}  // namespace
}  // namespace zantrix::testing
