#include "geometry/wire_input.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/numeric.h"
#include "core/pulse_numbering.h"
#include "core/warning_codes.h"
#include "geometry/geometry_checks.h"
#include "geometry/segmentation.h"

namespace zantrix {

int pulseLimit(const ModelState& model) {
    const Capacities& cap = model.capacity;
    if (cap.written()) return cap.pulses;
    const double fit = std::floor(std::sqrt(cap.memoryBytes / preciseMatrixBytes(1)));
    return fit < cap.pulses ? static_cast<int>(fit) : cap.pulses;
}

bool isValidConnection(int c, int wire) {
    if (c == 0 || c == -wire) return true;
    const int k = std::abs(c);
    return k >= 1 && k < wire;
}

std::string connectionRuleText(int wire) {
    std::string text = "type 0 (free)";
    if (wire == 2) text += ", +1 or -1 for wire 1";
    if (wire > 2) text += ", +k or -k for an earlier wire k from 1 to " + std::to_string(wire - 1);
    text += " or -" + std::to_string(wire) + " (ground)";
    return text;
}

void writeWireHeading(Dialogue& dialogue, int wire) {
    both(dialogue.console, dialogue.report, "");
    both(dialogue.console, dialogue.report, Fmt("  Wire Number ").i(wire, 3));
}

void echoWireCount(Report& report, int16_t count) {
    report.records(ListWrite().text("              Number of Wires: ").integer(count).records());
}

void echoSegmentCount(Report& report, int16_t segments) {
    report.records(ListWrite().text("      Number of Segments: ").integer(segments).records());
}

void echoWireEnd(Report& report, int end, const Point3& p) {
    report.record(Fmt(end == 1 ? "       End One Coordinates (X,Y,Z): "
                               : "       End Two Coordinates (X,Y,Z): ")
                      .f(p.x, 11, 6)
                      .f(p.y, 11, 6)
                      .f(p.z, 11, 6));
}

void echoWireConnection(Report& report, int end, int16_t c) {
    report.records(ListWrite()
                       .text(end == 1 ? "      End One Connection :" : "      End Two Connection :")
                       .integer(c)
                       .records());
}

void echoWireRadius(Report& report, float radius) {
    report.record(Fmt("       Wire Radius (Meters): ").f(radius, 8, 5));
}

std::string thinRadiusNote(int wire, float radius) {
    if (!(radius < kThinnestRadius)) return "";
    return "the radius of wire " + std::to_string(wire) + " is " + formatShort(radius) +
           " m, thinner than any drawn wire (" + formatShort(kThinnestRadius) +
           " m): probably a typing slip; the radius is in metres";
}

namespace {

// Every wire that passes the checks below carries at least two pulses, so
// 26 wires of at most 72 pulses in all end at point 2 x 26 + 72 = 124: the
// pulse limit keeps the point table within its bounds as well. Without the
// written capacities the tables grow with the structure instead.
constexpr int kMinPulsesPerWire = 2;
static_assert(2 * kMaxWires + kMaxPulses <= kMaxPoints,
              "the pulse limit must also bound the point table");

std::string str(long n) { return std::to_string(n); }

// Memory in the refusal messages: mebibytes, three significant digits.
std::string mebibytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g MiB", bytes / (1024.0 * 1024.0));
    return text;
}

// Number of pulses a wire of `segments` segments adds, a connection number
// of 0 being a free end.
int pulsesOfWire(int segments, int c1, int c2) {
    return static_cast<int>(pulsesOnWire(segments, c1 == 0, c2 == 0));
}

// Pulses wire W may add at most. Two pulses are kept back for each wire still
// to come, so that the later wires can always be typed: the total then fits
// exactly when every wire fits at its turn.
int pulsesLeftFor(const ModelState& model, int wire) {
    return pulseLimit(model) - model.pulseCount - kMinPulsesPerWire * (model.wireCount - wire);
}

// The length of the wire as the segmentation computes it; zero when the two
// ends coincide (or lie so close that the squares vanish in single precision).
float wireLength(const Point3& a, const Point3& b) {
    const float dX = S(X(b.x) - X(a.x));
    const float dY = S(X(b.y) - X(a.y));
    const float dZ = S(X(b.z) - X(a.z));
    return sqrtF(S(X(dX) * X(dX) + X(dY) * X(dY) + X(dZ) * X(dZ)));
}

bool samePoint(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

Point3 remembered(const float (&kept)[3]) { return Point3{kept[0], kept[1], kept[2]}; }

void remember(float (&kept)[3], const Point3& p) {
    kept[0] = p.x;
    kept[1] = p.y;
    kept[2] = p.z;
}

// The number of wires; a negative number, and more than the tables hold, are
// refused. No wires at all is a structure without pulses, which the later
// questions know.
int16_t askWireCount(ModelState& model, Dialogue& dialogue) {
    for (;;) {
        int16_t count = model.wireCount;
        dialogue.console.prompt(" Number of wires ? ");
        dialogue.answers.readList({count}, "Number of wires ?");
        const std::string fault = wireCountFault(model, count);
        if (fault.empty()) return count;
        refuse(dialogue, fault);
    }
}

// The segment count of wire W. Refused: fewer than 1, and more than the
// pulses left allow even with both ends free (S - 1 pulses).
int16_t askSegmentCount(const ModelState& model, Dialogue& dialogue, int wire) {
    for (;;) {
        int16_t segments = dialogue.remembered.segmentCount;
        dialogue.console.prompt(" Number of segments ? ");
        dialogue.answers.readList({segments}, "Number of segments ?");
        const std::string fault = segmentCountFault(model, wire, segments);
        if (fault.empty()) {
            dialogue.remembered.segmentCount = segments;
            return segments;
        }
        refuse(dialogue, fault);
    }
}

// A connection number of end `end` of wire W, at point p, into c: it must
// name a wire end (asked again otherwise), and the end it names must meet p
// (connectionFault). A connection whose end does not meet p is refused and
// false returned: either number may be the slip, so the end's coordinates
// are typed again before the connection. The caller echoes it.
bool askConnection(const ModelState& model, Dialogue& dialogue, int wire, int end, const Point3& p,
                   int16_t remembered, int16_t& c) {
    const char* promptText = end == 1 ? " End one connection : " : " End two connection : ";
    const char* request = end == 1 ? "End one connection :" : "End two connection :";
    for (;;) {
        c = remembered;
        dialogue.console.prompt(promptText);
        dialogue.answers.readList({c}, request);
        if (const std::string fault = connectionNumberFault(c, wire); !fault.empty()) {
            refuse(dialogue, fault);
            continue;
        }
        const std::string fault = meetingFault(model, wire, end, c, p);
        if (fault.empty()) return true;
        refuse(dialogue, fault);
        return false;
    }
}

// Keeps end `end` of wire W as typed, for the checks of later answers.
void keepEnd(ModelState& model, int wire, int end, const Point3& p, int16_t connection) {
    model.wireEndX(wire, end) = p.x;
    model.wireEndY(wire, end) = p.y;
    model.wireEndZ(wire, end) = p.z;
    model.wireEndConnection(wire, end) = connection;
}

// What a radius typed without a decimal point became, for its warning:
// columns 1-8 are read with five implied decimals, and a blank after the
// digits counts as a 0 ("1" is 1E-05 m, "1" and a blank 1E-04 m, "1E-3"
// 1E-08 m). Names the value read, the value the digits say as typed, and
// how to type it. Empty when the field has a decimal point, or when the
// answer was handed over as a value.
std::string missingPointNote(const F85Field& typed, float radius) {
    std::string text = typed.text.substr(0, typed.text.find(','));
    if (text.empty() || text.find('.') != std::string::npos) return "";
    float meant = 0.0f;
    int error = 0;
    if (!parseListReal(text, meant, error) || !(meant > 0.0f)) return "";
    const size_t exponent = text.find_first_of("EeDd");
    std::string withPoint = text;
    withPoint.insert(exponent == std::string::npos ? withPoint.size() : exponent, 1, '.');
    std::string note = "the radius \"" + text +
                       "\" has no decimal point, so it is read with five implied decimals (a "
                       "blank after its digits counting as 0) as " +
                       formatShort(radius) + " m; " + formatShort(meant) +
                       " m was probably meant: type " + withPoint;
    if (meant >= 0.1f)
        note += " (or, for " + formatShort(meant) + " mm, " + formatShort(meant / 1000.0f) + ")";
    return note;
}

}  // namespace

std::string wireCountFault(const ModelState& model, int count) {
    const int most = model.capacity.wires;
    if (count >= 0 && count <= most) return "";
    return "from 0 to " + str(most) + " wires: the tables hold " + str(most) + " wires";
}

std::string segmentCountFault(const ModelState& model, int wire, int segments) {
    const int mostSegments = pulsesLeftFor(model, wire) + 1;
    if (segments < 1) return "a wire needs at least 1 segment";
    if (segments > mostSegments) {
        const long wanted =
            model.pulseCount + long{segments} - 1 + kMinPulsesPerWire * (model.wireCount - wire);
        return "wire " + str(wire) + " may have at most " + str(mostSegments) +
               " segments: " + pulseLimitText(model, wire, wanted);
    }
    return "";
}

std::string connectionNumberFault(int c, int wire) {
    if (isValidConnection(c, wire)) return "";
    return "connection " + str(c) + " is no wire end for wire " + str(wire) + ": " +
           connectionRuleText(wire);
}

std::string meetingFault(const ModelState& model, int wire, int end, int c, const Point3& p) {
    const std::string fault = connectionFault(model, wire, end, c, p);
    if (fault.empty()) return "";
    return fault + "; type " + (end == 1 ? "end one" : "end two") + " again, then its connection";
}

std::string endTwoFault(const ModelState& model, int wire, const Point3& endOne,
                        const Point3& endTwo, int c1) {
    const float length = wireLength(endOne, endTwo);
    const std::string belowGround = belowGroundFault(model, wire, endTwo, c1);
    if (length != 0.0f && std::isfinite(length) && belowGround.empty()) return "";
    if (!belowGround.empty()) return belowGround;
    if (length == 0.0f && samePoint(endOne, endTwo))
        return "wire " + str(wire) + " has zero length: end two must differ from end one";
    if (length == 0.0f)
        return "wire " + str(wire) +
               " is too short for single precision: its squared length is 0; make it longer";
    return "wire " + str(wire) + " is too long: its length overflows single precision";
}

std::string radiusFault(int wire, float radius, const F85Field& typed, const Point3& endOne,
                        const Point3& endTwo) {
    const float squared = S(X(radius) * X(radius));
    if (radius > 0.0f && squared > 0.0f && std::isfinite(squared)) {
        const float length = wireLength(endOne, endTwo);
        if (!(radius > length)) return "";
        const std::string point = missingPointNote(typed, radius);
        return "the radius " + formatShort(radius) + " m is larger than wire " + str(wire) +
               " itself (" + formatShort(length) +
               " m long): the thin-wire model would give meaningless results" +
               (point.empty() ? "" : "; " + point);
    }
    if (radius > 0.0f && squared > 0.0f)
        return "the radius is too large: its square overflows single precision";
    if (radius > 0.0f)
        return "the radius " + typed.text + " is too small for single precision: its square is 0";
    if (radius == 0.0f && typed.nonZeroDigit)
        return "the radius " + typed.text +
               " is too small for single precision, which holds it as 0 (a number typed without "
               "a decimal point has five implied decimals)";
    return "the radius must be greater than 0";
}

void clearGeometry(ModelState& model, int16_t wireCount) {
    model.wireCount = wireCount;
    model.growStructureTables(model.wireCount, 0);
    model.pulseCount = 0;
    model.segmentLength.fill(0.0f);
    model.wireRadius.fill(0.0f);
    model.wireDirX.fill(0.0f);
    model.wireDirY.fill(0.0f);
    model.wireDirZ.fill(0.0f);
    model.pointX.fill(0.0f);
    model.pointY.fill(0.0f);
    model.pointZ.fill(0.0f);
    model.pulseWire.fill(0);
    model.wireEndX.fill(0.0f);
    model.wireEndY.fill(0.0f);
    model.wireEndZ.fill(0.0f);
    model.wireEndConnection.fill(0);
}

std::string takeWire(ModelState& model, int16_t w, const WireSpec& wire,
                     std::vector<std::string>* warningCodes) {
    const Point3 endOne{wire.endOne[0], wire.endOne[1], wire.endOne[2]};
    const Point3 endTwo{wire.endTwo[0], wire.endTwo[1], wire.endTwo[2]};
    const int16_t c1 = wire.endOneConnection, c2 = wire.endTwoConnection;
    for (const std::string& fault :
         {segmentCountFault(model, w, wire.segments), belowGroundFault(model, w, endOne, 0),
          connectionNumberFault(c1, w)}) {
        if (!fault.empty()) return fault;
    }
    if (std::string fault = meetingFault(model, w, 1, c1, endOne); !fault.empty()) return fault;
    keepEnd(model, w, 1, endOne, c1);
    for (const std::string& fault :
         {endTwoFault(model, w, endOne, endTwo, c1), connectionNumberFault(c2, w),
          meetingFault(model, w, 2, c2, endTwo),
          combinationFault(model, w, wire.segments, c1, c2)}) {
        if (!fault.empty()) return fault;
    }
    keepEnd(model, w, 2, endTwo, c2);
    if (std::string fault = radiusFault(w, wire.radius, F85Field{}, endOne, endTwo); !fault.empty())
        return fault;
    model.wireRadius(w) = wire.radius;
    if (!thinRadiusNote(w, wire.radius).empty() && warningCodes != nullptr)
        warningCodes->push_back(warning_code::kThinWire);
    segmentWire(model, w, wire.segments, endOne, c1, endTwo, c2);
    return "";
}

std::string pulseLimitText(const ModelState& model, int wire, long pulses) {
    std::string text = "the structure holds at most " + str(pulseLimit(model)) + " pulses";
    if (!model.capacity.written()) {
        text += " (the matrix of " + str(pulses) + " pulses needs " +
                mebibytes(preciseMatrixBytes(pulses)) + ", the memory is " +
                mebibytes(model.capacity.memoryBytes) + ")";
    }
    if (model.wireCount > wire) text += ", 2 kept for each later wire";
    return text;
}

std::string combinationFault(const ModelState& model, int wire, int segments, int c1, int c2) {
    const int freeEnds = (c1 == 0 ? 1 : 0) + (c2 == 0 ? 1 : 0);
    const int pulses = pulsesOfWire(segments, c1, c2);
    if (pulses < kMinPulsesPerWire) {
        return "wire " + str(wire) + " would carry " + str(pulses) + " pulse" +
               (pulses == 1 ? "" : "s") + ", a wire needs at least " + str(kMinPulsesPerWire) +
               ": give it at least " + str(kMinPulsesPerWire - 1 + freeEnds) + " segments";
    }
    const int left = pulsesLeftFor(model, wire);
    if (pulses > left) {
        return "wire " + str(wire) + " would carry " + str(pulses) + " pulses, only " + str(left) +
               " are left (" +
               pulseLimitText(
                   model, wire,
                   model.pulseCount + pulses + kMinPulsesPerWire * (model.wireCount - wire)) +
               "): give it at most " + str(left - 1 + freeEnds) + " segments";
    }
    return "";
}

void readGeometry(ModelState& model, Dialogue& dialogue) {
    Console& console = dialogue.console;
    Report& report = dialogue.report;
    RememberedAnswers& kept = dialogue.remembered;

    // Opening empty line, the number of wires and its echo.
    console.record(listBlankRecord());
    report.record(listBlankRecord());
    // The geometry starts from nothing.
    clearGeometry(model, askWireCount(model, dialogue));
    echoWireCount(report, model.wireCount);

    for (int16_t w = 1; w <= model.wireCount; ++w) {
        writeWireHeading(dialogue, w);
        for (;;) {
            // Segment count.
            const int16_t segments = askSegmentCount(model, dialogue, w);
            echoSegmentCount(report, segments);

            // End one, and its connection; both again when the end the
            // connection names does not meet it.
            Point3 endOne;
            int16_t c1 = 0;
            do {
                for (;;) {
                    endOne = remembered(kept.endOne);
                    console.prompt(" End one coordinates (X,Y,Z) : ");
                    dialogue.answers.readList({endOne.x, endOne.y, endOne.z},
                                              "End one coordinates (X,Y,Z) :");
                    const std::string fault = belowGroundFault(model, w, endOne, 0);
                    if (fault.empty()) break;
                    refuse(dialogue, fault);
                }
                remember(kept.endOne, endOne);
            } while (!askConnection(model, dialogue, w, 1, endOne, kept.endOneConnection, c1));
            echoWireEnd(report, 1, endOne);
            kept.endOneConnection = c1;
            keepEnd(model, w, 1, endOne, c1);

            // End two. Its connection echo follows the first end-two prompt.
            // A wire of zero length is refused here and end two asked again:
            // end two is the answer just typed, and the one to correct.
            Point3 endTwo;
            int16_t c2 = 0;
            bool firstPrompt = true;
            do {
                for (;;) {
                    endTwo = remembered(kept.endTwo);
                    console.prompt(" End two coordinates (X,Y,Z) : ");
                    if (firstPrompt) echoWireConnection(report, 1, c1);
                    firstPrompt = false;
                    dialogue.answers.readList({endTwo.x, endTwo.y, endTwo.z},
                                              "End two coordinates (X,Y,Z) :");
                    const std::string fault = endTwoFault(model, w, endOne, endTwo, c1);
                    if (fault.empty()) break;
                    refuse(dialogue, fault);
                }
                remember(kept.endTwo, endTwo);
            } while (!askConnection(model, dialogue, w, 2, endTwo, kept.endTwoConnection, c2));
            echoWireEnd(report, 2, endTwo);

            // A lone pulse or too many pulses depend on the segment count and
            // both connections together, and the segment count is what mends
            // either. The wire is then typed again from its number of
            // segments: OUTPUT, which already holds the wire's echoes, gets a
            // line saying the wire was refused and its heading anew; the
            // refused connection is not echoed, and "/" keeps any earlier
            // answer of the wire.
            const std::string fault = combinationFault(model, w, segments, c1, c2);
            if (!fault.empty()) {
                refuse(dialogue, fault);
                report.record("  Refused: " + fault + "; the wire is typed again");
                writeWireHeading(dialogue, w);
                continue;
            }
            kept.endTwoConnection = c2;
            keepEnd(model, w, 2, endTwo, c2);
            echoWireConnection(report, 2, c2);

            // Radius. Zero would remove the kernel's lower bound on the
            // distance (radius x 0.001), and a negative radius gives no bound
            // either: only a positive radius is taken. The kernel adds the
            // squared radius to every squared distance; a radius whose
            // square overflows single precision would make every distance
            // infinite and the whole matrix undefined, so it is refused too.
            // A radius larger than the whole wire leaves nothing of the
            // thin-wire model: every distance in the kernel is then about
            // the radius, the matrix entries alike (a 100 m radius on a
            // dipole gives 0 + j0 ohms), so it is refused as well.
            for (;;) {
                console.prompt(" Radius : ");
                F85Field typed;
                const float radius = dialogue.answers.readF85("Radius :", &typed);
                if (const std::string refused = radiusFault(w, radius, typed, endOne, endTwo);
                    !refused.empty()) {
                    refuse(dialogue, refused);
                    continue;
                }
                model.wireRadius(w) = radius;
                if (const std::string point = missingPointNote(typed, radius); !point.empty())
                    warn(dialogue, warning_code::kRadiusNoPoint, "wire " + str(w) + ": " + point);
                else if (const std::string thin = thinRadiusNote(w, radius); !thin.empty())
                    warn(dialogue, warning_code::kThinWire, thin);
                break;
            }
            echoWireRadius(report, model.wireRadius(w));

            segmentWire(model, w, segments, endOne, c1, endTwo, c2);
            break;
        }
    }

    for (const CodedWarning& w : geometryWarnings(model, dialogue.pointsInSinglePrecision))
        warn(dialogue, w.code, w.message);
}

}  // namespace zantrix
