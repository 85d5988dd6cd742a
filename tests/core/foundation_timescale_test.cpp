/*
 * Checks the time scale the program calculates in, centuries of 36525 days counted from Julian day
 * 2415020, along with Delta T, the ayanamsa table and the angle and interpolation helpers. Known
 * Julian days anchor the way from a date to centuries; the way back is then tested largely by
 * round trips through it. Delta T results are turned into seconds before they are compared. Other
 * tests look at the places where calendars, tables and formulas meet, where a jump would be easy
 * to miss. The test of the short forms changes the program-wide settings and resets them before
 * and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/conv.h"
#include "core/settings.h"
#include "core/timescale.h"

using namespace orva;

namespace {

// Julian days of a moment given in centuries: T = 0 is 2415020 and T = 1 is 2451545, noon of 1
// January 2000.
double Jd(double T) { return T * 36525.0 + 2415020.0; }
double FromJd(double jd) { return (jd - 2415020.0) / 36525.0; }
// OneSecond is the length of a second in centuries, so dividing by it turns a difference on the
// scale into seconds.
double Seconds(double centuries) { return centuries / OneSecond; }

struct DateCase {
  int year, month, day;
  // Decimal hours, unlike the packed time of a moment: 19.26 is 0.8025 of a day, which gives the
  // .3025 in the 1957 row after the half day between midnight and noon.
  double hour;
  double jd;
};

}  // namespace

TEST(FoundationCalendar, DateToCenturiesKnownDays) {
  // Julian days change at noon, so rows at 12.0 have whole numbers. Day 0 of January is plain
  // arithmetic for 31 December 1899. The last Julian day at 24.0 and the first Gregorian day at
  // 0.0 are the same instant, 2299160.5.
  const DateCase cases[] = {
      {1900, 1, 0, 12.0, 2415020.0},
      {2000, 1, 1, 12.0, 2451545.0},
      {1582, 10, 15, 0.0, 2299160.5},   // first Gregorian day, at 0h already
      {1582, 10, 15, 12.0, 2299161.0},
      {1582, 10, 4, 12.0, 2299160.0},   // last Julian day
      {1582, 10, 4, 24.0, 2299160.5},   // its midnight is the Gregorian 15th
      {1957, 10, 4, 19.26, 2436116.3025},
      {333, 1, 27, 12.0, 1842713.0},
      {-585, 5, 28, 0.0, 1507899.5},    // 585 BC (Meeus: May 28.63 = 1507900.13)
      {-4713, 1, 1, 12.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour);
    // A millionth of a day is a little under 0.09 seconds.
    EXPECT_NEAR(Jd(DateToCenturies(c.year, c.month, c.day, c.hour)), c.jd, 1e-6);
  }
}

TEST(FoundationCalendar, YearZeroReadsAsOneBc) {
  EXPECT_DOUBLE_EQ(DateToCenturies(-1, 3, 1, 0.0), DateToCenturies(0, 3, 1, 0.0));
  int y, m, d;
  double h, ph;
  // The fourth output is the hour as a decimal number, the fifth the same hour packed. The year
  // comes back as -1 because no year 0 is ever written out.
  CenturiesToDate(DateToCenturies(0, 3, 1, 6.0), y, m, d, h, ph);
  EXPECT_EQ(y, -1);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(d, 1);
  CenturiesToDate(DateToCenturies(-2, 7, 10, 0.0), y, m, d, h, ph);
  EXPECT_EQ(y, -2);
}

TEST(FoundationCalendar, CenturiesToDateAroundTheCalendarReform) {
  int y, m, d;
  double h, ph;
  CenturiesToDate(FromJd(2299161.0), y, m, d, h, ph);
  EXPECT_EQ(y, 1582);
  EXPECT_EQ(m, 10);
  EXPECT_EQ(d, 15);
  EXPECT_NEAR(h, 12.0, 1e-6);
  // One Julian day before the moment above, yet the date goes from the 15th to the 4th.
  CenturiesToDate(FromJd(2299160.0), y, m, d, h, ph);
  EXPECT_EQ(d, 4);
  EXPECT_EQ(m, 10);
}

TEST(FoundationCalendar, RoundTripThroughCenturies) {
  for (int year : {-1000, -1, 1, 1582, 1583, 1899, 1900, 1999, 2000, 2024, 2100, 3000}) {
    for (int month = 1; month <= 12; ++month) {
      for (int day : {1, 15, 28}) {
        for (double hour : {0.0, 6.5, 13.25, 23.75}) {
          // Left out because this instant is the seam itself: 4 October at 24.0 has the same
          // number, so the date is not unique.
          if (year == 1582 && month == 10 && day == 15 && hour == 0.0) continue;
          int y, m, d;
          double h, ph;
          CenturiesToDate(DateToCenturies(year, month, day, hour), y, m, d, h, ph);
          ASSERT_EQ(y, year);
          ASSERT_EQ(m, month);
          ASSERT_EQ(d, day);
          ASSERT_NEAR(h, hour, 1e-6);
          // The packed output must match the decimal one: 6.5 hours is 6.30.
          ASSERT_NEAR(ph, DecimalToSexagesimal(hour), 1e-9);
        }
      }
    }
  }
}

TEST(FoundationCalendar, EveryMomentHasAValidDate) {
  // Before JD 0 (4713 BC) the integer parts must be taken downwards: truncation gave months 0
  // and below and negative days there.
  const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Seven is odd, so the run passes through leap years as well as common ones.
  for (int year = -5000; year <= 5000; year += 7) {
    if (year == 0) continue;
    for (int month = 1; month <= 12; ++month) {
      for (int day : {1, 17, 28, monthDays[month - 1]}) {
        // These days never existed, so they cannot come back unchanged.
        if (year == 1582 && month == 10 && day > 4 && day < 15) continue;
        for (double hour : {0.0, 9.75, 23.5}) {
          const double T = DateToCenturies(year, month, day, hour);
          int y, m, d;
          double h, ph;
          CenturiesToDate(T, y, m, d, h, ph);
          // Leap days that the year does not have come back as 1 March.
          if (m == 3 && d == 1 && month == 2) continue;
          ASSERT_EQ(y, year) << year << "-" << month << "-" << day;
          ASSERT_EQ(m, month) << year << "-" << month << "-" << day;
          ASSERT_EQ(d, day) << year << "-" << month << "-" << day;
          ASSERT_NEAR(h, hour, 1e-5) << year << "-" << month << "-" << day;
        }
      }
    }
  }
  // Every moment, also between whole days, splits into a date that exists.
  for (double T = -66.3; T < -65.9; T += 0.00137) {
    // Julian day 0 lies at T = -2415020 / 36525, about -66.12, inside this range. The step is
    // about 50.04 days, so the time of day moves along with the date.
    int y, m, d;
    double h, ph;
    CenturiesToDate(T, y, m, d, h, ph);
    ASSERT_GE(m, 1) << T;
    ASSERT_LE(m, 12) << T;
    ASSERT_GE(d, 1) << T;
    ASSERT_LE(d, monthDays[m - 1]) << T;
    ASSERT_GE(h, 0.0) << T;
    ASSERT_LT(h, 24.0) << T;
    // A billionth of a century is about 3 seconds; this ties the date back to the moment it came
    // from.
    ASSERT_NEAR(DateToCenturies(y, m, d, h), T, 1e-9) << T;
  }
}

TEST(FoundationCalendar, MidnightCarriesIntoTheNextDay) {
  struct Case {
    int year, month, day;  // the day that ends
    double secondsBefore;
    int ey, em, ed;
    double packed;
  };
  // 0.1 seconds before midnight is close enough to carry, and the whole date has to move with the
  // hour, across a month, a year or the calendar reform. At 0.2 seconds the day stays and the
  // seconds read 60, hence 23.5960.
  const Case cases[] = {
      {2024, 2, 28, 0.1, 2024, 2, 29, 0.0},
      {2023, 2, 28, 0.1, 2023, 3, 1, 0.0},
      {1999, 12, 31, 0.1, 2000, 1, 1, 0.0},
      {1582, 10, 4, 0.1, 1582, 10, 15, 0.0},
      {1990, 5, 17, 0.2, 1990, 5, 17, 23.5960},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    // Hour 24 of the ending day is the next midnight, from which the seconds are taken off.
    const double T = DateToCenturies(c.year, c.month, c.day, 24.0) - c.secondsBefore * OneSecond;
    int y, m, d;
    double h, ph;
    CenturiesToDate(T, y, m, d, h, ph);
    EXPECT_EQ(y, c.ey);
    EXPECT_EQ(m, c.em);
    EXPECT_EQ(d, c.ed);
    EXPECT_NEAR(ph, c.packed, 1e-9);
    EXPECT_LT(ph, 24.0);
    EXPECT_LT(h, 24.0);
    // The 12-hour form of the carried hour is midnight, not noon.
    std::uint8_t pm;
    double h12;
    HourTo12(ph, pm, h12);
    if (c.packed == 0.0) {
      EXPECT_EQ(pm, 0);
    }
  }
}

TEST(FoundationCalendar, MomentsUseTheZone) {
  MomentRecord m;
  m.IYear = 2000;
  m.IMonth = 1;
  m.IDay = 1;
  m.DHNatal = 15.0;
  m.DGreen = 3.0;
  m.DLatitude = 55.45;
  m.DLongitude = -37.35;
  // 15:00 in zone +3 is 12:00 universal time, and noon on 1 January 2000 is exactly one century.
  EXPECT_NEAR(MomentToCenturies(m), 1.0, 1e-12);
  // The moment keeps packed degrees: 55.45 is 55 + 45/60 = 55.75, and -37.35 is -(37 + 35/60).
  EXPECT_NEAR(MomentLatitude(m), 55.75, 1e-12);
  EXPECT_NEAR(MomentLongitude(m), -37.5833333333, 1e-9);
  EXPECT_DOUBLE_EQ(MomentZone(m), 3.0);

  MomentRecord back = m;
  // Cleared so that the values checked below must come from the conversion.
  back.IYear = back.IMonth = back.IDay = 0;
  back.DHNatal = 0;
  // 11.5 hours plus the moment's own zone of 3 is 14.5, stored packed as 14.30. Zone, place and
  // coordinates are inputs here and stay as they were.
  CenturiesToMoment(back, DateToCenturies(1990, 12, 25, 11.5));  // 14:30 local
  EXPECT_EQ(back.IYear, 1990);
  EXPECT_EQ(back.IMonth, 12);
  EXPECT_EQ(back.IDay, 25);
  EXPECT_NEAR(back.DHNatal, 14.30, 1e-9);
  EXPECT_EQ(back.Place, m.Place);
  EXPECT_DOUBLE_EQ(back.DLatitude, m.DLatitude);
}

TEST(FoundationDeltaT, TableFileAndFormula) {
  struct Case {
    double T;
    double seconds;
    double tol;
  };
  // Rows sit on entries of the different sources, so each expects a tabulated number; the two ends
  // of the yearly values get a wider tolerance.
  const Case cases[] = {
      {0.5, 29.0, 1e-9},                                     // the 1900..1980 table
      {0.40, 24.0, 1e-9},
      {0.78, 49.75, 1e-9},                                   // 1977..1981 pair
      {DateToCenturies(2000, 1, 1, 0.0), 63.83, 1e-9},       // yearly values
      {DateToCenturies(2025, 1, 1, 0.0), 69.00, 1e-9},
      {DateToCenturies(1850, 1, 1, 0.0), 9.27, 1e-9},
      {DateToCenturies(1620, 1, 1, 0.0), 66.55, 1e-9},
      {DateToCenturies(1870, 1, 1, 0.0), 2.34, 1e-9},        // 30 years from the table
      {DateToCenturies(2001, 1, 1, 0.0), 64.09, 1e-9},
      {DateToCenturies(-1001, 1, 1, 0.0), 25398.1, 1e-6},    // first row
      {DateToCenturies(2150, 1, 1, 0.0), 121.66, 1e-6},      // last row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.T);
    EXPECT_NEAR(Seconds(DeltaT(c.T)), c.seconds, c.tol);
  }
  // Between rows the yearly values are interpolated linearly.
  const double a = DateToCenturies(2010, 1, 1, 0.0);
  const double b = DateToCenturies(2011, 1, 1, 0.0);
  EXPECT_NEAR(Seconds(DeltaT((a + b) / 2)), (Seconds(DeltaT(a)) + Seconds(DeltaT(b))) / 2, 1e-9);
  // Every 50 years before 1600: 1550..1600 is one step.
  const double t1550 = DateToCenturies(1550, 1, 1, 0.0);
  const double t1600 = DateToCenturies(1600, 1, 1, 0.0);
  // Halfway between the two entries: (179.8 + 88.81) / 2 = 134.305 seconds.
  EXPECT_NEAR(Seconds(DeltaT((t1550 + t1600) / 2)), (179.8 + 88.81) / 2, 1e-6);
}

TEST(FoundationDeltaT, FormulaOnlyBeyondTheFile) {
  auto formula = [](double T) {
    // The factor 60 and the ratio of OneDay / 86400 to OneSecond bring the polynomial to the unit
    // that Seconds returns. For T = 6 the bracket is 25.613, and the result about 1508.
    return (0.41 + 1.2053 * T + 0.4992 * T * T) * 60.0 * (OneDay / 86400.0) / OneSecond - 29.0;
  };
  // Two centuries beyond either end of the yearly values the parabola holds unchanged.
  for (double T : {-45.0, -31.5, 4.6, 6.0}) {
    // The yearly values run from about T = -29 to 2.5, so -31.5 and 4.6 lie just past the
    // two-century margin.
    SCOPED_TRACE(T);
    EXPECT_NEAR(Seconds(DeltaT(T)), formula(T), 1e-3);
  }
}

TEST(FoundationDeltaT, NoStepFrom3000BcTo3000Ad) {
  // Where the sources meet (the parabola and the yearly values in 1001 BC and 2150, the yearly
  // values and the 1900..1980 table) Delta T jumped by up to 2300 s. Day by day it now changes
  // at most by its own rate (below 0.1 s a day in 3000 BC) plus the sub-second seams that the
  // table's choice of pairs by the rounded year leaves.
  const double from = DateToCenturies(-3000, 1, 1, 0.0);
  const double to = DateToCenturies(3000, 1, 1, 0.0);
  double previous = Seconds(DeltaT(from));
  double largest = 0;
  double where = from;
  // Roughly 2.2 million daily steps; the largest one is kept with its place so that a failure
  // names the year.
  for (double T = from + OneDay; T <= to; T += OneDay) {
    const double now = Seconds(DeltaT(T));
    const double step = std::fabs(now - previous);
    if (step > largest) {
      largest = step;
      where = T;
    }
    previous = now;
  }
  EXPECT_LT(largest, 0.45) << "at year " << 1900 + where * 100;
  // The seams themselves, just before and after.
  for (double seam : {DeltaTYearly.front().T, DeltaTYearly.back().T, 0.005, 0.805}) {
    // The two points are about six seconds apart, far too little for Delta T itself to change
    // noticeably, so any difference is a jump between sources.
    EXPECT_LT(std::fabs(Seconds(DeltaT(seam + 1e-9)) - Seconds(DeltaT(seam - 1e-9))), 0.01)
        << seam;
  }
}

TEST(FoundationDeltaT, EphemerisTime) {
  const double T = 1.25;
  EXPECT_DOUBLE_EQ(EphemerisCenturies(T, 1), T + DeltaT(T));
  EXPECT_DOUBLE_EQ(EphemerisCenturies(T, 0), T);
  // Delta T is already in centuries and can be added directly. T2000 counts from 2000 instead of
  // 1900, hence the 1 taken off.
  EXPECT_DOUBLE_EQ(T2000(T, 1), T + DeltaT(T) - 1.0);
  EXPECT_DOUBLE_EQ(T2000(T, 0), 0.25);
}

TEST(FoundationDeltaT, ShortFormsFollowTheSettings) {
  ResetSettings();
  const double T = 0.9;
  EXPECT_DOUBLE_EQ(EphemerisCenturies(T), T + DeltaT(T));
  // A short form must equal the long form called with the setting's value; the default mode is 1.
  EXPECT_DOUBLE_EQ(Ayanamsa(T), Ayanamsa(T, 1));
  // Values other than the defaults, so a short form that ignored the settings would fail below.
  UpdateSettings([](Settings& s) {
    s.DeltaTMode = 0;
    s.SiderealMode = 7;
    s.Clock12 = 0;
  });
  EXPECT_DOUBLE_EQ(EphemerisCenturies(T), T);
  EXPECT_DOUBLE_EQ(T2000(T), T - 1.0);
  EXPECT_DOUBLE_EQ(Ayanamsa(T), Ayanamsa(T, 7));
  std::uint8_t pm;
  double h12;
  HourTo12(0.5, pm, h12);
  EXPECT_DOUBLE_EQ(h12, 0.5);
  // With the 12-hour clock off, 12.5 is taken as it stands; with it on, the same call would give
  // 0.5.
  EXPECT_DOUBLE_EQ(HourFrom12(0, 12.5), 12.5);
  // The settings are shared by the whole process, so they are put back, and the last check shows
  // that the reset took effect.
  ResetSettings();
  HourTo12(0.5, pm, h12);
  EXPECT_DOUBLE_EQ(h12, 12.5);
}

TEST(FoundationAyanamsa, TellingRows) {
  struct Case {
    int mode;
    double bc1500, y1900, y2000, ad3500;
  };
  // Modes differ by a constant offset, so the growth from 1900 to 2000 is nearly the same in each
  // row, about 1.397: in mode 1 it is 23.8571 - 22.4605.
  const Case cases[] = {
      {0, -23.7827, 23.3438, 24.7404, 45.7620},  {1, -24.6660, 22.4605, 23.8571, 44.8787},
      {2, -20.7134, 26.4131, 27.8097, 48.8312},  {3, -26.1120, 21.0145, 22.4111, 43.4326},
      {4, -28.4655, 18.6610, 20.0576, 41.0791},  {5, -24.7626, 22.3639, 23.7605, 44.7821},
      {6, -20.1634, 26.9631, 28.3597, 49.3813},  {7, -26.0443, 21.0822, 22.4789, 43.5004},
      {8, -25.7609, 21.3656, 22.7622, 43.7837},  {9, -22.6905, 24.4367, 25.8334, 46.8545},
      {10, -24.0905, 23.0367, 24.4334, 45.4545}, {11, -24.9405, 22.1867, 23.5834, 44.6045},
      {12, -23.8905, 23.2367, 24.6334, 45.6545}, {13, -24.0016, 23.1256, 24.5222, 45.5434},
      {14, -23.7647, 23.3625, 24.7591, 45.7803}, {15, -28.2763, 18.8509, 20.2475, 41.2686},
      {16, -28.5308, 18.5962, 19.9928, 41.0141}, {17, -21.6709, 25.4562, 26.8529, 47.8740},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // These times lie on rows of the table, so no interpolation is involved; the tolerance allows
    // for expected values given to four decimals.
    EXPECT_NEAR(Ayanamsa(-33.9896372, c.mode), c.bc1500, 1.5e-4);
    EXPECT_NEAR(Ayanamsa(0.0000137, c.mode), c.y1900, 1.5e-4);
    EXPECT_NEAR(Ayanamsa(0.9999863, c.mode), c.y2000, 1.5e-4);
    EXPECT_NEAR(Ayanamsa(15.9996851, c.mode), c.ad3500, 1.5e-4);
  }
}

TEST(FoundationAyanamsa, ClampedAtTheEndsAndInterpolatedBetweenRows) {
  // Outside the table the nearest end row holds; nothing is extrapolated.
  EXPECT_NEAR(Ayanamsa(-50.0, 1), -24.6660, 1e-4);
  EXPECT_NEAR(Ayanamsa(-34.0, 1), -24.6660, 1e-4);
  EXPECT_NEAR(Ayanamsa(40.0, 1), 44.8787, 1e-4);
  const auto& r = AyanamsaTable;
  EXPECT_EQ(r.size(), 201u);
  // Rows 136 and 140 are 1900 and 2000, so a row covers 25 years and the 200 steps cover 5000.
  EXPECT_NEAR(r[136].T, 0.0000137, 1e-7);
  EXPECT_NEAR(r[140].T, 0.9999863, 1e-7);
  const double mid = (r[138].T + r[139].T) / 2;
  EXPECT_NEAR(Ayanamsa(mid, 5), (r[138].Value[5] + r[139].Value[5]) / 2, 1e-12);
  // On a row the tabulated value comes back without any interpolation error.
  EXPECT_DOUBLE_EQ(Ayanamsa(r[100].T, 3), r[100].Value[3]);
  // The modes differ by constants over the whole table.
  for (const auto& row : r) ASSERT_NEAR(row.Value[2] - row.Value[0], 3.0694, 1e-3);
  // A mode outside 0..17 reads as the default mode 1.
  EXPECT_DOUBLE_EQ(Ayanamsa(0.5, 18), Ayanamsa(0.5, 1));
  EXPECT_DOUBLE_EQ(Ayanamsa(0.5, -1), Ayanamsa(0.5, 1));
}

TEST(FoundationAngles, Reductions) {
  EXPECT_EQ(FloorInt(-2.0), -2);
  EXPECT_EQ(FloorInt(-2.5), -3);
  EXPECT_EQ(FloorInt(2.5), 2);
  // Values beyond the range of an integer stop at its limit instead of overflowing.
  EXPECT_EQ(FloorInt(1e12), 2147483647);
  EXPECT_DOUBLE_EQ(FracPositive(-0.25), 0.75);
  struct Case {
    int n;
    double x, r;
  };
  // The row with -1e-20 guards the upper end: adding 360 to so small a number gives exactly 360 in
  // a double, which must become 0 to stay below n. For -725 three turns are added: 1080 - 725 =
  // 355.
  const Case cases[] = {{360, -360, 0},   {360, -0.5, 359.5}, {24, 25.5, 1.5}, {360, 720, 0},
                        {360, 359.75, 359.75}, {360, -1e-20, 0}, {360, -725, 355}};
  for (const auto& c : cases) {
    const double r = ModReal(static_cast<std::uint16_t>(c.n), c.x);
    EXPECT_NEAR(r, c.r, 1e-12) << c.n << " " << c.x;
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, c.n);
  }
}

TEST(FoundationAngles, ArcTanOrderAndDistance) {
  constexpr double pi = std::numbers::pi;
  // The arguments are y and x. For 0, 0 the result is a quarter turn, where std::atan2 would
  // return 0.
  EXPECT_DOUBLE_EQ(ArcTan2Positive(0, 0), pi / 2);
  EXPECT_DOUBLE_EQ(ArcTan2Positive(-1, 0), 3 * pi / 2);
  EXPECT_NEAR(ArcTan2Positive(-1, 1), 7 * pi / 4, 1e-15);
  EXPECT_NEAR(ArcTan2Positive(1, -1), 3 * pi / 4, 1e-15);
  EXPECT_NEAR(ArcTan2Positive(-1, -1), 5 * pi / 4, 1e-15);
  EXPECT_TRUE(IsAheadOf(10, 350));
  // The first angle is ahead when the shorter way to it from the second goes forward; opposite and
  // equal angles count as ahead too.
  EXPECT_TRUE(IsAheadOf(180, 0));
  EXPECT_TRUE(IsAheadOf(5, 5));
  EXPECT_FALSE(IsAheadOf(350, 10));
  EXPECT_DOUBLE_EQ(AngleDistance(-350), 10);
  EXPECT_DOUBLE_EQ(AngleDistance(190), 170);
  EXPECT_DOUBLE_EQ(AngleDistance(180), 180);
  // Tests the shorter arc between the outer angles: 350 to 20 passes through 0 and holds 5 but not
  // 180. The order of the ends does not matter, and the ends belong to the arc.
  EXPECT_TRUE(IsBetweenAngles(350, 5, 20));
  EXPECT_FALSE(IsBetweenAngles(350, 180, 20));
  EXPECT_TRUE(IsBetweenAngles(20, 20, 350));
  EXPECT_TRUE(IsBetweenAngles(20, 350, 350));
  EXPECT_TRUE(IsBetweenAngles(0, 90, 180));   // opposite: counter-clockwise from a
  EXPECT_FALSE(IsBetweenAngles(0, 270, 180));
}

TEST(FoundationAngles, CyclicStep) {
  EXPECT_EQ(CyclicStep(12, 12, 1), 1);
  EXPECT_EQ(CyclicStep(3, 12, 1), 4);
  // Places run from 1 to 12, and a step of 255 means one back, so 1 goes to 12. Steps other than 1
  // and 255 leave the place alone.
  EXPECT_EQ(CyclicStep(1, 12, 255), 12);
  EXPECT_EQ(CyclicStep(7, 12, 255), 6);
  EXPECT_EQ(CyclicStep(5, 12, 0), 5);
  EXPECT_EQ(CyclicStep(5, 12, 2), 5);
}

TEST(FoundationAngles, Interpolations) {
  EXPECT_DOUBLE_EQ(LinearInterpolate(1, 3, 0, 2, 1), 2);
  // Equal x values would divide by zero; the first y is returned instead.
  EXPECT_DOUBLE_EQ(LinearInterpolate(1, 3, 5, 5, 1), 1);
  EXPECT_DOUBLE_EQ(LinearInterpolate(1, 3, 0, 1e-320, 1e300), 1);  // overflow gives y0
  // Crossing time of an angle through 0 between 350 and 10 degrees.
  EXPECT_NEAR(AngularInterpolate(100, 200, 350, 10, 0), 150, 1e-12);
  // The way from 350 to 10 is 20 degrees, and 5 lies 15 along it: 100 + 100 * 15 / 20 = 175.
  EXPECT_NEAR(AngularInterpolate(100, 200, 350, 10, 5), 175, 1e-12);
  // 380 is the same direction as 20, so the angle does not move and the start time is returned.
  EXPECT_DOUBLE_EQ(AngularInterpolate(100, 200, 20, 380, 25), 100);
  // The result may wrap as well: half of the 30 degrees from 350 is 365, reduced to 5. In the next
  // line the argument wraps, with 345 halfway from 330 to 0.
  EXPECT_NEAR(CircularInterpolate(350, 20, 0, 30, 15), 5, 1e-12);
  EXPECT_NEAR(CircularInterpolate(10, 40, 330, 0, 345), 25, 1e-12);
  const double r = CircularInterpolate(355, 25, 0, 30, 29.9);
  EXPECT_GE(r, 0);
  EXPECT_LT(r, 360);
}

namespace orva {

TEST(FoundationCalendar, MomentsOutOfReachGiveBoundedDates) {
  // Whole-number fields of a moment that is not a number or lies millions of years away
  // stay representable (the sanitizer build checks that no conversion overflows).
  for (double T : {std::nan(""), 1e9, -1e12, std::numeric_limits<double>::infinity()}) {
    std::int32_t y = 0, m = 0, d = 0;
    // Starts below the valid range, so an hour that was never written fails the checks.
    double h = -1, ph = -1;
    CenturiesToDate(T, y, m, d, h, ph);
    // Without a bound a T of 1e9, a hundred billion years, could not be held in a 32-bit year.
    EXPECT_LE(std::abs(y), 1'100'000) << T;
    // Comparisons with NaN are false, so these two lines also rule out an hour that is not a
    // number.
    EXPECT_GE(h, 0.0) << T;
    EXPECT_LT(h, 24.0) << T;
  }
}

}  // namespace orva
