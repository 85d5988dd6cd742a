#pragma once
// Spherical astronomy and the apparent positions a chart holds: local
// sidereal time, true obliquity, ecliptic <-> equatorial, the topocentric
// correction, inverse trigonometry in degrees, Proserpina, the apparent Sun,
// Moon and planets, and the classical elliptic theory that takes over the
// longitudes of Uranus and Neptune before 1600.
//
// T is Universal Time in Julian centuries from 1900 January 0.5; the routines
// form the ephemeris time TE from it and give the theories T2000 = TE - 1.
// Angles in degrees, distances in AU, sidereal time in hours. All routines
// are pure: the Sun position that the planets need is passed in explicitly.

#include <cstdint>

#include "core/planets.h"
#include "core/settings.h"
#include "core/sunmoon.h"
#include "core/types.h"

namespace orva {

// ------------------------------------------------ spherical astronomy ---

// Local sidereal time in hours, 0 <= s < 24, for the geographic longitude
// (east positive, degrees).
double LocalSiderealTime(double T, double geoLongitude);
// True obliquity of the ecliptic in degrees: the mean obliquity (1900-based)
// plus the main term of the nutation in obliquity.
double TrueObliquity(double T);
// Ecliptic longitude / latitude to right ascension 0..360 / declination,
// with TrueObliquity(T).
void EclipticToRaDec(double lambda, double beta, double T, double& ra, double& dec);
// The inverse: longitude 0..360 and latitude.
void RaDecToEcliptic(double T, double ra, double dec, double& lambda, double& beta);
// Parallax correction of a geocentric ecliptic position (spherical Earth,
// height ignored): topocentric longitude 0..360 and latitude.
void TopocentricCorrection(double lon, double lat, double geoLatitude, double geoLongitude, double T,
                           double distance, double& topoLon, double& topoLat);
// What the correction takes from the moment and the place, for correcting several bodies of
// one moment: the same results as the call above, body for body.
struct TopocentricFrame {
  double rs = 0.0, rc = 0.0;  // rho sin phi', rho cos phi'
  double st = 0.0, ct = 0.0;  // sine, cosine of the local sidereal angle
  double se = 0.0, ce = 0.0;  // of the true obliquity
};
TopocentricFrame TopocentricFrameOf(double geoLatitude, double geoLongitude, double T);
void TopocentricCorrection(const TopocentricFrame& frame, double lon, double lat, double distance,
                           double& topoLon, double& topoLat);

// arcsin in radians; arguments at or past +-1 (as rounding leaves them) give
// +-pi/2.
double ArcSinRad(double x);
// arccos in radians, 0..pi; arguments at or past +-1 give 0 or pi.
double ArcCosRad(double x);
// Angle of the point (x, y) in degrees, 0 <= a < 360.
double ArcTan2PositiveDeg(double y, double x);

// Longitude of the hypothetical Proserpina (object 37), not reduced; the same
// for every moment of one calendar date.
double ProserpinaLongitude(double T);

// ------------------------------------------------ apparent positions ---

// The settings the apparent positions read.
struct ApparentOptions {
  std::uint8_t LightTimeFlag = 0;  // 1: light time and aberration
  std::uint8_t MeanNodeFlag = 0;   // 1: mean lunar node, 0: true node
  std::uint8_t DeltaTMode = 1;     // 0: ephemeris time = T
};
inline ApparentOptions ApparentOptionsOf(const Settings& s) {
  return ApparentOptions{s.LightTimeFlag, s.MeanNodeFlag, s.DeltaTMode};
}

// The Sun of a moment as the planets need it: the solar theory's geometric
// L, B, R and the apparent longitude and distance.
struct LastSunPosition {
  double T = Undefined;  // the moment (UT centuries) it was computed for
  double L = 0.0, B = 0.0, R = 1.0;
  double ApparentLongitude = 0.0;
  double Distance = 1.0;
};

struct SunApparent {
  double GeometricLongitude = Undefined;  // of the solar theory
  double HelioLatitude = Undefined;       // minus the theory's latitude
  double Longitude = Undefined;           // apparent
  double Latitude = Undefined;
  double RightAscension = Undefined;
  double Declination = Undefined;
  double Distance = Undefined;  // AU
  LastSunPosition Last;         // to pass to PlanetApparentPosition
};

struct MoonApparent {
  double Longitude = Undefined;  // apparent
  double Latitude = Undefined;
  double Distance = Undefined;  // AU
  double RightAscension = Undefined;
  double Declination = Undefined;
  double Node = Undefined;        // ascending node 0..360, true or mean
  double MeanApogee = Undefined;  // 0..360 (the Black Moon)
};

struct PlanetApparent {
  double HelioLongitude = Undefined;
  double HelioLatitude = Undefined;
  double HelioDistance = Undefined;
  double Longitude = Undefined;  // apparent geocentric
  double Latitude = Undefined;
  double Distance = Undefined;  // geocentric, AU
  double RightAscension = Undefined;
  double Declination = Undefined;
};

void SunApparentPosition(double T, const ApparentOptions& opt, SunApparent& out);
void MoonApparentPosition(double T, const ApparentOptions& opt, MoonApparent& out);
// Chart object 2..9 (Mercury .. Pluto) at T, with the Sun of the same moment
// (SunApparent::Last). False, and `out` left Undefined, for another object.
bool PlanetApparentPosition(int object, double T, const LastSunPosition& sun, const ApparentOptions& opt,
                            PlanetApparent& out);

// The same positions as functions of the ephemeris time TE (T plus Delta T,
// centuries from 1900 January 0.5), which is all they depend on: the forms
// above form TE from T and call these. The Sun's Last.T stays Undefined; the
// planet form takes `sun` as the Sun of the same TE without checking it.
void SunApparentPositionTE(double TE, const ApparentOptions& opt, SunApparent& out);
void MoonApparentPositionTE(double TE, const ApparentOptions& opt, MoonApparent& out);
bool PlanetApparentPositionTE(int object, double TE, const LastSunPosition& sun, const ApparentOptions& opt,
                              PlanetApparent& out);
// The Moon's ascending node (true or mean by MeanNodeFlag) and mean apogee,
// 0..360, at TE: the two cheap points of MoonApparentPosition.
void LunarNodeAndApogee(double TE, const ApparentOptions& opt, double& node, double& meanApogee);

// ------------------------------------- classical theory of Uranus, Neptune ---
// Planet numbers of this theory: 6 Uranus, 7 Neptune. TE: ephemeris time in
// Julian centuries from 1900 January 0.5.

inline constexpr int OuterUranus = 6;
inline constexpr int OuterNeptune = 7;
// Before this TE (the year 1600) Uranus and Neptune take the classical theory.
inline constexpr double OuterTheoryBefore = -3.0;

struct OuterElements {
  double L = 0.0;           // mean longitude, degrees
  double a = 0.0;           // semi-major axis, AU
  double e = 0.0;           // eccentricity
  double i = 0.0;           // inclination, degrees
  double perihelion = 0.0;  // longitude of perihelion, degrees
  double node = 0.0;        // longitude of the ascending node, degrees
  double M = 0.0;           // mean anomaly L - perihelion, degrees
};
// The periodic perturbations: A of the mean longitude and anomaly, B (-B/e
// goes to the mean anomaly), of e, a, the heliocentric longitude and latitude
// (degrees) and the radius vector (AU).
struct OuterPerturbations {
  double A = 0.0, B = 0.0, E = 0.0, SemiMajorAxis = 0.0, Longitude = 0.0, Latitude = 0.0, Radius = 0.0;
};

// False for a planet other than 6 or 7.
bool OuterPlanetElements(int planet, double TE, OuterElements& el);
bool OuterPlanetPerturbations(int planet, double TE, OuterPerturbations& p);
// Kepler's equation E = M + e (180/pi) sin E in degrees, iterated until two
// values differ by at most 0.00001 degree, at most 100 rounds (a NaN
// argument comes back as NaN).
double SolveKepler(double e, double M);
// Heliocentric l, b (degrees) and r (AU) of the classical theory.
bool OuterPlanetHeliocentric(int planet, double TE, double& l, double& b, double& r);
// Geocentric longitude (not reduced) and latitude, seen from the Sun's
// apparent longitude and distance.
bool OuterPlanetGeocentric(int planet, double TE, const LastSunPosition& sun, double& longitude,
                           double& latitude);

// ------------------------------------------------ coefficient rows ---

struct OuterElementPolynomials {
  double c[6][4];  // L, a, e, i, omega (argument of perihelion), node: c0 + c1 TE + c2 TE^2 + c3 TE^3
};
enum class OuterQuantity : std::uint8_t { A, B, E, SemiMajorAxis, Longitude, Latitude, Radius };
enum class OuterFactor : std::uint8_t { One, Sin, Cos };
// (c0 + c1 nu + c2 nu^2) f1(k1 . angles) f2(k2 . angles), angles
// (H, W, zeta, eta, theta, S, G).
struct OuterPerturbationTerm {
  OuterQuantity quantity;
  double c0, c1, c2;
  OuterFactor f1;
  int k1[7];
  OuterFactor f2;
  int k2[7];
};

namespace series {
extern const OuterElementPolynomials UranusElements;
extern const OuterElementPolynomials NeptuneElements;
extern const double OuterMeanLongitudes[4][2];
extern const OuterPerturbationTerm UranusPerturbations[43];
extern const OuterPerturbationTerm NeptunePerturbations[26];
}  // namespace series

}  // namespace orva
