#include "core/timescale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/conv.h"
#include "core/settings.h"

namespace orva {

namespace {

double Trunc(double x) { return std::trunc(x); }

// Calendar date of the Julian Day number Z + F (Z whole, F in [0, 1)). Meeus' steps with the
// integer parts taken downwards, so that moments before JD 0 get valid dates as well.
void JulianDayToDate(double Z, double F, std::int32_t& year, std::int32_t& month, double& d) {
  double A = Z;
  if (Z >= 2299161.0) {
    const double alpha = std::floor((Z - 1867216.25) / 36524.25);
    A = Z + 1 + alpha - std::floor(alpha / 4);
  }
  const double B = A + 1524;
  const double C = std::floor((B - 122.1) / 365.25);
  const double D = std::floor(365.25 * C);
  const double E = std::floor((B - D) / 30.6001);
  d = B - D - std::floor(30.6001 * E) + F;
  month = static_cast<std::int32_t>(E < 13.5 ? E - 1 : E - 13);
  year = static_cast<std::int32_t>(month > 2 ? C - 4716 : C - 4715);
}

}  // namespace

const std::array<DeltaTPair, 18> DeltaTTable = {{
    {1900, -4.22}, {1905, 3.036}, {1910, 10.174}, {1915, 15.799}, {1920, 19.756}, {1925, 22},
    {1930, 23},    {1935, 23},    {1940, 24},     {1945, 26},     {1950, 29},     {1955, 31},
    {1960, 33},    {1965, 36},    {1970, 40},     {1975, 46},     {1977, 49},     {1981, 52},
}};

double DateToCenturies(std::int32_t year, std::int32_t month, std::int32_t day, double hour) {
  const double y = year < 0 ? static_cast<double>(year) + 1 : static_cast<double>(year);
  // The calendar is chosen on the date as written, y.MMDD: from 1582.1015 on
  // it is Gregorian (15 October 1582 at 0h included). Formed in whole numbers
  // so that the boundary does not depend on rounding.
  const double key = y * 10000.0 + static_cast<double>(month) * 100.0 + static_cast<double>(day) +
                     hour / 24.0;
  const bool gregorian = key >= 15821015.0;
  double Y = y;
  double M = month;
  if (month <= 2) {
    Y = y - 1;
    M = month + 12;
  }
  const double I = Y < 0 ? Trunc(365.25 * Y - 0.75) : Trunc(365.25 * Y);
  double jd = I + Trunc(30.6001 * (M + 1)) + day + hour / 24.0 + 1720994.5;
  if (gregorian) {
    const double A = Trunc(Y / 100);
    jd += 2 - A + Trunc(A / 4);
  }
  return (jd - 2415020.0) / 36525.0;
}

void CenturiesToDate(double T, std::int32_t& year, std::int32_t& month, std::int32_t& day,
                     double& hour, double& packedHour) {
  // Whole-number fields must stay representable: a moment that is not a number reads as
  // T = 0, and one beyond a million years either way stops there.
  constexpr double Limit = 1.0e4;
  if (!std::isfinite(T)) T = 0.0;
  T = std::clamp(T, -Limit, Limit);
  const double J = T * 36525.0 + 2415020.0 + 0.5;
  const double Z = std::floor(J);
  const double F = J - Z;
  double d = 0;
  JulianDayToDate(Z, F, year, month, d);
  day = static_cast<std::int32_t>(std::floor(d));
  hour = (d - std::floor(d)) * 24.0;
  packedHour = DecimalToSexagesimal(hour);
  if (packedHour >= 24.0) {
    // Within 1/10000 h of midnight: the moment reads as 0h of the next day.
    JulianDayToDate(Z + 1, 0.0, year, month, d);
    day = static_cast<std::int32_t>(std::floor(d));
    hour = 0.0;
    packedHour = 0.0;
  }
  if (year <= 0) year -= 1;
}

double UniversalHourOf(double T) {
  const double J = T * 36525.0 + 2415020.0 + 0.5;
  return (J - std::floor(J)) * 24.0;
}

double MomentToCenturies(const MomentRecord& m) {
  return DateToCenturies(m.IYear, m.IMonth, m.IDay, SexagesimalToDecimal(m.DHNatal)) -
         SexagesimalToDecimal(m.DGreen) * OneDay / 24.0;
}

void CenturiesToMoment(MomentRecord& m, double T) {
  double hour = 0;
  double packed = 0;
  CenturiesToDate(T + SexagesimalToDecimal(m.DGreen) * OneDay / 24.0, m.IYear, m.IMonth, m.IDay,
                  hour, packed);
  m.DHNatal = packed;
}

double MomentLatitude(const MomentRecord& m) { return SexagesimalToDecimal(m.DLatitude); }
double MomentLongitude(const MomentRecord& m) { return SexagesimalToDecimal(m.DLongitude); }
double MomentZone(const MomentRecord& m) { return SexagesimalToDecimal(m.DGreen); }

namespace {

// The moments where the 1900..1980 table takes over: it holds while the rounded year lies
// strictly between 1900 and 1981, that is for 1900.5 < year <= 1980.5.
constexpr double TableFrom = 0.005;
constexpr double TableTo = 0.805;
// Over these spans (centuries) a seam between two sources of Delta T is faded out: the outer
// source is shifted to meet the inner one at the seam, and the shift shrinks to nothing.
constexpr double FileFade = 0.15;    // the yearly values beside the 1900..1980 table
constexpr double FormulaFade = 2.0;  // the parabola beyond the yearly values

bool InTable(double T) {
  const double yr = std::nearbyint(T * 100.0) + 1900.0;
  return yr > 1900.0 && yr < 1981.0;
}

double TableSeconds(double T) {
  const double exactYear = T * 100.0 + 1900.0;
  // The pair is chosen by the rounded year, clamped so that the seam values can be asked for.
  const double yr = std::clamp(std::nearbyint(T * 100.0) + 1900.0, 1901.0, 1980.0);
  // The last pair whose first year is not after yr (the rows are in order of their years).
  const auto after = std::upper_bound(DeltaTTable.begin() + 1, DeltaTTable.end() - 1, yr,
                                      [](double y, const DeltaTPair& p) { return y < p.Year; });
  const std::size_t k = static_cast<std::size_t>(after - DeltaTTable.begin()) - 1;
  const DeltaTPair& a = DeltaTTable[k];
  const DeltaTPair& b = DeltaTTable[k + 1];
  return (exactYear - a.Year) * (b.Seconds - a.Seconds) / (b.Year - a.Year) + a.Seconds;
}

double FileSeconds(double T) {
  const auto& rows = DeltaTYearly;
  if (T <= rows.front().T) return rows.front().Seconds;
  if (T >= rows.back().T) return rows.back().Seconds;
  auto it = std::upper_bound(rows.begin(), rows.end(), T,
                             [](double t, const DeltaTRow& r) { return t < r.T; });
  const DeltaTRow& b = *it;
  const DeltaTRow& a = *(it - 1);
  return a.Seconds + (b.Seconds - a.Seconds) * (T - a.T) / (b.T - a.T);
}

double FormulaSeconds(double T) {
  return (0.41 + 1.2053 * T + 0.4992 * T * T) * (OneDay / 1440.0) / OneSecond - 29.0;
}

// The share of a seam's shift left at distance `away` from the seam (1 at the seam, 0 from
// `span` on), smooth at both ends.
double FadeShare(double away, double span) {
  const double s = away / span;
  if (s >= 1.0) return 0.0;
  return 1.0 - s * s * (3.0 - 2.0 * s);
}

}  // namespace

double DeltaT(double T) {
  if (!std::isfinite(T)) return 0.0;
  if (InTable(T)) return TableSeconds(T) * OneSecond;
  const double first = DeltaTYearly.front().T;
  const double last = DeltaTYearly.back().T;
  double seconds;
  if (T < first) {
    seconds = FormulaSeconds(T) +
              (FileSeconds(first) - FormulaSeconds(first)) * FadeShare(first - T, FormulaFade);
  } else if (T > last) {
    seconds = FormulaSeconds(T) +
              (FileSeconds(last) - FormulaSeconds(last)) * FadeShare(T - last, FormulaFade);
  } else {
    // The shifts at the table's two seams are the same for every moment: taken once.
    static const double shiftFrom = TableSeconds(TableFrom) - FileSeconds(TableFrom);
    static const double shiftTo = TableSeconds(TableTo) - FileSeconds(TableTo);
    seconds = FileSeconds(T);
    if (T <= TableFrom) {
      seconds += shiftFrom * FadeShare(TableFrom - T, FileFade);
    } else {
      seconds += shiftTo * FadeShare(T - TableTo, FileFade);
    }
  }
  return seconds * OneSecond;
}

double EphemerisCenturies(double T, int deltaTMode) {
  return deltaTMode == 1 ? T + DeltaT(T) : T;
}

double EphemerisCenturies(double T) { return EphemerisCenturies(T, CurrentSettings()->DeltaTMode); }

double T2000(double T, int deltaTMode) { return EphemerisCenturies(T, deltaTMode) - 1.0; }

double T2000(double T) { return EphemerisCenturies(T) - 1.0; }

double Ayanamsa(double T) { return Ayanamsa(T, CurrentSettings()->SiderealMode); }

double Ayanamsa(double T, int siderealMode) {
  const std::size_t m =
      (siderealMode >= 0 && siderealMode < SiderealModeCount) ? static_cast<std::size_t>(siderealMode) : 1;
  const auto& rows = AyanamsaTable;
  if (std::isnan(T)) return T;
  if (T < rows.front().T) return rows.front().Value[m];
  if (T > rows.back().T) return rows.back().Value[m];
  // First pair that contains T (a T equal to a row's T takes the earlier pair).
  auto it = std::lower_bound(rows.begin(), rows.end(), T,
                             [](const AyanamsaRow& r, double t) { return r.T < t; });
  std::size_t k = static_cast<std::size_t>(it - rows.begin());
  if (k > 0) --k;
  if (k >= rows.size() - 1) k = rows.size() - 2;
  return LinearInterpolate(rows[k].Value[m], rows[k + 1].Value[m], rows[k].T, rows[k + 1].T, T);
}

std::int32_t FloorInt(double x) {
  if (std::isnan(x)) return 0;
  const double f = std::floor(x);
  if (f <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (f >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(f);
}

double ModRealOutOfRange(std::uint16_t n, double x) {
  if (n == 0) return x;
  const double dn = n;
  // One turn too far either way, as most angles are: what fmod would give, without it (x - n
  // is exact there; below 0 fmod returns x itself).
  if (x >= dn && x < 2.0 * dn) return x - dn;
  double r = x > -dn && x < 0.0 ? x : std::fmod(x, dn);
  if (r < 0) r += dn;
  if (r >= dn) r = 0.0;  // a tiny negative remainder rounded up to n
  return r;
}

double ArcTan2Positive(double y, double x) {
  constexpr double pi = std::numbers::pi;
  const double e = x == 0 ? pi / 2 : std::fabs(std::atan(y / x));
  if (x > 0) return y >= 0 ? e : 2 * pi - e;
  return y >= 0 ? pi - e : pi + e;
}

bool IsAheadOf(double a, double b) { return ModReal(360, a - b) <= 180.0; }

double AngleDistance(double x) {
  const double r = ModReal(360, x);
  return r > 180.0 ? 360.0 - r : r;
}

bool IsBetweenAngles(double a, double x, double b) {
  double lo = b;
  double hi = a;
  if (IsAheadOf(b, a)) {
    lo = a;
    hi = b;
  }
  return ModReal(360, hi - lo) >= ModReal(360, x - lo);
}

int CyclicStep(int i, int n, std::uint8_t direction) {
  const auto lowI = static_cast<std::uint8_t>(i);
  const auto lowN = static_cast<std::uint8_t>(n);
  if (direction == 1) return lowI == lowN ? 1 : i + 1;
  if (direction == 255) return lowI == 1 ? n : i - 1;
  return i;
}

double LinearInterpolate(double y0, double y1, double x0, double x1, double x) {
  if (x1 == x0) return y0;
  const double r = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
  return std::isfinite(r) ? r : y0;
}

double CircularInterpolate(double y0, double y1, double x0, double x1, double x) {
  const double span = AngleDifference(x0, x1);
  if (span == 0) return ModReal(360, y0);
  return ModReal(360, y0 + AngleDifference(x0, x) * AngleDifference(y0, y1) / span);
}

double AngularInterpolate(double y0, double y1, double x0, double x1, double x) {
  const double span = AngleDifference(x0, x1);
  if (span == 0) return y0;
  const double r = y0 + (y1 - y0) * AngleDifference(x0, x) / span;
  return std::isfinite(r) ? r : y0;
}

}  // namespace orva
