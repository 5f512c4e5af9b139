#include "programs/sweep/sweep_runner.h"

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "core/companion_process.h"

namespace zantrix::sweep {

SweepRun runSweep(const std::vector<float>& frequenciesMhz, unsigned jobs,
                  const EvaluatePoint& evaluate, const DeliverPoint& deliver,
                  const ReportProgress& progress) {
    const size_t total = frequenciesMhz.size();
    if (jobs < 1) jobs = 1;
    const size_t lead = kLeadPerJob * jobs;

    std::mutex mutex;
    std::condition_variable taken;  // a point was delivered, or the run stops
    std::condition_variable done;   // a point was computed
    size_t next = 0;                // the next frequency to start
    size_t delivered = 0;           // the points handed out so far
    bool stop = false;              // no further frequency is started
    std::map<size_t, PointOutcome> ready;

    auto work = [&] {
        for (;;) {
            size_t index;
            {
                std::unique_lock<std::mutex> lock(mutex);
                taken.wait(lock, [&] { return stop || next >= total || next < delivered + lead; });
                if (stop || next >= total) return;
                index = next++;
            }
            PointOutcome outcome;
            try {
                outcome = evaluate(frequenciesMhz[index]);
            } catch (const std::exception& e) {
                outcome.ok = false;
                outcome.error = e.what();
            } catch (...) {
                outcome.ok = false;
                outcome.error = "the analysis failed";
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!outcome.ok) stop = true;
                ready.emplace(index, std::move(outcome));
            }
            done.notify_all();
        }
    };

    std::vector<std::thread> threads;
    // However the delivery ends (a file that cannot be written throws), the
    // workers are stopped and joined before the run returns.
    struct Joiner {
        std::vector<std::thread>& threads;
        std::mutex& mutex;
        bool& stop;
        std::condition_variable& taken;
        ~Joiner() {
            {
                std::lock_guard<std::mutex> lock(mutex);
                stop = true;
            }
            taken.notify_all();
            for (std::thread& t : threads)
                if (t.joinable()) t.join();
        }
    } joiner{threads, mutex, stop, taken};
    threads.reserve(jobs);
    {
        // The workers, and every thread they start (the analysis's own),
        // are born with the ending signals held, so that a signal always
        // reaches the delivering thread: there it cannot fall between the
        // creation of a file and its registration for removal, or into the
        // middle of the renaming of the set.
        const EndingSignalsHeld held;
        for (unsigned j = 0; j < jobs; ++j) threads.emplace_back(work);
    }

    SweepRun run;
    run.ok = true;
    while (delivered < total) {
        PointOutcome outcome;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Every frequency below `next` has been started and will be
            // computed, so the one awaited here always comes.
            done.wait(lock, [&] { return ready.count(delivered) != 0; });
            auto it = ready.find(delivered);
            outcome = std::move(it->second);
            ready.erase(it);
            if (!outcome.ok) stop = true;
        }
        if (!outcome.ok) {
            run.ok = false;
            run.failedIndex = delivered;
            run.error = outcome.error;
            taken.notify_all();
            break;
        }
        deliver(delivered, std::move(outcome.point));
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++delivered;
        }
        taken.notify_all();
        if (progress) progress(delivered, total);
    }
    return run;
}

}  // namespace zantrix::sweep
