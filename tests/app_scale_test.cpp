// Structures beyond the written capacities in the precise arithmetic: the
// same structure through the dialogue, the analysis interface, a sweep and
// an import, against the independent reference raised to the same
// capacity; the convergence of a quad loop that needs them; the report the
// same whatever the thread count; and the refusal of a matrix beyond memory.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/analysis.h"
#include "app/engine.h"
#include "core/machine.h"
#include "decks/deck_import.h"
#include "decks/deck_reader.h"
#include "programs/nec/answer_writer.h"
#include "tests/program_runs.h"
#include "tests/reference/reference.h"

namespace zantrix {
namespace {

using Impedance = std::complex<double>;

// Three parallel half-wave dipoles 0.2 m apart at 299.8 MHz, 34 segments
// each (33 pulses, 99 in all), the first fed at its middle (pulse 17).
std::string arrayAnswers(bool currents) {
    std::ostringstream a;
    a << "3\n";
    for (int w = 0; w < 3; ++w) {
        const double x = 0.2 * w;
        a << "34\n" << x << " 0 -0.25\n0\n" << x << " 0 0.25\n0\n0.002\n";
    }
    a << "N\n299.8\n1\nA\n1\n17 1 0\n"
      << (currents ? "Y\nY\n0 30 7\n0 0 1\n" : "N\nN\n") << "0\nN\nN\nN\n";
    return a.str();
}

// The same array as a deck: 33 segments a dipole, fed at segment 17, whose
// centre the import puts on a pulse point (32 segments for the fed dipole).
const char* kArrayDeck =
    "CM three parallel dipoles\nCE\n"
    "GW 1 33 0 0 -0.25 0 0 0.25 0.002\n"
    "GW 2 33 0.2 0 -0.25 0.2 0 0.25 0.002\n"
    "GW 3 33 0.4 0 -0.25 0.4 0 0.25 0.002\n"
    "GE 0\nFR 0 1 0 0 299.8 0\nEX 0 1 17 0 1 0\nEN\n";

// The input impedance of the first source of a pass, by the reference's
// own steps (single precision, the written inversion).
Impedance referenceImpedance(const Model& in) {
    auto r = std::make_unique<crossref::RefModel>();
    crossref::startUp(*r);
    int16_t w = 0;
    for (const ModelWire& s : in.wires) {
        ++w;
        const auto f = [](double v) { return static_cast<float>(v); };
        crossref::Wire wire{static_cast<int16_t>(s.segments),
                            f(s.endOne.x),
                            f(s.endOne.y),
                            f(s.endOne.z),
                            f(s.endTwo.x),
                            f(s.endTwo.y),
                            f(s.endTwo.z),
                            f(s.radius),
                            static_cast<int16_t>(connectionOf(s.joinOne, 1, w)),
                            static_cast<int16_t>(connectionOf(s.joinTwo, 2, w))};
        crossref::segment(*r, w, wire);
    }
    crossref::completePulseTable(*r);
    crossref::control(*r, static_cast<float>(in.frequenciesMhz.front()),
                      in.environment.kind == Environment::Kind::PerfectGround ? 2 : 1);
    std::vector<crossref::Source> sources;
    for (const VoltageSource& s : in.sources)
        sources.push_back({static_cast<int16_t>(s.site.pulse), static_cast<float>(s.magnitude),
                           static_cast<float>(s.phaseDegrees)});
    crossref::voltageSources(*r, sources);
    crossref::loads(*r, {});
    crossref::assemble(*r);
    crossref::addLoadsToDiagonal(*r);
    EXPECT_TRUE(crossref::invert(*r));
    crossref::currents(*r);
    const std::vector<crossref::SourceRow> rows = crossref::sourceData(*r);
    return Impedance(rows.at(0).impedance.re, rows.at(0).impedance.im);
}

// The impedance of the first Source Data block of a report.
Impedance reportImpedance(const std::string& report) {
    static const std::regex line(
        R"(Impedance =\s*(-?[0-9]*\.[0-9]+) \+j\s*(-?[0-9]*\.[0-9]+) ohms)");
    std::smatch m;
    if (!std::regex_search(report, m, line)) return Impedance(NAN, NAN);
    return Impedance(std::stod(m[1]), std::stod(m[2]));
}

Model readPrecise(const std::string& answers) {
    const ModelOrError read = readAnswerFile(answers, Arithmetic::Precise);
    EXPECT_TRUE(read.ok) << read.error;
    return read.model;
}

// A model of the wires as the dialogue types them, at one frequency, fed at
// `pulse` by 1 volt, without the current table.
Model typedModel(const std::vector<WireSpec>& wires, float frequencyMhz, int pulse) {
    Model m;
    for (size_t k = 0; k < wires.size(); ++k) {
        const WireSpec& w = wires[k];
        const int number = static_cast<int>(k) + 1;
        ModelWire wire;
        wire.segments = w.segments;
        wire.endOne = {w.endOne[0], w.endOne[1], w.endOne[2]};
        wire.endTwo = {w.endTwo[0], w.endTwo[1], w.endTwo[2]};
        wire.joinOne = joinOfConnection(w.endOneConnection, 1, number);
        wire.joinTwo = joinOfConnection(w.endTwoConnection, 2, number);
        wire.radius = w.radius;
        m.wires.push_back(wire);
    }
    m.frequenciesMhz = {frequencyMhz};
    m.sources = {polarSource(Site::atPulse(pulse), 1.0, 0.0)};
    m.options.printCurrents = false;
    return m;
}

Model withThreads(Model m, int threads, double memoryBytes = 0) {
    m.options.threads = threads;
    m.options.memoryBytes = memoryBytes;
    return m;
}

// Within max(tolerance ohms, fraction of |expected|).
void expectNear(Impedance got, Impedance expected, double ohms, double fraction,
                const std::string& what) {
    const double bound = std::fmax(ohms, fraction * std::abs(expected));
    EXPECT_LE(std::abs(got - expected), bound)
        << what << ": " << got << " against " << expected << " (bound " << bound << " ohms)";
}

TEST(Scale, BeyondTheWrittenCapacityEveryPathAgreesWithTheReference) {
    // The precise arithmetic against the reference's single precision on the
    // same structure: they differ by the single-precision round-off of 99
    // pulses, measured at 0.08 to 0.09 ohm here (81.37 + j85.97 against
    // 81.42 + j86.03); the bound, max(1 ohm, 1 %), is half the health
    // check's and leaves room for the precise arithmetic's own rules.
    const std::string answers = arrayAnswers(false);
    const Model typed = readPrecise(answers);
    ASSERT_EQ(typed.wires.size(), 3u);
    ASSERT_EQ(pulsesOf(typed), 99);
    const Impedance reference = referenceImpedance(typed);

    // The default arithmetic refuses the structure as it always has.
    EXPECT_FALSE(readAnswerFile(answers, Arithmetic::Written).ok);

    // The dialogue.
    const testing::ProgramRun run = testing::runBinary(answers, "--precise --threads 2");
    EXPECT_EQ(run.status, 0) << run.console;
    expectNear(reportImpedance(run.report), reference, 1.0, 0.01, "dialogue");

    // The interface.
    const AnalysisResult result = analyse(withThreads(typed, 2), Arithmetic::Precise);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_FALSE(result.sources.empty());
    const Impedance viaInterface(result.sources[0].impedanceRe, result.sources[0].impedanceIm);
    expectNear(viaInterface, reference, 1.0, 0.01, "interface");
    // The report prints the interface's value to its four decimals.
    EXPECT_LE(std::abs(viaInterface - reportImpedance(run.report)), 0.00006);

    // A sweep of the one frequency.
    const std::string folder = testing::makeWorkFolder();
    {
        std::ofstream f(folder + "/array.in", std::ios::binary);
        f << answers;
    }
    const std::string sweep = "cd '" + folder + "' && '" + ZANTRIX_SWEEP_BINARY +
                              "' array.in --mhz 299.8:299.8:1 --precise -o s > sweep.txt 2>&1";
    ASSERT_EQ(std::system(sweep.c_str()), 0) << testing::readWholeFile(folder + "/sweep.txt");
    std::istringstream csv(testing::readWholeFile(folder + "/s.csv"));
    std::string header, row;
    std::getline(csv, header);
    std::getline(csv, row);
    double f = 0, r = 0, x = 0;
    ASSERT_EQ(std::sscanf(row.c_str(), "%lf,%lf,%lf", &f, &r, &x), 3) << row;
    expectNear(Impedance(r, x), reference, 1.0, 0.01, "sweep");
    EXPECT_LE(std::abs(Impedance(r, x) - viaInterface), 1e-5);  // the CSV's 9 digits

    // An import of the same array as a deck: segmented as written, fed on
    // its pulse, and said to need the precise arithmetic.
    const nec::Import imported = nec::importDeck(nec::readDeck(kArrayDeck).deck);
    ASSERT_EQ(imported.error, "");
    const std::string importedAnswers = nec::writeAnswers(imported.answers);
    EXPECT_NE(importedAnswers.find("--precise"), std::string::npos);
    const Model fromDeck = readPrecise(importedAnswers);
    ASSERT_GT(pulsesOf(fromDeck), 72);
    const testing::ProgramRun importedRun = testing::runBinary(importedAnswers, "--precise");
    EXPECT_EQ(importedRun.status, 0) << importedRun.console;
    expectNear(reportImpedance(importedRun.report), referenceImpedance(fromDeck), 1.0, 0.01,
               "import");
}

// A square loop of four sides of 0.54 m, 1 mm wire, at 145 MHz, fed at the
// middle of its first side.
std::vector<WireSpec> quadLoopWires(int16_t segmentsASide) {
    const float h = 0.27f;
    return {{segmentsASide, {-h, 0, -h}, 0, {h, 0, -h}, 0, 0.001f},
            {segmentsASide, {h, 0, -h}, 1, {h, 0, h}, 0, 0.001f},
            {segmentsASide, {h, 0, h}, 2, {-h, 0, h}, 0, 0.001f},
            {segmentsASide, {-h, 0, h}, 3, {-h, 0, -h}, 1, 0.001f}};
}

Model quadLoop(int16_t segmentsASide) {
    return typedModel(quadLoopWires(segmentsASide), 145.0f, segmentsASide / 2);
}

TEST(Scale, QuadLoopConvergesAsTheMethodDoesBeyondSeventyTwoPulses) {
    // The precise arithmetic's method on an independent copy with the
    // capacity raised: 113.91 - j87.92 ohms at 10 segments a side,
    // 115.33 - j76.01 at 18 (the most the written capacity holds), 116.01 -
    // j68.96 at 40 (160 pulses). nec2c gives 116.36 - j65.39 at 80 a side,
    // the physical answer the method approaches.
    const struct {
        int16_t segments;
        Impedance expected;
    } cases[] = {{10, {113.91, -87.92}}, {18, {115.33, -76.01}}, {40, {116.01, -68.96}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segments);
        const AnalysisResult r = analyse(withThreads(quadLoop(c.segments), 3), Arithmetic::Precise);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_FALSE(r.sources.empty());
        expectNear(Impedance(r.sources[0].impedanceRe, r.sources[0].impedanceIm), c.expected, 0.5,
                   0.01, "quad loop");
    }
}

// The records of a report without its time stamps, which follow the clock.
std::string withoutTimes(const std::string& report) {
    static const std::regex stamps(R"((Date|Start Time|End Time) = [^\r\n]*)");
    return std::regex_replace(report, stamps, "$1 =");
}

TEST(Scale, TheReportIsTheSameForOneSomeAndAllThreads) {
    // The quad loop at 80 segments a side (320 pulses), with currents and a
    // pattern: the fill gives the same bits on any thread count, and the
    // library's factorisation, whose last bits do depend on it, stays far
    // below the printed digits.
    std::ostringstream a;
    a << "4\n";
    for (const WireSpec& w : quadLoopWires(80))
        a << w.segments << "\n"
          << w.endOne[0] << " " << w.endOne[1] << " " << w.endOne[2] << "\n"
          << w.endOneConnection << "\n"
          << w.endTwo[0] << " " << w.endTwo[1] << " " << w.endTwo[2] << "\n"
          << w.endTwoConnection << "\n0.001\n";
    a << "N\n145\n1\nA\n1\n40 1 0\nY\nY\n0 10 19\n0 0 1\n0\nN\nN\nN\n";
    const std::string all = std::to_string(processorCount());
    std::string first;
    for (const std::string threads : {"1", "3", all.c_str()}) {
        SCOPED_TRACE(threads);
        const testing::ProgramRun run =
            testing::runBinary(a.str(), "--precise --threads " + threads);
        ASSERT_EQ(run.status, 0) << run.console;
        ASSERT_NE(run.report.find("   320"), std::string::npos);
        if (first.empty()) {
            first = withoutTimes(run.report);
        } else {
            EXPECT_EQ(withoutTimes(run.report), first);
        }
    }
}

// The answers of the quad loop with `segments` a side, fed at `feed`.
std::string quadAnswers(int16_t segments, const std::string& excitation) {
    std::ostringstream a;
    a << "4\n";
    for (const WireSpec& w : quadLoopWires(segments))
        a << w.segments << "\n"
          << w.endOne[0] << " " << w.endOne[1] << " " << w.endOne[2] << "\n"
          << w.endOneConnection << "\n"
          << w.endTwo[0] << " " << w.endTwo[1] << " " << w.endTwo[2] << "\n"
          << w.endTwoConnection << "\n0.001\n";
    a << "N\n145\n1\n" << excitation << "N\nN\n0\nN\n";
    return a.str();
}

TEST(Scale, ChangeExcitationSolvesFromTheSameFactors) {
    // 160 pulses: the library's factors. The second pass, a source on the
    // second side, prints what a run with only that source prints.
    const std::string first = "A\n1\n20 1 0\n";
    const std::string second = "A\n1\n59 2 30\n";
    std::string changed = quadAnswers(40, first);
    changed += "Y\n" + second + "N\nN\nN\nN\nN\n";
    const testing::ProgramRun both = testing::runBinary(changed, "--precise");
    const testing::ProgramRun alone =
        testing::runBinary(quadAnswers(40, second) + "N\nN\n", "--precise");
    ASSERT_EQ(both.status, 0) << both.console;
    ASSERT_EQ(alone.status, 0) << alone.console;
    const size_t secondPass = both.report.rfind("Source Data");
    ASSERT_NE(secondPass, std::string::npos);
    const Impedance again = reportImpedance(both.report.substr(secondPass));
    EXPECT_EQ(again, reportImpedance(alone.report));
    EXPECT_NE(again, reportImpedance(both.report));
}

TEST(Scale, AMatrixBeyondMemoryIsRefusedWithWhatItNeedsAndAskedAgain) {
    // 1 MiB holds the matrix of 256 pulses (16 bytes an entry): a wire of
    // 300 segments (299 pulses) is refused, one of 200 taken.
    const std::string answers =
        "1\n300\n200\n0 0 -0.25\n0\n0 0 0.25\n0\n0.001\nN\n299.8\n1\nA\n1\n100 1 0\nN\nN\n0\n"
        "N\nN\nN\n";
    const std::string refusal =
        "Refused: wire 1 may have at most 257 segments: the structure holds at most 256 pulses "
        "(the matrix of 299 pulses needs 1.36 MiB, the memory is 1 MiB)";
    // Answers piped from a file: the refusal ends the run, since the answers
    // after it were written for the questions that follow.
    const testing::ProgramRun piped = testing::runBinary(answers, "--precise --memory 1");
    EXPECT_EQ(piped.status, kRunErrorStatus) << piped.console;
    EXPECT_NE(piped.console.find(refusal), std::string::npos) << piped.console;

    // Typed answers: the question is asked again and the smaller wire taken.
    const testing::ProgramRun typed = testing::runInProcessWith(answers, [](RunSettings& s) {
        s.arithmetic = Arithmetic::Precise;
        s.memoryBytes = 1024.0 * 1024.0;
    });
    EXPECT_EQ(typed.status, 0) << typed.console;
    EXPECT_NE(typed.console.find(refusal), std::string::npos) << typed.console;
    EXPECT_EQ(testing::countOf(typed.console, "Number of segments ?"), 2u);
    EXPECT_TRUE(std::isfinite(reportImpedance(typed.report).real())) << typed.report;

    // The interface refuses the same structure with the same words.
    const Model in = typedModel({{300, {0, 0, -0.25f}, 0, {0, 0, 0.25f}, 0, 0.001f}}, 299.8f, 150);
    const AnalysisResult refused =
        analyse(withThreads(in, 1, 1024.0 * 1024.0), Arithmetic::Precise);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("needs 1.36 MiB, the memory is 1 MiB"), std::string::npos)
        << refused.error;
}

}  // namespace
}  // namespace zantrix
