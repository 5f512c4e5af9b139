#pragma once
// Small pieces shared by the pictures and the page: text made safe for XML,
// numbers written the same way everywhere, and the colour scale of current
// magnitudes.

#include <optional>
#include <string>

namespace zantrix::report {

// The text as XML character data or attribute value: the five special
// characters escaped, and every byte XML cannot hold (control bytes, bytes
// that are not part of valid UTF-8) replaced by U+FFFD, so that no report
// byte and no file name can make a picture malformed.
std::string xmlEscaped(const std::string& text);

// v with the given decimals, "-0.00" written as "0.00".
std::string decimal(double v, int decimals);

// A complex value as the pictures and the page write it: "37.43 - j34.60",
// the sign of the imaginary part between the two parts, the given decimals
// on both.
std::string complexText(double re, double im, int decimals);
// The same from two fields as the report prints them; when either is not a
// number (the asterisks of a value too wide for its field) both are kept as
// printed: "******* + j12.5000".
std::string complexText(const std::string& re, const std::string& im, int decimals);

// A field as the report prints it read as a number: an optional sign,
// digits and a point ("-.0048166", "80.9421"); empty for anything else.
std::optional<double> printedNumber(const std::string& field);

// The standing-wave ratio of the impedance the report prints as these two
// fields, on a line of z0 ohms: "1.87", "infinite" when no power reaches
// the load; empty when a field is not a number.
std::string swrText(const std::string& re, const std::string& im, double z0);

// The report's date "MM-DD-YY" written without ambiguity, "20YY-MM-DD";
// empty when the text is not such a date.
std::string isoDate(const std::string& monthDayYear);

// The attributes that squeeze a line of text into maxWidth when it would
// be wider, its glyphs taken as emWidth of the font size each:
// ' textLength="..." lengthAdjust="spacingAndGlyphs"', or nothing when it
// fits. A long model name in a title then stays inside its picture.
std::string fittedTo(const std::string& text, double fontSize, double maxWidth,
                     double emWidth = 0.62);

// A page coordinate in an SVG attribute: two decimals.
inline std::string coord(double v) { return decimal(v, 2); }

// A current in amperes with three significant digits and a unit that
// suits it: "4.62 mA", "1.25 A", "812 uA"; "0 A" for zero.
std::string amperes(double a);

// The colour of a value t in [0, 1] on the magnitude scale, dark blue
// (no current) through teal and green to yellow (the largest), as
// "#rrggbb".
std::string magnitudeColour(double t);

}  // namespace zantrix::report
