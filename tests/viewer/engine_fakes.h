#pragma once
// Test doubles shared by the engine tests: a plain aspect measure over a few aspects.

#include <cmath>

#include "core/types.h"
#include "viewer/lines.h"

namespace orva::testing {

inline double Mod360(double x) {
  double r = std::fmod(x, 360.0);
  return r < 0 ? r + 360.0 : r;
}

// Conjunction (1), sextile (2), square (3), trine (4), opposition (5), 22.5 degrees (24) and the
// declination aspects 22 and 23 (orb 1/6); every other aspect number reads as a conjunction.
class FakeMeasure : public AspectMeasure {
 public:
  double Angle(int aspect) const override {
    switch (aspect) {
      case 2: return 60;
      case 3: return 90;
      case 4: return 120;
      case 5: return 180;
      case 22: return 3000;
      case 23: return 4000;
      case 24: return 22.5;
      default: return 0;
    }
  }
  bool InOrb(int aspect, double orb, double first, double second) const override {
    if (IsUndefined(first) || IsUndefined(second)) return false;
    const double a = Angle(aspect);
    if (a == 3000) return std::fabs(first - second) < 1.0 / 6;
    if (a == 4000) return std::fabs(first + second) < 1.0 / 6;
    const double d = Mod360(first - second);
    return std::fmin(std::fabs(d - a), std::fabs(d - 360 + a)) < orb;
  }
  double SignedDistance(int aspect, double first, double second) const override {
    const double a = Angle(aspect);
    if (a == 3000) return first - second;
    if (a == 4000) return first + second;
    const double plus = Mod360(second + a), minus = Mod360(second - a);
    auto dist = [](double x) { double r = Mod360(x); return r > 180 ? 360 - r : r; };
    const double p = dist(minus - first) > dist(plus - first) ? plus : minus;
    const double mag = dist(first - p);
    return Mod360(p - first) <= 180 ? mag : -mag;
  }
};

}  // namespace orva::testing
