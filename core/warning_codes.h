#pragma once
// The short code of every kind of warning the program gives. The console and
// OUTPUT carry each warning's whole line; a table that gives a warning one
// cell (the sweep's health column, zantrix-nec check) carries its code, a
// word of a few characters that never holds a blank, a comma or a line end.
// The README lists them with their meaning.

#include <string>

namespace zantrix {

// A warning with its code, before it is given.
struct CodedWarning {
    std::string code;
    std::string message;  // one line, without "Warning: "
};

}  // namespace zantrix

namespace zantrix::warning_code {

// The geometry (geometry/geometry_checks.h).
constexpr const char* kThickWire = "thick";      // segments shorter than twice the radius
constexpr const char* kWiresOverlap = "overlap"; // two wires closer than a radius
constexpr const char* kFarOut = "far-out";       // coordinates too large for the radius
// The radius as typed (geometry/wire_input.h).
constexpr const char* kRadiusNoPoint = "radius-point?";  // no decimal point: five implied decimals
constexpr const char* kThinWire = "thin";                // a radius too small to be a real wire
// The segments against the wavelength (setup/program_control.h).
constexpr const char* kSegmentLong = "seg-long";    // longer than 0.1 wavelength
constexpr const char* kSegmentShort = "seg-short";  // shorter than 0.001 wavelength
constexpr const char* kKilohertz = "khz?";          // many wavelengths long: typed in kHz?
// A yes/no answer read as the opposite of what it says, or out of step.
constexpr const char* kYesNo = "yes-no?";
// The solution (app/health.h).
constexpr const char* kHealth = "health";  // the double-precision shadow disagrees
constexpr const char* kRange = "range";    // results beyond the range of the reals

}  // namespace zantrix::warning_code
