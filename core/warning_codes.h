#pragma once
// The short code of every kind of warning the program gives. The console and
// OUTPUT carry each warning's whole line; a table that gives a warning one
// cell (the sweep's health column, zantrix-nec check) carries its code, a
// word of a few characters that never holds a blank, a comma or a line end.
// The README lists them with their meaning.

#include <string>
#include <vector>

namespace zantrix {

// A warning with its code, before it is given.
struct CodedWarning {
    std::string code;
    std::string message;  // one line, without "Warning: "
};

}  // namespace zantrix

namespace zantrix::warning_code {

// The geometry (geometry/geometry_checks.h).
constexpr const char* kThickWire = "thick";       // segments shorter than twice the radius
constexpr const char* kWiresOverlap = "overlap";  // two wires closer than a radius
constexpr const char* kFarOut = "far-out";        // coordinates too large for the radius
// The radius as typed (geometry/wire_input.h).
constexpr const char* kRadiusNoPoint = "radius-point?";  // no decimal point: five implied decimals
constexpr const char* kThinWire = "thin";                // a radius too small to be a real wire
// The segments against the wavelength (setup/program_control.h).
constexpr const char* kSegmentLong = "seg-long";    // longer than 0.1 wavelength
constexpr const char* kSegmentShort = "seg-short";  // shorter than 0.001 wavelength
constexpr const char* kKilohertz = "khz?";          // many wavelengths long: typed in kHz?
// A structure over a real ground (setup/program_control.h).
constexpr const char* kGroundLow = "ground-low";      // a wire within 0.1 wavelength of it
constexpr const char* kGroundJoint = "ground-joint";  // a wire joined to it: give its resistance
// A yes/no answer read as the opposite of what it says, or out of step.
constexpr const char* kYesNo = "yes-no?";
// The solution (app/health.h).
constexpr const char* kHealth = "health";  // the double-precision shadow disagrees
constexpr const char* kRange = "range";    // results beyond the range of the reals
// The networks (solution/network_solver.h).
constexpr const char* kNetworkConflict =
    "net-conflict";  // sources fix port voltages no network takes

// The codes as one table cell: each code once, in the order first given,
// separated by blanks ("khz? seg-long"); empty for none.
inline std::string joinWarningCodes(const std::vector<std::string>& codes) {
    std::string cell;
    for (size_t k = 0; k < codes.size(); ++k) {
        bool repeated = false;
        for (size_t j = 0; j < k && !repeated; ++j) repeated = codes[j] == codes[k];
        if (repeated) continue;
        if (!cell.empty()) cell += ' ';
        cell += codes[k];
    }
    return cell;
}

// True for the codes of warnings about the form an answer was typed in,
// which an answer handed over as a value never draws.
inline bool isTypedFormCode(const std::string& code) {
    return code == kRadiusNoPoint || code == kYesNo;
}

}  // namespace zantrix::warning_code
