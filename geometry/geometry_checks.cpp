#include "geometry/geometry_checks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "core/records.h"

namespace zantrix {

namespace {

struct Vec {
    double x, y, z;
};

Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, const Vec& a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }

Vec vec(const Point3& p) { return {p.x, p.y, p.z}; }

Vec wireEnd(const ModelState& model, int wire, int end) {
    return {model.wireEndX(wire, end), model.wireEndY(wire, end), model.wireEndZ(wire, end)};
}

const char* endName(int end) { return end == 1 ? "end one" : "end two"; }

std::string str(long n) { return std::to_string(n); }

// A distance for a message. Distances between single-precision points may
// exceed the largest float (ends at -3E38 and 3E38): they are shown as the
// largest float rather than converted out of range.
std::string metres(double distance) {
    return formatShort(static_cast<float>(std::min(distance, double{FLT_MAX})));
}

std::string pointText(const Vec& p) {
    std::string text = "(";
    text.append(formatShort(static_cast<float>(p.x))).append(", ");
    text.append(formatShort(static_cast<float>(p.y))).append(", ");
    text.append(formatShort(static_cast<float>(p.z))).append(")");
    return text;
}

// The distance from p to the segment a-b.
double pointToSegment(const Vec& p, const Vec& a, const Vec& b) {
    const Vec ab = b - a;
    const double length2 = dot(ab, ab);
    double t = length2 > 0.0 ? dot(p - a, ab) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return norm(p - (a + t * ab));
}

// The smallest distance between the segments a0-a1 and b0-b1: the closest
// points of the two lines, clamped to the segments, each clamp followed by
// the best point of the other segment.
double segmentToSegment(const Vec& a0, const Vec& a1, const Vec& b0, const Vec& b1) {
    const Vec u = a1 - a0;
    const Vec v = b1 - b0;
    const Vec w = a0 - b0;
    const double a = dot(u, u), b = dot(u, v), c = dot(v, v), d = dot(u, w), e = dot(v, w);
    const double denominator = a * c - b * b;
    double s =
        denominator > 1e-12 * a * c ? std::clamp((b * e - c * d) / denominator, 0.0, 1.0) : 0.0;
    double t = c > 0.0 ? (b * s + e) / c : 0.0;
    if (t < 0.0 || t > 1.0) {
        t = std::clamp(t, 0.0, 1.0);
        s = a > 0.0 ? std::clamp((b * t - d) / a, 0.0, 1.0) : 0.0;
    }
    const double closest = norm((a0 + s * u) - (b0 + t * v));
    // The ends against the other segment catch what the clamps may miss.
    return std::min({closest, pointToSegment(a0, b0, b1), pointToSegment(a1, b0, b1),
                     pointToSegment(b0, a0, a1), pointToSegment(b1, a0, a1)});
}

// True when wires i and j meet at a joined end: an end of one named by a
// connection of the other (a junction), or ends of both at one junction point
// (two wires joined to a third there).
bool meetAtJunction(const ModelState& model, int i, int j, Vec& where) {
    for (int ei = 1; ei <= 2; ++ei) {
        for (int ej = 1; ej <= 2; ++ej) {
            const Vec pi = wireEnd(model, i, ei);
            const Vec pj = wireEnd(model, j, ej);
            const int ci = model.wireEndConnection(i, ei);
            const int cj = model.wireEndConnection(j, ej);
            const bool joined = ci != 0 || cj != 0;
            // The wire input accepts a joined end within kJunctionTolerance of
            // a segment of the wire it names; two ends joined to one end of a
            // third may lie twice that apart. Every wire involved counts.
            double segment = std::max(model.segmentLength(i), model.segmentLength(j));
            for (int c : {ci, cj})
                if (c != 0) segment = std::max(segment, double{model.segmentLength(std::abs(c))});
            const double tolerance = 2.0 * kJunctionTolerance * segment;
            if (joined && norm(pi - pj) <= tolerance) {
                where = pi;
                return true;
            }
        }
    }
    return false;
}

// The smallest distance from the segment points of wire i (every segment
// boundary and centre) to wire j, leaving out the points within one segment
// of `junction`.
double pointsToWire(const ModelState& model, int i, int j, const Vec& junction) {
    const Vec a = wireEnd(model, i, 1), b = wireEnd(model, i, 2);
    const Vec c = wireEnd(model, j, 1), d = wireEnd(model, j, 2);
    const double segment = model.segmentLength(i);
    const int steps = std::max(2, static_cast<int>(std::lround(2.0 * norm(b - a) / segment)));
    double nearest = INFINITY;
    for (int k = 0; k <= steps; ++k) {
        const Vec p = a + (static_cast<double>(k) / steps) * (b - a);
        if (norm(p - junction) <= segment * (1.0 + 1e-6)) continue;
        nearest = std::min(nearest, pointToSegment(p, c, d));
    }
    return nearest;
}

}  // namespace

std::string connectionFault(const ModelState& model, int wire, int end, int c, const Point3& p) {
    if (c == 0) return "";
    const std::string at = "connection " + str(c) + " at " + endName(end) + " of wire " + str(wire);
    if (c == -wire) {
        if (p.z != 0.0f)
            return at + " joins it to its image in the ground, but that end lies at z = " +
                   formatShort(p.z) + ": a ground connection needs the end on the ground, z = 0";
        for (int w = 1; w <= wire; ++w) {
            for (int e = 1; e <= (w < wire ? 2 : end - 1); ++e) {
                if (model.wireEndZ(w, e) < 0.0f)
                    return at + " joins it to the ground, but " + endName(e) + " of wire " +
                           str(w) + " lies below it at z = " + formatShort(model.wireEndZ(w, e)) +
                           ": a structure joined to the ground must lie above it";
            }
        }
        return "";
    }
    const int k = std::abs(c);
    const int named = (end == 1) == (c > 0) ? 2 : 1;
    const Vec q = wireEnd(model, k, named);
    const double apart = norm(vec(p) - q);
    if (apart <= kJunctionTolerance * model.segmentLength(k)) return "";
    return at + " joins " + endName(end) + " " + pointText(vec(p)) + " to " + endName(named) +
           " of wire " + str(k) + " " + pointText(q) + ", " + metres(apart) +
           " m away: the ends must meet (within a thousandth of a segment of wire " + str(k) + ")";
}

std::string belowGroundFault(const ModelState& model, int wire, const Point3& p,
                             int endOneConnection) {
    if (p.z >= 0.0f) return "";
    int grounded = endOneConnection == -wire ? wire : 0;
    for (int w = 1; w < wire && grounded == 0; ++w)
        for (int e = 1; e <= 2; ++e)
            if (model.wireEndConnection(w, e) == -w) grounded = w;
    if (grounded == 0) return "";
    return "wire " + str(grounded) +
           " is joined to the ground, which fills z < 0: this end, at z = " + formatShort(p.z) +
           ", must lie on or above the ground";
}

std::vector<CodedWarning> geometryWarnings(const ModelState& model, bool pointsInSinglePrecision) {
    std::vector<CodedWarning> warnings;
    const int wires = model.wireCount;

    // Segments shorter than the wire is thick.
    for (int w = 1; w <= wires; ++w) {
        const float segment = model.segmentLength(w);
        const float radius = model.wireRadius(w);
        // A radius larger than the segment itself is most often one typed
        // in millimetres: the warning names the radius that would mean.
        const std::string millimetres = static_cast<double>(segment) < radius
                                            ? "; if " + formatShort(radius) +
                                                  " mm was meant, type " +
                                                  formatShort(static_cast<float>(radius / 1000.0))
                                            : std::string();
        if (static_cast<double>(segment) < 2.0 * radius)
            warnings.push_back(
                {warning_code::kThickWire,
                 "the segments of wire " + str(w) + " (" + formatShort(segment) +
                     " m) are shorter than twice its radius (" + formatShort(radius) +
                     " m): the thin-wire model does not hold; use fewer segments" + millimetres});
    }

    // Wires lying on one another.
    for (int i = 1; i <= wires; ++i) {
        for (int j = i + 1; j <= wires; ++j) {
            const double radius = std::max(model.wireRadius(i), model.wireRadius(j));
            Vec junction{};
            const double nearest =
                meetAtJunction(model, i, j, junction)
                    ? std::min(pointsToWire(model, i, j, junction),
                               pointsToWire(model, j, i, junction))
                    : segmentToSegment(wireEnd(model, i, 1), wireEnd(model, i, 2),
                                       wireEnd(model, j, 1), wireEnd(model, j, 2));
            if (nearest < radius)
                warnings.push_back({warning_code::kWiresOverlap,
                                    "wires " + str(i) + " and " + str(j) + " come within " +
                                        metres(nearest) +
                                        " m of each other, closer than their radius (" +
                                        formatShort(static_cast<float>(radius)) +
                                        " m), away from a junction: they lie on one another"});
        }
    }

    // Coordinates too large for the radius: single precision holds a point
    // only to the spacing of the floats at its coordinates.
    if (!pointsInSinglePrecision) return warnings;
    float worstSpacing = 0.0f, worstCoordinate = 0.0f, worstRadius = 0.0f;
    int worstWire = 0;
    for (int w = 1; w <= wires; ++w) {
        float largest = 0.0f;
        for (int e = 1; e <= 2; ++e)
            largest = std::max({largest, std::fabs(model.wireEndX(w, e)),
                                std::fabs(model.wireEndY(w, e)), std::fabs(model.wireEndZ(w, e))});
        const float spacing = std::nextafter(largest, INFINITY) - largest;
        if (spacing > 0.01f * model.wireRadius(w) &&
            (worstWire == 0 || spacing / model.wireRadius(w) > worstSpacing / worstRadius)) {
            worstWire = w;
            worstSpacing = spacing;
            worstCoordinate = largest;
            worstRadius = model.wireRadius(w);
        }
    }
    if (worstWire != 0)
        warnings.push_back(
            {warning_code::kFarOut,
             "wire " + str(worstWire) + " reaches a coordinate of " + formatShort(worstCoordinate) +
                 " m, where single precision moves a point by up to " + formatShort(worstSpacing) +
                 " m, more than a hundredth of its radius (" + formatShort(worstRadius) +
                 " m): move the structure toward the origin"});
    return warnings;
}

}  // namespace zantrix
