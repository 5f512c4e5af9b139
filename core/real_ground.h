#pragma once
// A real ground: its constants, its complex permittivity at a frequency and
// the plane-wave reflection coefficients of its surface, which weight the
// image of a structure above it (the reflection-coefficient approximation)
// in the matrix and in the far field alike.
//
// Time dependence e^(jwt), as everywhere in the program. The ground has the
// complex relative permittivity
//
//     epsilon_c = epsilon_r - j sigma / (w epsilon_0),
//
// and a plane wave meeting it at the angle theta from the vertical (the
// specular angle of a source and an observation point, or 90 degrees minus
// the elevation of a far-field direction) is reflected with the Fresnel
// coefficients
//
//     R_v = (epsilon_c cos theta - sqrt(epsilon_c - sin^2 theta))
//         / (epsilon_c cos theta + sqrt(epsilon_c - sin^2 theta)),
//     R_h = (cos theta - sqrt(epsilon_c - sin^2 theta))
//         / (cos theta + sqrt(epsilon_c - sin^2 theta)),
//
// R_v for the field in the plane of incidence (from vertical currents), R_h
// for the field across it (from horizontal currents), the root taken with a
// real part of at least 0. They are signed as the image of a perfect ground
// is: over a perfect conductor R_v = +1 (a vertical current's image runs the
// same way) and R_h = -1 (a horizontal current's image runs the other way);
// at grazing incidence both are -1 over any finite ground.

#include <complex>
#include <string_view>

namespace zantrix {

struct GroundConstants {
    double relativePermittivity = 1.0;  // epsilon_r, at least 1
    double conductivity = 0.0;          // sigma, siemens per metre, at least 0
};

// A named ground of the table in docs/zantrix.md (sea water, fresh water, good,
// average and poor soil, city), or nullptr for another name.
struct GroundPreset {
    std::string_view name;
    GroundConstants constants;
};
const GroundPreset* groundPreset(std::string_view name);
// All presets, in that table's order, ending with an empty name.
const GroundPreset* groundPresets();

// epsilon_c at the frequency, in hertz (above 0).
std::complex<double> complexPermittivity(const GroundConstants& ground, double frequencyHz);

struct ReflectionCoefficients {
    std::complex<double> vertical;    // R_v
    std::complex<double> horizontal;  // R_h
};

// The coefficients for cos theta in [0, 1] (1 at normal incidence, 0 at
// grazing), sin^2 theta taken as 1 - cos^2 theta.
ReflectionCoefficients reflectionCoefficients(std::complex<double> permittivity,
                                              double cosIncidence);

}  // namespace zantrix
