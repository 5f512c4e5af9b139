// Speed of the phases of an analysis: assembly, inversion, currents and a
// 361-direction pattern, for structures of 8, 16, 32 and 72 pulses in free
// space and over ground, and the whole program on an answer script.
//
// Run: cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZANTRIX_BENCH=ON
//      cmake --build build-bench && build-bench/bench/zantrix_bench

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "farfield/pattern.h"
#include "matrix/assembly.h"
#include "run/driver.h"
#include "solution/linear_solver.h"
#include "tests/test_support.h"

namespace zantrix {
namespace {

// Parallel vertical wires 0.2 m apart, all free at both ends; over ground
// they stand 0.1 m above it. The pulse counts are 8 (1 wire x 9 segments),
// 16 (2 x 9), 32 (4 x 9) and 72 (8 x 10): several wires, so that few
// matrix entries are copies.
std::unique_ptr<ModelState> structure(int pulses, int16_t environment) {
    int wires = pulses == 72 ? 8 : pulses / 8;
    int16_t segments = pulses == 72 ? 10 : 9;
    auto model = testing::freshModel();
    std::vector<testing::WireSpec> specs;
    const float base = environment == 2 ? 0.1f : -0.25f;
    for (int w = 0; w < wires; ++w) {
        const float x = 0.2f * static_cast<float>(w);
        specs.push_back(testing::WireSpec{segments, {x, 0.0f, base}, {x, 0.0f, base + 0.5f}, 0.001f, 0, 0});
    }
    testing::buildGeometry(*model, specs);
    testing::setControl(*model, 299.8f, environment);
    model->problemKind = 'A';
    model->sourceCount = 1;
    model->sourcePulse(1) = static_cast<int16_t>((segments - 1) / 2 + 1);
    model->sourceVoltage(1) = Complex{1.0f, 0.0f};
    model->zenithStart = 0.0f;
    model->zenithStep = 1.0f;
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

void Inversion(benchmark::State& state) {
    auto model = structure(static_cast<int>(state.range(0)), static_cast<int16_t>(state.range(1)));
    assembleMatrix(*model);
    auto assembled = std::make_unique<ModelState>(*model);
    for (auto _ : state) {
        state.PauseTiming();
        model->impedanceMatrix = assembled->impedanceMatrix;
        state.ResumeTiming();
        benchmark::DoNotOptimize(invertMatrix(*model));
    }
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

void WholeProgram(benchmark::State& state) {
    std::ifstream f(std::string(ZANTRIX_SOURCE_DIR) + "/examples/beam.in");
    std::stringstream answers;
    answers << f.rdbuf();
    for (auto _ : state) {
        std::istringstream in(answers.str());
        std::ostringstream console;
        RunSettings settings{in, console};
        settings.reportPath = "/tmp/zantrix-bench-OUTPUT";
        benchmark::DoNotOptimize(runProgram(settings));
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int64_t env : {1, 2})
        for (int64_t n : {8, 16, 32, 72}) b->Args({n, env});
    b->ArgNames({"pulses", "environment"});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Assembly)->Apply(sizes);
BENCHMARK(Inversion)->Apply(sizes);
BENCHMARK(Currents)->Apply(sizes);
BENCHMARK(Pattern361)->Apply(sizes);
BENCHMARK(WholeProgram)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zantrix

BENCHMARK_MAIN();
