#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/machine.h"
#include "core/thread_team.h"

namespace zantrix {
namespace {

// Every block of a counter taken exactly once, whoever takes part.
struct Blocks {
    explicit Blocks(int count) : taken(static_cast<size_t>(count)) {}
    std::vector<std::atomic<int>> taken;
    std::atomic<int> next{0};
    void takeAll() {
        for (int b = next.fetch_add(1); b < static_cast<int>(taken.size()); b = next.fetch_add(1))
            taken[static_cast<size_t>(b)].fetch_add(1);
    }
    int takenOnce() const {
        int once = 0;
        for (const std::atomic<int>& t : taken) once += t.load() == 1;
        return once;
    }
};

TEST(ThreadTeam, ParticipantsAreDistinctTheCallerIsZeroAndAllReturnFirst) {
    for (int threads : {1, 2, 5, 16}) {
        SCOPED_TRACE(threads);
        std::mutex mutex;
        std::set<int> participants;
        std::thread::id callerAs0;
        std::atomic<int> inside{0}, finished{0};
        Blocks blocks(2000);
        runOnThreads(threads, [&](int participant) {
            ++inside;
            {
                std::lock_guard<std::mutex> lock(mutex);
                EXPECT_TRUE(participants.insert(participant).second) << participant;
                if (participant == 0) callerAs0 = std::this_thread::get_id();
            }
            blocks.takeAll();
            // A slow participant: runOnThreads must still wait for it.
            if (participant != 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++finished;
        });
        EXPECT_EQ(finished.load(), inside.load());
        EXPECT_EQ(callerAs0, std::this_thread::get_id());
        EXPECT_EQ(blocks.takenOnce(), 2000);
        EXPECT_GE(*participants.begin(), 0);
        EXPECT_LT(*participants.rbegin(), threads);
        if (threads == 1) {
            EXPECT_EQ(participants.size(), 1u);
        }
    }
}

// The sweep's jobs call it from several threads at once: each caller's
// work is done exactly once, whether the team helps it or is busy elsewhere.
TEST(ThreadTeam, ConcurrentCallersEachFinishTheirOwnWork) {
    constexpr int kCallers = 6;
    std::vector<std::unique_ptr<Blocks>> work;
    for (int c = 0; c < kCallers; ++c) work.push_back(std::make_unique<Blocks>(5000));
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c)
        callers.emplace_back([&, c] {
            for (int round = 0; round < 20; ++round) {
                Blocks blocks(250);
                runOnThreads(4, [&](int) { blocks.takeAll(); });
                EXPECT_EQ(blocks.takenOnce(), 250);
            }
            runOnThreads(8, [&](int) { work[static_cast<size_t>(c)]->takeAll(); });
        });
    for (std::thread& t : callers) t.join();
    for (const auto& w : work) EXPECT_EQ(w->takenOnce(), 5000);
    EXPECT_LE(teamThreadsStarted(), processorCount() - 1);
}

TEST(ThreadTeam, AnExceptionComesBackAfterEveryCallHasReturned) {
    // Thrown by the caller (participant 0) or by a team thread (participant
    // 1): a team thread may not come in time on a busy machine, so the
    // step is repeated until it has taken part.
    for (int thrower : {0, 1}) {
        SCOPED_TRACE(thrower);
        bool throwerTookPart = false;
        for (int attempt = 0; attempt < 200 && !throwerTookPart; ++attempt) {
            std::atomic<int> inside{0}, finished{0};
            std::atomic<bool> threw{false};
            bool caught = false;
            try {
                runOnThreads(4, [&](int participant) {
                    ++inside;
                    if (participant == thrower) {
                        threw = true;
                        ++finished;
                        throw std::runtime_error("participant failed");
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    ++finished;
                });
            } catch (const std::runtime_error& e) {
                caught = true;
                EXPECT_STREQ(e.what(), "participant failed");
            }
            throwerTookPart = threw;
            EXPECT_EQ(caught, threw.load());
            EXPECT_EQ(finished.load(), inside.load());
        }
        if (processorCount() > 1) {
            EXPECT_TRUE(throwerTookPart);
        }
    }
    // The team still serves after a failure.
    Blocks blocks(1000);
    runOnThreads(4, [&](int) { blocks.takeAll(); });
    EXPECT_EQ(blocks.takenOnce(), 1000);
}

TEST(ThreadTeam, PreparedThreadsAreStartedInTheBackground) {
    prepareThreads(3);
    // Started, or starting: the count is raised as each start is made.
    EXPECT_GE(teamThreadsStarted(), processorCount() > 1 ? 1 : 0);
    EXPECT_LE(teamThreadsStarted(), std::max(0, processorCount() - 1));
}

// A team thread is started away from its starter's processor, and then
// takes back every processor the process may use: none stays held to part
// of the machine.
TEST(ThreadTeam, TeamThreadsMayRunOnEveryProcessorOfTheProcess) {
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
    std::mutex mutex;
    std::vector<cpu_set_t> seen;
    for (int attempt = 0; attempt < 50 && seen.size() < 3; ++attempt)
        runOnThreads(8, [&](int participant) {
            if (participant == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return;
            }
            cpu_set_t own;
            ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(own);
        });
    if (processorCount() > 1) {
        EXPECT_FALSE(seen.empty());
    }
    for (const cpu_set_t& own : seen) EXPECT_TRUE(CPU_EQUAL(&own, &process));
}

// Threads of other work that keep processors busy leave fewer free for a
// step (the machine's other load can only take more).
TEST(ThreadTeam, BusyProcessorsAreNotCountedFree) {
    const int processors = processorCount();
    EXPECT_GE(freeProcessors(), 1);
    EXPECT_LE(freeProcessors(), processors);
    if (processors < 2 || runningTaskCount() < 0) return;
    // A process held to part of the machine takes that part as free.
    if (processors < onlineProcessorCount()) {
        EXPECT_EQ(freeProcessors(), processors);
        return;
    }
    const int busy = processors / 2;
    std::atomic<bool> stop{false};
    std::atomic<int> spinning{0};
    std::vector<std::thread> work;
    for (int k = 0; k < busy; ++k)
        work.emplace_back([&] {
            ++spinning;
            while (!stop.load()) {
            }
        });
    while (spinning.load() < busy) std::this_thread::yield();
    // (The count is made again once a millisecond at most.)
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const int free = freeProcessors();
    stop = true;
    for (std::thread& t : work) t.join();
    EXPECT_LE(free, std::max(1, processors - busy));
}

}  // namespace
}  // namespace zantrix
