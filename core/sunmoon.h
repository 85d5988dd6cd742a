#pragma once
// The analytic Sun and Moon theories of Montenbruck and Pfleger (SUN200,
// MOON, MOONEQU) and the small coordinate routines they share with the
// planets (CART, POLAR, ECLEQU, NUTEQU, ATN2).
//
// Every routine is a pure function of its arguments. The time argument T2000
// is ephemeris time in Julian centuries of 36525 days from J2000.0. Angles are
// degrees unless a name says radians; the Sun's distance is in AU, the Moon's
// in Earth radii.

#include <cmath>

#include "core/timescale.h"

namespace orva {

// Degrees to radians, as the series use it.
inline constexpr double DegToRad = 0.0174532925199433;

// Cosine and sine of the sum of two angles from theirs:
// (c1 c2 - s1 s2, s1 c2 + c1 s2).
inline void AddAngles(double c1, double s1, double c2, double s2, double& c, double& s) {
  const double cc = c1 * c2 - s1 * s2;
  s = s1 * c2 + c1 * s2;
  c = cc;
}

inline double CosDeg(double a) { return std::cos(a * DegToRad); }
inline double SinDeg(double a) { return std::sin(a * DegToRad); }

// x - trunc(x): negative for negative x (the fraction NUTEQU takes).
inline double FracPart(double x) { return x - std::trunc(x); }

// 2 pi FracPositive(a + b T), with the 2 pi of SUN200 and the planetary
// series (6.283185307): a mean anomaly or argument of a + b T revolutions, in
// radians.
inline double SeriesAngle(double a, double b, double T) {
  return 6.283185307 * FracPositive(a + b * T);
}

// Angle of the point (x, y) in degrees, -180 < a <= 180; 0 when both are 0.
double ArcTan2Deg(double y, double x);

// Spherical (degrees) to rectangular coordinates.
void PolarToCartesian(double lon, double lat, double r, double& x, double& y, double& z);
// Rectangular to spherical: r, latitude theta in -90..90, longitude phi in
// [0, 360). The origin gives all zeros.
void CartesianToPolar(double x, double y, double z, double& r, double& theta, double& phi);

// Ecliptic to equator of date: turns y, z about the x axis by the mean
// obliquity of date; x is unchanged.
void RotateEclipticToEquator(double T2000, double& y, double& z);
// Mean to true equator and equinox of date (first-order nutation, NUTEQU).
void NutationEquatorial(double T2000, double& x, double& y, double& z);

// Geometric Sun: longitude 0..360, latitude, distance (AU), ecliptic and mean
// equinox of date (SUN200).
void SunPosition(double T2000, double& L, double& B, double& R);
// Geometric Moon: longitude 0..360, latitude, distance in Earth radii,
// ecliptic and mean equinox of date (MOON).
void MoonPosition(double T2000, double& lambda, double& beta, double& R);
// Apparent Moon: right ascension 0..360, declination (true equator and
// equinox of date) and distance in Earth radii (MOONEQU).
void MoonEquatorial(double T2000, double& ra, double& dec, double& R);

// ------------------------------------------------ coefficient rows ---

// One row of a perturbation block (SUN200 and the planetary series): the
// multiples of the body's own and of the perturber's mean anomaly, the power
// of T (0 starts a new argument, k >= 1 reuses the previous one times T), and
// the cosine / sine coefficients of longitude, radius and latitude.
struct SeriesTerm {
  int i_planet;
  int i_pert;
  int it;
  double dlc, dls, drc, drs, dbc, dbs;
};

// A MOON solar row (ADDSOL): argument p l + q l' + r F + s D; coefficients of
// longitude, latitude argument, GAM1C and parallax, arcseconds.
struct MoonSolarTerm {
  int p, q, r, s;
  double coeffl, coeffs, coeffg, coeffp;
};
// A MOON latitude row (ADDN).
struct MoonLatitudeTerm {
  int p, q, r, s;
  double coeffn;
};
// amplitude * sin(2 pi FracPositive(phase + rate T)).
struct PeriodicTerm {
  double amplitude, phase, rate;
};

namespace series {
extern const SeriesTerm SunPertVenus[23];
extern const SeriesTerm SunPertMars[13];
extern const SeriesTerm SunPertJupiter[12];
extern const SeriesTerm SunPertSaturn[4];
extern const MoonSolarTerm MoonSolar[104];
extern const MoonLatitudeTerm MoonLatitude[10];
extern const PeriodicTerm MoonPlanetary[11];
}  // namespace series

}  // namespace orva
