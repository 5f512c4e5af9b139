#include "programs/nec/commands.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/analysis.h"
#include "core/pattern_level.h"
#include "core/records.h"
#include "core/report_format.h"
#include "core/staged_file.h"
#include "core/warning_codes.h"
#include "decks/answer_reading.h"
#include "decks/deck_import.h"
#include "decks/deck_model.h"
#include "decks/deck_reader.h"
#include "programs/nec/answer_writer.h"
#include "programs/nec/deck_writer.h"
#include "programs/nec/peer_output.h"
#include "programs/nec/peer_run.h"
#include "report/pattern_peak.h"

namespace zantrix::nec {

namespace {

// Decks and answer files are read whole, up to this size: far beyond any
// structure the program holds, and a bound on the memory of any input.
constexpr size_t kMostInputBytes = 16u << 20;

bool readFile(const std::string& path, std::string& text, std::ostream& notes) {
    BoundedRead read = readBoundedFile(path, kMostInputBytes);
    if (!read.ok) {
        notes << "zantrix-nec: " << read.error << "\n";
        return false;
    }
    text = std::move(read.text);
    return true;
}

// Writes the text to the output path (under a temporary name renamed into
// place when complete), or to `out` when there is none.
bool writeResult(const CommandSettings& settings, const std::string& text, std::ostream& out,
                 std::ostream& notes) {
    if (settings.outputPath.empty()) {
        out << text;
        return true;
    }
    StagedFile file(settings.outputPath);
    file.write(text);
    if (!file.ok() || !file.close() || !file.publish()) {
        notes << "zantrix-nec: " << file.error() << "\n";
        return false;
    }
    return true;
}

void writeNotes(const std::vector<std::string>& list, std::ostream& notes) {
    for (const std::string& n : list) notes << "Note: " << n << "\n";
}

}  // namespace

int runImport(const CommandSettings& settings, std::ostream& out, std::ostream& notes) {
    std::string text;
    if (!readFile(settings.inputPath, text, notes)) return kFileFault;
    const DeckReading reading = readDeck(text);
    // Every blocker in one refusal: the cards the reader refused, then what
    // the structure itself does not fit, when the geometry was read whole.
    std::vector<std::string> blockers;
    for (const Blocker& b : reading.blockers) blockers.push_back(describe(b));
    const Import imported =
        reading.geometryRefused ? Import{} : importDeck(reading.deck, settings.written);
    if (!reading.geometryRefused && !imported.ok) blockers.push_back(imported.error);
    // The answers pass through the program's own readers before they are
    // written: what the program would refuse is refused here.
    const std::string answers = blockers.empty() ? writeAnswers(imported.answers) : "";
    if (blockers.empty()) {
        const AnswerReading check = readAnswerSet(answers);
        if (!check.ok) blockers.push_back("the program would not take the answers: " + check.error);
    }
    // Cards the answer file cannot hold that run reads.
    const auto runInstead = [&] {
        if (!reading.blockers.empty() && deckModels(text).ok)
            notes << "Note: zantrix-nec run " << settings.inputPath
                  << " reads what is refused here, and analyses every run of the deck\n";
    };
    if (blockers.size() == 1) {
        notes << "zantrix-nec: refused: " << blockers.front() << "\n";
        runInstead();
        return kRefused;
    }
    if (!blockers.empty()) {
        notes << "zantrix-nec: refused: " << blockers.size()
              << " cards and values of the deck do not map:\n";
        for (const std::string& b : blockers) notes << "  " << b << "\n";
        runInstead();
        return kRefused;
    }
    const AnswerReading check = readAnswerSet(answers);
    if (needsPrecise(check.answers))
        notes << "Note: the structure exceeds the written capacities (26 wires, 72 pulses): run "
                 "the answers with zantrix --precise\n";
    for (std::string n : imported.notes) {
        // The sweep command names the answer file when it is written to one.
        const size_t at = n.find("ANSWERS");
        if (at != std::string::npos && !settings.outputPath.empty())
            n.replace(at, 7, settings.outputPath);
        notes << "Note: " << n << "\n";
    }
    return writeResult(settings, answers, out, notes) ? kDone : kFileFault;
}

// ---------------------------------------------------------------------------
// export and check

namespace {

bool readAnswers(const CommandSettings& settings, AnswerSet& answers, std::ostream& notes,
                 int& status) {
    std::string text;
    if (!readFile(settings.inputPath, text, notes)) {
        status = kFileFault;
        return false;
    }
    const AnswerReading reading = readAnswerSet(text);
    if (!reading.ok) {
        notes << "zantrix-nec: refused: the program does not take " << settings.inputPath << ": "
              << reading.error << "\n";
        status = kRefused;
        return false;
    }
    answers = reading.answers;
    return true;
}

std::string fixed(double v, int decimals) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << v;
    return s.str();
}

std::string impedanceText(double r, double x) {
    return fixed(r, 3) + (x < 0 ? " -j " : " +j ") + fixed(std::fabs(x), 3);
}

std::string relative(double dr, double dx, double r, double x) {
    const double size = std::hypot(r, x);
    return size > 0.0 ? fixed(100.0 * std::hypot(dr, dx) / size, 1) + " %" : "-";
}

// The text in lines of at most `width` characters, broken at blanks.
std::string wrap(const std::string& text, size_t width) {
    std::string out;
    for (const std::string& line : wrapWords(text, width)) out += line + "\n";
    return out;
}

// The program's side of the check: each source's impedance and the pattern
// rows as the program's report prints them.
struct ProgramSource {
    int pulse = 0;
    bool defined = false;  // false when the report says the impedance is undefined
    double resistance = 0.0, reactance = 0.0;
};

struct ProgramDirection {
    double zenith = 0.0, azimuth = 0.0;
    double total = kNoFieldLevel;  // the power sum of the two printed levels
};

struct ProgramSide {
    std::vector<ProgramSource> sources;
    std::vector<ProgramDirection> pattern;
};

// A value as the report's field Fw.d prints it in the arithmetic, read
// back; empty when the field is asterisks (the value does not fit). The
// written arithmetic's values are single-precision reals, printed as such.
std::optional<double> asPrinted(double value, int width, int decimals, Arithmetic arithmetic) {
    const std::string field = arithmetic == Arithmetic::Written
                                  ? formatF(static_cast<float>(value), width, decimals)
                                  : formatF(value, width, decimals);
    char* end = nullptr;
    const double v = std::strtod(field.c_str(), &end);
    if (end == field.c_str() || *end != '\0') return std::nullopt;
    return v;
}

// The first pass's results in the digits of the report: the impedances in
// the Source Data's F11.4, the angles and levels in the pattern rows' fields
// (core/report_format.h), so that the check shows what the program prints
// and takes the maximum among the printed rows. A row with a field that
// does not fit is left out, and an impedance that does not fit is shown as
// undefined.
ProgramSide programSide(const AnalysisResult& result, Arithmetic arithmetic) {
    ProgramSide side;
    for (const SourceResult& s : result.sources) {
        ProgramSource p;
        p.pulse = s.pulse;
        const auto r = asPrinted(s.impedanceRe, 11, 4, arithmetic);
        const auto x = asPrinted(s.impedanceIm, 11, 4, arithmetic);
        p.defined = s.impedanceDefined && r && x;
        if (p.defined) p.resistance = *r, p.reactance = *x;
        side.sources.push_back(p);
    }
    const auto field = [arithmetic](size_t k, double value) {
        return asPrinted(value, kPatternRow[k].width, kPatternRow[k].decimals, arithmetic);
    };
    for (const PatternRow& row : result.pattern) {
        const auto zenith = field(0, row.zenith), azimuth = field(1, row.azimuth);
        const auto h = field(2, row.horizontal), v = field(4, row.vertical);
        if (!zenith || !azimuth || !h || !v || !field(3, row.horizontalPhase) ||
            !field(5, row.verticalPhase))
            continue;
        side.pattern.push_back({*zenith, *azimuth, totalLevelDb(*v, *h)});
    }
    return side;
}

// The program's first pass on an answer file in the given arithmetic; empty
// with the reason in `refusal` when the program refuses it. The reading's
// warning codes go to `readingCodes` when it is given.
std::optional<AnalysisResult> analyseAnswers(const std::string& answers, Arithmetic arithmetic,
                                             std::string& refusal,
                                             std::vector<std::string>* readingCodes = nullptr) {
    const ModelOrError read = readAnswerFile(answers, arithmetic);
    if (!read.ok) {
        refusal = read.error;
        return std::nullopt;
    }
    if (readingCodes != nullptr) *readingCodes = read.warningCodes;
    AnalysisResult result = analyse(read.model, arithmetic);
    if (!result.ok) {
        refusal = result.error;
        return std::nullopt;
    }
    return result;
}

struct Maximum {
    bool have = false;
    double level = kNoFieldLevel, zenith = 0.0, azimuth = 0.0;
};

Maximum programMaximum(const std::vector<ProgramDirection>& pattern) {
    const size_t i =
        report::strongestOf(pattern.size(), [&](size_t k) { return pattern[k].total; });
    if (i == pattern.size()) return {};
    return {true, pattern[i].total, pattern[i].zenith, pattern[i].azimuth};
}

Maximum peerMaximum(const std::vector<PeerDirection>& pattern) {
    const size_t i =
        report::strongestOf(pattern.size(), [&](size_t k) { return pattern[k].total; });
    if (i == pattern.size()) return {};
    return {true, pattern[i].total, pattern[i].theta, pattern[i].phi};
}

std::string maximumText(const Maximum& m) {
    if (!m.have) return "no field";
    return fixed(m.level, 2) + " at zenith " + fixed(m.zenith, 1) + ", azimuth " +
           fixed(m.azimuth, 1);
}

// A half-wave dipole of the fed wire's radius and segment length, as a deck
// with an odd segment count whose import puts the centre on a pulse point.
std::string referenceDeck(double frequencyMhz, double radius, double segmentLength, int& segments) {
    const double halfWave = 299.8 / frequencyMhz / 2.0;
    int s = static_cast<int>(std::lround(halfWave / segmentLength / 2.0)) * 2;
    s = std::clamp(s, 4, 70);
    segments = s;
    std::ostringstream d;
    d << "CE\nGW 1 " << s - 1 << " 0 0 " << shortReal(-halfWave / 2) << " 0 0 "
      << shortReal(halfWave / 2) << " " << shortReal(radius) << "\nGE 0\nFR 0 1 0 0 "
      << shortReal(frequencyMhz) << " 0\nEX 0 1 " << s / 2 << " 0 1 0\nXQ\nEN\n";
    return d.str();
}

}  // namespace

int runExport(const CommandSettings& settings, std::ostream& out, std::ostream& notes) {
    AnswerSet answers;
    int status = kDone;
    if (!readAnswers(settings, answers, notes, status)) return status;
    const Export exported = exportDeck(answers);
    writeNotes(exported.notes, notes);
    return writeResult(settings, exported.deck, out, notes) ? kDone : kFileFault;
}

namespace {

// The table of the sources: pulse, NEC segment, both impedances and their
// difference.
void writeSourceTable(const ProgramSide& mine, const PeerOutput& theirs, const Export& exported,
                      std::ostream& out) {
    out << "source  pulse  NEC segment   program (ohms)          NEC-2 (ohms)            "
           "difference\n";
    for (size_t k = 0; k < mine.sources.size(); ++k) {
        const ProgramSource& s = mine.sources[k];
        const PeerSource* p = k < theirs.sources.size() ? &theirs.sources[k] : nullptr;
        std::ostringstream row;
        row << std::left << std::setw(8) << k + 1 << std::setw(7) << s.pulse;
        const bool placed = k < exported.sourceSegments.size();
        row << std::setw(14)
            << (placed ? "tag " + std::to_string(exported.sourceSegments[k].first) + " seg " +
                             std::to_string(exported.sourceSegments[k].second)
                       : "-");
        row << std::setw(24)
            << (s.defined ? impedanceText(s.resistance, s.reactance) : "undefined");
        row << std::setw(24) << (p ? impedanceText(p->resistance, p->reactance) : "-");
        if (p && s.defined) {
            const double dr = s.resistance - p->resistance, dx = s.reactance - p->reactance;
            row << impedanceText(dr, dx) << " (" << relative(dr, dx, p->resistance, p->reactance)
                << ")";
        }
        out << row.str() << "\n";
    }
    out << "\n";
}

// The short codes of the warnings the program gives on the answer file's
// first pass: those of its reading (the typed forms, the geometry, the
// frequency) and of its solution in the arithmetic the program runs;
// "none" when there are none.
// The typed forms from the reading (read as zantrix --precise reads it);
// the rest from the pass itself, which gives them as the arithmetic does (no
// coordinate warning where the points are held in double precision).
std::string warningCell(const std::vector<std::string>& readingCodes,
                        const AnalysisResult& result) {
    std::vector<std::string> codes;
    for (const std::string& code : readingCodes)
        if (warning_code::isTypedFormCode(code)) codes.push_back(code);
    codes.insert(codes.end(), result.warningCodes.begin(), result.warningCodes.end());
    const std::string cell = warning_code::joinWarningCodes(codes);
    return cell.empty() ? "none" : cell;
}

std::string programWarningCodes(const std::string& answers, Arithmetic arithmetic) {
    const ModelOrError read = readAnswerFile(answers);
    if (!read.ok) return "none";
    return warningCell(read.warningCodes, analyse(read.model, arithmetic));
}

// What the two methods differ by at this segmentation: a half-wave dipole
// of the fed wire's radius and segment length, through both programs.
void writeMethodBand(const AnswerSet& answers, const std::string& peer, double timeoutSeconds,
                     std::ostream& out) {
    const std::vector<PulseSite> sites = pulseSites(answers.wires);
    const int pulse = answers.sources.front().pulse;
    const AnswerWire& fed = answers.wires[static_cast<size_t>(
        pulse >= 1 && pulse <= static_cast<int>(sites.size()) ? sites[pulse - 1].wire : 0)];
    const double segmentLength = distance(fed.endOne, fed.endTwo) / fed.segments;
    int segments = 0;
    const std::string deck =
        referenceDeck(answers.frequencyMhz, fed.radius, segmentLength, segments);
    const Import imported = importDeck(readDeck(deck).deck);
    // The methods' own difference, in the precise arithmetic whatever the
    // check itself computes: single precision's error is not the method's.
    std::string refusal;
    const std::optional<AnalysisResult> ours =
        analyseAnswers(writeAnswers(imported.answers), Arithmetic::Precise, refusal);
    const PeerRun theirs = runPeer(peer, deck, timeoutSeconds);
    if (!ours || !theirs.ran) return;
    const ProgramSide a = programSide(*ours, Arithmetic::Precise);
    const PeerOutput b = readPeerOutput(theirs.output);
    if (a.sources.empty() || !a.sources[0].defined || b.sources.empty()) return;
    const ProgramSource& x = a.sources[0];
    const PeerSource& y = b.sources[0];
    const double dr = x.resistance - y.resistance, dx = x.reactance - y.reactance;
    std::ostringstream p;
    p << "What the methods differ by at this segmentation: a half-wave dipole of the same "
      << "radius (" << shortReal(fed.radius) << " m) in " << segments << " segments of about "
      << fixed(299.8 / answers.frequencyMhz / 2.0 / segments, 4) << " m gives "
      << impedanceText(x.resistance, x.reactance) << " ohms in the program and "
      << impedanceText(y.resistance, y.reactance) << " ohms in NEC-2 (" << segments - 1
      << " segments): a difference of " << impedanceText(dr, dx) << " ohms ("
      << relative(dr, dx, y.resistance, y.reactance) << "). "
      << "Differences of that order come from the two methods, and shrink as the "
      << "segments do; much larger ones point to the model (a junction, a feed point, "
      << "a segment count).";
    out << wrap(p.str(), 78);
}

}  // namespace

int runCheck(const CommandSettings& settings, std::ostream& out, std::ostream& notes) {
    AnswerSet answers;
    int status = kDone;
    if (!readAnswers(settings, answers, notes, status)) return status;
    std::string text;
    readFile(settings.inputPath, text, notes);

    // The program's side, analysed here as the program would run the file:
    // the precise arithmetic unless --written asks for the written one; answers
    // beyond the written capacities run in the precise arithmetic whatever
    // is asked, since the written program refuses them.
    const bool beyondWritten = needsPrecise(answers);
    if (settings.written && beyondWritten)
        notes << "zantrix-nec: the answers exceed the written capacities (26 wires, 72 pulses), "
                 "so the program runs in the precise arithmetic\n";
    const bool written = settings.written && !beyondWritten;
    const Arithmetic arithmetic = written ? Arithmetic::Written : Arithmetic::Precise;
    std::string refusal;
    std::vector<std::string> readingCodes;
    const std::optional<AnalysisResult> ours =
        analyseAnswers(text, arithmetic, refusal, &readingCodes);
    if (!ours) {
        notes << "zantrix-nec: refused: the program does not take " << settings.inputPath << ": "
              << refusal << "\n";
        return kRefused;
    }
    const ProgramSide mine = programSide(*ours, arithmetic);
    const std::string program = settings.written ? "zantrix" : "zantrix --precise";
    const Maximum myMax = programMaximum(mine.pattern);
    const std::string unit = answers.scatterer ? "dBsm" : "dB";
    const std::string quantity = answers.scatterer ? "Maximum radar cross section" : "Maximum gain";

    out << "zantrix-nec check of " << settings.inputPath << "\n\n";
    for (const std::string& w : movedFeeds(text, answers)) out << "Warning: " << w << "\n";
    // The codes of the written arithmetic's pass even where the answers run
    // in the precise one; the precise pass's are those of the run itself.
    out << "Warnings of the program: "
        << (settings.written ? programWarningCodes(text, Arithmetic::Written)
                             : warningCell(readingCodes, *ours))
        << " (codes: see docs/zantrix.md; the program's console has each whole line)\n\n";
    const std::string peer = findPeer(settings.necProgram);
    if (peer.empty()) {
        out << "The program (" << program << "):\n";
        for (size_t k = 0; k < mine.sources.size(); ++k) {
            const ProgramSource& s = mine.sources[k];
            out << "  source " << k + 1 << ", pulse " << s.pulse << ": "
                << (s.defined ? impedanceText(s.resistance, s.reactance) + " ohms" : "undefined")
                << "\n";
        }
        if (answers.pattern)
            out << "  " << quantity << ": " << maximumText(myMax) << " " << unit << "\n";
        out << "\nnec2c is not installed, so NEC-2 was not run. It is the Debian package nec2c:\n"
               "  sudo apt-get install nec2c\n";
        return kDone;
    }

    // The peer's side, on the exported deck.
    const Export exported = exportDeck(answers);
    const PeerRun theirsRun = runPeer(peer, exported.deck, settings.timeoutSeconds);
    if (theirsRun.timedOut) {
        notes << "zantrix-nec: nec2c did not finish within " << shortReal(settings.timeoutSeconds)
              << " seconds on the exported deck and was stopped (--timeout SECONDS gives it "
                 "longer)\n";
        return kRefused;
    }
    if (!theirsRun.ran) {
        notes << "zantrix-nec: nec2c ended with status " << theirsRun.status
              << " on the exported deck:\n"
              << exported.deck << theirsRun.console;
        return kRefused;
    }
    const PeerOutput theirs = readPeerOutput(theirsRun.output);

    out << "The program: " << program << " (pulse basis, pulses centred on segment points)\n"
        << "NEC-2:       " << peer << " on the exported deck (segment centres)\n\n";
    if (!answers.scatterer) writeSourceTable(mine, theirs, exported, out);
    if (answers.pattern) {
        const Maximum theirMax = peerMaximum(theirs.pattern);
        out << quantity << " (" << unit << "):\n"
            << "  program: " << maximumText(myMax) << "\n"
            << "  NEC-2:   " << maximumText(theirMax) << "\n";
        if (myMax.have && theirMax.have)
            out << "  difference: " << fixed(myMax.level - theirMax.level, 2) << " " << unit
                << "\n";
        out << "\n";
    } else {
        out << "No pattern is asked for, so no far field is compared.\n\n";
    }
    if (!answers.scatterer && !answers.sources.empty())
        writeMethodBand(answers, peer, settings.timeoutSeconds, out);
    if (!exported.notes.empty()) {
        out << "\nThe exported deck:\n";
        for (const std::string& n : exported.notes) out << "  " << n << "\n";
    }
    return kDone;
}

}  // namespace zantrix::nec
