// The two arithmetics of a run and the health check of the default one, on
// whole runs: the 40 m dipole that single precision fails far from the
// origin or with many segments, the examples, a scatterer of thin wire and
// a source whose results overflow single precision.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/options.h"
#include "tests/program_runs.h"

namespace zantrix {
namespace {

// The 40 m dipole: 20.6 m of 1 mm wire from z = base, fed at its centre
// pulse with 1 V, at 7.1 MHz in free space, no current table or pattern.
std::string dipoleAnswers(int segments, const std::string& zFrom, const std::string& zTo) {
    std::ostringstream a;
    a << "1\n"
      << segments << "\n0 0 " << zFrom << "\n0\n0 0 " << zTo << "\n0\n0.001\nN\n"
      << "7.1\n1\nA\n1\n"
      << segments / 2 << " 1 0\nN\nN\n0\nN\nN\nN\n";
    return a.str();
}

struct Impedance {
    double re = 0.0;
    double im = 0.0;
};

// The first "Impedance =" line of a report.
Impedance impedanceOf(const std::string& report) {
    const size_t at = report.find("Impedance =");
    Impedance z;
    if (at == std::string::npos) {
        ADD_FAILURE() << "no impedance in the report";
        return z;
    }
    double re = 0.0, im = 0.0;
    if (std::sscanf(report.c_str() + at, "Impedance = %lf +j %lf", &re, &im) != 2)
        ADD_FAILURE() << "unreadable impedance line";
    z.re = re;
    z.im = im;
    return z;
}

testing::ProgramRun run(const std::string& answers, Arithmetic arithmetic) {
    return testing::runInProcess(answers, testing::fixedClock(), arithmetic);
}

TEST(PreciseArithmetic, DipoleGivesTheSameImpedanceWhereverItSits) {
    const Impedance atOrigin =
        impedanceOf(run(dipoleAnswers(20, "-10.3", "10.3"), Arithmetic::Precise).report);
    const Impedance moved =
        impedanceOf(run(dipoleAnswers(20, "39.7", "60.3"), Arithmetic::Precise).report);
    EXPECT_NEAR(moved.re, atOrigin.re, 0.01);
    EXPECT_NEAR(moved.im, atOrigin.im, 0.01);
    // A resonant half-wave dipole: some 72 ohms, a few ohms inductive (nec2c
    // gives 72.70 + j4.29 at 21 segments).
    EXPECT_NEAR(atOrigin.re, 72.04, 0.5);
    EXPECT_NEAR(atOrigin.im, 1.32, 0.5);
}

// The health warning of a run: one line, on the console and in OUTPUT,
// naming the pulse, both values and what to do.
void expectImpedanceWarning(const testing::ProgramRun& run, const Impedance& z,
                            const Impedance& zp) {
    EXPECT_EQ(testing::countOf(run.console, "\nWarning: "), 1u);
    EXPECT_EQ(testing::countOf(run.report, "\r\n Warning: "), 1u);
    const size_t at = run.console.find("Warning: ");
    ASSERT_NE(at, std::string::npos);
    const std::string line = run.console.substr(at, run.console.find('\n', at) - at);
    EXPECT_NE(line.find("pulse 10 "), std::string::npos) << line;
    char single[32], precise[32];
    std::snprintf(single, sizeof single, "%.4f %sj %.4f ohms", z.re, z.im < 0 ? "-" : "+",
                  std::fabs(z.im));
    std::snprintf(precise, sizeof precise, "%.4f %sj %.4f ohms", zp.re, zp.im < 0 ? "-" : "+",
                  std::fabs(zp.im));
    EXPECT_NE(line.find(single), std::string::npos) << line;
    EXPECT_NE(line.find(precise), std::string::npos) << line;
    EXPECT_NE(line.find("--precise"), std::string::npos) << line;
}

TEST(DefaultArithmetic, DipoleOfThickWireIsSoundAndOfThinWireOrFarFromTheOriginWarns) {
    // The 40 m dipole of 1 cm wire (segments of 100 radii): the written
    // quadrature and single precision agree with the precise arithmetic to
    // well inside the check's bound, and the run is silent.
    auto thick = dipoleAnswers(20, "-10.3", "10.3");
    thick.replace(thick.find("0.001\n"), 6, "0.01\n");
    const testing::ProgramRun sound = run(thick, Arithmetic::Default);
    const Impedance z = impedanceOf(sound.report);
    const Impedance zp = impedanceOf(run(thick, Arithmetic::Precise).report);
    EXPECT_NEAR(z.re, zp.re, 0.5);
    EXPECT_NEAR(z.im, zp.im, 0.5);
    EXPECT_EQ(sound.console.find("Warning:"), std::string::npos);

    // In 1 mm wire (segments of 1,030 radii) the written 8-point rule misses
    // the radius: 73.14 + j8.10 ohms against 72.04 + j1.32 (nec2c: 72.70 +
    // j4.29 at 21 segments). The run warns.
    const testing::ProgramRun thin = run(dipoleAnswers(20, "-10.3", "10.3"), Arithmetic::Default);
    const Impedance zt = impedanceOf(thin.report);
    const Impedance ztp =
        impedanceOf(run(dipoleAnswers(20, "-10.3", "10.3"), Arithmetic::Precise).report);
    EXPECT_GT(std::hypot(zt.re - ztp.re, zt.im - ztp.im), 5.0);
    expectImpedanceWarning(thin, zt, ztp);

    // 50 m up, single precision's stored midpoints add some 4 ohms more.
    const testing::ProgramRun moved = run(dipoleAnswers(20, "39.7", "60.3"), Arithmetic::Default);
    const Impedance zm = impedanceOf(moved.report);
    const Impedance zmp =
        impedanceOf(run(dipoleAnswers(20, "39.7", "60.3"), Arithmetic::Precise).report);
    EXPECT_GT(std::hypot(zm.re - zt.re, zm.im - zt.im), 1.0);
    expectImpedanceWarning(moved, zm, zmp);
}

TEST(PreciseArithmetic, ReactanceConvergesWithTheSegmentCount) {
    // The reactance of the dipole rises steadily as the segments shorten,
    // toward nec2c's 4.29 ohms at 21 segments and 4.65 at 71, each step of
    // ten segments by less than the one before; in single precision it
    // wanders by tens of ohms over the same counts.
    std::vector<double> reactance;
    for (int segments : {20, 30, 40, 50, 60, 70}) {
        reactance.push_back(
            impedanceOf(run(dipoleAnswers(segments, "-10.3", "10.3"), Arithmetic::Precise).report)
                .im);
    }
    for (size_t i = 1; i < reactance.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(reactance[i], reactance[i - 1]);
        if (i >= 2) {
            EXPECT_LT(reactance[i] - reactance[i - 1], reactance[i - 1] - reactance[i - 2]);
        }
    }
}

TEST(PreciseArithmetic, ThinAndCloseWiresKeepTheirRadiusAndSpacing) {
    // With the static part of close intervals integrated exactly, a thinner
    // wire is more capacitive (some -21 ohms per decade of radius) and close
    // wires couple as they should; by the 8-point rule alone the dipole
    // stayed at 67.58 - j25.04 ohms below 0.1 mm and the 5 mm pair gave
    // 117.44 - j181.52. The nec2c figures are the physical reference, not
    // asserted: the pulse basis explains the rest of the difference.
    struct Case {
        const char* name;
        std::string answers;
        Impedance want;
    };
    // The 20 m dipole: 10.08 m at 14.15 MHz in free space, fed at its centre.
    auto dipole = [](int segments, const char* radius) {
        std::ostringstream a;
        a << "1\n"
          << segments << "\n0 0 -5.04\n0\n0 0 5.04\n0\n"
          << radius << "\nN\n14.15\n1\nA\n1\n"
          << segments / 2 << " 1 0\nN\nN\n0\nN\nN\nN\n";
        return a.str();
    };
    // Two parallel dipoles of 4.8 m in 1 mm wire at 29.98 MHz, 20 segments
    // each, the first fed at its centre.
    auto pair = [](const char* spacing) {
        return std::string("2\n20\n0 0 -2.4\n0\n0 0 2.4\n0\n0.001\n20\n") + spacing +
               " 0 -2.4\n0\n" + spacing +
               " 0 2.4\n0\n0.001\nN\n29.98\n1\nA\n1\n10 1 0\nN\nN\n0\nN\nN\nN\n";
    };
    const Case cases[] = {
        {"1 mm, 20 segments (nec2c, 21: 67.95 - j29.01)", dipole(20, "0.001"), {67.05, -32.18}},
        {"0.1 mm, 20 segments (nec2c, 21: 66.79 - j50.86)", dipole(20, "0.0001"), {66.06, -52.99}},
        {"0.01 mm, 20 segments (nec2c, 21: 66.14 - j72.36)",
         dipole(20, "0.00001"),
         {65.48, -73.75}},
        {"1 mm, 70 segments", dipole(70, "0.001"), {67.61, -30.22}},
        {"0.1 mm, 70 segments", dipole(70, "0.0001"), {66.46, -51.77}},
        {"0.01 mm, 70 segments", dipole(70, "0.00001"), {65.81, -73.12}},
        {"dipoles 5 mm apart (nec2c: 2.07 - j24.24)", pair("0.005"), {1.97, -23.59}},
        {"dipoles 2 cm apart (nec2c: 6.84 - j43.95)", pair("0.02"), {6.56, -42.71}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::ProgramRun precise = run(c.answers, Arithmetic::Precise);
        EXPECT_EQ(precise.console.find("Warning:"), std::string::npos) << precise.console;
        const Impedance z = impedanceOf(precise.report);
        const double allowed = std::fmax(0.5, 0.01 * std::hypot(c.want.re, c.want.im));
        EXPECT_LE(std::hypot(z.re - c.want.re, z.im - c.want.im), allowed) << z.re << " " << z.im;
    }
    // The default arithmetic keeps the written rule and says so: the 0.1 mm
    // dipole draws the health warning with the precise value.
    const testing::ProgramRun written = run(dipole(20, "0.0001"), Arithmetic::Default);
    EXPECT_NE(written.console.find("Warning: the input impedance at pulse 10 is "),
              std::string::npos);
    EXPECT_NE(written.console.find("65.9717 -j 52.9202 ohms in the precise arithmetic"),
              std::string::npos)
        << written.console;
}

// The words of a text, line by line, with every number replaced by '#':
// the form of a report without its values (a value may take another width,
// as -.5 and 12.5 do).
std::vector<std::string> formOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word, form;
        while (words >> word) {
            const bool number = word.find_first_not_of("0123456789.-+,") == std::string::npos &&
                                word.find_first_of("0123456789") != std::string::npos;
            form += (number ? std::string("#") : word) + " ";
        }
        lines.push_back(form);
    }
    return lines;
}

// The precise report without the lines that name the wire and segment
// point of the sources and pulses (with the blank record before the
// sources' lines), which the default report does not have; `places` counts
// the headings of those lines.
std::string withoutPulsePlaces(const std::string& report, int& places) {
    std::istringstream in(report);
    std::vector<std::string> lines;
    places = 0;
    bool inPlaces = false;
    for (std::string line; std::getline(in, line);) {
        const bool sources = line.rfind(" Sources by wire and segment point", 0) == 0;
        if (sources || line.rfind(" Pulses by wire and segment point", 0) == 0) {
            if (sources && !lines.empty()) lines.pop_back();  // its blank record
            ++places;
            inPlaces = true;
            continue;
        }
        if (inPlaces && (line.rfind("   pulse ", 0) == 0 || line.rfind("   wire ", 0) == 0))
            continue;
        inPlaces = false;
        lines.push_back(line);
    }
    std::string kept;
    for (const std::string& line : lines) kept += line + "\n";
    return kept;
}

TEST(PreciseArithmetic, WritesTheSameReportFormsAndConsole) {
    // Every pass of the changes example (pattern, excitation and control
    // changes) in both arithmetics: the same lines with the same words; only
    // the numbers may differ, and on a sound structure by little.
    const std::string answers = testing::exampleAnswers("changes.in");
    const testing::ProgramRun single = run(answers, Arithmetic::Default);
    const testing::ProgramRun precise = run(answers, Arithmetic::Precise);
    EXPECT_EQ(precise.status, 0);
    // Besides the lines naming the pulses' places: after the Source Data
    // of its three solutions and the one current table.
    int places = 0;
    EXPECT_EQ(formOf(withoutPulsePlaces(precise.report, places)), formOf(single.report));
    EXPECT_EQ(places, 4);
    // The precise dialogue alone asks for the wires' conductivity after the
    // loads; the example's next answer (Change Pattern) leaves it empty.
    std::vector<std::string> preciseConsole = formOf(precise.console);
    const size_t asked = preciseConsole.size();
    preciseConsole.erase(std::remove(preciseConsole.begin(), preciseConsole.end(),
                                     "Wire conductivity (S/m; empty: perfect conductor)? "),
                         preciseConsole.end());
    EXPECT_EQ(asked - preciseConsole.size(), 2u);  // once for each pass that rebuilds
    EXPECT_EQ(preciseConsole, formOf(single.console));
    const Impedance z = impedanceOf(single.report);
    const Impedance zp = impedanceOf(precise.report);
    // The written arithmetic's impedance of free space is 0.136 % above the
    // precise one's (setup/program_control.h): the two agree within that.
    EXPECT_NEAR(zp.re, z.re, 0.002 * std::hypot(z.re, z.im));
    EXPECT_NEAR(zp.im, z.im, 0.002 * std::hypot(z.re, z.im));
}

TEST(HealthCheck, ExamplesDrawNoWarning) {
    for (const char* name : {"dipole.in", "monopole.in", "beam.in", "loop.in", "loaded_dipole.in",
                             "scatterer.in", "changes.in"}) {
        SCOPED_TRACE(name);
        const testing::ProgramRun single = run(testing::exampleAnswers(name), Arithmetic::Default);
        EXPECT_EQ(single.console.find("Warning:"), std::string::npos);
        EXPECT_EQ(single.report.find("Warning:"), std::string::npos);
    }
}

TEST(HealthCheck, ScattererOfThinWireIsJudgedByItsCurrents) {
    // The 0.47-wavelength wire of the scatterer example, 20 segments: in
    // 1 mm wire (23.5 radii a segment) the default arithmetic is sound; in
    // 0.1 mm wire (235 radii) the written quadrature misses the radius, and
    // the warning names the pulse whose current moved most with both
    // currents. The precise arithmetic never warns about itself.
    auto answers = [](const char* radius) {
        return std::string("1\n20\n0 0 -0.235\n0\n0 0 0.235\n0\n") + radius +
               "\nN\n299.8\n1\nS\n90 0\n0\nN\nN\n0\nN\nN\nN\n";
    };
    EXPECT_EQ(run(answers("0.001"), Arithmetic::Default).console.find("Warning:"),
              std::string::npos);
    const testing::ProgramRun thin = run(answers("0.0001"), Arithmetic::Default);
    EXPECT_EQ(testing::countOf(thin.console, "\nWarning: the pulse currents"), 1u);
    EXPECT_NE(thin.console.find(" amps against "), std::string::npos);
    EXPECT_EQ(run(answers("0.0001"), Arithmetic::Precise).console.find("Warning:"),
              std::string::npos);
}

TEST(RangeCheck, SourceWhoseResultsOverflowSinglePrecisionIsNamed) {
    // 2E21 V on the dipole example: the squared current overflows, the
    // impedance prints as zero and the pattern has no field.
    std::string answers = testing::exampleAnswers("dipole.in");
    const std::string source = "5 1 0 ";
    answers.replace(answers.find(source), source.size(), "5 2E21 0 ");
    const testing::ProgramRun single = run(answers, Arithmetic::Default);
    EXPECT_EQ(
        testing::countOf(single.console, "\nWarning: the source of 2.000E+21 volts at pulse 5"),
        1u);
    EXPECT_EQ(testing::countOf(single.report, " Warning: the source of 2.000E+21 volts"), 1u);
    // The same voltage is well inside double precision.
    EXPECT_EQ(run(answers, Arithmetic::Precise).console.find("Warning:"), std::string::npos);
}

struct OptionCase {
    std::vector<const char*> args;
    Arithmetic arithmetic;
    bool stops;
    int status;
    const char* out;  // a part of what is printed on the standard output
    const char* err;  // ... and on the error output
};

TEST(ProgramOptions, ChooseTheArithmeticOrStop) {
    const OptionCase cases[] = {
        {{}, Arithmetic::Default, false, 0, "", ""},
        {{"--precise"}, Arithmetic::Precise, false, 0, "", ""},
        {{"--help"}, Arithmetic::Default, true, 0, "Usage: zantrix", ""},
        {{"--version"}, Arithmetic::Default, true, 0, "zantrix 1.", ""},
        {{"--precise", "--nonsense"},
         Arithmetic::Precise,
         true,
         kUsageStatus,
         "",
         "unknown option --nonsense\nUsage: zantrix"},
        {{"dipole.in"}, Arithmetic::Default, true, kUsageStatus, "", "unknown option dipole.in"},
    };
    for (const OptionCase& c : cases) {
        std::vector<const char*> argv = {"zantrix"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(argv.size() > 1 ? argv[1] : "(none)");
        const ProgramOptions options = parseOptions(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(options.arithmetic, c.arithmetic);
        std::ostringstream out, err;
        int status = -1;
        EXPECT_EQ(answerStoppingOptions(options, out, err, status), c.stops);
        if (c.stops) {
            EXPECT_EQ(status, c.status);
        }
        EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
        if (!c.stops) {
            EXPECT_TRUE(out.str().empty() && err.str().empty());
        }
    }
}

TEST(ProgramOptions, ThreadsAndMemoryTakeAPositiveWholeNumber) {
    struct Case {
        std::vector<const char*> args;
        int threads;
        double memoryMiB;
        const char* refused;
    };
    const Case cases[] = {
        {{"--precise", "--threads", "3", "--memory", "512"}, 3, 512, ""},
        {{"--precise"}, 0, 0, ""},
        {{"--precise", "--threads", "0"}, 0, 0, "--threads 0"},
        {{"--precise", "--threads", "two"}, 0, 0, "--threads two"},
        {{"--precise", "--memory"}, 0, 0, "--memory"},
        {{"--precise", "--memory", "-5"}, 0, 0, "--memory -5"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"zantrix"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.refused);
        const ProgramOptions o = parseOptions(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(o.threads, c.threads);
        EXPECT_EQ(o.memoryMiB, c.memoryMiB);
        EXPECT_EQ(o.refused, c.refused);
    }
}

// A usage or version that cannot be written ends with the status of a lost
// console, not with success.
TEST(ProgramOptions, AStoppingAnswerThatCannotBeWrittenFails) {
    for (const char* arg : {"--help", "--version"}) {
        SCOPED_TRACE(arg);
        const char* argv[] = {"zantrix", arg};
        const ProgramOptions options = parseOptions(2, argv);
        std::ostringstream out, err;
        out.setstate(std::ios::badbit);
        int status = -1;
        EXPECT_TRUE(answerStoppingOptions(options, out, err, status));
        EXPECT_EQ(status, kConsoleLostStatus);
    }
}

TEST(ProgramOptions, BinaryRefusesAnUnknownOptionAndRunsThePreciseDialogue) {
    const testing::ProgramRun refused = testing::runBinary("", "--nonsense");
    EXPECT_EQ(refused.status, kUsageStatus);
    EXPECT_NE(refused.console.find("Usage: zantrix"), std::string::npos);
    const testing::ProgramRun precise =
        testing::runBinary(dipoleAnswers(20, "39.7", "60.3"), "--precise");
    EXPECT_EQ(precise.status, 0);
    EXPECT_NE(precise.console.find("Stop - Program terminated."), std::string::npos);
    const Impedance z = impedanceOf(precise.report);
    const Impedance zOrigin =
        impedanceOf(run(dipoleAnswers(20, "-10.3", "10.3"), Arithmetic::Precise).report);
    EXPECT_NEAR(z.re, zOrigin.re, 0.01);
    EXPECT_NEAR(z.im, zOrigin.im, 0.01);
}

}  // namespace
}  // namespace zantrix
