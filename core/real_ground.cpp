#include "core/real_ground.h"

#include <cmath>

namespace zantrix {

namespace {

// The permittivity of free space, farads per metre (CODATA 2018).
constexpr double kEpsilon0 = 8.8541878128e-12;
constexpr double kPi = 3.14159265358979323846;

// Values usual at HF for the ground near an antenna (the first metres below
// it, where the reflection happens): relative permittivity and siemens per
// metre.
constexpr GroundPreset kPresets[] = {
    {"sea", {81.0, 5.0}},        // sea water
    {"fresh", {80.0, 0.001}},    // fresh water
    {"good", {20.0, 0.03}},      // rich soil, pastures, low hills
    {"average", {13.0, 0.005}},  // ordinary farmland, forest
    {"poor", {5.0, 0.001}},      // sand, rock, dry soil
    {"city", {3.0, 0.001}},      // built-up and industrial areas
    {"", {1.0, 0.0}},
};

}  // namespace

const GroundPreset* groundPresets() { return kPresets; }

const GroundPreset* groundPreset(std::string_view name) {
    for (const GroundPreset& p : kPresets)
        if (!p.name.empty() && p.name == name) return &p;
    return nullptr;
}

std::complex<double> complexPermittivity(const GroundConstants& ground, double frequencyHz) {
    const double omega = 2.0 * kPi * frequencyHz;
    return {ground.relativePermittivity, -ground.conductivity / (omega * kEpsilon0)};
}

ReflectionCoefficients reflectionCoefficients(std::complex<double> permittivity,
                                              double cosIncidence) {
    const double c = std::fmin(1.0, std::fmax(0.0, cosIncidence));
    const double sin2 = (1.0 - c) * (1.0 + c);  // without the cancellation of 1 - c^2 near 1
    // The principal root, whose real part is at least 0.
    const std::complex<double> root = std::sqrt(permittivity - sin2);
    // Grazing incidence on a ground of the permittivity of free space: both
    // fractions are 0/0; their limit along every other angle is -1.
    if (c == 0.0 && root == 0.0) return {-1.0, -1.0};
    const std::complex<double> vertical = (permittivity * c - root) / (permittivity * c + root);
    const std::complex<double> horizontal = (c - root) / (c + root);
    return {vertical, horizontal};
}

}  // namespace zantrix
