// Speed of the phases of an analysis: assembly, inversion, currents, a
// 361-direction pattern and its far fields alone, for structures of 8, 16,
// 32 and 72 pulses in free space and over ground, and the whole program on
// bench/ground72.in (the 72-pulse structure over ground with its
// 361-direction pattern), and the writing of OUTPUT with the records kept
// complete in the file at every wait.
//
// Run: cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZANTRIX_BENCH=ON
//      cmake --build build-bench && build-bench/bench/zantrix_bench

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/driver.h"
#include "app/health.h"
#include "app/precise_model.h"
#include "farfield/far_field.h"
#include "farfield/pattern.h"
#include "matrix/assembly.h"
#include "solution/inversion_kernels.h"
#include "solution/linear_solver.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

// Parallel vertical wires 0.2 m apart, all free at both ends; over ground
// they stand 0.1 m above it (the structure of bench/ground72.in). The
// pattern has 361 directions: zenith 0 to 180 degrees by 0.5 in free space,
// 0 to 90 by 0.25 over ground, azimuth 0. The pulse counts are 8 (1 wire x 9 segments),
// 16 (2 x 9), 32 (4 x 9) and 72 (8 x 10): several wires, so that few
// matrix entries are copies.
std::unique_ptr<ModelState> structure(int pulses, int16_t environment) {
    int wireCount = pulses == 72 ? 8 : pulses / 8;
    int16_t segments = pulses == 72 ? 10 : 9;
    auto model = testing::freshModel();
    std::vector<testing::TypedWire> wires;
    const float base = environment == 2 ? 0.1f : -0.25f;
    for (int w = 0; w < wireCount; ++w) {
        const float x = 0.2f * static_cast<float>(w);
        wires.push_back(
            testing::TypedWire{segments, {x, 0.0f, base}, {x, 0.0f, base + 0.5f}, 0.001f, 0, 0});
    }
    testing::buildGeometry(*model, wires);
    testing::setControl(*model, 299.8f, environment);
    model->problemKind = 'A';
    model->sourceCount = 1;
    model->sourcePulse(1) = static_cast<int16_t>((segments - 1) / 2 + 1);
    model->sourceVoltage(1) = Complex{1.0f, 0.0f};
    model->zenithStart = 0.0f;
    model->zenithStep = environment == 2 ? 0.25f : 0.5f;
    model->zenithCount = 361;
    model->azimuthStart = 0.0f;
    model->azimuthStep = 0.0f;
    model->azimuthCount = 1;
    model->patternAnswer = 'Y';
    model->inputPower = 0.01f;
    return model;
}

void Assembly(benchmark::State& state) {
    auto model = structure(static_cast<int>(state.range(0)), static_cast<int16_t>(state.range(1)));
    for (auto _ : state) {
        assembleMatrix(*model);
        benchmark::DoNotOptimize(model->impedanceMatrix.re(1, 1));
    }
}

// The inversion works in place: each iteration restores the assembled
// matrix untimed. The clock is read by hand, since pausing the benchmark's
// own timer costs more than a small inversion.
void Inversion(benchmark::State& state) {
    auto model = structure(static_cast<int>(state.range(0)), static_cast<int16_t>(state.range(1)));
    assembleMatrix(*model);
    const ImpedanceMatrix assembled = model->impedanceMatrix;
    for (auto _ : state) {
        model->impedanceMatrix = assembled;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(invertMatrix(*model));
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    // How often the vector kernels left an entry or a pivot search to the
    // extended-precision path, on one more inversion of the same matrix.
    model->impedanceMatrix = assembled;
    InversionCounts counts;
    invertMatrixWith(*model, widestKernel(), &counts);
    state.counters["entries"] = static_cast<double>(counts.eliminatedEntries);
    state.counters["extendedEntries"] = static_cast<double>(counts.extendedEntries);
    state.counters["searches"] = static_cast<double>(counts.pivotSearches);
    state.counters["extendedSearches"] = static_cast<double>(counts.extendedSearches);
}

void Currents(benchmark::State& state) {
    auto model = structure(static_cast<int>(state.range(0)), static_cast<int16_t>(state.range(1)));
    assembleMatrix(*model);
    invertMatrix(*model);
    for (auto _ : state) {
        computeCurrents(*model);
        benchmark::DoNotOptimize(model->pulseCurrent(1).re);
    }
}

void Pattern361(benchmark::State& state) {
    auto model = structure(static_cast<int>(state.range(0)), static_cast<int16_t>(state.range(1)));
    assembleMatrix(*model);
    invertMatrix(*model);
    computeCurrents(*model);
    for (auto _ : state) {
        testing::DialogueHarness harness;
        writePattern(*model, harness.dialogue);
        benchmark::DoNotOptimize(harness.reportText().size());
    }
}

// The far fields of the pattern's 361 directions alone, without the rows:
// the plan made once, the directions evaluated as writePattern does.
void FarField361(benchmark::State& state) {
    auto model = structure(static_cast<int>(state.range(0)), static_cast<int16_t>(state.range(1)));
    assembleMatrix(*model);
    invertMatrix(*model);
    computeCurrents(*model);
    std::vector<float> theta, phi;
    float t = model->zenithStart;
    for (int i = 0; i < model->zenithCount; ++i) {
        theta.push_back(t);
        phi.push_back(model->azimuthStart);
        t = S(X(t) + X(model->zenithStep));
    }
    std::vector<FarField> fields(theta.size());
    for (auto _ : state) {
        const FarFieldPlan plan(*model);
        farFieldsAt(plan, theta.data(), phi.data(), static_cast<int>(theta.size()), fields.data());
        benchmark::DoNotOptimize(fields.data());
    }
}

// The model of the precise arithmetic for a structure, loads and excitation
// included.
std::unique_ptr<PreciseModelState> preciseStructure(const ModelState& typed) {
    auto precise = std::make_unique<PreciseModelState>();
    makePreciseStructure(typed, *precise);
    makePreciseExcitation(typed, *precise);
    makePreciseOutputOptions(typed, *precise);
    precise->inputPower = 0.01;
    return precise;
}

// The structures' typed source: the benchmark's model sets the voltage
// itself, the precise model takes the typed magnitude and phase.
std::unique_ptr<ModelState> typedStructure(int pulses, int16_t environment) {
    auto model = structure(pulses, environment);
    model->sourceMagnitude(1) = 1.0f;
    model->sourcePhase(1) = 0.0f;
    return model;
}

void PreciseAssembly(benchmark::State& state) {
    auto typed =
        typedStructure(static_cast<int>(state.range(0)), static_cast<int16_t>(state.range(1)));
    auto precise = preciseStructure(*typed);
    for (auto _ : state) {
        assembleMatrix(*precise);
        benchmark::DoNotOptimize(precise->impedanceMatrix.re(1, 1));
    }
}

void PreciseInversion(benchmark::State& state) {
    auto typed =
        typedStructure(static_cast<int>(state.range(0)), static_cast<int16_t>(state.range(1)));
    auto precise = preciseStructure(*typed);
    assembleMatrix(*precise);
    const BasicImpedanceMatrix<double> assembled = precise->impedanceMatrix;
    for (auto _ : state) {
        precise->impedanceMatrix = assembled;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(factorMatrix(*precise));
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void PrecisePattern361(benchmark::State& state) {
    auto typed =
        typedStructure(static_cast<int>(state.range(0)), static_cast<int16_t>(state.range(1)));
    auto precise = preciseStructure(*typed);
    assembleMatrix(*precise);
    factorMatrix(*precise);
    computeCurrents(*precise);
    for (auto _ : state) {
        testing::DialogueHarness harness;
        writePattern(*precise, harness.dialogue);
        benchmark::DoNotOptimize(harness.reportText().size());
    }
}

// What the health check adds to a solution of the default arithmetic: the
// precise model made, assembled, loaded, inverted and driven, and the
// comparison.
void HealthCheck(benchmark::State& state) {
    auto typed =
        typedStructure(static_cast<int>(state.range(0)), static_cast<int16_t>(state.range(1)));
    assembleMatrix(*typed);
    invertMatrix(*typed);
    computeCurrents(*typed);
    auto shadow = std::make_unique<PreciseModelState>();
    for (auto _ : state) {
        makePreciseStructure(*typed, *shadow);
        assembleMatrix(*shadow);
        addLoads(*shadow);
        factorMatrix(*shadow);
        makePreciseExcitation(*typed, *shadow);
        computeCurrents(*shadow);
        benchmark::DoNotOptimize(judgeHealth(*typed, *shadow).sound);
    }
}

// The whole program on bench/ground72.in, in the arithmetic of the
// argument (0 default, with its health check; 1 precise).
void WholeProgram(benchmark::State& state) {
    std::ifstream f(std::string(ZANTRIX_SOURCE_DIR) + "/bench/ground72.in");
    std::stringstream answers;
    answers << f.rdbuf();
    for (auto _ : state) {
        std::istringstream in(answers.str());
        std::ostringstream console;
        RunSettings settings{in, console};
        settings.reportPath = "/tmp/zantrix-bench-OUTPUT";
        settings.arithmetic = state.range(0) == 1 ? Arithmetic::Precise : Arithmetic::Default;
        benchmark::DoNotOptimize(runProgram(settings));
    }
}

// The cost of keeping OUTPUT complete: 2000 records of 60 characters (about
// the report of the 72-pulse run with its pattern) written to a file, with
// the kept records written out every `state.range(0)` records as the answer
// reader does before each wait (0: only at the end, as a report held until
// the run ends would be).
void ReportRecords(benchmark::State& state) {
    const std::string path = "/tmp/zantrix-bench-report";
    const std::string rec = Fmt("  ").f(1.25f, 12, 4).f(-3.5f, 12, 4).f(90.0f, 12, 4).x(22).str();
    const int every = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        {
            Report report(fd, path);
            for (int k = 1; k <= 2000; ++k) {
                report.record(rec);
                if (every > 0 && k % every == 0) report.flush();
            }
            report.flush();
        }
        close(fd);
    }
    state.counters["flushes"] = every > 0 ? 2000.0 / every : 1.0;
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int64_t env : {1, 2})
        for (int64_t n : {8, 16, 32, 72}) b->Args({n, env});
    b->ArgNames({"pulses", "environment"});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Assembly)->Apply(sizes);
BENCHMARK(Inversion)->Apply(sizes)->UseManualTime();
BENCHMARK(Currents)->Apply(sizes);
BENCHMARK(Pattern361)->Apply(sizes);
BENCHMARK(FarField361)->Apply(sizes);
BENCHMARK(PreciseAssembly)->Apply(sizes);
BENCHMARK(PreciseInversion)->Apply(sizes)->UseManualTime();
BENCHMARK(PrecisePattern361)->Apply(sizes);
BENCHMARK(HealthCheck)->Apply(sizes);
BENCHMARK(WholeProgram)->Arg(0)->Arg(1)->ArgName("precise")->Unit(benchmark::kMillisecond);
BENCHMARK(ReportRecords)->Arg(0)->Arg(100)->Arg(10)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zantrix

BENCHMARK_MAIN();
