#pragma once
// The CSV table and the Touchstone file of a sweep, and the quantities of a
// source against the reference impedance.

#include <complex>
#include <string>

#include "core/records.h"
#include "core/standing_wave.h"
#include "programs/sweep/sweep_point.h"

namespace zantrix::sweep {

// A real with 9 significant digits, trailing zeros dropped ("81.4566574",
// "1.5e-05"): enough that a single-precision value read back is the same
// float, though a typed 14.35 stored as a float shows as 14.3500004; "nan", "inf" and "-inf" for
// the values that have no digits. Independent of the locale.
std::string formatReal(double value);

// formatFixed, the fixed-decimals formatter, is core/records.h's.

// The reflection coefficient (Z - z0) / (Z + z0) of an impedance and the
// return loss -20 log10 |G| in dB (infinite for a perfect match). The
// standing-wave ratio is core/standing_wave.h's.
std::complex<double> reflection(float resistance, float reactance, double z0);
double returnLossDb(std::complex<double> gamma);
// The standing-wave ratio of a point's parallel feed (SweepPoint::hasFeed).
double feedStandingWaveRatio(const SweepPoint& point, double z0);

// A frequency of the grid as it was typed: the single-precision frequency
// rounded to the grid's decimals, trailing zeros dropped ("13.52" for the
// float 13.5200005 of 13:14:0.01), when those decimals are coarser than the
// float's own resolution there; otherwise, and for decimals of -1,
// formatReal.
std::string gridFrequencyText(float frequencyMhz, int decimals);

// The CSV header line and one row, each ended by a line end. Antenna:
// frequency_mhz, r_ohm, x_ohm, swr, return_loss_db, input_power_w,
// max_gain_db, max_gain_zenith, max_gain_azimuth, front_to_back_db, health,
// then for each further source sourceK_pulseP_r_ohm, _x_ohm and _swr, and
// with a parallel feed feed_r_ohm, feed_x_ohm and feed_swr. The
// first six belong to the first source; the gain columns are empty without a
// pattern, front_to_back_db also when the grid lacks the back direction.
// Scatterer: frequency_mhz, then for each direction of the grid
// rcs_dbsm_zZ_aA (the total), rcs_v_dbsm_zZ_aA and rcs_h_dbsm_zZ_aA, then
// health.
std::string csvHeader(const SweepLayout& layout);
std::string csvRow(const SweepLayout& layout, const SweepPoint& point, double z0);

// Touchstone 1.0, one port: whether the sweep has one (an antenna with a
// single source, or with sources fed in parallel at one point), the option
// line and comments, and one line per frequency with S11 of the source (or
// of the feed) as real and imaginary parts (none for a frequency where no
// current flows there and there is no impedance).
bool hasTouchstone(const SweepLayout& layout);
std::string touchstoneHeader(const std::string& answersName, const SweepLayout& layout, double z0);
std::string touchstoneRow(const SweepPoint& point, double z0, int frequencyDecimals = -1);

}  // namespace zantrix::sweep
