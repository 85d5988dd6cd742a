// SUN200, MOON, MOONEQU and the coordinate routines of the series.

#include "core/sunmoon.h"

#include <cmath>

#include "core/planets.h"

namespace orva {

namespace {

// The values differ in their last digits and are not interchangeable: SunPosition divides by TwoPi
// an angle that SeriesAngle multiplied by the same 6.283185307.
constexpr double TwoPi = 6.283185307;      // SUN200, NUTEQU
constexpr double TwoPiMoon = 6.283185308;  // MOON
constexpr double ArcMoon = 206264.81;      // arcseconds per radian in MOON
constexpr double ArcNut = 206264.8062;     // and in NUTEQU
constexpr double RadToDeg = 57.29577951308232;

}  // namespace

// Divides the smaller magnitude by the larger, so the ratio stays within 0..1 and x = 0 needs no
// special case. The signs then mirror the first-quadrant angle: y = 1, x = -1 gives 45, then 180 -
// 45 = 135; y = -1 makes that -135.
double ArcTan2Deg(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  if (ax == 0.0 && ay == 0.0) return 0.0;
  double phi;
  if (ax > ay) {
    phi = std::atan(ay / ax) * RadToDeg;
  } else {
    phi = 90.0 - std::atan(ax / ay) * RadToDeg;
  }
  if (x < 0.0) phi = 180.0 - phi;
  if (y < 0.0) phi = -phi;
  return phi;
}

void PolarToCartesian(double lon, double lat, double r, double& x, double& y, double& z) {
  const double cb = CosDeg(lat), sb = SinDeg(lat);
  const double rcb = r * cb;
  x = rcb * CosDeg(lon);
  y = rcb * SinDeg(lon);
  z = r * sb;
}

// The second ArcTan2Deg call gets a root that is never negative, which keeps theta within -90..90.
// On the z axis phi is 0.
void CartesianToPolar(double x, double y, double z, double& r, double& theta, double& phi) {
  const double rho2 = x * x + y * y;
  r = std::sqrt(rho2 + z * z);
  phi = ArcTan2Deg(y, x);
  if (phi < 0.0) phi += 360.0;
  theta = ArcTan2Deg(z, std::sqrt(rho2));
}

void RotateEclipticToEquator(double T2000, double& y, double& z) {
  // The polynomial is in arcseconds, hence the 3600: T2000 = 1 gives 23.43929111 - 46.813777 /
  // 3600 = 23.426287 degrees.
  const double eps =
      23.43929111 - (46.815 + (0.00059 - 0.001813 * T2000) * T2000) * T2000 / 3600.0;
  const double c = CosDeg(eps), s = SinDeg(eps);
  // The new y waits in yy because the next line still needs the old one.
  const double yy = y * c - z * s;
  z = y * s + z * c;
  y = yy;
}

void NutationEquatorial(double T2000, double& x, double& y, double& z) {
  // FracPart can be negative here; that does no harm, as these angles go only into sines and
  // cosines.
  const double ls = TwoPi * FracPart(0.993133 + 99.997306 * T2000);
  const double d = TwoPi * FracPart(0.827362 + 1236.853087 * T2000);
  const double f = TwoPi * FracPart(0.259089 + 1342.227826 * T2000);
  const double n = TwoPi * FracPart(0.347346 - 5.372447 * T2000);
  const double eps = 0.4090928 - 0.00022696 * T2000;
  const double dpsi = (-17.200 * std::sin(n) - 1.319 * std::sin(2.0 * (f - d + n)) -
                       0.227 * std::sin(2.0 * (f + n)) + 0.206 * std::sin(2.0 * n) +
                       0.143 * std::sin(ls)) /
                      ArcNut;
  const double deps = (+9.203 * std::cos(n) + 0.574 * std::cos(2.0 * (f - d + n)) +
                       0.098 * std::cos(2.0 * (f + n)) - 0.090 * std::cos(2.0 * n)) /
                      ArcNut;
  const double c = dpsi * std::cos(eps), s = dpsi * std::sin(eps);
  // All three shifts are formed from the unshifted vector before any is added. Their dot product
  // with it is zero, so its length changes only in second order.
  const double dx = -(c * y + s * z);
  const double dy = c * x - deps * z;
  const double dz = s * x + deps * y;
  x += dx;
  y += dy;
  z += dz;
}

void SunPosition(double T2000, double& L, double& B, double& R) {
  const double T = T2000;
  const double m2 = SeriesAngle(0.1387306, 162.5485917, T);
  const double m3 = SeriesAngle(0.9931266, 99.9973604, T);
  const double m4 = SeriesAngle(0.0543250, 53.1666028, T);
  const double m5 = SeriesAngle(0.0551750, 8.4293972, T);
  const double m6 = SeriesAngle(0.8816500, 3.3938722, T);
  const double d = SeriesAngle(0.8274, 1236.8531, T);
  const double a = SeriesAngle(0.3749, 1325.5524, T);
  const double u = SeriesAngle(0.2591, 1342.2278, T);

  // Each block pairs one perturber's anomaly with its own rows, m2 with SunPertVenus through m6
  // with SunPertSaturn. The counts given to RunRows equal the array sizes in the header and must
  // change with them.
  SeriesWorkArea w(T);
  w.BuildOwnTable(m3, -1, 7);
  w.BuildPerturberTable(m2, -6, false);
  w.RunRows(series::SunPertVenus, 23);
  w.BuildPerturberTable(m4, -8, false);
  w.RunRows(series::SunPertMars, 13);
  w.BuildPerturberTable(m5, -4, false);
  w.RunRows(series::SunPertJupiter, 12);
  w.BuildPerturberTable(m6, -2, false);
  w.RunRows(series::SunPertSaturn, 4);

  // The Moon (PERTMOO): arguments D, D -+ A, D -+ M3 and U.
  const double cd = std::cos(d), sd = std::sin(d);
  const double ca = std::cos(a), sa = std::sin(a);
  const double cm = w.OC(1), sm = w.OS(1);
  double cdma, sdma, cdpa, sdpa, cdmm, sdmm, cdpm, sdpm;
  // A negated sine turns the sum into a difference, so D - A and D + A come from the same four
  // values.
  AddAngles(cd, sd, ca, -sa, cdma, sdma);
  AddAngles(cd, sd, ca, sa, cdpa, sdpa);
  AddAngles(cd, sd, cm, -sm, cdmm, sdmm);
  AddAngles(cd, sd, cm, sm, cdpm, sdpm);
  double dl = w.DL + 6.45 * sd - 0.42 * sdma + 0.18 * sdpa + 0.17 * sdmm - 0.06 * sdpm;
  const double dr = w.DR + 30.76 * cd - 3.06 * cdma + 0.85 * cdpa - 0.58 * cdpm + 0.57 * cdmm;
  const double db = w.DB + 0.576 * std::sin(u);

  // Long-period terms.
  dl += 6.40 * std::sin(TwoPi * (0.6983 + 0.0561 * T)) + 1.87 * std::sin(TwoPi * (0.5764 + 0.4174 * T)) +
        0.27 * std::sin(TwoPi * (0.4189 + 0.3306 * T)) + 0.20 * std::sin(TwoPi * (0.3581 + 2.4814 * T));

  // Works in revolutions, 1296000 arcseconds to a turn. At T = 0 with dl = 0 the sum is 0.7859453
  // + 0.9931266 = 1.7790719; the whole turn drops out and L = 0.7790719 * 360 = 280.466 degrees.
  L = 360.0 * FracPositive(0.7859453 + m3 / TwoPi + ((6191.2 + 1.1 * T) * T + dl) / 1296000.0);
  R = 1.0001398 - 0.0000007 * T + dr * 1e-6;
  B = db / 3600.0;
}

namespace {

inline double MoonSine(double phi) { return std::sin(TwoPiMoon * FracPositive(phi)); }

// Cosine / sine tables of the multiples -6..6 of l, l', F and D.
struct MoonTables {
  // The first index selects l, l', F or D, the second is the multiple plus 6. Entries beyond the
  // highest multiple given to Build stay unset, so Term must not be asked for them.
  double C[4][13];
  double S[4][13];

  void Build(int k, double arg, double fac, int highest) {
    double* c = C[k] + 6;
    double* s = S[k] + 6;
    c[0] = 1.0;
    s[0] = 0.0;
    // The recurrence carries fac along, so entry j, and -j with it, is scaled by fac to the power
    // j.
    c[1] = std::cos(arg) * fac;
    s[1] = std::sin(arg) * fac;
    for (int j = 2; j <= highest; ++j) AddAngles(c[j - 1], s[j - 1], c[1], s[1], c[j], s[j]);
    for (int j = 1; j <= highest; ++j) {
      c[-j] = c[j];
      s[-j] = -s[j];
    }
  }

  // Cosine and sine of p l + q l' + r F + s D (TERM).
  void Term(int p, int q, int r, int s, double& x, double& y) const {
    // Starts from angle 0 and adds one table angle per nonzero multiple: p = 1, s = -2 gives l -
    // 2D from columns 7 and 4. AddAngles takes its inputs by value, so x and y can be input and
    // result at once.
    x = 1.0;
    y = 0.0;
    if (p != 0) AddAngles(x, y, C[0][p + 6], S[0][p + 6], x, y);
    if (q != 0) AddAngles(x, y, C[1][q + 6], S[1][q + 6], x, y);
    if (r != 0) AddAngles(x, y, C[2][r + 6], S[2][r + 6], x, y);
    if (s != 0) AddAngles(x, y, C[3][s + 6], S[3][s + 6], x, y);
  }
};

}  // namespace

void MoonPosition(double T2000, double& lambda, double& beta, double& R) {
  const double T = T2000;
  const double T2 = T * T;

  // Long-period corrections.
  const double s1 = MoonSine(0.19833 + 0.05611 * T);
  const double s2 = MoonSine(0.27869 + 0.04508 * T);
  const double s3 = MoonSine(0.16827 - 0.36903 * T);
  const double s4 = MoonSine(0.34734 - 5.37261 * T);
  const double s5 = MoonSine(0.10498 - 5.37899 * T);
  const double s6 = MoonSine(0.42681 - 0.41855 * T);
  const double s7 = MoonSine(0.14943 - 5.37511 * T);
  const double dl0 = 0.84 * s1 + 0.31 * s2 + 14.27 * s3 + 7.26 * s4 + 0.28 * s5 + 0.24 * s6;
  const double dl = 2.94 * s1 + 0.31 * s2 + 14.27 * s3 + 9.34 * s4 + 1.12 * s5 + 0.83 * s6;
  const double dls = -6.40 * s1 - 1.89 * s6;
  const double df = 0.21 * s1 + 0.31 * s2 + 14.27 * s3 - 88.70 * s4 - 15.30 * s5 + 0.24 * s6 - 1.86 * s7;
  // D is the Moon's mean longitude minus the Sun's, so its correction is the difference of theirs,
  // still in arcseconds.
  const double dd = dl0 - dls;
  const double dgam = -3.332e-6 * MoonSine(0.59734 - 5.37261 * T) -
                      5.39e-7 * MoonSine(0.35498 - 5.37899 * T) -
                      6.4e-8 * MoonSine(0.39943 - 5.37511 * T);

  // Mean arguments.
  const double l0 = TwoPiMoon * FracPositive(0.60643382 + 1336.85522467 * T - 0.00000313 * T2) + dl0 / ArcMoon;
  const double l = TwoPiMoon * FracPositive(0.37489701 + 1325.55240982 * T + 0.00002565 * T2) + dl / ArcMoon;
  const double ls = TwoPiMoon * FracPositive(0.99312619 + 99.99735956 * T - 0.00000044 * T2) + dls / ArcMoon;
  const double f = TwoPiMoon * FracPositive(0.25909118 + 1342.22782980 * T - 0.00000892 * T2) + df / ArcMoon;
  const double d = TwoPiMoon * FracPositive(0.82736186 + 1236.85308708 * T - 0.00000397 * T2) + dd / ArcMoon;

  // Scales both the F table and the main latitude term below; the two must use the same value.
  const double facF = 1.000002708 + 139.978 * dgam;
  MoonTables tab;
  // The last argument must reach the largest multiple of that angle in MoonSolar and MoonLatitude.
  tab.Build(0, l, 1.000002208, 4);
  tab.Build(1, ls, 0.997504612 - 0.002495388 * T, 3);
  tab.Build(2, f, facF, 4);
  tab.Build(3, d, 1.0, 6);

  // Longitude and latitude argument gather sines, gam1c and the parallax cosines. The parallax
  // starts from its constant term, not from zero.
  double dlam = 0.0, ds = 0.0, gam1c = 0.0, sinpi = 3422.7000;
  for (const MoonSolarTerm& t : series::MoonSolar) {
    double x, y;
    tab.Term(t.p, t.q, t.r, t.s, x, y);
    dlam += t.coeffl * y;
    ds += t.coeffs * y;
    gam1c += t.coeffg * x;
    sinpi += t.coeffp * x;
  }
  double n = 0.0;
  for (const MoonLatitudeTerm& t : series::MoonLatitude) {
    double x, y;
    tab.Term(t.p, t.q, t.r, t.s, x, y);
    n += t.coeffn * y;
  }
  for (const PeriodicTerm& t : series::MoonPlanetary) dlam += t.amplitude * MoonSine(t.phase + t.rate * T);

  lambda = 360.0 * FracPositive((l0 + dlam / ArcMoon) / TwoPiMoon);
  const double s = f + ds / ArcMoon;
  // In arcseconds until the division. With s at 90 degrees and the periodic sums zero it is
  // (18519.75 + 6.24) / 3600 = 5.146 degrees.
  beta = (facF * (18519.7 + gam1c) * std::sin(s) - 6.24 * std::sin(3.0 * s) + n) / 3600.0;
  // Arcseconds per radian over the parallax gives Earth radii: the constant term alone yields
  // 206264.81 / 3422.54 = 60.27.
  R = ArcMoon / (sinpi * 0.999953253);
}

// The order matters: the ecliptic vector is first turned to the mean equator, because
// NutationEquatorial expects mean equatorial coordinates. CartesianToPolar returns latitude before
// longitude, hence dec before ra.
void MoonEquatorial(double T2000, double& ra, double& dec, double& R) {
  double lambda, beta, r;
  MoonPosition(T2000, lambda, beta, r);
  double x, y, z;
  PolarToCartesian(lambda, beta, r, x, y, z);
  RotateEclipticToEquator(T2000, y, z);
  NutationEquatorial(T2000, x, y, z);
  CartesianToPolar(x, y, z, R, dec, ra);
}

}  // namespace orva
