#pragma once
// Small pieces shared by the pictures and the page: text made safe for XML,
// numbers written the same way everywhere, and the colour scale of current
// magnitudes.

#include <string>

namespace zantrix::plot {

// The text as XML character data or attribute value: the five special
// characters escaped, and every byte XML cannot hold (control bytes, bytes
// that are not part of valid UTF-8) replaced by U+FFFD, so that no report
// byte and no file name can make a picture malformed.
std::string xmlEscaped(const std::string& text);

// v with the given decimals, "-0.00" written as "0.00".
std::string decimal(double v, int decimals);

// A page coordinate in an SVG attribute: two decimals.
inline std::string coord(double v) { return decimal(v, 2); }

// A current in amperes with three significant digits and a unit that
// suits it: "4.62 mA", "1.25 A", "812 uA"; "0 A" for zero.
std::string amperes(double a);

// The colour of a value t in [0, 1] on the magnitude scale, dark blue
// (no current) through teal and green to yellow (the largest), as
// "#rrggbb".
std::string magnitudeColour(double t);

}  // namespace zantrix::plot
