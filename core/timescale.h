#pragma once
// Time scales and calendar: calendar dates <-> T (Julian centuries of UT from
// 1900 January 0.5, JD 2415020.0), Delta T, ephemeris time, the ayanamsa of
// the eighteen sidereal modes, and the small angle toolkit shared by every
// computation (reductions, order and distance tests, cyclic steps,
// interpolations).
//
// Pure functions; the two settings they depend on (DeltaTMode, SiderealMode)
// are passed in, or read from the current settings by the short forms.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/chartrecord.h"
#include "core/types.h"

namespace orva {

// ---------------------------------------------------- calendar, moments ---

// Meeus' rules: Gregorian calendar from 1582 October 15 0h on, Julian before;
// historical years (no year 0: -1 is 1 BC, and 0 is read as 1 BC too).
double DateToCenturies(std::int32_t year, std::int32_t month, std::int32_t day, double hour);

// The Universal Time of day of T in hours, unrounded: the calendar date reads the last fraction
// of a second of a day as 0h of the next day, which astronomy must not follow.
double UniversalHourOf(double T);

// The calendar date of T, a valid one for every moment (before JD 0 too). `hour` is
// decimal, `packedHour` H.MMSS. A moment that rounds to 24h (within 0.18 s of
// midnight) is carried to 0h of the next day. Years before AD 1 come back as
// -1, -2, ...
void CenturiesToDate(double T, std::int32_t& year, std::int32_t& month, std::int32_t& day,
                     double& hour, double& packedHour);

// Local date and time minus the zone (east positive): T in Universal Time.
double MomentToCenturies(const MomentRecord& m);
// Writes IYear, IMonth, IDay and DHNatal (local time in m's zone) for T.
void CenturiesToMoment(MomentRecord& m, double T);
double MomentLatitude(const MomentRecord& m);   // decimal degrees
double MomentLongitude(const MomentRecord& m);  // decimal degrees
double MomentZone(const MomentRecord& m);       // decimal hours

// ------------------------------------------------------ Delta T, ayanamsa ---

// One pair of the 1900..1981 Delta T table.
struct DeltaTPair {
  std::uint16_t Year;
  double Seconds;
};
extern const std::array<DeltaTPair, 18> DeltaTTable;

// Observed and reconstructed Delta T outside 1900..1980: seconds at 0h UT of
// 1 January of the year (every 50 years from 1001 BC, then yearly from 1600 to
// 2150).
struct DeltaTRow {
  double T;        // the row's moment
  double Seconds;  // TT - UT
};
extern const std::array<DeltaTRow, 603> DeltaTYearly;

// Delta T in centuries: the 1900..1980 table, outside it the yearly values,
// beyond them the parabola (0.41 + 1.2053 T + 0.4992 T^2) min - 29 s. The
// sources meet without a step: beside each seam the outer source is shifted
// to the inner one's value there, the shift fading out over 15 years (yearly
// values beside the table) or two centuries (the parabola beyond the file).
double DeltaT(double T);

// Ephemeris time: T + DeltaT(T) when deltaTMode (the DeltaTMode setting) is
// 1, T when it is 0. The one-argument form reads the current settings.
double EphemerisCenturies(double T, int deltaTMode);
double EphemerisCenturies(double T);
// Ephemeris time counted from J2000, the argument of the Sun, Moon and
// planet theories: EphemerisCenturies(T) - 1.
double T2000(double T, int deltaTMode);
double T2000(double T);

// One row of the ayanamsa table: 0h UT of 1 January of every 25th year,
// 1500 BC .. AD 3500; degrees for each sidereal mode 0..17.
struct AyanamsaRow {
  double T;
  std::array<double, SiderealModeCount> Value;
};
extern const std::array<AyanamsaRow, 201> AyanamsaTable;

// Ayanamsa in degrees for the sidereal mode (0..17; another value reads as
// the default mode 1), interpolated linearly, clamped at the table's ends.
// The one-argument form takes the current SiderealMode setting.
double Ayanamsa(double T, int siderealMode);
double Ayanamsa(double T);

// --------------------------------------------------------- reals, angles ---

// Greatest integer not above x (clamped to the Int32 range; NaN gives 0).
std::int32_t FloorInt(double x);
// x - FloorInt(x), in [0, 1). Also the fraction that the Sun, Moon and
// planet series take of their mean arguments (inline: it runs in their
// inner loops).
inline double FracPositive(double x) { return x - std::floor(x); }
// x reduced into [0, n). An x already in range comes back at once (inline: every angle of
// every chart passes here).
double ModRealOutOfRange(std::uint16_t n, double x);
inline double ModReal(std::uint16_t n, double x) {
  return x >= 0.0 && x < static_cast<double>(n) ? x : ModRealOutOfRange(n, x);
}
// Angle of the point (x, y) in radians, in [0, 2 pi); x = 0 gives pi/2 for
// y >= 0 and 3 pi/2 for y < 0.
double ArcTan2Positive(double y, double x);
// a lies on the half circle counter-clockwise from b (b and b + 180 included).
bool IsAheadOf(double a, double b);
// Distance of the angle from 0, in [0, 180].
double AngleDistance(double x);
// x lies on the shorter arc between a and b, both ends included.
bool IsBetweenAngles(double a, double x, double b);
// Next (direction 1) or previous (direction 255) index in 1..n, cyclic; any
// other direction keeps i.
int CyclicStep(int i, int n, std::uint8_t direction);

// y0 + (y1 - y0)(x - x0)/(x1 - x0); y0 when x1 = x0 or on overflow.
double LinearInterpolate(double y0, double y1, double x0, double x1, double x);
// An angle between the angles y0 and y1 over an angular axis, in [0, 360).
double CircularInterpolate(double y0, double y1, double x0, double x1, double x);
// Crossing time: x are angles, y moments; the moment at which the angle
// reaches x. y0 when x0 and x1 are the same direction.
double AngularInterpolate(double y0, double y1, double x0, double x1, double x);

}  // namespace orva
