// The frame of the planetary series and its eight members, the precession of
// Pluto's 1950.0 coordinates and the geocentric conversion.

#include "core/planets.h"

#include <cmath>

namespace orva {

namespace {

// Divides an anomaly in radians into revolutions, the unit in which the mean longitudes below are
// summed.
constexpr double TwoPi = 6.283185307;
// Takes the row count from the array type, so the loop cannot disagree with the table size
// declared in the header.
template <int N>
inline void Run(SeriesWorkArea& w, const SeriesTerm (&rows)[N]) {
  w.RunRows(rows, N);
}

}  // namespace

// Each entry is built from the one before it, as (k - 1) M + M. Entries 0 and 1 are written
// whatever the range, and those outside lowest..highest stay uninitialised, so a row may only use
// multiples inside the range asked for.
void SeriesWorkArea::BuildOwnTable(double M, int lowest, int highest) {
  OC(0) = 1.0;
  OS(0) = 0.0;
  OC(1) = std::cos(M);
  OS(1) = std::sin(M);
  for (int k = 2; k <= highest; ++k) AddAngles(OC(k - 1), OS(k - 1), OC(1), OS(1), OC(k), OS(k));
  // Cosine is even and sine odd, so a negative entry copies its positive twin. That twin must
  // exist already: -lowest may not exceed `highest`.
  for (int k = 1; k <= -lowest; ++k) {
    OC(-k) = OC(k);
    OS(-k) = -OS(k);
  }
}

// Overwrites the previous perturber's table in place. Entries below `lowest`, and entry +1 when
// `plusOne` is false, keep what an earlier call left there, so the rows of one perturber must run
// before the next table is built.
void SeriesWorkArea::BuildPerturberTable(double Mp, int lowest, bool plusOne) {
  const double c = std::cos(Mp), s = std::sin(Mp);
  PC(0) = 1.0;
  PS(0) = 0.0;
  PC(-1) = c;
  PS(-1) = -s;
  // With lowest = -3, j = -1 makes entry -2 and j = -2 makes entry -3; with lowest = -1 the loop
  // does nothing.
  for (int j = -1; j > lowest; --j) AddAngles(PC(j), PS(j), PC(-1), PS(-1), PC(j - 1), PS(j - 1));
  if (plusOne) {
    PC(1) = c;
    PS(1) = s;
  }
}

// Rows cannot be sorted or removed freely: one with it >= 1 continues from the argument left in U
// and V by the row before it.
void SeriesWorkArea::RunRows(const SeriesTerm* rows, int count) {
  for (int i = 0; i < count; ++i) AddTerm(rows[i], *this);
}

// Pattern shared by the eight members: build the table of the planet's own anomaly once, then for
// each perturber rebuild its table and run its rows. The sums DL, DR and DB grow over all these
// calls and are turned into L, B and R only at the end.
void MercuryPosition(double T, double& L, double& B, double& R) {
  const double m1 = SeriesAngle(0.4855407, 415.2014314, T);
  const double m2 = SeriesAngle(0.1394222, 162.5490444, T);
  const double m3 = SeriesAngle(0.9937861, 99.9978139, T);
  const double m5 = SeriesAngle(0.0558417, 8.4298417, T);
  const double m6 = SeriesAngle(0.8823333, 3.3943333, T);
  SeriesWorkArea w(T);
  w.BuildOwnTable(m1, -1, 9);
  w.BuildPerturberTable(m2, -5, false);
  Run(w, series::MercuryPertVenus);
  w.BuildPerturberTable(m3, -4, false);
  Run(w, series::MercuryPertEarth);
  w.BuildPerturberTable(m5, -3, false);
  Run(w, series::MercuryPertJupiter);
  // Only entry -2 is set, directly from the double angle. The other negative entries still belong
  // to Jupiter, so the Saturn row must not use them.
  w.PC(-2) = std::cos(2.0 * m6);
  w.PS(-2) = -std::sin(2.0 * m6);
  Run(w, series::MercuryPertSaturn);
  w.DL += 2.8 + 3.2 * T;
  // Everything is added in revolutions: 1296000 is the number of arcseconds in a circle (360 *
  // 3600). A DL of 1296 therefore adds 0.001 revolution, or 0.36 degree.
  L = 360.0 * FracPositive(0.2151379 + m1 / TwoPi + ((5601.7 + 1.1 * T) * T + w.DL) / 1296000.0);
  R = 0.3952829 + 0.0000016 * T + 0.000001 * w.DR;
  B = (-2522.15 + (-30.18 + 0.04 * T) * T + w.DB) / 3600.0;
}

void VenusPosition(double T, double& L, double& B, double& R) {
  // The constants differ slightly between members (Mercury's phase is 0.4855407 in its own series,
  // 0.4861431 here), so the anomalies cannot be computed once and shared.
  const double m1 = SeriesAngle(0.4861431, 415.2018375, T);
  const double m2 = SeriesAngle(0.1400197, 162.5494552, T);
  const double m3 = SeriesAngle(0.9944153, 99.9982208, T);
  const double m4 = SeriesAngle(0.0556297, 53.1674631, T);
  const double m5 = SeriesAngle(0.0567028, 8.4305083, T);
  const double m6 = SeriesAngle(0.8830539, 3.3947206, T);
  SeriesWorkArea w(T);
  w.BuildOwnTable(m2, 0, 8);
  w.BuildPerturberTable(m1, -2, false);
  Run(w, series::VenusPertMercury);
  w.BuildPerturberTable(m3, -8, false);
  Run(w, series::VenusPertEarth);
  w.BuildPerturberTable(m4, -3, false);
  Run(w, series::VenusPertMars);
  w.BuildPerturberTable(m5, -3, false);
  Run(w, series::VenusPertJupiter);
  w.BuildPerturberTable(m6, -1, false);
  Run(w, series::VenusPertSaturn);
  // Slow terms outside the tables, with phase and rate in revolutions. A rate of 0.4174 per
  // century means a period of about 240 years.
  w.DL += 2.74 * std::sin(TwoPi * (0.0764 + 0.4174 * T)) + 0.27 * std::sin(TwoPi * (0.9201 + 0.3307 * T));
  w.DL += 1.9 + 1.8 * T;
  L = 360.0 * FracPositive(0.3654783 + m2 / TwoPi + ((5071.2 + 1.1 * T) * T + w.DL) / 1296000.0);
  R = 0.7233482 - 0.0000002 * T + 0.000001 * w.DR;
  B = (-67.7 + (0.04 + 0.01 * T) * T + w.DB) / 3600.0;
}

void MarsPosition(double T, double& L, double& B, double& R) {
  const double m2 = SeriesAngle(0.1382208, 162.5482542, T);
  const double m3 = SeriesAngle(0.9926208, 99.9970236, T);
  const double m4 = SeriesAngle(0.0538553, 53.1662736, T);
  const double m5 = SeriesAngle(0.0548944, 8.4290611, T);
  const double m6 = SeriesAngle(0.8811167, 3.393525, T);
  SeriesWorkArea w(T);
  // Uses the whole range OwnMin..OwnMax of the own table; a multiple beyond 16 would need larger
  // arrays.
  w.BuildOwnTable(m4, -2, 16);
  w.BuildPerturberTable(m2, -2, false);
  Run(w, series::MarsPertVenus);
  w.BuildPerturberTable(m3, -9, false);
  Run(w, series::MarsPertEarth);
  w.BuildPerturberTable(m5, -5, false);
  Run(w, series::MarsPertJupiter);
  w.BuildPerturberTable(m6, -4, false);
  Run(w, series::MarsPertSaturn);
  // The leading term, 52.49 arcseconds, turns only 0.0549 times a century, so it acts almost like
  // a slow drift of the longitude.
  w.DL += 52.49 * std::sin(TwoPi * (0.1868 + 0.0549 * T)) + 0.61 * std::sin(TwoPi * (0.922 + 0.3307 * T)) +
          0.32 * std::sin(TwoPi * (0.4731 + 2.1485 * T)) + 0.28 * std::sin(TwoPi * (0.9467 + 0.1133 * T));
  w.DL += 0.14 + 0.87 * T - 0.11 * T * T;
  L = 360.0 * FracPositive(0.9334591 + m4 / TwoPi + ((6615.5 + 1.1 * T) * T + w.DL) / 1296000.0);
  R = 1.5303352 + 0.0000131 * T + 0.000001 * w.DR;
  B = (596.32 + (-2.92 - 0.1 * T) * T + w.DB) / 3600.0;
}

void JupiterPosition(double T, double& L, double& B, double& R) {
  const double m5 = SeriesAngle(0.0565314, 8.4302963, T);
  const double m6 = SeriesAngle(0.8829867, 3.3947688, T);
  const double m7 = SeriesAngle(0.3969537, 1.1902586, T);
  SeriesWorkArea w(T);
  w.BuildOwnTable(m5, -1, 5);
  // -10 is PertMin, the lowest entry the perturber arrays can hold.
  w.BuildPerturberTable(m6, -10, false);
  Run(w, series::JupiterPertSaturn);
  w.BuildPerturberTable(m7, -2, false);
  Run(w, series::JupiterPertUranus);
  // The combined Jupiter-Saturn-Uranus argument 2 M5 - 6 M6 + 3 M7, then + M5.
  const double phi = 2.0 * m5 - 6.0 * m6 + 3.0 * m7;
  // An argument of three anomalies does not fit the two-index rows, so its terms are added by
  // hand.
  double x = std::cos(phi), y = std::sin(phi);
  w.DL += -0.8 * x + 8.5 * y;
  w.DR += -0.1 * x;
  // Adds M5 by way of the own table, giving 3 M5 - 6 M6 + 3 M7. The result replaces x and y, which
  // AddAngles receives as inputs too.
  AddAngles(x, y, w.OC(1), w.OS(1), x, y);
  w.DL += 0.4 * x + 0.5 * y;
  w.DR += -0.7 * x + 0.5 * y;
  w.DB += -0.1 * x;
  L = 360.0 * FracPositive(0.038891 + m5 / TwoPi + ((5025.2 + 0.8 * T) * T + w.DL) / 1296000.0);
  // From Jupiter outwards DR counts in 0.00001 AU, ten times the unit used for Mercury, Venus and
  // Mars.
  R = 5.208873 + 0.000041 * T + 0.00001 * w.DR;
  B = (227.3 - 0.3 * T + w.DB) / 3600.0;
}

void SaturnPosition(double T, double& L, double& B, double& R) {
  const double m5 = SeriesAngle(0.0565314, 8.4302963, T);
  const double m6 = SeriesAngle(0.8829867, 3.3947688, T);
  const double m7 = SeriesAngle(0.3969537, 1.1902586, T);
  const double m8 = SeriesAngle(0.7208473, 0.6068623, T);
  SeriesWorkArea w(T);
  w.BuildOwnTable(m6, 0, 11);
  // Entry +1 is built for Jupiter only. The two later calls leave it alone, so during the Uranus
  // and Neptune rows it still holds Jupiter's anomaly.
  w.BuildPerturberTable(m5, -6, true);
  Run(w, series::SaturnPertJupiter);
  w.BuildPerturberTable(m7, -5, false);
  Run(w, series::SaturnPertUranus);
  w.BuildPerturberTable(m8, -2, false);
  Run(w, series::SaturnPertNeptune);
  // The combined argument -2 M5 + 5 M6 - 3 M7, then + M6 and + 2 M6.
  const double phi = -2.0 * m5 + 5.0 * m6 - 3.0 * m7;
  double x = std::cos(phi), y = std::sin(phi);
  w.DL += -0.8 * x - 0.1 * y;
  w.DR += -0.2 * x + 1.8 * y;
  w.DB += 0.3 * x + 0.5 * y;
  AddAngles(x, y, w.OC(1), w.OS(1), x, y);
  // These amplitudes change with time: at T = 1 they are 1.7 and 27.4 instead of 2.4 and 27.8.
  w.DL += (2.4 - 0.7 * T) * x + (27.8 - 0.4 * T) * y;
  w.DR += 2.1 * x - 0.2 * y;
  // Second step by M6: the argument is now -2 M5 + 7 M6 - 3 M7.
  AddAngles(x, y, w.OC(1), w.OS(1), x, y);
  w.DL += 0.1 * x + 1.6 * y;
  w.DR += -3.6 * x + 0.3 * y;
  w.DB += -0.2 * x + 0.6 * y;
  L = 360.0 * FracPositive(0.2561136 + m6 / TwoPi + ((5018.6 + 1.9 * T) * T + w.DL) / 1296000.0);
  R = 9.557584 - 0.000186 * T + 0.00001 * w.DR;
  B = (175.1 - 10.2 * T + w.DB) / 3600.0;
}

void UranusPosition(double T, double& L, double& B, double& R) {
  const double m5 = SeriesAngle(0.0564472, 8.4302889, T);
  const double m6 = SeriesAngle(0.8829611, 3.3947583, T);
  const double m7 = SeriesAngle(0.3967117, 1.1902849, T);
  const double m8 = SeriesAngle(0.7216833, 0.6068528, T);
  SeriesWorkArea w(T);
  w.BuildOwnTable(m7, -2, 7);
  w.BuildPerturberTable(m5, -2, false);
  Run(w, series::UranusPertJupiter);
  w.BuildPerturberTable(m6, -4, false);
  Run(w, series::UranusPertSaturn);
  w.BuildPerturberTable(m8, -8, false);
  Run(w, series::UranusPertNeptune);
  // Jupiter and Saturn together: entry j stands for 2 M5 + j M6.
  w.PC(-1) = std::cos(m6);
  // Entry -1 is the exception: it holds -M6 alone, the step that leads from entry -4 to -5 and on
  // to -6. Neptune's entries are overwritten here, so its rows must have run already.
  w.PS(-1) = -std::sin(m6);
  w.PC(-4) = std::cos(2.0 * m5 - 4.0 * m6);
  w.PS(-4) = std::sin(2.0 * m5 - 4.0 * m6);
  // 2 M5 - 4 M6 plus -M6 gives 2 M5 - 5 M6; the next line repeats the step for 2 M5 - 6 M6.
  AddAngles(w.PC(-4), w.PS(-4), w.PC(-1), w.PS(-1), w.PC(-5), w.PS(-5));
  AddAngles(w.PC(-5), w.PS(-5), w.PC(-1), w.PS(-1), w.PC(-6), w.PS(-6));
  Run(w, series::UranusPertJupSat);
  L = 360.0 * FracPositive(0.4734843 + m7 / TwoPi + ((5082.3 + 34.2 * T) * T + w.DL) / 1296000.0);
  R = 19.211991 + (-0.000333 - 0.000005 * T) * T + 0.00001 * w.DR;
  B = (-130.61 + (-0.54 + 0.04 * T) * T + w.DB) / 3600.0;
}

void NeptunePosition(double T, double& L, double& B, double& R) {
  const double m5 = SeriesAngle(0.0563867, 8.4298907, T);
  const double m6 = SeriesAngle(0.8825086, 3.3957748, T);
  const double m7 = SeriesAngle(0.3965358, 1.1902851, T);
  const double m8 = SeriesAngle(0.7214906, 0.6068526, T);
  SeriesWorkArea w(T);
  // Lowest is 0, so no negative multiples of M8 exist and the rows must not ask for them.
  w.BuildOwnTable(m8, 0, 6);
  w.BuildPerturberTable(m5, -2, false);
  Run(w, series::NeptunePertJupiter);
  w.BuildPerturberTable(m6, -2, false);
  Run(w, series::NeptunePertSaturn);
  w.BuildPerturberTable(m7, -6, false);
  Run(w, series::NeptunePertUranus);
  L = 360.0 * FracPositive(0.1254046 + m8 / TwoPi + ((4982.8 - 21.3 * T) * T + w.DL) / 1296000.0);
  R = 30.072984 + (0.001234 + 0.000003 * T) * T + 0.00001 * w.DR;
  B = (54.77 + (0.26 + 0.06 * T) * T + w.DB) / 3600.0;
}

void PlutoPosition(double T, double& L, double& B, double& R) {
  const double m5 = SeriesAngle(0.0565314, 8.4302963, T);
  const double m6 = SeriesAngle(0.8829867, 3.3947688, T);
  const double m9 = SeriesAngle(0.0385795, 0.4026667, T);
  SeriesWorkArea w(T);
  w.BuildOwnTable(m9, 0, 6);
  // Entry +1 is requested for both perturbers, so each call replaces it and nothing of Jupiter
  // remains for Saturn's rows.
  w.BuildPerturberTable(m5, -2, true);
  Run(w, series::PlutoPertJupiter);
  w.BuildPerturberTable(m6, -2, true);
  Run(w, series::PlutoPertSaturn);
  // The combined Jupiter-Saturn argument M5 - M6, then + M9.
  const double phi = m5 - m6;
  double x = std::cos(phi), y = std::sin(phi);
  w.DL += -9.11 * x + 0.12 * y;
  w.DR += -3.4 * x - 3.3 * y;
  w.DB += 0.81 * x + 0.78 * y;
  AddAngles(x, y, w.OC(1), w.OS(1), x, y);
  w.DL += 5.92 * x + 0.25 * y;
  w.DR += 2.3 * x - 3.8 * y;
  w.DB += -0.67 * x - 0.51 * y;
  // Unlike the other members, no term in T stands here: the result refers to the fixed equinox of
  // 1950.0, and the motion of the equinox is added by the precession below.
  L = 360.0 * FracPositive(0.6232469 + m9 / TwoPi + w.DL / 1296000.0);
  R = 40.7247248 + 0.00001 * w.DR;
  B = -3.909434 + w.DB / 3600.0;
  // Must come last, since it needs the finished L and B in degrees. R is unaffected, as a rotation
  // keeps the distance.
  PrecessEclipticFrom1950(L, B, T);
}

void PrecessEclipticFrom1950(double& L, double& B, double T) {
  constexpr double Deg = 57.2957795;
  // Centuries since 1950.0, as T counts from 2000: T = -0.5 gives d = 0, hence no tilt and no
  // shift, and the coordinates come back unchanged.
  const double d = T + 0.5;
  // Copies in radians, needed because L and B are both input and output.
  const double l = L / Deg, b = B / Deg;
  // n is the direction of the axis about which the ecliptic tilts, i the tilt and p the shift in
  // longitude, all in radians. At T = 0, p is about 0.01219, or 0.70 degree.
  const double n = 3.044, i = 0.000228 * d, p = (0.0243764 + 0.00000539 * d) * d;
  const double c1 = std::cos(i), s1 = std::sin(i);
  const double c2 = std::cos(b), s2 = std::sin(b);
  const double c3 = std::cos(n - l), s3 = std::sin(n - l);
  const double x = c2 * c3;
  const double y = c1 * c2 * s3 - s1 * s2;
  const double z = s1 * c2 * s3 + c1 * s2;
  // The root equals the cosine of the new latitude, so this is the arcsine of z.
  B = Deg * std::atan(z / std::sqrt((1.0 - z) * (1.0 + z)));
  // atan covers only half a circle, so the sign of x picks the half. With d = 0 and L = B = 0, x
  // is negative and atan gives about -0.0976; n minus that is half a revolution, and the added 0.5
  // completes the circle, back to 0.
  if (x > 0.0) {
    L = 360.0 * FracPositive((n + p - std::atan(y / x)) / TwoPi);
  } else {
    L = 360.0 * FracPositive((n + p - std::atan(y / x)) / TwoPi + 0.5);
  }
}

// A caller must test for nullptr before calling the result: objects 0 and 1 have no series here.
PlanetSeries PlanetSeriesOf(int object) {
  switch (object) {
    case 2: return MercuryPosition;
    case 3: return VenusPosition;
    case 4: return MarsPosition;
    case 5: return JupiterPosition;
    case 6: return SaturnPosition;
    case 7: return UranusPosition;
    case 8: return NeptunePosition;
    case 9: return PlutoPosition;
    default: return nullptr;
  }
}

int PlanetCodeOf(int object) {
  // Object 1 gets -1 just like an index out of range. Code 3 is skipped, and PlanetRates has no
  // case for it either.
  static constexpr int Codes[10] = {0, -1, 1, 2, 4, 5, 6, 7, 8, 9};
  return object >= 0 && object <= 9 ? Codes[object] : -1;
}

void PositionVelocity(double L, double B, double R, double dL, double dB, double dR, double& X,
                      double& Y, double& Z, double& VX, double& VY, double& VZ) {
  const double cl = CosDeg(L), sl = SinDeg(L), cb = CosDeg(B), sb = SinDeg(B);
  X = R * cl * cb;
  // The time derivative of X by the product rule, one term for each of R, L and B. The angular
  // rates are per radian, so no degree factor appears. At L = B = 0, R = 1 and dL = 172, VY is
  // 172, meaning 0.0172 AU per day.
  VX = dR * cl * cb - dL * R * sl * cb - dB * R * cl * sb;
  Y = R * sl * cb;
  VY = dR * sl * cb + dL * R * cl * cb - dB * R * sl * sb;
  Z = R * sb;
  VZ = dR * sb + dB * R * cb;
}

namespace {

// Rates of the planet's longitude and latitude (0.0001 radian per day) and of
// its radius (0.0001 AU per day) by its code.
void PlanetRates(int Iplan, double T, double& dL, double& dR, double& dB) {
  // Code 0 (the Sun) and unknown codes match no case and keep these zeros, so they add no motion
  // of their own.
  dL = dR = dB = 0.0;
  double m;
  switch (Iplan) {
    case 1: {
      m = SeriesAngle(0.4855407, 415.2014314, T);
      const double c1 = std::cos(m), s1 = std::sin(m);
      double c2, s2, c3, s3, c4, s4;
      // Double, triple and fourfold anomaly by repeated angle addition, which saves further cosine
      // and sine calls.
      AddAngles(c1, s1, c1, s1, c2, s2);
      AddAngles(c2, s2, c1, s1, c3, s3);
      AddAngles(c3, s3, c1, s1, c4, s4);
      dL = 714.00 + 292.66 * c1 + 71.96 * c2 + 18.16 * c3 + 4.61 * c4 + 3.81 * s2 + 2.43 * s3 + 1.08 * s4;
      dR = 55.94 * s1 + 11.36 * s2 + 2.60 * s3;
      dB = 73.40 * c1 + 29.82 * c2 + 10.22 * c3 + 3.28 * c4 - 40.44 * s1 - 16.55 * s2 - 5.56 * s3 - 1.72 * s4;
      break;
    }
    case 2:
      // Phase and rate are the same as for the planet's own anomaly in its position series; this
      // holds for the other cases too, so a change there has to be repeated here.
      m = SeriesAngle(0.1400197, 162.5494552, T);
      dL = 280.00 + 3.79 * std::cos(m);
      dR = 1.37 * std::sin(m);
      dB = 9.54 * std::cos(m) - 13.57 * std::sin(m);
      break;
    case 4:
      m = SeriesAngle(0.0538553, 53.1662736, T);
      dL = 91.50 + 17.07 * std::cos(m) + 2.03 * std::cos(2.0 * m);
      dR = 12.98 * std::sin(m) + 1.21 * std::cos(2.0 * m);
      dB = 0.83 * std::cos(m) + 2.80 * std::sin(m);
      break;
    case 5:
      m = SeriesAngle(0.0565314, 8.4302963, T);
      dL = 14.50 + 1.41 * std::cos(m);
      dR = 3.66 * std::sin(m);
      dB = 0.33 * std::sin(m);
      break;
    case 6:
      m = SeriesAngle(0.8829867, 3.3947688, T);
      dL = 5.84 + 0.65 * std::cos(m);
      dR = 3.09 * std::sin(m);
      dB = 0.24 * std::cos(m);
      break;
    case 7:
      m = SeriesAngle(0.3967117, 1.1902849, T);
      dL = 2.05 + 0.19 * std::cos(m);
      dR = 1.86 * std::sin(m);
      dB = -0.03 * std::sin(m);
      break;
    case 8:
      m = SeriesAngle(0.7214906, 0.6068526, T);
      dL = 1.04 + 0.02 * std::cos(m);
      dR = 0.27 * std::sin(m);
      dB = 0.03 * std::sin(m);
      break;
    case 9:
      m = SeriesAngle(0.0385795, 0.4026667, T);
      dL = 0.69 + 0.34 * std::cos(m) + 0.12 * std::cos(2.0 * m) + 0.05 * std::cos(3.0 * m);
      dR = 6.66 * std::sin(m) + 1.64 * std::sin(2.0 * m);
      dB = -0.08 * std::cos(m) - 0.17 * std::sin(m) - 0.09 * std::sin(2.0 * m);
      break;
    default:
      break;
  }
}

}  // namespace

void GeocentricPosition(double T, double LP, double BP, double RP, double LS, double BS, double RS,
                        int Iplan, int Imode, GeocentricVectors& out) {
  double dls = 0.0, drs = 0.0, dlp = 0.0, drp = 0.0, dbp = 0.0;
  // Any mode other than 2 is treated as geometric, and the rates then stay zero.
  const bool apparent = Imode == ApparentMode;
  if (apparent) {
    const double m = SeriesAngle(0.9931266, 99.9973604, T);
    dls = 172.00 + 5.75 * std::sin(m);
    drs = 2.87 * std::cos(m);
    // Mind the order: longitude, radius, latitude here, but longitude, latitude, radius in
    // PositionVelocity. All are doubles, so a swap would compile unnoticed.
    PlanetRates(Iplan, T, dlp, drp, dbp);
  }
  double xs, ys, zs, vxs, vys, vzs;
  PositionVelocity(LS, BS, RS, dls, 0.0, drs, xs, ys, zs, vxs, vys, vzs);
  double xp, yp, zp, vxp, vyp, vzp;
  PositionVelocity(LP, BP, RP, dlp, dbp, drp, xp, yp, zp, vxp, vyp, vzp);
  out.XP = xp;
  out.YP = yp;
  out.ZP = zp;
  // Sun to planet plus Earth to Sun gives Earth to planet. For the Sun itself the planet vector is
  // zero and the Sun's own vector remains.
  out.X = xp + xs;
  out.Y = yp + ys;
  out.Z = zp + zs;
  if (apparent) {
    const double delta = std::sqrt(out.X * out.X + out.Y * out.Y + out.Z * out.Z);
    // Light needs about 0.00578 day per AU, and 0.0001 undoes the unit of the velocities. At 1 AU
    // and a combined velocity of 172 the shift is about 0.0000994 AU.
    const double fac = 0.00578 * delta * 0.0001;
    // Moves the planet back along its motion relative to the Earth during the light time, which
    // covers light time and aberration in one step. XP, YP and ZP stay uncorrected.
    out.X -= fac * (vxp + vxs);
    out.Y -= fac * (vyp + vys);
    out.Z -= fac * (vzp + vzs);
  }
}

}  // namespace orva
