/*
 * Checks the text forms of a moment given in centuries: dates, clock times, month names and
 * weekdays. The tests build a moment from calendar parts, format it and compare the exact string,
 * including double spaces and Cyrillic names. Formatters write into a string the caller supplies
 * and leave it alone when they cannot produce a text, so several tests fill it beforehand. The
 * date order comes from an argument or, when that is omitted, from the global settings, which the
 * one test that changes them resets at its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/settings.h"
#include "core/timescale.h"
#include "core/types.h"
#include "viewer/timetexts.h"

namespace orva {
namespace {

// Seconds become a fraction of an hour without any rounding, so 14:07:09 enters as 14 + 7/60 +
// 9/3600 = 14.1191667 h. Rounding seen in a result therefore belongs to the formatter.
double At(int y, int mo, int d, int h, int mi, double s) {
  return DateToCenturies(y, mo, d, h + mi / 60.0 + s / 3600.0);
}

// The preset word survives only if the formatter writes nothing, which is how a refused layout is
// told from an empty result. Passing the date order keeps the result independent of the settings.
std::string Text(int layout, double T, int dateOrder) {
  std::string text = "unchanged";
  FormatDateTimeText(layout, text, T, dateOrder);
  return text;
}

TEST(TimeTexts, TwoDigitText) {
  EXPECT_EQ(TwoDigitText(0), "00");
  EXPECT_EQ(TwoDigitText(7), "07");
  EXPECT_EQ(TwoDigitText(42), "42");
  // Two digits are a minimum width: a longer number is not cut.
  EXPECT_EQ(TwoDigitText(123), "123");
}

struct LayoutCase {
  int layout;
  const char* dayFirst;
  const char* monthFirst;
};

TEST(TimeTexts, EveryLayoutInBothDateOrders) {
  const double T = At(2024, 3, 5, 14, 7, 9);
  // Both columns agree where the date order has no effect: layouts 2 and 5 show no date, 10 and 11
  // name the month, and 101 puts the month first in either order.
  const LayoutCase cases[] = {
      {0, "05.03.2024  14:07:09", "03.05.2024  14:07:09"},
      {1, "05.03.2024  14:07", "03.05.2024  14:07"},
      {2, "14:07", "14:07"},
      {3, "05.03  14:07", "03.05  14:07"},
      {4, "05.03.2024", "03.05.2024"},
      {5, "14:07:09", "14:07:09"},
      {10, "5 Март. 2024", "5 Март. 2024"},
      {11, "Март. 2024", "Март. 2024"},
      {101, "03/05/2024", "03/05/2024"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(c.layout, T, 0), c.dayFirst) << "layout " << c.layout;
    EXPECT_EQ(Text(c.layout, T, 1), c.monthFirst) << "layout " << c.layout;
  }
}

TEST(TimeTexts, DateOrderSettingIsFollowed) {
  const double T = At(2024, 3, 5, 14, 7, 9);
  std::string text;
  FormatDateTimeText(1, text, T);
  EXPECT_EQ(text, "05.03.2024  14:07");
  // The setting is read at each call, so the same moment changes from 05.03 to 03.05 without any
  // other step.
  UpdateSettings([](Settings& s) { s.DateOrder = 1; });
  FormatDateTimeText(1, text, T);
  EXPECT_EQ(text, "03.05.2024  14:07");
  FormatLocalDateTime(4, true, text, T, 0.0);
  EXPECT_EQ(text, "03.05.2024 Вт");
  // A stored order of 2 falls back to day first, as it does when passed as an argument.
  UpdateSettings([](Settings& s) { s.DateOrder = 2; });
  FormatDateTimeText(4, text, T);
  EXPECT_EQ(text, "05.03.2024");
  // Settings outlive a test. Failed EXPECT checks do not stop the function, so this reset is still
  // reached after one.
  ResetSettings();
}

TEST(TimeTexts, UnknownLayoutLeavesTheText) {
  const double T = At(2024, 3, 5, 14, 7, 9);
  for (int layout : {6, 9, 12, 100, 102, -1, 255}) EXPECT_EQ(Text(layout, T, 0), "unchanged") << layout;
}

TEST(TimeTexts, DateOrderOtherThanZeroOrOneReadsAsZero) {
  const double T = At(2024, 3, 5, 14, 7, 9);
  for (int order : {2, 7, 255, -1}) EXPECT_EQ(Text(1, T, order), "05.03.2024  14:07") << order;
}

struct ClockCase {
  int layout;
  int h, mi;
  double s;
  const char* text;
};

TEST(TimeTexts, RoundingTruncationAndCarry) {
  // Layouts 1 and 3 round to the nearest minute: 14:07:29 is 7.48 minutes and stays at 7, 14:07:31
  // is 7.52 and becomes 8. Layouts 2 and 4 do not round up, so just before midnight they keep
  // 23:59 and the old date.
  const ClockCase cases[] = {
      {0, 0, 0, 0, "05.03.2024  00:00:00"},
      {2, 14, 7, 59, "14:07"},           // layout 2 truncates the minutes
      {1, 14, 7, 31, "05.03.2024  14:08"},  // layout 1 rounds them
      {3, 14, 7, 29, "05.03  14:07"},
      {1, 14, 59, 40, "05.03.2024  15:00"},  // a rounded 60 minutes carries into the hour
      {3, 14, 59, 40, "05.03  15:00"},
      {5, 14, 59, 59.7, "15:00:00"},         // a rounded 60 seconds carries into minutes and hours
      {0, 9, 30, 59.6, "05.03.2024  09:31:00"},
      {0, 23, 59, 59.6, "06.03.2024  00:00:00"},  // ... and into the next date
      {1, 23, 59, 45, "06.03.2024  00:00"},
      {2, 23, 59, 59.5, "23:59"},
      {4, 23, 59, 59.5, "05.03.2024"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text(c.layout, At(2024, 3, 5, c.h, c.mi, c.s), 0), c.text)
        << "layout " << c.layout << " " << c.h << ":" << c.mi << ":" << c.s;
  // The carry runs through the end of a month and of a year.
  EXPECT_EQ(Text(1, At(2024, 12, 31, 23, 59, 50), 0), "01.01.2025  00:00");
  // 2024 is a leap year, so the carry from 28 February must land on the 29th, not on 1 March.
  EXPECT_EQ(Text(1, At(2024, 2, 28, 23, 59, 50), 1), "02.29.2024  00:00");
}

TEST(TimeTexts, DayNotPaddedInLayoutTenAndUnusualYears) {
  EXPECT_EQ(Text(10, At(2024, 6, 1, 12, 0, 0), 0), "1 Июнь 2024");
  EXPECT_EQ(Text(10, At(2024, 12, 1, 12, 0, 0), 1), "1 Дек. 2024");
  EXPECT_EQ(Text(4, At(-500, 3, 1, 12, 0, 0), 0), "01.03.-500");
  EXPECT_EQ(Text(11, At(12345, 1, 15, 12, 0, 0), 0), "Янв. 12345");
}

TEST(TimeTexts, MomentsBeforeJulianDayZero) {
  // 4713 BC and earlier: the dates, month names and weekdays of the far past.
  struct Case { int layout; double T; const char* text; };
  const Case cases[] = {
      {10, At(-5000, 1, 1, 12, 0, 0), "1 Янв. -5000"},
      {11, At(-5000, 12, 31, 12, 0, 0), "Дек. -5000"},
      {1, At(-4714, 9, 30, 18, 15, 0), "30.09.-4714  18:15"},
      {4, At(-4713, 1, 1, 0, 0, 0), "01.01.-4713"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.layout, c.T, 0), c.text) << c.text;
  std::string text;
  FormatLocalDateTime(1, true, text, At(-5000, 1, 1, 12, 0, 0), 0.0, 0);
  // The first 19 characters end with the space before the weekday name, whose value is left to the
  // next check.
  EXPECT_EQ(text.substr(0, 19), "01.01.-5000  12:00 ");
  // The weekday must repeat after seven days this far back too, where day numbers are negative.
  EXPECT_EQ(DayOfWeekAt(At(-5000, 1, 1, 12, 0, 0) + 7 * OneDay, 0.0),
            DayOfWeekAt(At(-5000, 1, 1, 12, 0, 0), 0.0));
}

TEST(TimeTexts, NameLookupsOutsideTheTablesAreEmpty) {
  // The month lookup yields a C string, so its characters are compared here; EXPECT_EQ would
  // compare addresses.
  EXPECT_STREQ(MonthShortName(0, 3), "Март.");
  EXPECT_STREQ(MonthShortName(1, 12), "Dec.");
  for (const auto& [row, month] : {std::pair{0, 0}, {0, 13}, {1, -3}, {2, 5}, {-1, 5}})
    EXPECT_STREQ(MonthShortName(row, month), "") << row << " " << month;
  EXPECT_EQ(WeekdayShortName(1), "Вс");
  for (int day : {0, 8, -1}) EXPECT_EQ(WeekdayShortName(day), "") << day;
}

TEST(TimeTexts, MonthNamesTable) {
  // The second index is the month number itself, from 1 to 12, and the first picks the language
  // row.
  EXPECT_STREQ(MonthShortNames[0][1], "Янв.");
  EXPECT_STREQ(MonthShortNames[0][5], "Май");
  EXPECT_STREQ(MonthShortNames[0][9], "Сент.");
  EXPECT_STREQ(MonthShortNames[1][2], "Febr.");
  EXPECT_STREQ(MonthShortNames[1][5], "May");
  EXPECT_STREQ(MonthShortNames[1][12], "Dec.");
}

TEST(TimeTexts, LocalTimeAndWeekdayFollowTheLocalDate) {
  // Saturday 9 March 2024, 22:30 UT, is Sunday 01:30 in a zone of +3 hours.
  const double T = At(2024, 3, 9, 22, 30, 0);
  std::string text;
  FormatLocalDateTime(1, true, text, T, 3.0, 0);
  EXPECT_EQ(text, "10.03.2024  01:30 Вс");
  FormatLocalDateTime(1, false, text, T, 3.0, 0);
  EXPECT_EQ(text, "10.03.2024  01:30");
  FormatLocalDateTime(1, true, text, T, 0.0, 1);
  EXPECT_EQ(text, "03.09.2024  22:30 Сб");
  // Weekdays count from 1 for Sunday to 7 for Saturday.
  EXPECT_EQ(DayOfWeekAt(T, 0.0), 7);
  EXPECT_EQ(DayOfWeekAt(T, 3.0), 1);
  // At -5 hours the local time is 17:30, still Saturday. The name replaces the earlier text
  // instead of being appended to it.
  WeekdayNameAt(text, T, -5.0);
  EXPECT_EQ(text, "Сб");
  // A moment rounded into the next day names the next day.
  FormatLocalDateTime(1, true, text, At(2024, 12, 31, 23, 59, 50), 0.0, 0);
  // 31 December 2024 is a Tuesday; the weekday must come from the rounded moment, or it would
  // contradict the date printed beside it.
  EXPECT_EQ(text, "01.01.2025  00:00 Ср");
}

TEST(TimeTexts, WeekdayForAnyYear) {
  struct Case {
    int y, mo, d, weekday;
  } cases[] = {
      {2000, 1, 1, 7},     // Saturday
      {1582, 10, 15, 6},   // Friday, the first Gregorian day
      {1582, 10, 4, 5},    // Thursday, the last Julian day
      {1, 1, 1, 7},        // Saturday (Julian calendar)
      {-1, 12, 31, 6},     // Friday, the day before
      {10000, 1, 1, 7},    // Saturday
      {-4713, 1, 1, 2},    // Monday, Julian Day 0
  };
  // Noon keeps each moment half a day away from a date boundary, so a tiny error in the conversion
  // cannot change the weekday.
  for (const auto& c : cases)
    EXPECT_EQ(DayOfWeekAt(At(c.y, c.mo, c.d, 12, 0, 0), 0.0), c.weekday) << c.y << "-" << c.mo << "-" << c.d;
}

TEST(TimeTexts, MomentsThatCannotBeSplitLeaveTheText) {
  std::string text = "before";
  FormatDateTimeText(1, text, std::nan(""), 0);
  EXPECT_EQ(text, "before");
  // The weekday is requested here, yet nothing may be appended either when the moment is too large
  // to split.
  FormatLocalDateTime(1, true, text, 1e300, 0.0, 0);
  EXPECT_EQ(text, "before");
}

}  // namespace
}  // namespace orva
