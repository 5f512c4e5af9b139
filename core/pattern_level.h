#pragma once
// The levels of a far-field direction as the report prints them: the gain
// (dB) or radar cross section (dBsm) of each component, the level that
// stands for no field, and the total level of the two components, which the
// report does not print but every summary of a pattern quotes.

#include <cmath>

namespace zantrix {

// The level of a component whose power does not exceed 1.0E-30: it has no
// field in that direction. A level at or below it has none.
constexpr double kNoFieldLevel = -999.0;

inline bool hasField(double level) { return level > kNoFieldLevel; }

// The total level of a direction in dB: the power sum of the two components,
// 10 log10(10^(V/10) + 10^(H/10)) in double precision, when both have a
// field; the level of the one that has a field when only one has;
// kNoFieldLevel when neither has.
inline double totalLevelDb(double vertical, double horizontal) {
    const bool v = hasField(vertical);
    const bool h = hasField(horizontal);
    if (v && h)
        return 10.0 *
               std::log10(std::pow(10.0, vertical / 10.0) + std::pow(10.0, horizontal / 10.0));
    if (v) return vertical;
    return h ? horizontal : kNoFieldLevel;
}

}  // namespace zantrix
