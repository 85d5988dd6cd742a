/*
 * Finds new moons and possible eclipses around a moment T, counted in centuries from JD 2415020.0.
 * A series estimate numbers the lunations relative to T, two straight-line steps on the Moon's
 * elongation from the Sun sharpen it, and the Moon's longitude at the refined moment is the
 * result. The eclipse search first tests the rough estimate for closeness of the two bodies and
 * refines only what passes. Functions taking settings keep no state; the overloads without them
 * use the program's current settings.
 */
#include "core/lunations.h"

#include <cmath>

#include "core/conv.h"
#include "core/settings.h"
#include "core/spherical.h"
#include "core/sunmoon.h"
#include "core/timescale.h"
#include "core/types.h"

namespace orva {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double DegPerRad = 180.0 / Pi;
constexpr double OneHour = OneDay / 24.0;
constexpr double TwelveMinutes = OneDay / 24.0 / 5.0;
// In centuries like the constants above: 2.2815423225e-6 * 36525 is 0.08333 days.
constexpr double TwoHours = 2.2815423225e-6;

struct SunMoonAt {
  double SunLong, SunLat, SunDist;
  double MoonLong, MoonLat, MoonDist;
};

double SunLongitudeAt(double t, const LunationSettings& s) {
  SunApparent sun;
  SunApparentPosition(t, s, sun);
  return sun.Longitude;
}

double MoonLongitudeAt(double t, const LunationSettings& s) {
  MoonApparent moon;
  MoonApparentPosition(t, s, moon);
  return moon.Longitude;
}

SunMoonAt BothAt(double t, const LunationSettings& s) {
  SunApparent sun;
  SunApparentPosition(t, s, sun);
  MoonApparent moon;
  MoonApparentPosition(t, s, moon);
  return {sun.Longitude, sun.Latitude, sun.Distance, moon.Longitude, moon.Latitude, moon.Distance};
}

// Moon minus Sun, the signed turn in -180..180.
double Elongation(double t, const LunationSettings& s) {
  // The signed turn keeps the elongation continuous where longitudes wrap: Sun 359 and Moon 1 give
  // 2, not -358. It jumps only at full moon, so a zero crossing must be sought near a new moon.
  return AngleDifference(SunLongitudeAt(t, s), MoonLongitudeAt(t, s));
}

// The moment where the line through (a, d(a)) and (b, d(b)) crosses 0.
double ZeroCrossing(double a, double b, const LunationSettings& s) {
  const double da = Elongation(a, s);
  const double db = Elongation(b, s);
  return LinearInterpolate(a, b, da, db, 0.0);
}

// The mean new moon of MeanNewMoonTime in Universal Time: the formula gives ephemeris time,
// which runs ahead of Universal Time by Delta T (hours in antiquity), so without this step the
// eclipse test looks at a Moon degrees away from the Sun.
double MeanNewMoonUniversal(int offset, double T, const LunationSettings& s) {
  const double mean = MeanNewMoonTime(offset, T);
  if (s.DeltaTMode != 1) return mean;
  // Delta T is wanted at the Universal Time being computed, so a first value taken at the
  // ephemeris time supplies the argument for the second.
  double ut = mean - DeltaT(mean);
  ut = mean - DeltaT(ut);
  return ut;
}

}  // namespace

LunationSettings CurrentLunationSettings() {
  return ApparentOptionsOf(*CurrentSettings());
}

double MeanNewMoonTime(int offset, double T) {
  // Lunations since the mean new moon k = 0 (1900 January 0.76), by the mean synodic month of
  // the formula below: k is the first mean new moon after T, so that the searches' windows
  // bracket T at every date.
  double c = (T / OneDay - 0.75933) / 29.53058868;
  // Makes the truncation below round down for negative values too. T = 0 gives c = -0.026, then
  // -1.026, truncated to -1, so offset 0 yields k = 0, the new moon 0.76 days later.
  if (c < 0.0) c -= 1.0;
  const double k = std::trunc(c) + 1.0 + offset;
  const double t = k / 1236.85;
  const double t2 = t * t, t3 = t2 * t;
  const double m = 359.2242 + 29.10535608 * k - 0.0000333 * t2 - 0.00000347 * t3;
  const double mp = 306.0253 + 385.81691806 * k + 0.0107306 * t2 + 0.00001236 * t3;
  const double f = 21.2964 + 390.67050646 * k - 0.0016528 * t2 - 0.00000239 * t3;
  // Periodic terms in days, the largest 0.4068 and 0.1734, so the result already follows the true
  // conjunction rather than an evenly spaced mean.
  const double corr = (0.1734 - 0.000393 * t) * SinDeg(m) + 0.0021 * SinDeg(2 * m) -
                      0.4068 * SinDeg(mp) + 0.0161 * SinDeg(2 * mp) - 0.0004 * SinDeg(3 * mp) +
                      0.0104 * SinDeg(2 * f) - 0.0051 * SinDeg(m + mp) - 0.0074 * SinDeg(m - mp) +
                      0.0004 * SinDeg(2 * f + m) - 0.0004 * SinDeg(2 * f - m) -
                      0.0006 * SinDeg(2 * f + mp) + 0.0010 * SinDeg(2 * f - mp) +
                      0.0005 * SinDeg(m + 2 * mp);
  const double jd = 2415020.75933 + 29.53058868 * k + 0.0001178 * T * T -
                    0.000000155 * T * T * T +
                    0.00033 * SinDeg(166.56 + 132.87 * T - 0.009173 * T * T) + corr;
  return (jd - 2415020.0) / 36525.0;
}

double RefineConjunctionTime(double t0, const LunationSettings& s) {
  // The elongation is nearly linear over two hours; repeating with a narrower span around the
  // first crossing removes most of the remaining curvature error.
  const double t1 = ZeroCrossing(t0 - OneHour, t0 + OneHour, s);
  return ZeroCrossing(t1 - TwelveMinutes, t1 + TwelveMinutes, s);
}

double RefineConjunctionTime(double t0) { return RefineConjunctionTime(t0, CurrentLunationSettings()); }

double PrenatalNewMoon(double T, double& moment, const LunationSettings& s) {
  moment = T;
  if (!std::isfinite(T)) return Undefined;
  double c[4];
  for (int n = -2; n <= 1; ++n) c[n + 2] = RefineConjunctionTime(MeanNewMoonTime(n, T), s);
  double chosen = T;
  bool found = false;
  for (int i = 0; i < 4 && !found; ++i) {
    // Checked before the intervals, so a birth up to two hours ahead of a new moon takes that
    // coming one instead of the one a month earlier.
    if (std::abs(c[i] - T) < TwoHours) {
      chosen = c[i];
      found = true;
    }
  }
  for (int i = 0; i < 3 && !found; ++i) {
    if (c[i] <= T && T < c[i + 1]) {
      chosen = c[i];
      found = true;
    }
  }
  // When neither search matches, this is still T, and the Moon's longitude at T itself is
  // returned.
  moment = chosen;
  return MoonLongitudeAt(chosen, s);
}

double PrenatalNewMoon(double T, double& moment) {
  return PrenatalNewMoon(T, moment, CurrentLunationSettings());
}

double PrenatalNewMoon(double T) {
  double moment = 0.0;
  return PrenatalNewMoon(T, moment);
}

bool EclipsePossible(double t, const LunationSettings& s) {
  const SunMoonAt p = BothAt(t, s);
  // The cosine makes a longitude difference across 0/360 harmless. Taking the absolute value below
  // folds separations over 90 degrees back, so the test is meaningful only near a new moon.
  const double c = std::cos(std::abs(p.MoonLong - p.SunLong) / DegPerRad) *
                   std::cos(std::abs(p.MoonLat - p.SunLat) / DegPerRad);
  const double ac = std::min(std::abs(c), 1.0);
  const double sep = ArcTan2Positive(std::sqrt(1.0 - ac * ac), ac) * DegPerRad;
  // Apparent radii in degrees for distances in astronomical units: about 0.27 for the Sun at 1 and
  // 0.26 for the Moon at 0.00257. With the extra degree below, separations under roughly 1.5 pass.
  const double sunRadius = 39877862.54110529533 / (p.SunDist * 149597870.0);
  const double moonRadius = 99580.064793737073686 / (p.MoonDist * 149597870.0);
  return sunRadius + moonRadius + 1.0 > sep;
}

bool EclipsePossible(double t) { return EclipsePossible(t, CurrentLunationSettings()); }

EclipsePair FindEclipsesAround(double T, const LunationSettings& s) {
  EclipsePair r;
  if (!std::isfinite(T)) return r;
  // Offset 0 is the estimate just after T, yet its refined moment may fall at or before T; the
  // forward loop starts at -1 for the opposite case. Each reaches about two years, and a side
  // without a match keeps its defaults.
  for (int n = 0; n >= -25; --n) {
    const double mean = MeanNewMoonUniversal(n, T, s);
    if (!EclipsePossible(mean, s)) continue;
    const double t = RefineConjunctionTime(mean, s);
    if (t <= T) {
      r.PreviousMoment = t;
      r.Previous = MoonLongitudeAt(t, s);
      break;
    }
  }
  for (int n = -1; n <= 25; ++n) {
    const double mean = MeanNewMoonUniversal(n, T, s);
    if (!EclipsePossible(mean, s)) continue;
    const double t = RefineConjunctionTime(mean, s);
    if (t > T) {
      r.NextMoment = t;
      r.Next = MoonLongitudeAt(t, s);
      break;
    }
  }
  return r;
}

EclipsePair FindEclipsesAround(double T) { return FindEclipsesAround(T, CurrentLunationSettings()); }

}  // namespace orva
