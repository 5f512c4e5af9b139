#include "core/thread_team.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "core/machine.h"

namespace zantrix {

namespace {

// One caller's step: its body, how many may take part, and how many have.
struct Step {
    const std::function<void(int)>* body = nullptr;
    int limit = 1;
    int joined = 1;               // the caller is participant 0
    std::atomic<int> running{0};  // team threads inside body
    std::exception_ptr failure;
};

// Waits, awake, until done() holds or `limit` has passed; true if it holds.
// A thread that sleeps on a condition takes a wake-up to run again, and on a
// virtual machine waking an idle processor takes from tens of microseconds
// to milliseconds: the waits between the steps of one run are shorter than
// that, so they are spent awake. After the first few microseconds the wait
// yields its processor at every turn, so that other work that wants it
// runs.
template <typename Done>
bool waitAwake(Done&& done, std::chrono::microseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    const auto yieldFrom = start + std::chrono::microseconds(20);
    const auto until = start + limit;
    for (;;) {
        for (int k = 0; k < 64; ++k) {
            if (done()) return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return done();
        if (now >= yieldFrom) std::this_thread::yield();
    }
}

// How long the caller waits awake for the team to finish its step, and how
// long a team thread waits awake for the next step before it sleeps.
constexpr std::chrono::microseconds kCallerAwake{2000};
constexpr std::chrono::microseconds kTeamAwake{300};

// Where a new thread is started. The scheduler of this kind of machine
// (measured on a virtual machine of 15 processors) queues a new thread on
// the processor of the thread that starts it, where it waits while that
// thread goes on working: 2 to 3 ms, longer than a 72-pulse fill. Started
// with that processor, and those the team's threads were last seen on, left
// out of the processors it may use, it runs on another within a tenth of a
// millisecond; it then takes back every processor the process may use, so
// that the scheduler moves it as it likes from there on. (Only where no
// other work runs: the processor it is sent to is not chosen by being free.)
class Placement {
public:
    Placement() {
        CPU_ZERO(&allowed_);
        CPU_ZERO(&occupied_);
        known_ = sched_getaffinity(0, sizeof allowed_, &allowed_) == 0 && CPU_COUNT(&allowed_) > 1;
    }

    // The processors for a thread started now, from the starter's own
    // processor; false to let the scheduler place it as it does.
    bool forNewThread(cpu_set_t& set) const {
        if (!known_) return false;
        const int own = sched_getcpu();
        set = allowed_;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &occupied_)) CPU_CLR(cpu, &set);
        if (own >= 0 && own < CPU_SETSIZE) CPU_CLR(own, &set);
        if (CPU_COUNT(&set) > 0) return true;
        // Every other processor holds a thread of the team already.
        set = allowed_;
        if (own >= 0 && own < CPU_SETSIZE) CPU_CLR(own, &set);
        return CPU_COUNT(&set) > 0;
    }

    // A new thread, running: every processor again (the set of allowed
    // ones is not changed after the placement is made).
    void release() const {
        if (known_) sched_setaffinity(0, sizeof allowed_, &allowed_);
    }

    // The processor of a new thread noted, for the threads started after it.
    void note() {
        const int own = sched_getcpu();
        if (known_ && own >= 0 && own < CPU_SETSIZE) CPU_SET(own, &occupied_);
    }

private:
    cpu_set_t allowed_, occupied_;
    bool known_ = false;
};

class Team {
public:
    Team()
        : processors_(processorCount()),
          most_(std::max(0, processors_ - 1)),
          wholeMachine_(processors_ >= onlineProcessorCount()) {}

    void run(int threads, const std::function<void(int)>& body) {
        Step step;
        step.body = &body;
        step.limit = threads;
        int toStart = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_.push_back(&step);
            posted_.fetch_add(1, std::memory_order_release);
            // As many as the open steps want together (the sweep's jobs each
            // have their share), within the processors.
            int wantedNow = 0;
            for (const Step* open : open_) wantedNow += open->limit - 1;
            wanted_ = std::max(wanted_, std::min(most_, wantedNow));
            // Unless the team is started already (prepareThreads, or an
            // earlier step), whose threads start the rest: a thread started
            // here, late in a run, costs the caller more than it gives.
            toStart = started_ == 0 && wanted_ > 0 ? 1 : 0;
        }
        wake_.notify_all();
        // The caller starts one thread; the threads it starts start the rest.
        if (toStart > 0) startSome(1);
        std::exception_ptr own;
        try {
            body(0);
        } catch (...) {
            own = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_.erase(std::find(open_.begin(), open_.end(), &step));
        }
        auto finished = [&] { return step.running.load(std::memory_order_acquire) == 0; };
        if (!waitAwake(finished, kCallerAwake)) {
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait(lock, finished);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (own) std::rethrow_exception(own);
        if (step.failure) std::rethrow_exception(step.failure);
    }

    void prepare(int threads) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            wanted_ = std::max(wanted_, std::min(most_, threads - 1));
            if (started_ >= wanted_) return;
            if (started_ > 0) {
                // The team's threads start the rest (a start costs the
                // caller as much as some tenths of a 72-pulse fill).
                posted_.fetch_add(1, std::memory_order_release);
                wake_.notify_all();
                return;
            }
        }
        startSome(1);
    }

    int started() {
        std::lock_guard<std::mutex> lock(mutex_);
        return started_;
    }

    // The processors not taken now by other work (the machine's running
    // tasks less the caller and the team's threads that are awake), at
    // least 1; all of them when the system does not say.
    int freeProcessors() {
        // A process held to part of the machine (taskset, a cpuset) takes
        // that part as its own: the running tasks are counted over the whole
        // machine, whose other part may be as busy as it likes.
        if (!wholeMachine_) return processors_;
        // Counted again once a millisecond at most: a sweep asks at every
        // step of every frequency, and each count reads /proc/loadavg (some
        // microseconds).
        const long now = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
        if (now - countedAt_.load(std::memory_order_acquire) < 1000)
            return lastFree_.load(std::memory_order_relaxed);
        const int running = runningTaskCount();
        int free = processors_;
        if (running >= 0) {
            const int others = running - 1 - awake_.load(std::memory_order_relaxed);
            free = std::clamp(processors_ - std::max(0, others), 1, processors_);
        }
        lastFree_.store(free, std::memory_order_relaxed);
        countedAt_.store(now, std::memory_order_release);
        return free;
    }

private:
    // Starts up to `count` of the threads still wanted.
    void startSome(int count) {
        for (int k = 0; k < count; ++k) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (started_ >= wanted_) return;
                ++started_;
                awake_.fetch_add(1, std::memory_order_relaxed);
            }
            if (!startThread()) {
                // No more threads to be had: the team stays as it is.
                std::lock_guard<std::mutex> lock(mutex_);
                --started_;
                awake_.fetch_sub(1, std::memory_order_relaxed);
                wanted_ = started_;
                return;
            }
        }
    }

    // Starts one detached thread serving the team; false if none is to be
    // had.
    bool startThread() {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) return false;
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        // On a machine with nothing else running, the new thread is placed
        // away from this one by its processors; otherwise it is let run
        // here first, and sleeps a moment, so that the scheduler wakes it on
        // a processor it finds free (placed by its processors it could land
        // on a busy one and wait there: with six of fifteen processors busy
        // bench/ground72 took 4.3 ms placed, 2.6 ms woken).
        const bool quiet = freeProcessors() == processors_;
        cpu_set_t set;
        bool placed = false;
        if (quiet) {
            std::lock_guard<std::mutex> lock(mutex_);
            placed = placement_.forNewThread(set);
        }
        if (placed) pthread_attr_setaffinity_np(&attributes, sizeof set, &set);
        struct Start {
            Team* team;
            bool placed;
        };
        Start* start = new Start{this, placed};
        pthread_t thread;
        const bool ok = pthread_create(
                            &thread, &attributes,
                            [](void* given) -> void* {
                                const Start how = *static_cast<Start*>(given);
                                delete static_cast<Start*>(given);
                                how.team->serve(how.placed);
                                return nullptr;
                            },
                            start) == 0;
        pthread_attr_destroy(&attributes);
        if (!ok) {
            delete start;
            return false;
        }
        if (!placed) sched_yield();
        return true;
    }

    Step* stepWantingHelp() {
        for (Step* step : open_)
            if (step->joined < step->limit) return step;
        return nullptr;
    }

    void serve(bool placed) {
        if (placed) {
            placement_.release();
        } else {
            // A microsecond's sleep (its timer exact to the nanosecond, not
            // the usual 50 us late): woken, the thread goes where the
            // scheduler finds a processor free.
            prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
            timespec pause{0, 1000};
            nanosleep(&pause, nullptr);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            placement_.note();
        }
        startSome(2);
        // The thread's own memory arena made now, before it takes part: made
        // during a step, its mappings stall every thread of the step.
        std::free(std::malloc(96 * 1024));
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            Step* step = stepWantingHelp();
            if (step == nullptr && started_ < wanted_) {
                // More threads are wanted than have been started: this one,
                // free, starts the next.
                lock.unlock();
                startSome(1);
                lock.lock();
                continue;
            }
            if (step == nullptr) {
                const unsigned seen = posted_.load(std::memory_order_acquire);
                lock.unlock();
                const bool posted = waitAwake(
                    [&] { return posted_.load(std::memory_order_acquire) != seen; }, kTeamAwake);
                lock.lock();
                if (posted) continue;
                awake_.fetch_sub(1, std::memory_order_relaxed);
                wake_.wait(lock, [&] {
                    return (step = stepWantingHelp()) != nullptr || started_ < wanted_;
                });
                awake_.fetch_add(1, std::memory_order_relaxed);
                if (step == nullptr) continue;
            }
            const int participant = step->joined++;
            step->running.fetch_add(1, std::memory_order_relaxed);
            lock.unlock();
            try {
                (*step->body)(participant);
            } catch (...) {
                std::lock_guard<std::mutex> failed(mutex_);
                if (!step->failure) step->failure = std::current_exception();
            }
            // The last use of the step: its caller may return once running
            // is 0.
            const bool last = step->running.fetch_sub(1, std::memory_order_acq_rel) == 1;
            lock.lock();
            if (last) done_.notify_all();
        }
    }

    const int processors_, most_;
    const bool wholeMachine_;    // the process may run on every processor online
    std::atomic<int> awake_{0};  // team threads started and not asleep
    // The last count of the processors free, and when it was made (in us
    // of the steady clock; never, to begin with).
    std::atomic<int> lastFree_{1};
    std::atomic<long> countedAt_{-1000000};
    std::mutex mutex_;
    Placement placement_;  // its notes under mutex_
    std::condition_variable wake_, done_;
    std::vector<Step*> open_;
    std::atomic<unsigned> posted_{0};
    int wanted_ = 0, started_ = 0;
};

// The team lives as long as the process: its threads are never joined, and
// they may still be waiting on it while the process ends.
Team& team() {
    static Team* const shared = new Team;
    return *shared;
}

}  // namespace

void runOnThreads(int threads, const std::function<void(int)>& body) {
    if (threads <= 1) {
        body(0);
        return;
    }
    team().run(threads, body);
}

void prepareThreads(int threads) {
    if (threads > 1) team().prepare(threads);
}

int teamThreadsStarted() { return team().started(); }

int freeProcessors() { return team().freeProcessors(); }

}  // namespace zantrix
