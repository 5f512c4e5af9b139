// Speed of zantrix-sweep: the 201 frequencies (200 to 400 MHz by 1) of the
// 72-pulse monopole over perfect ground, bench/monopole72.in, with its
// 364-direction pattern at every frequency, written to CSV, s1p and SVG in a
// temporary folder; on one thread and on every processor. One point alone
// (one analysis with its pattern) shows the cost the threads share out. The
// peak memory of whole runs is measured by bench/compare.sh.
//
// Run: cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZANTRIX_BENCH=ON
//      cmake --build build -j4 && build/bench/zantrix_sweep_bench

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/frequency_grid.h"
#include "programs/sweep/analysis_points.h"
#include "programs/sweep/sweep_command.h"

namespace zantrix::sweep {
namespace {

const SweepModel& monopole() {
    static const SweepModel model = [] {
        std::ifstream in(std::string(ZANTRIX_SOURCE_DIR) + "/bench/monopole72.in");
        std::ostringstream text;
        text << in.rdbuf();
        return readSweepModel(text.str());
    }();
    return model;
}

void BM_OnePoint(benchmark::State& state) {
    const SweepModel& model = monopole();
    if (!model.ok) return state.SkipWithError(model.error.c_str());
    for (auto _ : state) {
        PointOutcome o = analysePoint(model.input, 299.8f, Arithmetic::Default);
        benchmark::DoNotOptimize(o);
    }
}
BENCHMARK(BM_OnePoint)->Unit(benchmark::kMillisecond);

void BM_Sweep201(benchmark::State& state) {
    const SweepModel& model = monopole();
    if (!model.ok) return state.SkipWithError(model.error.c_str());
    SweepOptions options;
    options.answersPath = "monopole72.in";
    options.frequenciesMhz = makeFrequencyGrid("200:400:1").frequenciesMhz;
    options.jobs = static_cast<unsigned>(state.range(0));
    std::string folder = "/tmp/zantrix-sweep-bench-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) return state.SkipWithError("no temporary folder");
    options.prefix = folder + "/monopole72";
    for (auto _ : state) {
        std::ostringstream out, err;
        const int status = runSweepFiles(
            options, model.layout,
            [&](float f) { return analysePoint(model.input, f, Arithmetic::Default); }, out, err,
            false);
        if (status != kStatusDone) state.SkipWithError(err.str().c_str());
    }
    for (const char* ext : {".csv", ".s1p", ".svg"}) std::remove((options.prefix + ext).c_str());
    rmdir(folder.c_str());
}
BENCHMARK(BM_Sweep201)
    ->Arg(1)
    ->Arg(static_cast<int>(std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zantrix::sweep

BENCHMARK_MAIN();
