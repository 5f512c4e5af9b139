#include "report/pattern_peak.h"

namespace zantrix::report {

bool isBackOf(double frontZenith, double frontAzimuth, double zenith, double azimuth,
              int environment, double tolerance) {
    auto same = [tolerance](double a, double b) { return std::fabs(a - b) < tolerance; };
    const bool overGround = environment == 2;
    const bool onTheAxis = same(frontZenith, 0) || same(frontZenith, 180);
    if (overGround && onTheAxis) return false;  // straight up has no back above the ground
    if (!same(zenith, overGround ? frontZenith : 180.0 - frontZenith)) return false;
    if (onTheAxis) return true;  // on the axis every azimuth names the same direction
    const double d = std::fmod(std::fabs(azimuth - (frontAzimuth + 180.0)), 360.0);
    return d < tolerance || 360.0 - d < tolerance;
}

}  // namespace zantrix::report
