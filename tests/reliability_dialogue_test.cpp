// Hostile answer streams: the example dialogues and a few seeds of our own,
// mutated answer by answer (zero, negative, huge and out-of-range numbers,
// letters, empty, long and lower-case lines, pulse numbers outside the
// structure, counts above the capacities) and cut short at every answer.
// Every stream must end the run in order (status 0 after "Stop", or the
// error report), OUTPUT must be a sequence of CR LF records (a warning one
// of its own, as on the console), and a stream
// cut short must leave OUTPUT as a prefix of the uncut run's report: the
// program never loses or alters what it has already written.
//
// No timer: every question reads at least one answer line, so a run of a
// finite stream is bounded by its lines. The console is a sink with a bound
// proportional to the stream; a question asked again and again without
// reading would overrun it, and the test stops there with the stream shown.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program_runs.h"

namespace zantrix {
namespace {

// ---------------------------------------------------------------- streams

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines, size_t count) {
    std::string text;
    for (size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

std::string joinLines(const std::vector<std::string>& lines) {
    return joinLines(lines, lines.size());
}

// A deterministic generator (the same streams on every platform and run).
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }

private:
    uint64_t state_;
};

// The answer part of a line of an example file: the values before the
// comment, which starts after a run of blanks.
struct AnswerTokens {
    std::vector<std::pair<size_t, size_t>> spans;  // start, length
};

AnswerTokens answerTokens(const std::string& line) {
    AnswerTokens t;
    size_t end = line.find("   ");
    if (end == std::string::npos) end = line.size();
    size_t i = 0;
    while (i < end) {
        while (i < end && line[i] == ' ') ++i;
        size_t start = i;
        while (i < end && line[i] != ' ') ++i;
        if (i > start) t.spans.emplace_back(start, i - start);
    }
    return t;
}

// Values that replace one answer: zero and one, negatives, the 16-bit
// limits and one beyond, reals beyond and at the edge of single precision,
// tiny reals, letters, a real where an integer is asked, counts just above
// the capacities (26 wires, 72 pulses, sources and loads) and far above.
const std::vector<std::string> kTokenValues = {
    "0",      "1",    "2",    "-1",    "-5",    "32767", "32768", "-32768",
    "-32769", "1E39", "3E38", "-3E38", "1E-38", "9E37",  "1E19",  "abc",
    "y",      "1.5",  "27",   "73",    "200",   "",      "0.0001"};

// A hostile value for the answer at `token` of its line. The third value
// of a line may be a pattern count: 32767 there, times the other count of an
// example, is a table of a million rows that takes seconds to write, so it
// is tried on its own below and lowered to 500 here.
std::string hostileValue(size_t token, Random& random) {
    std::string value = kTokenValues[random.below(kTokenValues.size())];
    if (token == 2 && value == "32767") value = "500";
    return value;
}

// How many of them each answer and each line meets.
constexpr size_t kValuesPerAnswer = 7;
constexpr size_t kEditsPerLine = 3;

enum class LineEdit { Empty, Long, LowerCase, Drop, Twice, Slash, Commas };
const std::vector<LineEdit> kLineEdits = {LineEdit::Empty, LineEdit::Long,  LineEdit::LowerCase,
                                          LineEdit::Drop,  LineEdit::Twice, LineEdit::Slash,
                                          LineEdit::Commas};

std::string lowerCase(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void editLine(std::vector<std::string>& lines, size_t at, LineEdit edit) {
    switch (edit) {
        case LineEdit::Empty:
            lines[at] = "";
            break;
        case LineEdit::Long:
            lines[at] += std::string(140, ' ') + "x";
            break;  // over 132
        case LineEdit::LowerCase:
            lines[at] = lowerCase(lines[at]);
            break;
        case LineEdit::Drop:
            lines.erase(lines.begin() + static_cast<long>(at));
            break;
        case LineEdit::Twice:
            lines.insert(lines.begin() + static_cast<long>(at), lines[at]);
            break;
        case LineEdit::Slash:
            lines[at] = "/";
            break;
        case LineEdit::Commas:
            lines[at] = ",,,";
            break;
    }
}

void replaceToken(std::vector<std::string>& lines, size_t at, size_t token,
                  const std::string& value) {
    AnswerTokens t = answerTokens(lines[at]);
    if (token >= t.spans.size()) return;
    lines[at].replace(t.spans[token].first, t.spans[token].second, value);
}

// One random mutation: a token replaced, or a line edited.
void mutateOnce(std::vector<std::string>& lines, Random& random) {
    if (lines.empty()) return;
    const size_t at = random.below(lines.size());
    const AnswerTokens t = answerTokens(lines[at]);
    if (!t.spans.empty() && random.below(4) != 0) {
        const size_t token = random.below(t.spans.size());
        replaceToken(lines, at, token, hostileValue(token, random));
    } else {
        editLine(lines, at, kLineEdits[random.below(kLineEdits.size())]);
    }
}

// ------------------------------------------------------------------ seeds

// Dialogues of our own that reach the refusals the examples cannot reach
// with one changed answer.
const std::vector<std::pair<std::string, std::string>> kSeeds = {
    // No wires: sources and loads have no pulse to name.
    {"no wires", "0\nN\n299.8\n1\nA\n1\n0\nN\nN\n1\n0\nN\nN\nN\n"},
    // A grounded monopole whose first try would carry 73 pulses.
    {"too many pulses",
     "1\n73\n0 0 0\n-1\n0 0 1\n0\n"
     "10\n0 0 0\n-1\n0 0 0.25\n0\n0.001\nN\n299.8\n2\nA\n1\n1 1 0\nY\nN\n1\n1 50 0\nN\nN\nN\n"},
    // A wire whose length overflows, then a lone pulse (one segment, one
    // end joined to the ground), then a sound wire.
    {"long and lone",
     "1\n4\n0 0 0\n-1\n3E38 3E38 0\n0 0 1\n0\n1\n0 0 0\n-1\n0 0 1\n0\n"
     "4\n/\n/\n/\n/\n0.001\nN\n299.8\n2\nS\n45 30\n90\nY\nY\n0 30 4\n0 90 2\n0\nN\nN\nN\n"},
    // Two wires joined end to end, a zero radius refused, every change
    // question taken once.
    {"two wires, every change",
     "2\n4\n0 0 -0.5\n0\n0 0 0\n0\n0.001\n4\n0 0 0\n1\n0 0 0.5\n0\n0\n0.002\nN\n150\n1\nA\n1\n"
     "4 1 0\nY\nY\n90 0 1\n0 90 4\n1\n4 0 10\nY\n0 45 5\n0 0 1\nY\nA\n2\n3 1 0\n5 1 180\nN\nN\n"
     "Y\n300\n2\n1\nS\n0 0\n0\nN\nN\n0\nN\nN\nN\n"},
    // A wire below the ground: a ground connection of a later wire and
    // perfect ground are refused, a junction that misses its end too.
    {"a wire below the ground",
     "2\n4\n0 0 -1\n0\n0 0 -0.5\n0\n0.001\n4\n1 0 0\n-2\n1\n0\n1 0 1\n0\n0.001\nN\n299.8\n2\n1\n"
     "A\n1\n2 1 0\nN\nN\n0\nN\nN\nN\n"},
};

// Streams that once went wrong, or that are too slow to be mutated and cut
// at every answer: what the run must show, in the console or in OUTPUT, and
// what OUTPUT must not hold. They also join the mutated streams above.
struct FoundCase {
    const char* name;
    std::string answers;
    int status;
    std::vector<std::string> shown;  // in the console or OUTPUT
    std::vector<std::string> notInReport;
};

const std::string kDipoleWire = "1\n10\n0 0 -0.25\n0\n0 0 0.25\n0\n";
const std::string kDipoleRun = "N\n299.8\n1\nA\n1\n5 1 0\nY\nY\n0 30 7\n0 90 2\n0\nN\nN\nN\n";

const std::vector<FoundCase> kFoundCases = {
    // The squared radius overflowed in the kernel: every distance infinite,
    // the matrix undefined, the impedance and currents printed as asterisks.
    {"radius whose square overflows",
     kDipoleWire + "9.0E37\n0.001\n" + kDipoleRun,
     0,
     {"  Refused: the radius is too large", "Impedance =     80.9421 +j     38.8121 ohms"},
     {"********"}},
    // A radius far larger than its wire (though its square is finite) is
    // refused: the thin-wire model would give meaningless results. The
    // next answer is then read as the radius, and cannot be.
    {"radius far beyond its wire",
     kDipoleWire + "1.8E19\n" + kDipoleRun,
     2,
     {"Refused: the radius 1.8E+19 m is larger than wire 1 itself (0.5 m long)",
      "Data format error"},
     {}},
    // A pattern of 32767 zenith angles: a long table, and the run still ends.
    {"pattern of 32767 directions",
     kDipoleWire + "0.001\nN\n299.8\n1\nA\n1\n5 1 0\nN\nY\n0 0.01 32767\n0 0 1\n0\nN\nN\nN\n",
     0,
     {"    327.7         .0      -999.000", "Stop - Program terminated."},
     {}},
};

// ------------------------------------------------------------------ a run

// A console sink that stops the test when a run writes far more than its
// answers can account for.
class BoundedSink : public std::streambuf {
public:
    BoundedSink(size_t limit, const std::string& stream) : limit_(limit), stream_(stream) {}
    const std::string& text() const { return text_; }

protected:
    int overflow(int c) override {
        if (c != EOF) append(std::string(1, static_cast<char>(c)));
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        append(std::string(s, static_cast<size_t>(n)));
        return n;
    }

private:
    void append(const std::string& s) {
        text_ += s;
        if (text_.size() > limit_) {
            std::cerr << "The run wrote more than " << limit_
                      << " console characters without reading: it does not end.\nStream:\n"
                      << stream_.substr(0, 4000) << "\nConsole tail:\n"
                      << text_.substr(text_.size() - 2000) << std::endl;
            std::abort();
        }
    }
    size_t limit_;
    const std::string& stream_;
    std::string text_;
};

struct StreamRun {
    int status = -1;
    std::string console;
    std::string report;
};

StreamRun runStream(const std::string& answers) {
    const std::string folder = testing::makeWorkFolder();
    std::istringstream in(answers);
    // The largest console output of one answer is the geometry table
    // (at most 72 rows) with the prompts around it.
    const size_t lines = splitLines(answers).size();
    BoundedSink sink(16384 * (lines + 2), answers);
    std::ostream console(&sink);
    RunSettings settings{in, console};
    settings.reportPath = folder + "/OUTPUT";
    settings.clock = testing::fixedClock();
    StreamRun run;
    run.status = runProgram(settings);
    run.console = sink.text();
    run.report = testing::readWholeFile(folder + "/OUTPUT");
    std::remove((folder + "/OUTPUT").c_str());
    rmdir(folder.c_str());
    return run;
}

// What is wrong with a run, empty when it is sound.
std::string runFault(const StreamRun& run) {
    if (run.status == 0) {
        const std::string stop = "Stop - Program terminated.\n";
        if (run.console.size() < stop.size() ||
            run.console.compare(run.console.size() - stop.size(), stop.size(), stop) != 0)
            return "status 0 without \"Stop - Program terminated.\" at the end";
    } else if (run.status == kRunErrorStatus) {
        if (run.console.find("\n? Error: ") == std::string::npos)
            return "error status without the error report";
    } else {
        return "exit status " + std::to_string(run.status);
    }
    const std::string banner = std::string(33, ' ') + "*** ZANTRIX ***\r\n";
    if (run.report.compare(0, banner.size(), banner) != 0)
        return "OUTPUT does not start with the banner";
    if (run.report.size() < 2 || run.report.compare(run.report.size() - 2, 2, "\r\n") != 0)
        return "OUTPUT does not end with CR LF";
    for (size_t i = 0; i < run.report.size(); ++i) {
        const char c = run.report[i];
        if (c == '\r' && (i + 1 == run.report.size() || run.report[i + 1] != '\n'))
            return "a CR without LF at byte " + std::to_string(i);
        if (c == '\n' && (i == 0 || run.report[i - 1] != '\r'))
            return "an LF without CR at byte " + std::to_string(i);
        if (c == '\r' && i >= 2 && run.report[i - 1] == '\n')
            return "an empty record (no blank) at byte " + std::to_string(i);
    }
    // A warning is a record of its own, " Warning: ...", and a console line
    // of its own, "Warning: ...".
    for (size_t at = run.report.find("Warning:"); at != std::string::npos;
         at = run.report.find("Warning:", at + 1))
        if (at < 3 || run.report.compare(at - 3, 3, "\r\n ") != 0)
            return "a warning that is not a record of its own at byte " + std::to_string(at);
    for (size_t at = run.console.find("Warning:"); at != std::string::npos;
         at = run.console.find("Warning:", at + 1))
        if (at == 0 || run.console[at - 1] != '\n')
            return "a warning that is not a console line of its own at byte " + std::to_string(at);
    return "";
}

// ------------------------------------------------------- refusals reached

// Every refusal of the dialogue, by a piece of its console message. The
// pulse-number refusal of sources and of loads has the same text; the
// prompt just before it tells them apart.
const std::vector<std::pair<std::string, std::string>> kRefusalKinds = {
    {"wire count outside 0 to 26", "wires: the tables hold"},
    {"segment count below 1", "a wire needs at least 1 segment"},
    {"segment count above the pulses left", "segments: the structure holds at most"},
    {"connection to no wire end", "is no wire end for wire"},
    {"wire of zero length", "has zero length"},
    {"wire length overflows", "its length overflows"},
    {"wire with a lone pulse", "a wire needs at least 2: give it"},
    {"wire past the pulse capacity", "are left (the structure holds"},
    {"wire too short for single precision", "is too short for single precision"},
    {"junction whose ends do not meet", "the ends must meet"},
    {"ground connection off the ground", "a ground connection needs the end on the ground"},
    {"ground connection with a wire below", "a structure joined to the ground must lie above it"},
    {"end below the ground of a grounded structure", "must lie on or above the ground"},
    {"radius not above 0", "the radius must be greater than 0"},
    {"radius too small for single precision", "is too small for single precision"},
    {"radius whose square overflows", "its square overflows"},
    {"frequency not above 0", "the frequency must be above 0 MHz"},
    {"frequency out of range", "the frequency lies outside the range"},
    {"perfect ground under a wire below it", "perfect ground fills z < 0"},
    {"free space under a grounded wire", "free space has no ground"},
    {"excitations outside 0 to 72", "from 0 to 72 excitations"},
    {"excitation without pulses", "no pulses to excite"},
    {"source pulse outside",
     "Pulse number, voltage, phase (degrees): \n  Refused: the pulse number"},
    {"loads outside 0 to 72", "from 0 to 72 loads"},
    {"load without pulses", "no pulses to load"},
    {"load pulse outside", "Pulse #, resistance, reactance: \n  Refused: the pulse number"},
};

class Checker {
public:
    // Runs a stream, checks it, and returns its report.
    std::string check(const std::string& label, const std::string& answers) {
        ++runs_;
        StreamRun run = runStream(answers);
        const std::string fault = runFault(run);
        if (!fault.empty()) fail(label, answers, fault);
        for (const auto& kind : kRefusalKinds)
            if (run.console.find(kind.second) != std::string::npos) seen_.insert(kind.first);
        if (run.console.find("  Refused: ") != std::string::npos) ++refusedRuns_;
        if (run.report.find("\r\n Warning: ") != std::string::npos) ++warnedRuns_;
        return run.report;
    }

    // Runs the stream cut after `lines` answers and checks that its report
    // is a prefix of the whole stream's report.
    void checkCut(const std::string& label, const std::vector<std::string>& lines, size_t keep,
                  const std::string& wholeReport) {
        const std::string cut = joinLines(lines, keep);
        const std::string report = check(label + ", cut after " + std::to_string(keep), cut);
        if (report.size() > wholeReport.size() ||
            wholeReport.compare(0, report.size(), report) != 0)
            fail(label + ", cut after " + std::to_string(keep), cut,
                 "OUTPUT is not a prefix of the uncut run's report");
    }

    long runs() const { return runs_; }
    long refusedRuns() const { return refusedRuns_; }
    long warnedRuns() const { return warnedRuns_; }
    const std::set<std::string>& seen() const { return seen_; }

private:
    void fail(const std::string& label, const std::string& answers, const std::string& fault) {
        if (++failures_ > 10) return;  // enough to go on
        ADD_FAILURE() << label << ": " << fault << "\n--- stream ---\n" << answers.substr(0, 3000);
    }

    long runs_ = 0;
    long refusedRuns_ = 0;
    long warnedRuns_ = 0;
    int failures_ = 0;
    std::set<std::string> seen_;
};

struct BaseStream {
    std::string name;
    std::vector<std::string> lines;
};

std::vector<BaseStream> baseStreams() {
    std::vector<BaseStream> bases;
    for (const char* name : {"dipole.in", "monopole.in", "loaded_dipole.in", "loop.in", "beam.in",
                             "scatterer.in", "changes.in"}) {
        bases.push_back({name, splitLines(testing::exampleAnswers(name))});
    }
    for (const auto& seed : kSeeds) bases.push_back({seed.first, splitLines(seed.second)});
    for (const FoundCase& c : kFoundCases)
        if (c.answers.find("32767") == std::string::npos)
            bases.push_back({c.name, splitLines(c.answers)});
    return bases;
}

TEST(HostileAnswers, EveryStreamEndsInOrderAndNothingWrittenIsLost) {
    Checker checker;
    Random random(0x5EED2024u);

    for (const BaseStream& base : baseStreams()) {
        SCOPED_TRACE(base.name);
        // The stream itself, and cut after every answer.
        const std::string whole = checker.check(base.name, joinLines(base.lines));
        for (size_t keep = 0; keep < base.lines.size(); ++keep)
            checker.checkCut(base.name, base.lines, keep, whole);

        // Every answer replaced by hostile values and every line edited,
        // a rotating choice of each so that every value and edit meets
        // every kind of question; each mutant also cut at one answer.
        for (size_t at = 0; at < base.lines.size(); ++at) {
            std::vector<std::vector<std::string>> mutants;
            const AnswerTokens tokens = answerTokens(base.lines[at]);
            for (size_t t = 0; t < tokens.spans.size(); ++t) {
                for (size_t v = 0; v < kValuesPerAnswer; ++v) {
                    mutants.push_back(base.lines);
                    replaceToken(mutants.back(), at, t, hostileValue(t, random));
                }
            }
            for (size_t e = 0; e < kEditsPerLine; ++e) {
                mutants.push_back(base.lines);
                editLine(mutants.back(), at, kLineEdits[random.below(kLineEdits.size())]);
            }
            for (const auto& m : mutants) {
                const std::string label = base.name + " mutated at line " + std::to_string(at + 1);
                const std::string report = checker.check(label, joinLines(m));
                checker.checkCut(label, m, at + random.below(m.size() - at + 1), report);
            }
        }

        // Several random mutations at once.
        for (int k = 0; k < 60; ++k) {
            std::vector<std::string> m = base.lines;
            const size_t count = 2 + random.below(4);
            for (size_t i = 0; i < count; ++i) mutateOnce(m, random);
            const std::string label = base.name + " random mutant " + std::to_string(k);
            const std::string report = checker.check(label, joinLines(m));
            checker.checkCut(label, m, random.below(m.size() + 1), report);
        }
    }

    std::printf("[ streams  ] %ld answer streams run, %ld with a refusal, %ld with a warning\n",
                checker.runs(), checker.refusedRuns(), checker.warnedRuns());
    for (const auto& kind : kRefusalKinds)
        EXPECT_EQ(checker.seen().count(kind.first), 1u) << "no stream reached: " << kind.first;
}

}  // namespace
}  // namespace zantrix

namespace zantrix {
namespace {

TEST(HostileAnswers, FoundCasesEndAsTheyShould) {
    for (const FoundCase& c : kFoundCases) {
        SCOPED_TRACE(c.name);
        const StreamRun run = runStream(c.answers);
        EXPECT_EQ(runFault(run), "");
        EXPECT_EQ(run.status, c.status);
        for (const std::string& text : c.shown)
            EXPECT_TRUE(run.console.find(text) != std::string::npos ||
                        run.report.find(text) != std::string::npos)
                << text;
        for (const std::string& text : c.notInReport)
            EXPECT_EQ(run.report.find(text), std::string::npos) << text;
        // Cut in the middle and just before the end, nothing written is lost.
        const std::vector<std::string> lines = splitLines(c.answers);
        for (size_t keep : {lines.size() / 2, lines.size() - 1}) {
            const StreamRun cut = runStream(joinLines(lines, keep));
            EXPECT_EQ(runFault(cut), "");
            EXPECT_EQ(run.report.compare(0, cut.report.size(), cut.report), 0) << keep;
        }
    }
}

}  // namespace
}  // namespace zantrix
