#pragma once
// House cusps in eleven systems, the high-latitude rule and the house of a
// longitude.
//
// Cusps are ecliptic longitudes in degrees, cusp 1 (Ascendant) .. cusp 12 in
// this order; in a chart they are objects 18..29 of GeoLong. A cusp that has
// no solution (Koch close to the poles) is Undefined.

#include <array>
#include <cstdint>

#include "core/chartrecord.h"
#include "core/settings.h"
#include "core/types.h"

namespace orva {

using HouseCusps = std::array<double, 12>;

// House-system codes (HouseSystemNames in this order).
enum HouseSystemCode : int {
  HouseTopocentric = 0,
  HousePlacidus = 1,
  HouseRegiomontanus = 2,
  HouseCampanus = 3,
  HouseKoch = 4,
  HouseEqualAscendant = 5,
  HouseEqualMC = 6,
  HouseSolar = 7,
  HouseEqualEastPoint = 8,
  HouseOneDayEastPoints = 9,
  HouseMorinus = 10,
};

// Object number of cusp k (1..12).
inline constexpr int CuspObject(int k) { return 17 + k; }

// Direction angle of the vector (x, y) in degrees, 0 <= a < 360; (0, y) gives
// 90 for y >= 0 and 270 for y < 0.
double DirectionAngle(double x, double y);

// East Point: the ecliptic point at right ascension ramc + 90 (degrees).
double EastPointLongitude(double ramc, double obliquity);

// 30k + 60 degrees: the equator offset of cusp k.
double CuspEquatorOffset(int k);

// Right ascension 0..360 of the ecliptic point of longitude lambda (latitude 0).
double EclipticPointRA(double lambda, double obliquity);
// The same from the cosine of the obliquity.
double EclipticPointRAFromCos(double lambda, double cosObliquity);

// The sign-change search of the Placidus system: the first x at which
// r sin(ramc + f x) + cos x changes sign, walking up from `start` in steps of
// 10 degrees and halving the step down to 0.0005 (beyond the polar circle x
// may exceed 180). For the house factors f = k/3 the walk covers one whole
// period of the function: Undefined when it brackets no sign change there
// (it never would), or for input that is not a number.
double PlacidusSemiArcSolve(double start, double ramc, double f, double r);

// One topocentric cusp k = 1..6: the house circle's intersection with the
// ecliptic on the cusp's side of the meridian (east for 1..3, the IC for 4,
// west for 5 and 6); latitude, obliquity and ramc in radians, the cusp in
// radians 0..2 pi.
void TopocentricCusp(int k, double& cusp, double latitude, double obliquity, double ramc);

// The cusps of a system that depends only on the sidereal angle: systems 0..5
// and 10, for the RAMC (degrees, any turn), obliquity and latitude phi in
// -90..90. Cusps are not reduced (cusp + 180, cusp + 30 (k - 1) may reach 360
// and more). Other systems give all cusps Undefined. The Ascendant of system 5
// is the rising point at every latitude; a Topocentric cusp whose house circle
// crosses the ecliptic beyond the horizon lies on the Ascendant or Descendant
// (an empty house).
void CuspsFromRamc(int system, double ramc, double obliquity, double phi, HouseCusps& cusps);

// The settings the cusp computation reads, taken once per computation.
struct HouseSettings {
  int System = 0;                     // HouseSystem
  int PolarMode = 0;                  // PolarHouseMode
  double PolarLatitudeLimit = 66.0;   // compared with the packed latitude
};
// The current program-wide settings, or those of a given set.
HouseSettings CurrentHouseSettings();
HouseSettings HouseSettingsOf(const Settings& settings);

// The system that a chart computation uses at a packed latitude: the
// high-latitude rule. With PolarMode 0 it asks the user through
// ChooseHighLatitudeHouseSystem and takes the setting after the question.
int EffectiveHouseSystem(const HouseSettings& settings, double packedLatitude);

// The system that cusps from a given MC use for a chart at a packed latitude:
// the same high-latitude rule, without its question (a moved chart never
// asks; the answer, if any, is already in System). Beyond the polar circle
// the quadrant systems lose their cusps or their order, so above the limit
// PolarMode 1 gives system 9 as for the chart itself; any other mode keeps
// the system, as the chart computation does when nothing is chosen.
int FromMcHouseSystem(const HouseSettings& settings, double packedLatitude);

// Cusps for a moment and place. Reads from the chart: the packed DLatitude
// (high-latitude rule), the Sun's GeoLong (system 7), the moment and packed
// DLongitude (systems 8 and 9). T, geoLongitude and geoLatitude as the chart
// computation passes them (decimal degrees, east and north positive). Cusps
// are not reduced.
void CalcHouseCusps(const ChartRecord& chart, HouseCusps& cusps, double T, double geoLongitude,
                    double geoLatitude);
void CalcHouseCusps(const ChartRecord& chart, HouseCusps& cusps, double T, double geoLongitude,
                    double geoLatitude, const HouseSettings& settings);

// Cusps for HouseSystem (or the given system) from a given MC; every cusp
// reduced to 0..360. No high-latitude rule: a moved chart passes the system of
// FromMcHouseSystem. geoLongitude is not read.
void CalcHouseCuspsFromMC(HouseCusps& cusps, double mcLongitude, double sunLongitude, double T,
                          double geoLongitude, double geoLatitude);
void CalcHouseCuspsFromMC(HouseCusps& cusps, double mcLongitude, double sunLongitude, double T,
                          double geoLongitude, double geoLatitude, int system);

// None of the twelve cusps (objects 18..29) is Undefined.
bool CuspsDefined(const ChartRecord& chart);

// House 1..12 of a longitude, 0 when none or when the cusps are not defined.
std::uint8_t HouseOfLongitude(const ChartRecord& chart, double lon);
// The same rule on a bare table of 40 positions (cusps at 18..29), without
// the defined-cusps test.
std::uint8_t HouseOfLongitudeInArray(const ObjectTable& positions, double lon);
std::uint8_t HouseOfLongitudeInArray(const ObjectTable& positions, double lon, int houseMode);

// The longitude for x on the scale where each house spans 30 degrees;
// Undefined when the cusps it needs are Undefined.
double HouseDegreeToLongitude(const ChartRecord& chart, double x);

// Asks the user for a high-latitude house system (5..9) and stores the choice
// in HouseSystem. The window layer installs the question; without one, and on
// any thread other than the one that installed it, nothing changes. The chooser gets the current system and returns the chosen code,
// or -1 on Cancel.
using HighLatitudeChooser = int (*)(int currentSystem);
void SetHighLatitudeChooser(HighLatitudeChooser chooser);
void ChooseHighLatitudeHouseSystem();

}  // namespace orva
