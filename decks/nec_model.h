#pragma once
// The two descriptions of one structure that zantrix-nec translates between.
//
// A Deck is what a NEC-2 card deck says once its transforms are applied: a
// list of straight wires, each cut into equal segments, with sources and
// loads on segment centres. An AnswerSet is what the program's dialogue
// asks: wires with their pulse-basis segment counts and typed connections,
// sources and loads on pulse numbers. Both hold lengths in metres, angles in
// degrees and frequencies in MHz.

#include <string>
#include <utility>
#include <vector>

namespace zantrix::nec {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 operator*(double s, const Vec3& a);
double distance(const Vec3& a, const Vec3& b);
// The point at `fraction` (0 to 1) of the way from a to b.
Vec3 along(const Vec3& a, const Vec3& b, double fraction);

// A real in nine significant digits, or in the fewest digits that read back
// to the same single-precision value when it is one (0.235f as "0.235",
// not "0.234999999"). No decimal point is added.
std::string shortReal(double value);

// The words of `text` in lines of at most `width` characters, broken at
// blanks; a word longer than a line is cut.
std::vector<std::string> wrapWords(const std::string& text, size_t width);

// A zenith or azimuth range of a pattern: start, increment, number.
struct AngleRange {
    double start = 0.0;
    double step = 0.0;
    int count = 1;
};

// A plane wave of 1 V/m: its direction and polarisation angle, as NEC-2's
// EX 1 card gives them in a Deck and as the program asks them in an
// AnswerSet (programWave in deck_import.h converts).
struct PlaneWave {
    double theta = 0.0;
    double phi = 0.0;
    double polarisation = 0.0;
};

// ---------------------------------------------------------------------------
// The deck side.

struct DeckWire {
    int tag = 0;
    int segments = 1;
    Vec3 a, b;
    double radius = 0.0;
    std::string card = "GW";  // the card that made it: GW, or GA and GH for a chord
};

// A voltage source or a load on segment `segment` (1-based, within the wire)
// of wire `wire` (0-based index into Deck::wires).
struct DeckSource {
    int wire = 0;
    int segment = 1;
    double real = 1.0, imag = 0.0;  // volts
};

struct DeckLoad {
    int wire = 0;
    int segment = 1;
    double resistance = 0.0, reactance = 0.0;  // ohms at the deck's first frequency
    // The LD card as written: its type (0 series and 1 parallel R, L, C;
    // 2 and 3 the same per metre; 4 R + jX; 5 wire conductivity) and its
    // three values (ohms, henries, farads; per metre for 2 and 3; for 5 the
    // conductivity in siemens per metre in `first`).
    int type = 4;
    double first = 0.0, second = 0.0, third = 0.0;
    int cardLine = 0;  // the LD card's line in the deck
};

// A TL or NT card between NEC segment `segmentOne` of wire `wireOne` and
// segment `segmentTwo` of wire `wireTwo` (wire indices into Deck::wires).
// TL: characteristic impedance (negative for a crossed line), length
// (0: the distance between the segment centres) and the shunt admittances
// across each end; NT: the short-circuit admittance parameters.
struct DeckNetwork {
    bool transmissionLine = true;  // TL; false for NT
    int wireOne = 0, segmentOne = 1, wireTwo = 0, segmentTwo = 1;
    double impedance = 50.0, length = 0.0;
    double values[6] = {0, 0, 0, 0, 0, 0};  // TL: Y1 and Y2 (re, im); NT: y11, y12, y22
    int cardLine = 0;                       // the card's line in the deck
};

struct Deck {
    std::vector<std::string> comments;
    std::vector<DeckWire> wires;
    bool ground = false;  // perfect ground at z = 0
    // GE 1 joins a wire end on the ground to its image; GE -1 takes the
    // current there to zero instead, a free end.
    bool groundJoinsEnds = true;
    double frequencyMhz = 0.0;
    // The further frequencies of an FR card: count, step and whether the
    // step multiplies (FR 1) rather than adds (FR 0).
    int frequencyCount = 1;
    double frequencyStep = 0.0;
    bool frequencyMultiplies = false;
    bool scatterer = false;
    PlaneWave wave;
    // EX 1's further directions of incidence: theta in steps within each
    // phi, phi in steps, as the card asks them.
    int waveThetaCount = 1, wavePhiCount = 1;
    double waveThetaStep = 0.0, wavePhiStep = 0.0;
    std::vector<DeckSource> sources;
    std::vector<DeckLoad> loads;
    bool pattern = false;
    AngleRange zenith, azimuth;
    // The ranges of further RP cards, each a zenith and an azimuth range.
    std::vector<std::pair<AngleRange, AngleRange>> furtherPatterns;
    // What the reading changed or left out, one sentence each.
    std::vector<std::string> notes;
    // Read only when every run of a deck is read (readDeckRuns): the
    // networks, a real ground (GN 0 or 2) below z = 0, and the line of the
    // card that executes the run.
    std::vector<DeckNetwork> networks;
    bool realGround = false;
    bool sommerfeld = false;  // GN 2 asked for it
    double relativePermittivity = 1.0, groundConductivity = 0.0;
    int executedAt = 0;
};

// ---------------------------------------------------------------------------
// The answer side.

// `origin` says, for the answer file's comments, where an imported wire,
// source or load comes from in the deck ("tag 2", "segment 11 of tag 2");
// it is empty for answers read from a file.
struct AnswerWire {
    int segments = 1;
    Vec3 endOne, endTwo;
    int connectionOne = 0, connectionTwo = 0;
    double radius = 0.0;
    std::string origin;
};

struct AnswerSource {
    int pulse = 1;
    double volts = 1.0, phase = 0.0;  // magnitude and phase in degrees
    std::string origin;
};

struct AnswerLoad {
    int pulse = 1;
    double resistance = 0.0, reactance = 0.0;
    std::string origin;
};

struct AnswerSet {
    std::vector<std::string> comments;
    std::vector<AnswerWire> wires;
    double frequencyMhz = 299.8;
    bool ground = false;
    bool scatterer = false;
    std::vector<AnswerSource> sources;
    PlaneWave wave;
    bool currents = false;
    bool pattern = false;
    AngleRange zenith, azimuth;
    std::vector<AnswerLoad> loads;
    // Further patterns from the same currents, each a "Change Pattern" pass.
    std::vector<std::pair<AngleRange, AngleRange>> furtherPatterns;
};

// Where a pulse of an answer set lies: on wire `wire` (0-based) at the
// segment point `point` (0 is end one, segments is end two).
struct PulseSite {
    int wire = 0;
    int point = 0;
};

// The number (1-based) of the first later wire whose typed connection joins
// end `end` (1 or 2) of wire `wire` (0-based), or 0 when none does.
int laterWireJoining(const std::vector<AnswerWire>& wires, int wire, int end);

// The pulses of the wires in the program's numbering: S + 1 per wire less
// one per free end, the pulse at a connected end lying on that end.
std::vector<PulseSite> pulseSites(const std::vector<AnswerWire>& wires);

// True when the answers exceed the written capacities (26 wires, 72 pulses,
// 72 sources, 72 loads): only `zantrix --precise` takes them.
bool needsPrecise(const AnswerSet& answers);

}  // namespace zantrix::nec
