// Spherical astronomy, apparent positions and the classical outer-planet
// theory.

#include "core/spherical.h"

#include <cmath>
#include <cstdint>

#include "core/timescale.h"

namespace orva {

namespace {

// Turns a moment into apparent positions. The universal-time forms convert T to ephemeris time and
// call the TE forms, which evaluate a theory in T2000, reach right ascension and declination on
// the true equator of date, and rotate those back to ecliptic longitude and latitude. The Sun
// comes before the planets, because each planet needs the Sun's vector of the same moment, and the
// older Uranus and Neptune path also needs its apparent longitude. No results are kept between
// calls.
constexpr double Pi = 3.14159265358979323846;
constexpr double RadToDeg = 180.0 / Pi;

double Reduce360(double x) { return ModReal(360, x); }

}  // namespace

// ------------------------------------------------ spherical astronomy ---

double LocalSiderealTime(double T, double geoLongitude) {
  // Fifteen degrees of longitude make one hour, so a place 30 degrees east is 2 hours ahead.
  return ModReal(24, 6.6460659 + 2400.051262 * T + 0.00002581 * T * T + UniversalHourOf(T) +
                         geoLongitude / 15.0);
}

double TrueObliquity(double T) {
  // The nutation amplitude is in arcseconds, hence the division by 3600: it moves the result by
  // about 0.0026 degree at most, over the 18.6-year turn of the lunar node.
  return 23.452294 - 0.0130125 * T - 0.00000164 * T * T + 0.000000503 * T * T * T +
         (9.21 + 0.00091 * T) / 3600.0 * CosDeg(259.1833 - 1934.142 * T + 0.002078 * T * T);
}

void EclipticToRaDec(double lambda, double beta, double T, double& ra, double& dec) {
  const double e = TrueObliquity(T);
  const double ce = CosDeg(e), se = SinDeg(e);
  const double cl = CosDeg(lambda), sl = SinDeg(lambda);
  const double cb = CosDeg(beta), sb = SinDeg(beta);
  dec = ArcSinRad(sb * ce + cb * se * sl) * RadToDeg;
  // Both arguments carry the common factor cos(dec), which cancels while the signs still pick the
  // quadrant. For lambda 90 and beta 0 they are cos(e) and 0, so ra is 90 and dec equals the
  // obliquity.
  ra = ArcTan2PositiveDeg(sl * cb * ce - sb * se, cl * cb);
}

void RaDecToEcliptic(double T, double ra, double dec, double& lambda, double& beta) {
  const double e = TrueObliquity(T);
  const double ce = CosDeg(e), se = SinDeg(e);
  const double ca = CosDeg(ra), sa = SinDeg(ra);
  const double cd = CosDeg(dec), sd = SinDeg(dec);
  // The same rotation turned the other way: only the signs of the se terms differ. A round trip
  // closes only if both directions get the same T.
  beta = ArcSinRad(sd * ce - cd * se * sa) * RadToDeg;
  lambda = ArcTan2PositiveDeg(sa * cd * ce + sd * se, ca * cd);
}

TopocentricFrame TopocentricFrameOf(double geoLatitude, double geoLongitude, double T) {
  TopocentricFrame f;
  f.rs = SinDeg(geoLatitude);
  f.rc = CosDeg(geoLatitude);
  // T must be universal time here: the angle turns 15 degrees an hour, so one minute of error
  // moves the observer by 0.25 degree.
  const double theta = 15.0 * LocalSiderealTime(T, geoLongitude);
  const double e = TrueObliquity(T);
  f.ce = CosDeg(e);
  f.se = SinDeg(e);
  f.st = SinDeg(theta);
  f.ct = CosDeg(theta);
  return f;
}

void TopocentricCorrection(const TopocentricFrame& f, double lon, double lat, double distance,
                           double& topoLon, double& topoLat) {
  // Sine of the horizontal parallax, that is the Earth's radius in units of the body's distance.
  // The distance must be in AU and not zero; the Moon at 0.00257 AU gives an angle of about 0.95
  // degree.
  const double sp = SinDeg(0.00244277 / distance);
  const double cl = CosDeg(lon), sl = SinDeg(lon), cb = CosDeg(lat), sb = SinDeg(lat);
  // The observer's vector is subtracted from the body's unit vector; n is the x component of the
  // difference, and the next two statements form y and z.
  const double n = cl * cb - f.rc * sp * f.ct;
  topoLon = ArcTan2PositiveDeg(sl * cb - sp * (f.se * f.rs + f.ce * f.rc * f.st), n);
  // CosDeg(topoLon) / n equals one over the length of the (x, y) part, so this is atan(z /
  // length). It therefore needs topoLon to be set first.
  topoLat = std::atan(CosDeg(topoLon) * (sb - sp * (f.ce * f.rs - f.se * f.rc * f.st)) / n) * RadToDeg;
}

void TopocentricCorrection(double lon, double lat, double geoLatitude, double geoLongitude, double T,
                           double distance, double& topoLon, double& topoLat) {
  TopocentricCorrection(TopocentricFrameOf(geoLatitude, geoLongitude, T), lon, lat, distance, topoLon, topoLat);
}

double ArcSinRad(double x) {
  // Rounding can push a sum of products just past 1, where std::asin would return NaN. A NaN
  // argument fails both tests and stays NaN.
  if (x >= 1.0) return Pi / 2.0;
  if (x <= -1.0) return -Pi / 2.0;
  return std::asin(x);
}

double ArcCosRad(double x) {
  if (x == 0.0) return Pi / 2.0;
  if (x >= 1.0) return 0.0;
  if (x <= -1.0) return Pi;
  return std::acos(x);
}

double ArcTan2PositiveDeg(double y, double x) {
  const double a = ArcTan2Positive(y, x) * RadToDeg;
  // The conversion to degrees can round an angle just under a full turn up to 360, which would
  // break the half-open range.
  return a >= 360.0 ? a - 360.0 : a;
}

double ProserpinaLongitude(double T) {
  std::int32_t y, mo, d;
  double hour, packed;
  CenturiesToDate(T, y, mo, d, hour, packed);
  // Months since the start of the year, with the day as a fraction; the hour is not used. For 2009
  // July 1 part is 6.033 and months 1314.033, giving 221.82 - 0.35 = 221.47 degrees.
  const double part = (mo - 1) + d / 30.5;
  const double months = 12.0 * (y - 1900) + part;
  return 180.0 + (0.0384 * months - 8.64) + 0.35 * std::sin(0.523 * (part + 3.23 - (y - 2009) / 65.0));
}

// ------------------------------------------------ apparent positions ---

namespace {

int ModeOf(const ApparentOptions& opt) { return opt.LightTimeFlag == 1 ? ApparentMode : GeometricMode; }

// Geocentric ecliptic vector of date -> right ascension, declination and
// distance (true equator and equinox of date).
void EquatorialOf(double T2000, double x, double y, double z, double& ra, double& dec, double& r) {
  // The order matters: the nutation step expects coordinates that are already equatorial. The
  // vector is passed by value, so the caller's copy stays as it was.
  RotateEclipticToEquator(T2000, y, z);
  NutationEquatorial(T2000, x, y, z);
  CartesianToPolar(x, y, z, r, dec, ra);
}

}  // namespace

void SunApparentPositionTE(double TE, const ApparentOptions& opt, SunApparent& out) {
  // The two epochs lie exactly 36525 days apart, so the shift is one whole century.
  const double T2000 = TE - 1.0;
  double L, B, R;
  SunPosition(T2000, L, B, R);
  out.GeometricLongitude = L;
  // Seen from the Sun, the Earth lies in the opposite direction, so the latitude changes sign.
  out.HelioLatitude = -B;
  out.Distance = R;
  GeocentricVectors v;
  // The Sun goes in as a body at the heliocentric origin, so it takes the same route as the
  // planets.
  GeocentricPosition(T2000, 0.0, 0.0, 0.0, L, B, R, 0, ModeOf(opt), v);
  double r;
  EquatorialOf(T2000, v.X, v.Y, v.Z, out.RightAscension, out.Declination, r);
  // This takes TE, not T2000, because the obliquity polynomial counts from 1900.
  RaDecToEcliptic(TE, out.RightAscension, out.Declination, out.Longitude, out.Latitude);
  out.Last.T = Undefined;
  out.Last.L = L;
  out.Last.B = B;
  out.Last.R = R;
  out.Last.ApparentLongitude = out.Longitude;
  // This is the theory's geometric distance; the r that came with the apparent vector is dropped.
  out.Last.Distance = R;
}

void SunApparentPosition(double T, const ApparentOptions& opt, SunApparent& out) {
  SunApparentPositionTE(EphemerisCenturies(T, opt.DeltaTMode), opt, out);
  // Must follow the call, which resets Last.T; PlanetApparentPosition compares this stamp with its
  // own T.
  out.Last.T = T;
}

void LunarNodeAndApogee(double TE, const ApparentOptions& opt, double& node, double& meanApogee) {
  const double c = TE;
  const double c2 = c * c, c3 = c2 * c;
  double n = 259.183275 - 1934.142 * c + 0.002078 * c2 + 0.0000022 * c3;
  if (opt.MeanNodeFlag == 0) {
    const double d = 350.737486 + 445267.1142 * c - 0.001436 * c2 + 0.0000019 * c3;
    const double f = 11.250889 + 483202.0251 * c - 0.003211 * c2 - 0.0000003 * c3;
    // d - f is the node minus the Sun's mean longitude, so the true node swings up to 1.6 degrees
    // about the mean one with a period of about 173 days.
    n -= 1.6 * SinDeg(2.0 * d - 2.0 * f);
  }
  node = Reduce360(n);
  // The mean apogee: the mean perigee of the lunar theory ELP-2000/82 (as Meeus gives it, in
  // centuries from J2000) plus 180, carried from the Moon's mean orbit onto the ecliptic
  // through the mean node and the orbit's inclination.
  const double t = c - 1.0;
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  const double apogee = 83.3532465 + 4069.0137287 * t - 0.0103200 * t2 - t3 / 80053.0 + t4 / 18999000.0 + 180.0;
  // The apogee uses this node rather than n, so MeanNodeFlag does not affect it.
  const double meanNode = 125.0445479 - 1934.1362891 * t + 0.0020754 * t2 + t3 / 467441.0 - t4 / 60616000.0;
  const double fromNode = apogee - meanNode;
  constexpr double CosInclination = 0.9959703203465923;  // cos 5.1453964 degrees
  // Projects the angle along the orbit onto the ecliptic: 45 degrees from the node becomes about
  // 44.88, while 0 and 90 stay unchanged.
  meanApogee =
      Reduce360(meanNode + ArcTan2PositiveDeg(CosInclination * SinDeg(fromNode), CosDeg(fromNode)));
}

void MoonApparentPositionTE(double TE, const ApparentOptions& opt, MoonApparent& out) {
  const double c = TE;
  LunarNodeAndApogee(c, opt, out.Node, out.MeanApogee);
  double ra, dec, r;
  MoonEquatorial(c - 1.0, ra, dec, r);
  out.RightAscension = ra;
  out.Declination = dec;
  // Earth radii to AU, the unit TopocentricCorrection expects: 60.27 radii become about 0.00257.
  out.Distance = r * 0.0000426346;
  RaDecToEcliptic(c, ra, dec, out.Longitude, out.Latitude);
}

void MoonApparentPosition(double T, const ApparentOptions& opt, MoonApparent& out) {
  MoonApparentPositionTE(EphemerisCenturies(T, opt.DeltaTMode), opt, out);
}

bool PlanetApparentPositionTE(int object, double TE, const LastSunPosition& sun, const ApparentOptions& opt,
                              PlanetApparent& out) {
  out = PlanetApparent{};
  const PlanetSeries series = PlanetSeriesOf(object);
  if (series == nullptr) return false;
  const double T2000 = TE - 1.0;
  double L, B, R;
  series(T2000, L, B, R);
  // Chart objects and this theory number the planets differently: 7 is Uranus as an object but
  // Neptune in the theory.
  const int outer = object == 7 ? OuterUranus : object == 8 ? OuterNeptune : 0;
  double oldLon = 0.0, oldLat = 0.0;
  const bool classical = outer != 0 && TE < OuterTheoryBefore &&
                         OuterPlanetGeocentric(outer, TE, sun, oldLon, oldLat);

  GeocentricVectors v;
  GeocentricPosition(T2000, L, B, R, sun.L, sun.B, sun.R, PlanetCodeOf(object), ModeOf(opt), v);
  CartesianToPolar(v.XP, v.YP, v.ZP, out.HelioDistance, out.HelioLatitude, out.HelioLongitude);
  EquatorialOf(T2000, v.X, v.Y, v.Z, out.RightAscension, out.Declination, out.Distance);
  RaDecToEcliptic(TE, out.RightAscension, out.Declination, out.Longitude, out.Latitude);
  if (classical) {
    // Before 1600 the series no longer holds: the whole geocentric direction
    // comes from the classical theory.
    out.Longitude = Reduce360(oldLon);
    out.Latitude = oldLat;
    // Only the direction is replaced; Distance and the heliocentric values remain those of the
    // series.
    EclipticToRaDec(oldLon, oldLat, TE, out.RightAscension, out.Declination);
  }
  return true;
}

bool PlanetApparentPosition(int object, double T, const LastSunPosition& sunIn, const ApparentOptions& opt,
                            PlanetApparent& out) {
  if (PlanetSeriesOf(object) == nullptr) {
    out = PlanetApparent{};
    return false;
  }
  // A Sun of another moment would shift every planet: take the right one.
  LastSunPosition sun = sunIn;
  // An exact comparison, so a Sun from the TE form is computed anew. Only T is checked: the
  // caller's Sun must have been made with the same options.
  if (sun.T != T) {
    SunApparent s;
    SunApparentPosition(T, opt, s);
    sun = s.Last;
  }
  return PlanetApparentPositionTE(object, EphemerisCenturies(T, opt.DeltaTMode), sun, opt, out);
}

// ------------------------------------- classical theory of Uranus, Neptune ---

namespace {

const OuterElementPolynomials* ElementsOf(int planet) {
  if (planet == OuterUranus) return &series::UranusElements;
  if (planet == OuterNeptune) return &series::NeptuneElements;
  return nullptr;
}

double Poly(const double (&c)[4], double t) { return c[0] + t * (c[1] + t * (c[2] + t * c[3])); }

// One returns before k is read, so its multiples have no effect. The angles are in radians.
double Factor(OuterFactor f, const int (&k)[7], const double (&angles)[7]) {
  if (f == OuterFactor::One) return 1.0;
  double x = 0.0;
  for (int i = 0; i < 7; ++i) x += k[i] * angles[i];
  return f == OuterFactor::Sin ? std::sin(x) : std::cos(x);
}

}  // namespace

bool OuterPlanetElements(int planet, double TE, OuterElements& el) {
  const OuterElementPolynomials* p = ElementsOf(planet);
  if (p == nullptr) return false;
  el.L = Poly(p->c[0], TE);
  el.a = Poly(p->c[1], TE);
  el.e = Poly(p->c[2], TE);
  el.i = Poly(p->c[3], TE);
  el.node = Poly(p->c[5], TE);
  // The table holds the argument of perihelion, counted from the node, so the node must be read
  // first and added.
  el.perihelion = Poly(p->c[4], TE) + el.node;
  el.M = el.L - el.perihelion;
  return true;
}

bool OuterPlanetPerturbations(int planet, double TE, OuterPerturbations& p) {
  const OuterPerturbationTerm* rows;
  int count;
  if (planet == OuterUranus) {
    rows = series::UranusPerturbations;
    count = 43;
  } else if (planet == OuterNeptune) {
    rows = series::NeptunePerturbations;
    count = 26;
  } else {
    return false;
  }
  double lon[4];  // P, Q, S, G in radians
  for (int k = 0; k < 4; ++k)
    lon[k] = (series::OuterMeanLongitudes[k][0] + series::OuterMeanLongitudes[k][1] * TE) / RadToDeg;
  const double P = lon[0], Q = lon[1], S = lon[2], G = lon[3];
  const double own = planet == OuterUranus ? S : G;
  // The order must match the multiples in k1 and k2. Only the third and fourth angles depend on
  // which planet is computed.
  const double angles[7] = {2.0 * G - S, 2.0 * P - 6.0 * Q + 3.0 * S, own - P, own - Q, G - S, S, G};
  // One unit of nu is 500 years: nu is 0 at TE = -0.5 and -0.5 at TE = -3.
  const double nu = TE / 5.0 + 0.1;
  p = OuterPerturbations{};
  for (int i = 0; i < count; ++i) {
    const OuterPerturbationTerm& t = rows[i];
    const double v = (t.c0 + t.c1 * nu + t.c2 * nu * nu) * Factor(t.f1, t.k1, angles) * Factor(t.f2, t.k2, angles);
    switch (t.quantity) {
      case OuterQuantity::A: p.A += v; break;
      case OuterQuantity::B: p.B += v; break;
      case OuterQuantity::E: p.E += v; break;
      case OuterQuantity::SemiMajorAxis: p.SemiMajorAxis += v; break;
      case OuterQuantity::Longitude: p.Longitude += v; break;
      case OuterQuantity::Latitude: p.Latitude += v; break;
      case OuterQuantity::Radius: p.Radius += v; break;
    }
  }
  return true;
}

double SolveKepler(double e, double M) {
  constexpr int MaxRounds = 100;
  double E = M;
  for (int round = 0; round < MaxRounds; ++round) {
    // RadToDeg keeps the equation in degrees. With e = 0.05 and M = 90 the values run 90, 92.8648,
    // 92.8612, each step shrinking by roughly the factor e or more.
    const double next = M + e * RadToDeg * SinDeg(E);
    // Tested before E is overwritten, so the newer value is returned. With NaN the test stays
    // false and the round limit ends the loop.
    const bool done = std::fabs(next - E) <= 0.00001;
    E = next;
    if (done) break;
  }
  return E;
}

bool OuterPlanetHeliocentric(int planet, double TE, double& l, double& b, double& r) {
  OuterElements el;
  OuterPerturbations p;
  if (!OuterPlanetElements(planet, TE, el) || !OuterPlanetPerturbations(planet, TE, p)) return false;
  const double meanLon = el.L + p.A;
  // A shifts longitude and anomaly alike and cancels in their difference, so only B / e turns the
  // perihelion. The division uses the unperturbed eccentricity.
  const double M = el.M + p.A - p.B / el.e;
  const double e = el.e + p.E;
  const double a = el.a + p.SemiMajorAxis;
  const double E = SolveKepler(e, M);
  const double v = 2.0 * std::atan(std::sqrt((1.0 + e) / (1.0 - e)) * std::tan(E / 2.0 / RadToDeg)) * RadToDeg;
  r = a * (1.0 - e * CosDeg(E)) + p.Radius;
  // Angle from the node along the orbit. v may jump by 360 degrees as E passes 180, which is
  // harmless because u is used only through its sine and cosine.
  const double u = meanLon + v - M - el.node;
  l = el.node + ArcTan2PositiveDeg(CosDeg(el.i) * SinDeg(u), CosDeg(u)) + p.Longitude;
  b = ArcSinRad(SinDeg(u) * SinDeg(el.i)) * RadToDeg + p.Latitude;
  return true;
}

bool OuterPlanetGeocentric(int planet, double TE, const LastSunPosition& sun, double& longitude,
                           double& latitude) {
  double l, b, r;
  if (!OuterPlanetHeliocentric(planet, TE, l, b, r)) return false;
  const double S = sun.ApparentLongitude;
  const double y = r * CosDeg(b) * SinDeg(l - S);
  // The axes are turned so that the Sun lies on +x as seen from the Earth. With l = S, x is r plus
  // the Sun's distance and the planet stands behind the Sun; with l = S + 180 it is opposite.
  const double x = r * CosDeg(b) * CosDeg(l - S) + sun.Distance;
  longitude = S + ArcTan2PositiveDeg(y, x);
  latitude = ArcTan2Deg(r * SinDeg(b), std::sqrt(x * x + y * y));
  return true;
}

}  // namespace orva
