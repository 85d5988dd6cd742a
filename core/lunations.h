#pragma once
// New-moon and eclipse searches around a moment: the prenatal new moon
// (object 17) and the Moon at the previous and the next eclipse-capable new
// moon (objects 15 and 16). All moments are T in Universal Time.

#include "core/spherical.h"

namespace orva {

// The settings the Sun and Moon routines read.
using LunationSettings = ApparentOptions;
LunationSettings CurrentLunationSettings();

// T of the mean new moon with lunation number Trunc(c) + 1 + offset, c the
// lunations at T since the mean new moon of 1900 January 0.76 (Meeus' mean
// new-moon formula).
double MeanNewMoonTime(int offset, double T);

// T of the conjunction of the apparent Moon and Sun near t0 (two linear
// interpolations of Moon minus Sun, over 2 hours and over 24 minutes).
double RefineConjunctionTime(double t0, const LunationSettings& s);
double RefineConjunctionTime(double t0);

// The Moon's apparent longitude at the prenatal new moon of T (the last one
// at or before T, with two hours of tolerance on both sides); `moment` gets
// the moment of that new moon. Undefined (and moment T) for T that is not a
// number.
double PrenatalNewMoon(double T, double& moment, const LunationSettings& s);
double PrenatalNewMoon(double T, double& moment);
double PrenatalNewMoon(double T);

// True when the apparent Moon and Sun at t are close enough for an eclipse.
bool EclipsePossible(double t, const LunationSettings& s);
bool EclipsePossible(double t);

// The Moon's apparent longitude at the previous eclipse-capable new moon (at
// or before T) and at the next one (after T), and their moments. The mean new
// moons are tested in Universal Time (ephemeris time less Delta T, when the
// settings add Delta T). A side with
// no such new moon in the 25 lunations searched is Undefined.
struct EclipsePair {
  double Previous = 1e10;
  double Next = 1e10;
  double PreviousMoment = 1e10;
  double NextMoment = 1e10;
};
EclipsePair FindEclipsesAround(double T, const LunationSettings& s);
EclipsePair FindEclipsesAround(double T);

}  // namespace orva
