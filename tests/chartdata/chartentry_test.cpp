// The chart data entry's zone table, caption and date check.
#include <gtest/gtest.h>

#include "chartdata/chartentry.h"

namespace orva {
namespace {

// The row is looked up by the zone's exact value. A zone without a row of its own falls back to
// row 0, as 3.3, 5.45 and 100.0 do. Negative zero has to find the same row 8 as 0.0.
TEST(ChartEntryTest, ZoneRows) {
  struct Case {
    double zone;
    int row;
  };
  for (const Case& k : {Case{-5.0, 15}, Case{3.3, 0}, Case{5.45, 0}, Case{0.0, 8}, Case{-0.0, 8}, Case{9.3, 3},
                        Case{-10.3, 21}, Case{100.0, 0}}) {
    EXPECT_EQ(TimeZoneRowOf(k.zone), k.row) << k.zone;
  }
  EXPECT_STREQ(TimeZoneTable[15].Name, "EST");
  EXPECT_STREQ(TimeZoneTable[0].Name, "Определенное Пользователем");
}

TEST(ChartEntryTest, Caption) {
  EXPECT_EQ(ChartDataCaption(""), "Data");
  // The trailing blank is replaced as well, not trimmed, while an empty caption gets a default
  // word.
  EXPECT_EQ(ChartDataCaption("two words "), "two_words_");
  EXPECT_EQ(ChartDataCaption("TMin"), "TMin");
}

TEST(ChartEntryTest, OnlyDatesOfTheCalendarInUseExist) {
  struct Case {
    int year, month, day;
    DateField field;
  };
  // Each case names the field that should be blamed. February 29 fails in 1900 but passes in 1500,
  // and the ten days skipped in October 1582 fail on the day. Year 0 does not exist, so -1 stands
  // directly before 1.
  const Case cases[] = {
      {1990, 4, 30, DateField::None},  {1990, 4, 31, DateField::Day},   {2000, 2, 29, DateField::None},
      {1900, 2, 29, DateField::Day},   {1500, 2, 29, DateField::None},  // Julian: every fourth year
      {1582, 10, 4, DateField::None},  {1582, 10, 5, DateField::Day},   {1582, 10, 14, DateField::Day},
      {1582, 10, 15, DateField::None}, {-1, 12, 31, DateField::None},   {0, 1, 1, DateField::Year},
      {-2500, 1, 1, DateField::None},  {3500, 12, 31, DateField::None}, {1990, 13, 1, DateField::Month},
      {1990, 1, 0, DateField::Day},
  };
  for (const Case& k : cases) {
    const DateProblem p = CheckChartDate(k.year, k.month, k.day);
    EXPECT_EQ(p.field, k.field) << k.day << "." << k.month << "." << k.year;
    if (p) {
      EXPECT_FALSE(p.message.empty());
    }
  }
  EXPECT_NE(CheckChartDate(1990, 4, 31).message.find("«День»"), std::string::npos);
}

}  // namespace
}  // namespace orva
