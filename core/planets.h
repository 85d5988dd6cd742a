#pragma once
// The analytic heliocentric series of Mercury .. Pluto (Montenbruck and
// Pfleger: MER200 .. PLU200) and the conversion of a heliocentric position
// into a geocentric one, geometric or with light time and aberration
// (GEOCEN).
//
// Time argument T of every routine: ephemeris time in Julian centuries from
// J2000.0. Angles in degrees, distances in AU. Pure functions.

#include "core/sunmoon.h"

namespace orva {

// The state of one evaluation of a series: the cosine / sine tables of the
// multiples of the body's own mean anomaly and of the current perturber's,
// the argument of the current row and the sums DL (arcseconds), DR (the
// member's radius unit) and DB (arcseconds).
struct SeriesWorkArea {
  static constexpr int OwnMin = -2, OwnMax = 16;
  static constexpr int PertMin = -10, PertMax = 1;

  double T = 0.0;
  double OwnC[OwnMax - OwnMin + 1];
  double OwnS[OwnMax - OwnMin + 1];
  double PertC[PertMax - PertMin + 1];
  double PertS[PertMax - PertMin + 1];
  double U = 0.0, V = 0.0;
  double DL = 0.0, DR = 0.0, DB = 0.0;

  explicit SeriesWorkArea(double t) : T(t) {}

  double& OC(int k) { return OwnC[k - OwnMin]; }
  double& OS(int k) { return OwnS[k - OwnMin]; }
  double& PC(int j) { return PertC[j - PertMin]; }
  double& PS(int j) { return PertS[j - PertMin]; }

  // Entries lowest..highest of k M: 0 = (1, 0), 1 = (cos M, sin M), higher by
  // angle addition, negative ones mirrored.
  void BuildOwnTable(double M, int lowest, int highest);
  // Entry 0 = (1, 0), entry -1 = (cos M', -sin M'), entries down to `lowest`
  // by angle addition with entry -1; entry +1 = (cos M', sin M') when asked.
  void BuildPerturberTable(double Mp, int lowest, bool plusOne);
  // Runs the rows in their order through AddTerm.
  void RunRows(const SeriesTerm* rows, int count);
};

// Adds one row to DL, DR, DB: a row with it = 0 forms the argument
// i_planet M + i_pert M' from the tables; a row with it >= 1 multiplies the
// previous argument's cosine and sine by T once more.
inline void AddTerm(const SeriesTerm& row, SeriesWorkArea& w) {
  if (row.it == 0) {
    AddAngles(w.OC(row.i_planet), w.OS(row.i_planet), w.PC(row.i_pert), w.PS(row.i_pert), w.U, w.V);
  } else {
    w.U *= w.T;
    w.V *= w.T;
  }
  w.DL += row.dlc * w.U + row.dls * w.V;
  w.DR += row.drc * w.U + row.drs * w.V;
  w.DB += row.dbc * w.U + row.dbs * w.V;
}

// Heliocentric L (0 <= L < 360), B (degrees) and R (AU), mean ecliptic and
// equinox of date.
void MercuryPosition(double T, double& L, double& B, double& R);
void VenusPosition(double T, double& L, double& B, double& R);
void MarsPosition(double T, double& L, double& B, double& R);
void JupiterPosition(double T, double& L, double& B, double& R);
void SaturnPosition(double T, double& L, double& B, double& R);
void UranusPosition(double T, double& L, double& B, double& R);
void NeptunePosition(double T, double& L, double& B, double& R);
void PlutoPosition(double T, double& L, double& B, double& R);

// The member of a chart object 2..9 (Mercury .. Pluto); nullptr otherwise.
using PlanetSeries = void (*)(double T, double& L, double& B, double& R);
PlanetSeries PlanetSeriesOf(int object);
// The code of the geocentric conversion of a chart object 2..9
// (2->1, 3->2, 4->4, ..., 9->9); the Sun (object 0) is code 0; -1 otherwise.
int PlanetCodeOf(int object);

// Turns L, B (degrees) from the ecliptic and equinox of 1950.0 to those of
// the date T.
void PrecessEclipticFrom1950(double& L, double& B, double T);

// Rectangular position (AU) and velocity (0.0001 AU per day) from L, B
// (degrees), R (AU) and their rates dL, dB (0.0001 radian per day) and dR
// (0.0001 AU per day).
void PositionVelocity(double L, double B, double R, double dL, double dB, double dR, double& X,
                      double& Y, double& Z, double& VX, double& VY, double& VZ);

// Rectangular ecliptic coordinates of date, AU.
struct GeocentricVectors {
  double XP = 0.0, YP = 0.0, ZP = 0.0;  // heliocentric planet, as the series gave it
  double X = 0.0, Y = 0.0, Z = 0.0;     // geocentric planet, geometric or apparent
};

// Geocentric conversion mode.
inline constexpr int GeometricMode = 0;
inline constexpr int ApparentMode = 2;  // light time and aberration

// The planet's (Iplan 1..9, heliocentric LP, BP, RP) or, with Iplan 0 and
// LP = BP = RP = 0, the Sun's geocentric vector, from the Sun's geocentric
// LS, BS, RS of the same moment. Imode 0 geometric, 2 apparent.
void GeocentricPosition(double T, double LP, double BP, double RP, double LS, double BS, double RS,
                        int Iplan, int Imode, GeocentricVectors& out);

// ------------------------------------------------ coefficient rows ---
namespace series {
extern const SeriesTerm MercuryPertVenus[36];
extern const SeriesTerm MercuryPertEarth[7];
extern const SeriesTerm MercuryPertJupiter[10];
extern const SeriesTerm MercuryPertSaturn[1];
extern const SeriesTerm VenusPertMercury[4];
extern const SeriesTerm VenusPertEarth[27];
extern const SeriesTerm VenusPertMars[3];
extern const SeriesTerm VenusPertJupiter[6];
extern const SeriesTerm VenusPertSaturn[2];
extern const SeriesTerm MarsPertVenus[12];
extern const SeriesTerm MarsPertEarth[53];
extern const SeriesTerm MarsPertJupiter[29];
extern const SeriesTerm MarsPertSaturn[12];
extern const SeriesTerm JupiterPertSaturn[48];
extern const SeriesTerm JupiterPertUranus[2];
extern const SeriesTerm SaturnPertJupiter[54];
extern const SeriesTerm SaturnPertUranus[14];
extern const SeriesTerm SaturnPertNeptune[3];
extern const SeriesTerm UranusPertJupiter[7];
extern const SeriesTerm UranusPertSaturn[19];
extern const SeriesTerm UranusPertNeptune[35];
extern const SeriesTerm UranusPertJupSat[9];
extern const SeriesTerm NeptunePertJupiter[5];
extern const SeriesTerm NeptunePertSaturn[6];
extern const SeriesTerm NeptunePertUranus[24];
extern const SeriesTerm PlutoPertJupiter[18];
extern const SeriesTerm PlutoPertSaturn[8];
}  // namespace series

}  // namespace orva
