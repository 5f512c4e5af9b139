// Tests of a sweep's run on threads and of its files, with a stand-in for
// the analysis: delivery in frequency order for any number of jobs, the
// bound on the points held, the lowest failure reported, files identical
// for every number of jobs, and no finished-looking file after a failure.

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "programs/sweep/analysis_points.h"
#include "programs/sweep/sweep_command.h"
#include "programs/sweep/sweep_table.h"
#include "tests/program_runs.h"

namespace zantrix::sweep {
namespace {

using zantrix::testing::makeWorkFolder;
using zantrix::testing::readWholeFile;

// The grid starts at 10 MHz and climbs in quarters, which a float holds exactly. The tests can
// therefore pick out points such as 12, 15.5 or 17.75 with ==. Forty-one points end at 20 MHz,
// sixty at 24.75.
std::vector<float> grid(size_t count) {
    std::vector<float> f;
    for (size_t i = 0; i < count; ++i) f.push_back(10.0f + 0.25f * float(i));
    return f;
}

// A stand-in analysis: a series circuit resonant at 14 MHz, computed after a
// pause that varies from point to point, so that threads finish out of order.
PointOutcome circuit(float f) {
    // The pause is 0 to 6 steps of 150 microseconds, fixed by the frequency alone. At 10 MHz, 370
    // % 7 = 6 gives 900 microseconds; at 10.25, 379 % 7 = 1 gives 150, so the second point can
    // overtake the first.
    std::this_thread::sleep_for(std::chrono::microseconds((int(f * 37) % 7) * 150));
    PointOutcome o;
    o.ok = true;
    o.point.frequencyMhz = f;
    // The reactance rises by 40 ohms per MHz and crosses zero at 14 MHz, which is index 16 of the
    // grid. At 12 MHz it is 40 * (12 - 14) = -80, a value a later test looks up in the csv file.
    o.point.sources = {{1, 50.0f, float(40 * (f - 14.0f))}};
    o.point.inputPower = float(1 / (f * f));
    o.point.hasMaxGain = true;
    o.point.maxGainDb = 5 + f / 100;
    o.point.maxGainDirection = {90, 0};
    o.point.health = kHealthSound;
    return o;
}

TEST(SweepRunner, DeliversInFrequencyOrderForAnyNumberOfJobs) {
    const std::vector<float> f = grid(60);
    // 64 jobs are more than the 60 points, so this list also covers threads that find nothing to
    // do.
    for (unsigned jobs : {1u, 2u, 7u, 64u}) {
        SCOPED_TRACE(jobs);
        // Plain variables without a lock: both callbacks change them, so the test relies on
        // runSweep calling the callbacks one at a time and no longer once it has returned.
        std::vector<size_t> order;
        std::vector<float> seen;
        size_t lastDone = 0;
        const SweepRun run = runSweep(
            f, jobs, circuit,
            [&](size_t i, SweepPoint&& p) {
                order.push_back(i);
                seen.push_back(p.frequencyMhz);
            },
            [&](size_t done, size_t total) {
                // Progress has to rise by exactly one per call, so a skipped, repeated or late
                // count shows up here and not just in the final total.
                EXPECT_EQ(done, lastDone + 1);
                EXPECT_EQ(total, f.size());
                lastDone = done;
            });
        ASSERT_TRUE(run.ok) << run.error;
        // Stops the test on a wrong count, since the checks below compare index by index.
        ASSERT_EQ(order.size(), f.size());
        for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
        EXPECT_EQ(seen, f);
        EXPECT_EQ(lastDone, f.size());
    }
}

TEST(SweepRunner, HoldsNoMorePointsThanTheJobsAllow) {
    // Delivery is slow here, so the threads would race ahead if nothing held
    // them back.
    const std::vector<float> f = grid(200);
    for (unsigned jobs : {1u, 3u, 8u}) {
        SCOPED_TRACE(jobs);
        // Atomic because the analysis runs on several threads at once while deliveries are being
        // counted.
        std::atomic<size_t> started{0};
        std::atomic<size_t> delivered{0};
        std::atomic<size_t> mostAhead{0};
        runSweep(
            f, jobs,
            [&](float freq) {
                // Points started and not yet delivered, this one included. That is the number the
                // run holds or is working on at this moment.
                const size_t ahead = ++started - delivered;
                size_t seen = mostAhead;
                // Raises the maximum without a lock. A failed exchange reloads seen with the
                // current maximum and the test is made again: with ahead = 5 and seen = 3, another
                // thread storing 6 makes the exchange fail, seen becomes 6 and the loop ends
                // without lowering the maximum.
                while (ahead > seen && !mostAhead.compare_exchange_weak(seen, ahead)) {
                }
                PointOutcome o;
                o.ok = true;
                o.point.frequencyMhz = freq;
                return o;
            },
            [&](size_t, SweepPoint&&) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                // Counted after the pause, so a point still being delivered is part of the lead.
                ++delivered;
            },
            nullptr);
        EXPECT_EQ(delivered, f.size());
        EXPECT_LE(mostAhead, kLeadPerJob * jobs);
    }
}

TEST(SweepRunner, ReportsTheLowestFailureWhateverTheJobs) {
    // 17.75 MHz fails slowly and 20 MHz at once (by throwing): the run stops
    // at 17.75, having delivered every point below it and none above.
    const std::vector<float> f = grid(60);  // 10 + 0.25 i
    // 17.75 MHz is index 31 and 20 MHz index 40. With several jobs the later one may fail first in
    // time, yet the earlier one must be the one reported.
    for (unsigned jobs : {1u, 4u, 16u}) {
        SCOPED_TRACE(jobs);
        size_t delivered = 0;
        const SweepRun run = runSweep(
            f, jobs,
            [&](float freq) {
                if (freq == 17.75f) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    PointOutcome o;
                    o.error = "the matrix is singular";
                    return o;
                }
                // Thrown on whichever thread evaluates the point; the run has to catch it there
                // and treat it as a failed point, because an exception leaving a thread's function
                // ends the process.
                if (freq == 20.0f) throw std::runtime_error("out of memory");
                // One expression checks the order and counts: the index must equal the number of
                // points delivered before it.
                return circuit(freq);
            },
            [&](size_t i, SweepPoint&&) { EXPECT_EQ(i, delivered++); }, nullptr);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(f[run.failedIndex], 17.75f);
        EXPECT_EQ(run.error, "the matrix is singular");
        // Failure at index 31 means that the 31 points 0 to 30 were delivered.
        EXPECT_EQ(delivered, run.failedIndex);
    }
}

// A delivery that throws (a file that cannot be written) reaches the caller
// with every worker joined, whatever the jobs, instead of ending the process.
TEST(SweepRunner, ADeliveryThatThrowsReachesTheCaller) {
    const std::vector<float> f = grid(40);
    for (unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(jobs);
        EXPECT_THROW(runSweep(
                         f, jobs, circuit,
                         [](size_t i, SweepPoint&&) {
                             // Five points have been delivered and 34 more follow this one, so
                             // with four jobs the workers still have work when the exception
                             // starts on its way out.
                             if (i == 5) throw std::runtime_error("disk full");
                         },
                         nullptr),
                     std::runtime_error);
    }
}

TEST(SweepRunner, StartsNoFrequencyAfterAFailure) {
    // The first frequency fails at once while the others take a while: each
    // thread has taken at most one of them by then, and none takes another.
    const std::vector<float> f = grid(100);
    for (unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(jobs);
        std::atomic<unsigned> started{0};
        const SweepRun run = runSweep(
            f, jobs,
            [&](float freq) {
                ++started;
                // The inner braces fill ok and error, and the empty pair leaves the point at its
                // defaults.
                if (freq == f[0]) return PointOutcome{{false, "refused"}, {}};
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return circuit(freq);
            },
            [](size_t, SweepPoint&&) {}, nullptr);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.failedIndex, 0u);
        // An upper bound, not an equality: a thread may notice the failure before it has taken its
        // first frequency.
        EXPECT_LE(started, jobs);
    }
}

// Names in the folder, sorted because readdir promises no order and the tests compare whole lists.
// A folder that cannot be opened gives an empty list.
std::vector<std::string> folderFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What one run leaves behind: its status, its two output streams, and the files as read back from
// the folder afterwards. After a failed run the file texts can thus be those of an earlier sweep.
struct Sweep {
    int status = -1;
    std::string out, err, csv, s1p, svg;
    std::vector<std::string> files;
};

Sweep sweepInFolder(const std::string& folder, const SweepLayout& layout, unsigned jobs,
                    const EvaluatePoint& evaluate, const std::vector<float>& f = grid(41)) {
    SweepOptions o;
    o.answersPath = "models/circuit.in";
    o.frequenciesMhz = f;
    o.jobs = jobs;
    o.prefix = folder + "/circuit";
    std::ostringstream out, err;
    Sweep s;
    s.status = runSweepFiles(o, layout, evaluate, out, err, false);
    s.out = out.str();
    s.err = err.str();
    s.csv = readWholeFile(o.prefix + ".csv");
    s.s1p = readWholeFile(o.prefix + ".s1p");
    s.svg = readWholeFile(o.prefix + ".svg");
    // Listed after the run has returned, so a temporary file left over would appear among the
    // names.
    s.files = folderFiles(folder);
    return s;
}

// One source on pulse 1, the same number circuit() gives its source.
SweepLayout antenna() {
    SweepLayout layout;
    layout.sourcePulses = {1};
    layout.pattern = true;
    return layout;
}

TEST(SweepFiles, AreTheSameBytesForEveryNumberOfJobs) {
    const std::string folder = makeWorkFolder();
    const Sweep one = sweepInFolder(folder, antenna(), 1, circuit);
    ASSERT_EQ(one.status, kStatusDone) << one.err;
    EXPECT_EQ(one.files, (std::vector<std::string>{"circuit.csv", "circuit.s1p", "circuit.svg"}));
    // One header line and 41 rows.
    EXPECT_EQ(std::count(one.csv.begin(), one.csv.end(), '\n'), 42);
    EXPECT_NE(one.out.find("Resonance (series, X = 0): 14.0000 MHz"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("Health check: 0 of 41"), std::string::npos) << one.out;
    for (unsigned jobs : {2u, 5u, 13u}) {
        SCOPED_TRACE(jobs);
        // Writes over the files of the run before. The first run's bytes are kept in one, and the
        // unchanged prefix lets the printed summary be compared as well.
        const Sweep many = sweepInFolder(folder, antenna(), jobs, circuit);
        ASSERT_EQ(many.status, kStatusDone) << many.err;
        EXPECT_EQ(many.csv, one.csv);
        EXPECT_EQ(many.s1p, one.s1p);
        EXPECT_EQ(many.svg, one.svg);
        EXPECT_EQ(many.out, one.out);
    }
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(SweepFiles, AProgressBarGoesToStderrOnlyWhenAskedForAndIsWipedAtTheEnd) {
    // 30 points of 25 ms: long enough for the bar to appear.
    const auto slow = [](float f) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return circuit(f);
    };
    SweepOptions o;
    o.answersPath = "circuit.in";
    o.frequenciesMhz = grid(30);
    // A single job makes the run last at least 30 * 25 = 750 ms; several jobs would share the
    // pauses and shorten it.
    o.jobs = 1;
    const std::string folder = makeWorkFolder();
    o.prefix = folder + "/circuit";
    std::ostringstream out, err, quietOut, quietErr;
    ASSERT_EQ(runSweepFiles(o, antenna(), slow, out, err, true), kStatusDone) << err.str();
    const std::string bar = err.str();
    EXPECT_NE(bar.find("] 30/30 frequencies"), std::string::npos) << bar;
    EXPECT_NE(bar.find("[#"), std::string::npos) << bar;
    EXPECT_EQ(bar.back(), '\r');  // wiped: the cursor back at the line's start
    // The bar has to redraw itself on one line, so no newline may reach the stream.
    EXPECT_EQ(bar.find('\n'), std::string::npos);
    // Taken before the second run replaces the file, to show that the bar changes nothing in it.
    const std::string csv = readWholeFile(o.prefix + ".csv");

    ASSERT_EQ(runSweepFiles(o, antenna(), slow, quietOut, quietErr, false), kStatusDone);
    EXPECT_EQ(quietErr.str(), "");
    EXPECT_EQ(quietOut.str(), out.str());
    EXPECT_EQ(readWholeFile(o.prefix + ".csv"), csv);
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(SweepFiles, TheHealthColumnCarriesTheCheckAndTheSummaryCountsItsFindings) {
    const std::string folder = makeWorkFolder();
    const Sweep s = sweepInFolder(folder, antenna(), 2, [](float f) {
        PointOutcome o = circuit(f);
        // The text holds a comma on purpose: the csv file must put it in quotes or the row would
        // gain a column.
        if (f == 12.0f || f == 15.5f) o.point.health = "pivot 1e-9 of the largest, 5 digits lost";
        return o;
    });
    ASSERT_EQ(s.status, kStatusDone) << s.err;
    EXPECT_NE(s.out.find("Health check: 2 of 41 frequencies flagged"), std::string::npos) << s.out;
    EXPECT_NE(s.csv.find("\n12,50,-80,"), std::string::npos) << s.csv;
    // The closing quote, the line end and then 15.75, the next grid point, show that the health
    // text belongs to the row of 15.5 MHz and is the last column.
    EXPECT_NE(s.csv.find(",\"pivot 1e-9 of the largest, 5 digits lost\"\n15.75,"),
              std::string::npos)
        << s.csv;

    // An arithmetic without a check: an empty column and no such line.
    const Sweep unchecked = sweepInFolder(folder, antenna(), 2, [](float f) {
        PointOutcome o = circuit(f);
        o.point.health.clear();
        return o;
    });
    ASSERT_EQ(unchecked.status, kStatusDone) << unchecked.err;
    EXPECT_EQ(unchecked.out.find("Health"), std::string::npos) << unchecked.out;
    // A row ending in a comma is one whose last column, the health, is there but empty.
    EXPECT_NE(unchecked.csv.find(",\n"), std::string::npos);
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(SweepFiles, AFailureLeavesNoFinishedFileAndOldFilesAlone) {
    const std::string folder = makeWorkFolder();
    {
        // The inner block closes the stream, so the old text is on disk before the sweep starts.
        std::ofstream old(folder + "/circuit.csv");
        old << "an earlier sweep\n";
    }
    const Sweep s = sweepInFolder(folder, antenna(), 4, [](float f) {
        // The 20 points from 10 to 14.75 MHz succeed, so the sweep fails midway. All later points
        // fail too, and the message must still name 15 MHz, the lowest.
        if (f >= 15.0f) return PointOutcome{{false, "the matrix is singular"}, {}};
        return circuit(f);
    });
    EXPECT_EQ(s.status, kStatusRefused);
    EXPECT_EQ(s.err, "zantrix-sweep: refused: at 15 MHz: the matrix is singular\n");
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(s.files, std::vector<std::string>{"circuit.csv"});  // no temporary left
    EXPECT_EQ(s.csv, "an earlier sweep\n");
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(SweepFiles, AFolderThatCannotBeWrittenIsReported) {
    SweepOptions o;
    o.answersPath = "a.in";
    o.frequenciesMhz = grid(3);
    o.prefix = "/nonexistent-folder-of-the-sweep-test/a";
    std::ostringstream out, err;
    EXPECT_EQ(runSweepFiles(o, antenna(), circuit, out, err, false), kStatusCannotWrite);
    EXPECT_NE(err.str().find("cannot create /nonexistent-folder-of-the-sweep-test/a.csv"),
              std::string::npos)
        << err.str();
}

TEST(SweepFiles, TheS1pRowsAreTheCsvImpedancesAgainstZ0) {
    const std::string folder = makeWorkFolder();
    const Sweep s = sweepInFolder(folder, antenna(), 3, circuit);
    ASSERT_EQ(s.status, kStatusDone) << s.err;
    std::istringstream csv(s.csv), s1p(s.s1p);
    std::string c, t;
    std::getline(csv, c);  // header
    // Skips everything up to and including the option line that starts with '#', which leaves the
    // stream at the first data row. For an empty line t[0] is the null character, so it is skipped
    // too.
    while (std::getline(s1p, t) && t[0] != '#') {
    }
    int rows = 0;
    while (std::getline(csv, c)) {
        ASSERT_TRUE(std::getline(s1p, t));
        double f, r, x, sf, sre, sim;
        // Reads just the first three columns, frequency, resistance and reactance; the rest of the
        // row is ignored.
        ASSERT_EQ(std::sscanf(c.c_str(), "%lf,%lf,%lf", &f, &r, &x), 3) << c;
        ASSERT_EQ(std::sscanf(t.c_str(), "%lf %lf %lf", &sf, &sre, &sim), 3) << t;
        EXPECT_EQ(sf, f);
        // Reflection coefficient against 50 ohms. At 14 MHz z = 50 gives 0; at 12 MHz z = 50 - 80i
        // gives -80i / (100 - 80i), about 0.390 - 0.488i.
        const std::complex<double> z(r, x), g = (z - 50.0) / (z + 50.0);
        EXPECT_NEAR(sre, g.real(), 1e-8);
        EXPECT_NEAR(sim, g.imag(), 1e-8);
        ++rows;
    }
    EXPECT_EQ(rows, 41);
    // Nothing may follow the last row, so both files have the same number of points.
    EXPECT_FALSE(std::getline(s1p, t));
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(SweepFiles, AScattererHasNoS1pAndChartsItsDirections) {
    SweepLayout layout;
    layout.scatterer = true;
    layout.pattern = true;
    const std::string folder = makeWorkFolder();
    const Sweep s = sweepInFolder(folder, layout, 3, [](float f) {
        PointOutcome o;
        o.ok = true;
        o.point.frequencyMhz = f;
        // Ten directions at 36 degree steps, 0 to 324. Their levels lie 1 dB apart and peak at 14
        // MHz, so each direction has a curve of its own.
        for (int d = 0; d < 10; ++d) {
            o.point.directions.push_back({90, float(d * 36)});
            const double level = -20 + d - std::fabs(f - 14);
            o.point.crossSections.push_back({level, level, -999});
        }
        return o;
    });
    ASSERT_EQ(s.status, kStatusDone) << s.err;
    EXPECT_EQ(s.files, (std::vector<std::string>{"circuit.csv", "circuit.svg"}));
    EXPECT_NE(s.out.find("no s1p file"), std::string::npos) << s.out;
    const std::string header = s.csv.substr(0, s.csv.find('\n'));
    // 31 commas separate 32 columns: three cross sections for each of the ten directions, and two
    // more.
    EXPECT_EQ(std::count(header.begin(), header.end(), ','), 1 + 30);
    EXPECT_NE(header.find("rcs_dbsm_z90_a324"), std::string::npos) << header;
    // Eight curves of the ten directions, and a note that says so.
    size_t curves = 0;
    // Each round searches from one character past the last match, as otherwise find would return
    // the same curve for ever.
    for (size_t at = 0; (at = s.svg.find("class=\"cross-section\" d=", at)) != std::string::npos;
         ++at)
        ++curves;
    EXPECT_EQ(curves, 8u);
    EXPECT_NE(s.svg.find("the first 8 of 10 directions"), std::string::npos);
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(SweepSplit, JobsTimesThreadsStayWithinTheProcessorsAndTheMatricesWithinMemory) {
    constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
    // The fields up to arithmetic are the input to splitMachine, the last two the expected split.
    // A jobsAsked of 0 leaves the number of jobs to the function, and a memory of 0 means unknown.
    struct Case {
        const char* name;
        unsigned processors;
        size_t frequencies;
        long pulses;
        double memory;
        unsigned jobsAsked;
        Arithmetic arithmetic;
        unsigned jobs;
        int threads;
    };
    // In the precise cases the threads are the processors divided by the jobs, rounded down: 15 /
    // 4 gives 3 and 15 / 2 gives 7. For the large case a matrix takes 4000 * 4000 * 16 bytes = 256
    // MB, or 281.6 MB with its tenth, and 1 GiB holds 3.8 of those, hence 3 jobs.
    const Case cases[] = {
        {"default: one thread a job", 15, 40, 72, 8 * kGiB, 0, Arithmetic::Default, 15, 1},
        {"default: no more jobs than frequencies", 15, 4, 72, 8 * kGiB, 0, Arithmetic::Default, 4,
         1},
        {"precise, many frequencies: one thread a job", 15, 40, 300, 8 * kGiB, 0,
         Arithmetic::Precise, 15, 1},
        {"precise, few frequencies: the rest as threads", 15, 4, 300, 8 * kGiB, 0,
         Arithmetic::Precise, 4, 3},
        {"precise, one frequency: every processor", 15, 1, 2000, 8 * kGiB, 0, Arithmetic::Precise,
         1, 15},
        // 4,000 pulses: 256 MB a matrix, 1 GiB holds three with their tenth.
        {"precise, large: as many jobs as matrices fit", 15, 40, 4000, 1 * kGiB, 0,
         Arithmetic::Precise, 3, 5},
        {"precise, jobs asked", 15, 40, 4000, 1 * kGiB, 2, Arithmetic::Precise, 2, 7},
        {"precise, memory unknown", 8, 40, 4000, 0, 0, Arithmetic::Precise, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MachineSplit s = splitMachine(c.processors, c.frequencies, c.pulses, c.memory,
                                            c.jobsAsked, c.arithmetic);
        EXPECT_EQ(s.jobs, c.jobs);
        EXPECT_EQ(s.threads, c.threads);
        // Rounding down may leave a processor idle, as 2 * 7 = 14 of 15 does, but must never claim
        // more than there are.
        EXPECT_LE(s.jobs * static_cast<unsigned>(s.threads), c.processors);
        if (c.arithmetic == Arithmetic::Precise && c.memory > 0) {
            // The memory is shared out evenly, so the shares of all jobs add up to the whole. A
            // third of 1 GiB is not exact in binary, which is why the comparison allows for
            // rounding.
            EXPECT_DOUBLE_EQ(s.memoryBytes * s.jobs, c.memory);
        }
    }
}

}  // namespace
}  // namespace zantrix::sweep
