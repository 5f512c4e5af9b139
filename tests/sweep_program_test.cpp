// Tests of zantrix-sweep end to end: the built tool run on the examples, its
// numbers against the program's own report at the same frequency, its files
// for any number of jobs, a dipole's resonance, and its refusals.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/analysis.h"
#include "app/engine.h"
#include "core/records.h"
#include "decks/deck_model.h"
#include "tests/program_runs.h"

namespace zantrix::sweep {
namespace {

using zantrix::testing::exampleAnswers;
using zantrix::testing::makeWorkFolder;
using zantrix::testing::readWholeFile;
using zantrix::testing::runBinary;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    for (char c : line) {
        if (c == ',') {
            out.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    out.push_back(cell);
    return out;
}

// The CSV as a table: the header's names to the cells of each row.
struct Csv {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    size_t column(const std::string& name) const {
        const auto it = std::find(header.begin(), header.end(), name);
        EXPECT_NE(it, header.end()) << name;
        return size_t(it - header.begin());
    }
    const std::string& at(size_t row, const std::string& name) const {
        return rows.at(row).at(column(name));
    }
    float real(size_t row, const std::string& name) const {
        return std::strtof(at(row, name).c_str(), nullptr);
    }
    // A value of the precise arithmetic, printed to 9 digits.
    double number(size_t row, const std::string& name) const {
        return std::strtod(at(row, name).c_str(), nullptr);
    }
};

Csv readCsv(const std::string& text) {
    Csv csv;
    const std::vector<std::string> all = lines(text);
    if (all.empty()) return csv;
    csv.header = cells(all[0]);
    for (size_t i = 1; i < all.size(); ++i) {
        csv.rows.push_back(cells(all[i]));
        EXPECT_EQ(csv.rows.back().size(), csv.header.size()) << all[i];
    }
    return csv;
}

struct SweepRun {
    int status = -1;
    std::string out, err;
    std::string folder;
    std::vector<std::string> files;  // beside the answer file
    std::string file(const std::string& name) const { return readWholeFile(folder + "/" + name); }
};

// Runs the tool in a folder of its own with the answers as NAME.in there
// (NAME.nec for a deck, with extension ".nec").
SweepRun runSweep(const std::string& answers, const std::string& args,
                  const std::string& name = "model", const std::string& extension = ".in") {
    SweepRun run;
    run.folder = makeWorkFolder();
    {
        std::ofstream f(run.folder + "/" + name + extension, std::ios::binary);
        f << answers;
    }
    const std::string command = "cd '" + run.folder + "' && '" + ZANTRIX_SWEEP_BINARY + "' " +
                                args + " > out.txt 2> err.txt";
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = run.file("out.txt");
    run.err = run.file("err.txt");
    if (DIR* d = opendir(run.folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != ".." && n != "out.txt" && n != "err.txt" && n != name + extension)
                run.files.push_back(n);
        }
        closedir(d);
    }
    std::sort(run.files.begin(), run.files.end());
    return run;
}

void removeFolder(const std::string& folder) { std::system(("rm -rf '" + folder + "'").c_str()); }

// The answer script with the answer on a given line (1-based) replaced.
std::string withLine(const std::string& answers, size_t number, const std::string& text) {
    std::vector<std::string> all = lines(answers);
    all.at(number - 1) = text;
    std::string out;
    for (const std::string& l : all) out += l + "\n";
    return out;
}

// The fields of the report's first Source Data block: " Impedance = " then
// F11.4, " +j ", F11.4.
std::pair<std::string, std::string> reportedImpedance(const std::string& report) {
    for (const std::string& l : lines(report)) {
        const size_t at = l.find("Impedance = ");
        if (at != std::string::npos) {
            const size_t start = at + 12;
            return {l.substr(start, 11), l.substr(start + 15, 11)};
        }
    }
    ADD_FAILURE() << "no impedance in the report";
    return {};
}

constexpr size_t kDipoleFrequencyLine = 9;  // of examples/dipole.in

TEST(SweepProgram, EachPointIsTheImpedanceTheProgramPrints) {
    // By default the precise arithmetic, as zantrix --precise prints it;
    // with --written the written one, as zantrix prints it.
    struct Mode {
        const char* sweepOption;
        const char* programOption;
    };
    const std::string answers = exampleAnswers("loaded_dipole.in");
    for (const Mode mode : {Mode{"", "--precise"}, Mode{" --written", ""}}) {
        SCOPED_TRACE(mode.sweepOption);
        const SweepRun sweep =
            runSweep(answers, std::string("model.in --mhz 250:350:50 --jobs 2") + mode.sweepOption);
        ASSERT_EQ(sweep.status, 0) << sweep.err;
        const Csv csv = readCsv(sweep.file("model.csv"));
        ASSERT_EQ(csv.rows.size(), 3u);
        for (size_t i = 0; i < csv.rows.size(); ++i) {
            const std::string frequency = csv.at(i, "frequency_mhz");
            SCOPED_TRACE(frequency);
            // The program itself, at the frequency the row names.
            const zantrix::testing::ProgramRun program =
                runBinary(withLine(answers, kDipoleFrequencyLine, frequency), mode.programOption);
            ASSERT_EQ(program.status, 0) << program.console;
            const auto [r, x] = reportedImpedance(program.report);
            EXPECT_EQ(formatF(csv.number(i, "r_ohm"), 11, 4), r);
            EXPECT_EQ(formatF(csv.number(i, "x_ohm"), 11, 4), x);
            EXPECT_NE(
                program.report.find("Frequency   = " + formatF(csv.real(i, "frequency_mhz"), 9, 4)),
                std::string::npos);
            // The largest V gain of the table (columns 54 to 61; H, in
            // columns 27 to 34, has no field on a straight wire along z), as
            // the table prints it.
            double best = -1000;
            for (const std::string& l : lines(program.report)) {
                if (l.size() == 73 && l.substr(26, 8) == "-999.000")
                    best = std::max(best, std::strtod(l.substr(53, 8).c_str(), nullptr));
            }
            ASSERT_GT(best, -1000) << program.report;
            EXPECT_EQ(formatF(csv.number(i, "max_gain_db"), 8, 3), formatF(best, 8, 3));
        }
        EXPECT_NE(sweep.out.find("Loads: the answer file's R + jX, the same at every frequency"),
                  std::string::npos)
            << sweep.out;
        removeFolder(sweep.folder);
    }
}

TEST(SweepProgram, ThinDipoleIsThePreciseArithmeticsAnswer) {
    // The 20 m dipole of 0.1 mm wire, where the written arithmetic is off by
    // some 27 ohms: the sweep gives what zantrix --precise prints.
    const std::string answers =
        "1\n20\n0 0 -5.04\n0\n0 0 5.04\n0\n0.0001\nN\n14.15\n1\nA\n1\n10 1 0\nN\nN\n0\nN\nN\nN\n";
    const SweepRun sweep = runSweep(answers, "model.in --mhz 14.15:14.15:1");
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const Csv csv = readCsv(sweep.file("model.csv"));
    ASSERT_EQ(csv.rows.size(), 1u);
    const zantrix::testing::ProgramRun program = runBinary(answers, "--precise");
    ASSERT_EQ(program.status, 0) << program.console;
    const auto [r, x] = reportedImpedance(program.report);
    EXPECT_EQ(formatF(csv.number(0, "r_ohm"), 11, 4), r);
    EXPECT_EQ(formatF(csv.number(0, "x_ohm"), 11, 4), x);
    EXPECT_NEAR(csv.number(0, "x_ohm"), -52.92, 0.01);
    removeFolder(sweep.folder);
}

TEST(SweepProgram, FilesDoNotDependOnTheJobsAndTheS1pAgreesWithTheCsv) {
    const std::string answers = exampleAnswers("beam.in");
    const SweepRun one = runSweep(answers, "model.in --mhz 280:320:2 --jobs 1 --z0 75");
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.files, (std::vector<std::string>{"model.csv", "model.s1p", "model.svg"}));
    for (const char* jobs : {"--jobs 3", "--jobs 16", ""}) {
        SCOPED_TRACE(jobs);
        const SweepRun many =
            runSweep(answers, std::string("model.in --mhz 280:320:2 --z0 75 ") + jobs);
        ASSERT_EQ(many.status, 0) << many.err;
        for (const char* file : {"model.csv", "model.s1p", "model.svg"})
            EXPECT_EQ(many.file(file), one.file(file)) << file;
        EXPECT_EQ(many.out, one.out);
        removeFolder(many.folder);
    }

    const Csv csv = readCsv(one.file("model.csv"));
    ASSERT_EQ(csv.rows.size(), 21u);
    std::vector<std::string> s1p;
    for (const std::string& l : lines(one.file("model.s1p")))
        if (l[0] != '!') s1p.push_back(l);
    ASSERT_EQ(s1p.size(), 22u);
    EXPECT_EQ(s1p[0], "# MHZ S RI R 75");
    for (size_t i = 0; i < csv.rows.size(); ++i) {
        double f, re, im;
        ASSERT_EQ(std::sscanf(s1p[i + 1].c_str(), "%lf %lf %lf", &f, &re, &im), 3);
        EXPECT_EQ(f, std::strtod(csv.at(i, "frequency_mhz").c_str(), nullptr));
        const std::complex<double> z(csv.real(i, "r_ohm"), csv.real(i, "x_ohm"));
        const std::complex<double> g = (z - 75.0) / (z + 75.0);
        EXPECT_NEAR(re, g.real(), 1e-8);
        EXPECT_NEAR(im, g.imag(), 1e-8);
        const double swr = (1 + std::abs(g)) / (1 - std::abs(g));
        EXPECT_NEAR(std::strtod(csv.at(i, "swr").c_str(), nullptr), swr, 1e-7 * swr);
        // The beam's azimuth cut goes all the way round: it has a back.
        EXPECT_NE(csv.at(i, "front_to_back_db"), "");
        EXPECT_EQ(csv.at(i, "max_gain_zenith"), "90");
    }
    removeFolder(one.folder);
}

TEST(SweepProgram, AHalfWaveDipoleResonatesJustBelowHalfAWavelength) {
    // 0.5 m long, 1 mm radius, 20 segments, fed at the centre. A thin dipole
    // resonates when it is a little shorter than half a wavelength, about
    // 0.47 to 0.49 of it at this thickness (length over diameter 250), with
    // a resistance near the 73 ohms of an infinitely thin half-wave dipole,
    // a little lower; so between 280 and 295 MHz, at 60 to 75 ohms.
    std::string answers = exampleAnswers("dipole.in");
    answers = withLine(answers, 2, "20");
    answers = withLine(answers, 13, "10 1 0");
    const SweepRun sweep = runSweep(answers, "model.in --mhz 260:320:1");
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const std::string marker = "Resonance (series, X = 0): ";
    const size_t at = sweep.out.find(marker);
    ASSERT_NE(at, std::string::npos) << sweep.out;
    double f = 0, r = 0;
    ASSERT_EQ(std::sscanf(sweep.out.c_str() + at + marker.size(), "%lf MHz, R = %lf", &f, &r), 2);
    EXPECT_GT(f, 280.0);
    EXPECT_LT(f, 295.0);
    EXPECT_GT(r, 60.0);
    EXPECT_LT(r, 75.0);
    EXPECT_EQ(sweep.out.find("Resonance", at + 1), std::string::npos) << "only one";
    // The picture marks and labels it.
    const std::string svg = sweep.file("model.svg");
    EXPECT_NE(svg.find("class=\"resonance\""), std::string::npos);
    char label[64];
    std::snprintf(label, sizeof label, "X = 0 at %.3f MHz", f);
    EXPECT_NE(svg.find(label), std::string::npos) << label;
    EXPECT_NE(svg.find("class=\"minimum-swr\""), std::string::npos);
    EXPECT_NE(svg.find("class=\"band\""), std::string::npos);
    // The answers ask for a pattern: the gain has its panel; the grid of
    // one azimuth holds no direction behind the broadside maximum.
    EXPECT_NE(svg.find("<path class=\"gain\""), std::string::npos);
    EXPECT_NE(svg.find("the pattern grid holds no direction behind the maximum"),
              std::string::npos);
    removeFolder(sweep.folder);
}

TEST(SweepProgram, ThePictureNamesTheModelByTitleOrByTheAnswersDescription) {
    const std::string answers = exampleAnswers("dipole.in");
    const std::string described =
        answers +
        "\nAbout this structure (after the last answer, not read by the program):\n"
        "  Half-wave dipole for 300 MHz & <more>\n  second line\n";
    struct Case {
        std::string answers, args, title;
    } cases[] = {
        {answers, "", "zantrix-sweep: model.in, 290 to 300 MHz"},
        {described, "", "zantrix-sweep: Half-wave dipole for 300 MHz &amp; &lt;more&gt;, 290 to"},
        {described, " --title 'My dipole'", "zantrix-sweep: My dipole, 290 to 300 MHz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const SweepRun sweep = runSweep(c.answers, "model.in --mhz 290:300:10" + c.args);
        ASSERT_EQ(sweep.status, 0) << sweep.err;
        EXPECT_NE(sweep.file("model.svg").find(c.title), std::string::npos)
            << sweep.file("model.svg").substr(0, 600);
        removeFolder(sweep.folder);
    }
}

TEST(SweepProgram, FurtherSourcesAddColumnsAndNoS1p) {
    // The dipole fed on pulses 5 and 4: both impedances are the program's.
    std::string answers = exampleAnswers("dipole.in");
    answers = withLine(answers, 12, "2");
    answers = withLine(answers, 13, "5 1 0\n4 1 0");
    const SweepRun sweep = runSweep(answers, "model.in --mhz 280:300:10 --written");
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    EXPECT_EQ(sweep.files, (std::vector<std::string>{"model.csv", "model.svg"}));
    EXPECT_NE(sweep.out.find("no s1p file"), std::string::npos) << sweep.out;
    const Csv csv = readCsv(sweep.file("model.csv"));
    ASSERT_EQ(csv.rows.size(), 3u);
    const ModelOrError input = readAnswerFile(answers);
    ASSERT_TRUE(input.ok) << input.error;
    for (size_t i = 0; i < csv.rows.size(); ++i) {
        Model at = input.model;
        at.frequenciesMhz = {csv.real(i, "frequency_mhz")};
        const AnalysisResult result = analyse(at, Arithmetic::Written);
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ(result.sources.size(), 2u);
        EXPECT_EQ(csv.real(i, "r_ohm"), float(result.sources[0].impedanceRe));
        EXPECT_EQ(csv.real(i, "source2_pulse4_r_ohm"), float(result.sources[1].impedanceRe));
        EXPECT_EQ(csv.real(i, "source2_pulse4_x_ohm"), float(result.sources[1].impedanceIm));
        EXPECT_EQ(csv.real(i, "input_power_w"), float(result.inputPower));
    }

    // No source at all: rows without impedance, and a summary that says so.
    answers = withLine(exampleAnswers("dipole.in"), 12, "0");
    answers.erase(answers.find("5 1 0"),
                  answers.find('\n', answers.find("5 1 0")) - answers.find("5 1 0") + 1);
    const SweepRun none = runSweep(answers, "model.in --mhz 280:300:10");
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out.substr(0, none.out.find('\n')),
              "3 frequencies of an antenna with no voltage source: no impedance, SWR, gain or "
              "s1p file");
    const Csv empty = readCsv(none.file("model.csv"));
    ASSERT_EQ(empty.rows.size(), 3u);
    EXPECT_EQ(empty.at(2, "r_ohm"), "");
    removeFolder(sweep.folder);
    removeFolder(none.folder);
}

TEST(SweepProgram, AScattererGivesTheCrossSectionsThePatternPrints) {
    const std::string answers = exampleAnswers("scatterer.in");
    const SweepRun sweep = runSweep(answers, "model.in --mhz 299.8:299.8:1 --written");
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    EXPECT_EQ(sweep.files, (std::vector<std::string>{"model.csv", "model.svg"}));
    EXPECT_NE(sweep.out.find("no s1p file"), std::string::npos) << sweep.out;
    const Csv csv = readCsv(sweep.file("model.csv"));
    ASSERT_EQ(csv.rows.size(), 1u);
    const zantrix::testing::ProgramRun program = runBinary(answers);
    // The backscatter row: V RCS in the table's F8.3 field, columns 54 to 61.
    std::string printed;
    for (const std::string& l : lines(program.report))
        if (l.rfind("     90.0         .0", 0) == 0) printed = l.substr(53, 8);
    ASSERT_FALSE(printed.empty()) << program.report;
    EXPECT_EQ(formatF(csv.real(0, "rcs_v_dbsm_z90_a0"), 8, 3), printed);
    EXPECT_EQ(csv.at(0, "rcs_h_dbsm_z90_a0"), "-999");
    EXPECT_EQ(csv.at(0, "rcs_dbsm_z90_a0"), csv.at(0, "rcs_v_dbsm_z90_a0"));
    removeFolder(sweep.folder);
}

TEST(SweepProgram, PreciseIsTheAnalysisOwnAnswer) {
    // --precise hands the precise arithmetic to the analysis: where it is not
    // available the sweep is refused with the analysis's own words; where it
    // is, the impedance lies close to the default arithmetic's.
    const std::string answers = exampleAnswers("dipole.in");
    const ModelOrError input = readAnswerFile(answers);
    ASSERT_TRUE(input.ok) << input.error;
    const AnalysisResult precise = analyse(input.model, Arithmetic::Precise);
    const SweepRun sweep = runSweep(answers, "model.in --mhz 299.8:299.8:1 --precise");
    if (!precise.ok) {
        EXPECT_EQ(sweep.status, 1);
        EXPECT_NE(sweep.err.find("refused: at 299.799988 MHz: " + precise.error), std::string::npos)
            << sweep.err;
        EXPECT_TRUE(sweep.files.empty());
    } else {
        ASSERT_EQ(sweep.status, 0) << sweep.err;
        const Csv csv = readCsv(sweep.file("model.csv"));
        EXPECT_NEAR(csv.real(0, "r_ohm"), precise.sources.at(0).impedanceRe, 1e-3);
    }
    removeFolder(sweep.folder);
}

// A deck sweeps its own FR band (or the --mhz one), each point the engine's
// value of the deck's model there, its series L and C evaluated at each
// frequency; a deck that does not map, or --written, is refused.
TEST(SweepProgram, ADeckSweepsItsBandWithItsLoadsAtEveryFrequency) {
    const std::string deck =
        "CM loaded dipole\nCE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\n"
        "LD 0 1 3 3 5 2e-8 1e-12\nEX 0 1 5 0 1 0\nFR 0 5 0 0 280 10\nXQ\nEN\n";
    const SweepRun run = runSweep(deck, "model.nec", "model", ".nec");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("5 frequencies from 280.0000 MHz to 320.0000 MHz"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Loads: the deck's R, L and C, evaluated at every frequency"),
              std::string::npos)
        << run.out;
    const Csv csv = readCsv(run.file("model.csv"));
    ASSERT_EQ(csv.rows.size(), 5u);
    const nec::DeckModels models = nec::deckModels(deck);
    ASSERT_EQ(models.error, "");
    const ModelResult engine = analyseModel(models.runs.at(0).model);
    ASSERT_TRUE(engine.ok) << engine.error;
    ASSERT_EQ(engine.frequencies.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::complex<double> z = engine.frequencies[i].sources.at(0).impedance;
        EXPECT_EQ(csv.real(i, "r_ohm"), float(z.real()));
        EXPECT_EQ(csv.real(i, "x_ohm"), float(z.imag()));
    }
    removeFolder(run.folder);

    const SweepRun band = runSweep(deck, "model.nec --mhz 300:302:1", "model", ".nec");
    ASSERT_EQ(band.status, 0) << band.err;
    EXPECT_NE(band.out.find("3 frequencies from 300.0000 MHz to 302.0000 MHz"), std::string::npos)
        << band.out;
    removeFolder(band.folder);

    struct Case {
        const char* what;
        std::string deck, args;
        int status;
        std::string says;
    } cases[] = {
        {"blockers", "CE\nGW 1 9 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 4 1 5 0 1 0\nSP 0 0\nEN\n",
         "model.nec", 1, "2 cards and values of the deck do not map:\n  line 4: EX 4"},
        {"the written arithmetic", deck, "model.nec --written", 2, "precise arithmetic only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SweepRun r = runSweep(c.deck, c.args, "model", ".nec");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(r.files.empty());
        removeFolder(r.folder);
    }
}

TEST(SweepProgram, RefusalsSayWhyAndLeaveNoFile) {
    const std::string dipole = exampleAnswers("dipole.in");
    struct Case {
        const char* what;
        std::string answers;
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {"no such answer file", dipole, "absent.in --mhz 1:2:1", 1,
         "cannot open the answer file absent.in"},
        {"empty answer file", "", "model.in --mhz 280:300:10", 1, "holds no first pass"},
        {"cut before the pass is complete", dipole.substr(0, dipole.find("A  ")),
         "model.in --mhz 280:300:10", 1, "holds no first pass"},
        {"letters for the wire count", withLine(dipole, 1, "one"), "model.in --mhz 280:300:10", 1,
         "holds no first pass"},
        {"more wires than the program takes", withLine(dipole, 1, "27"),
         "model.in --mhz 280:300:10", 1, "holds no first pass"},
        {"a source outside the structure", withLine(dipole, 13, "40 1 0"),
         "model.in --mhz 280:300:10", 1, "holds no first pass"},
        {"a frequency the program cannot compute", dipole, "model.in --mhz 1e30:1e30:1", 1,
         "refused: at 1.00000002e+30 MHz"},
        {"STEP of zero", dipole, "model.in --mhz 280:300:0", 2, "STEP must be above 0"},
        {"STOP below START", dipole, "model.in --mhz 300:280:1", 2, "STOP lies below START"},
        {"START of zero", dipole, "model.in --mhz 0:300:1", 2, "START must be above 0"},
        {"malformed range", dipole, "model.in --mhz 280-300-1", 2, "START:STOP:STEP"},
        {"too many points", dipole, "model.in --mhz 1:2:0.000001", 2, "more than 100000"},
        {"unknown option", dipole, "model.in --mhz 1:2:1 --fast", 2, "unknown option --fast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SweepRun run = runSweep(c.answers, c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.files.empty()) << run.files.front();
        removeFolder(run.folder);
    }

    // The refusal of a structure carries the program's own text.
    const ModelOrError bad = readAnswerFile(withLine(dipole, 1, "27"));
    ASSERT_FALSE(bad.ok);
    const SweepRun run = runSweep(withLine(dipole, 1, "27"), "model.in --mhz 280:300:10");
    EXPECT_NE(run.err.find(bad.error), std::string::npos) << run.err << "\n" << bad.error;
    removeFolder(run.folder);
}

// Three wires meeting at the origin: a vertical of 0.25 m and two sloping
// wires of 5 segments, each joined to the vertical's lower end. Pulses 5
// and 10 both lie at the junction; `sources` feeds them.
std::string junctionAnswers(const std::string& sources) {
    return "3\n5\n0 0 0\n0\n0 0 0.25\n0\n0.001\n5\n0 0 0\n-1\n0.25 0 -0.1\n0\n0.001\n"
           "5\n0 0 0\n-1\n-0.25 0 -0.1\n0\n0.001\nN\n299.8\n1\nA\n" +
           sources + "N\nY\n90 0 1\n0 0 1\n0\nN\nN\nN\n";
}

// Sources on pulses at one point with one voltage are fed in parallel: the
// feed's impedance is V over the sum of their currents, that is the
// parallel combination of the impedances each source shows.
TEST(SweepSeveralSources, InParallelAtOnePointGiveTheFeedsSwrAndS1p) {
    const SweepRun run =
        runSweep(junctionAnswers("2\n5 1 0\n10 1 0\n"), "model.in --mhz 280:320:10");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(
        run.out.find("at the feed of the 2 sources (pulses 5 10), fed in parallel at one point"),
        std::string::npos)
        << run.out;
    const Csv csv = readCsv(run.file("model.csv"));
    ASSERT_EQ(csv.rows.size(), 5u);
    const std::vector<std::string> s1p = lines(run.file("model.s1p"));
    ASSERT_EQ(s1p.size(), 2u + 5u);  // the comment and option lines, a row per frequency
    EXPECT_NE(s1p[0].find("the feed of the sources on pulses 5 10"), std::string::npos) << s1p[0];
    for (size_t i = 0; i < csv.rows.size(); ++i) {
        SCOPED_TRACE(csv.at(i, "frequency_mhz"));
        const std::complex<double> z1(csv.real(i, "r_ohm"), csv.real(i, "x_ohm"));
        const std::complex<double> z2(csv.real(i, "source2_pulse10_r_ohm"),
                                      csv.real(i, "source2_pulse10_x_ohm"));
        const std::complex<double> parallel = 1.0 / (1.0 / z1 + 1.0 / z2);
        const std::complex<double> feed(std::strtod(csv.at(i, "feed_r_ohm").c_str(), nullptr),
                                        std::strtod(csv.at(i, "feed_x_ohm").c_str(), nullptr));
        EXPECT_NEAR(feed.real(), parallel.real(), 1e-3 * std::abs(parallel));
        EXPECT_NEAR(feed.imag(), parallel.imag(), 1e-3 * std::abs(parallel));
        const double g = std::abs((feed - 50.0) / (feed + 50.0));
        EXPECT_NEAR(std::strtod(csv.at(i, "feed_swr").c_str(), nullptr), (1 + g) / (1 - g), 1e-6);
        // The s1p's S11 is the feed's.
        std::istringstream row(s1p[2 + i]);
        std::string f;
        double re = 0, im = 0;
        row >> f >> re >> im;
        EXPECT_EQ(f, csv.at(i, "frequency_mhz"));
        const std::complex<double> s11 = (feed - 50.0) / (feed + 50.0);
        EXPECT_NEAR(re, s11.real(), 1e-6);
        EXPECT_NEAR(im, s11.imag(), 1e-6);
    }
    removeFolder(run.folder);
}

TEST(SweepSeveralSources, ApartOrWithDifferentVoltagesKeepAnSwrEach) {
    for (const char* sources : {"2\n5 1 0\n2 1 0\n", "2\n5 1 0\n10 1 90\n"}) {
        SCOPED_TRACE(sources);
        const SweepRun run = runSweep(junctionAnswers(sources), "model.in --mhz 290:310:10");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("the SWR above is source 1's alone"), std::string::npos) << run.out;
        const Csv csv = readCsv(run.file("model.csv"));
        EXPECT_EQ(std::find(csv.header.begin(), csv.header.end(), "feed_swr"), csv.header.end());
        EXPECT_EQ(std::count(run.files.begin(), run.files.end(), "model.s1p"), 0);
        removeFolder(run.folder);
    }
}

// The health column carries short codes, never a sentence.
TEST(SweepHealthColumn, CarriesTheShortCodeOfEachWarning) {
    struct Case {
        const char* radius;
        const char* range;
        const char* health;
    } const cases[] = {
        // In the precise arithmetic there is no shadow to judge by: the cell
        // is empty unless another warning is given.
        {"0.001", "14:14.3:0.1", ""},
        // 14150 typed for 14.15 MHz: every row says so.
        {"0.001", "14000:14300:100", "khz? seg-long"},
        // The radius typed without a decimal point holds at every frequency.
        {"100", "14:14.3:0.1", "radius-point?"},
        // The written arithmetic's health check: 1 cm wire is sound, 1 mm
        // wire thin for its quadrature.
        {"0.01", "14:14.3:0.1 --written", "sound"},
        {"0.001", "14:14.3:0.1 --written", "health"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.radius) + " " + c.range);
        const std::string answers =
            "1\n20\n0 0 -5.04\n0\n0 0 5.04\n0\n" + std::string(c.radius) +
            "\nN\n14.15\n1\nA\n1\n10 1 0\nN\nY\n90 0 1\n0 0 1\n0\nN\nN\nN\n";
        const SweepRun run = runSweep(answers, std::string("model.in --mhz ") + c.range);
        ASSERT_EQ(run.status, 0) << run.err;
        const Csv csv = readCsv(run.file("model.csv"));
        ASSERT_EQ(csv.rows.size(), 4u);
        for (size_t i = 0; i < csv.rows.size(); ++i) EXPECT_EQ(csv.at(i, "health"), c.health);
        removeFolder(run.folder);
    }
}

}  // namespace
}  // namespace zantrix::sweep
