#pragma once
// Runs the frequencies of a sweep on a number of threads and hands the
// points back one by one in frequency order, on the calling thread.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "programs/sweep/sweep_point.h"

namespace zantrix::sweep {

struct PointOutcome {
    bool ok = false;
    SweepPoint point;
    std::string error;  // why the frequency could not be computed
};

// Computes one frequency. Called from several threads at once, so it must
// keep its model to itself.
using EvaluatePoint = std::function<PointOutcome(float frequencyMhz)>;
// Takes the points in frequency order, index by index, on the calling
// thread.
using DeliverPoint = std::function<void(size_t index, SweepPoint&& point)>;
// Told after each delivered point how many of the total are done.
using ReportProgress = std::function<void(size_t done, size_t total)>;

struct SweepRun {
    bool ok = false;
    size_t failedIndex = 0;  // the lowest frequency that failed
    std::string error;
};

// Evaluates every frequency on `jobs` threads (at least one). The threads
// take the frequencies in order and run at most a few points ahead of the
// delivery, so the points waiting to be delivered stay bounded by the
// number of jobs. When a frequency fails, no further frequency is started;
// the points below it are still delivered and the run reports the lowest
// failing frequency, whatever the number of jobs.
SweepRun runSweep(const std::vector<float>& frequenciesMhz, unsigned jobs,
                  const EvaluatePoint& evaluate, const DeliverPoint& deliver,
                  const ReportProgress& progress);

// The points a thread may run ahead of the delivery, per job.
constexpr size_t kLeadPerJob = 4;

}  // namespace zantrix::sweep
