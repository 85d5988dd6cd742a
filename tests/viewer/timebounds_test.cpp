// The time bounds after an edit: the shared zone and place, the instants kept, the order and
// the 30-minute span.
#include <gtest/gtest.h>

#include "core/timescale.h"
#include "viewer/timebounds.h"

namespace orva {
namespace {

MomentRecord Moment(int y, int m, int d, double time, double zone, const std::string& place = "") {
  MomentRecord r;
  r.IYear = y;
  r.IMonth = m;
  r.IDay = d;
  r.DHNatal = time;
  r.DGreen = zone;
  r.Place = place;
  r.DLatitude = place.empty() ? 0.0 : 55.45;
  r.DLongitude = place.empty() ? 0.0 : 37.35;
  return r;
}

constexpr double Second = OneDay / 86400.0;

TEST(TimeBoundsTest, TheOtherBoundTakesZoneAndPlaceAndKeepsItsInstant) {
  // As after start-up: TMax a year on, in zone 0 without a place.
  MomentRecord tmin = Moment(2024, 3, 1, 12.0, 3.0, "Москва");
  MomentRecord tmax = Moment(2025, 3, 1, 9.0, 0.0);
  const double before = MomentToCenturies(tmax);
  SettleTimeBounds(tmin, tmax, true);
  EXPECT_EQ(tmax.DGreen, 3.0);
  EXPECT_EQ(tmax.Place, "Москва");
  EXPECT_EQ(tmax.DLatitude, 55.45);
  EXPECT_NEAR(MomentToCenturies(tmax), before, 0.5 * Second) << "read again in the new zone, not shifted";
  EXPECT_EQ(tmax.DHNatal, 12.0);

  // Editing TMax hands its zone 0 and empty place to TMin, which keeps its instant.
  tmin = Moment(2024, 3, 1, 12.0, 3.0, "Москва");
  tmax = Moment(2025, 3, 1, 9.0, 0.0);
  const double minBefore = MomentToCenturies(tmin);
  SettleTimeBounds(tmin, tmax, false);
  EXPECT_EQ(tmin.DGreen, 0.0);
  EXPECT_EQ(tmin.Place, "");
  EXPECT_NEAR(MomentToCenturies(tmin), minBefore, 0.5 * Second);
  EXPECT_EQ(tmin.DHNatal, 9.0);
}

TEST(TimeBoundsTest, BoundsInTheWrongOrderAreExchangedAndTheSpanIsAtLeastHalfAnHour) {
  struct Case {
    MomentRecord tmin, tmax;
    bool minEdited;
    double expectMin, expectSpanMinutes;  // TMin's instant, TMax - TMin
  };
  const MomentRecord a = Moment(2024, 5, 10, 10.0, 2.0);
  const MomentRecord tenLater = Moment(2024, 5, 10, 10.1, 2.0);
  const MomentRecord dayLater = Moment(2024, 5, 11, 10.0, 2.0);
  const double ta = MomentToCenturies(a);
  const Case cases[] = {
      {dayLater, a, false, ta, 24 * 60},   // TMax edited to a day before TMin: exchanged
      {a, tenLater, true, ta, 30},         // TMin edited to 10 minutes before TMax: TMax moves
      {tenLater, a, true, ta, 30},         // exchanged, then 10 minutes: TMax moves
      {a, a, false, ta, 30},               // TMax edited onto TMin: it is TMax that moves
      {a, dayLater, true, ta, 24 * 60},
  };
  for (const Case& k : cases) {
    MomentRecord tmin = k.tmin, tmax = k.tmax;
    SettleTimeBounds(tmin, tmax, k.minEdited);
    EXPECT_NEAR(MomentToCenturies(tmin), k.expectMin, 0.5 * Second);
    EXPECT_NEAR(MomentToCenturies(tmax) - MomentToCenturies(tmin), k.expectSpanMinutes * 60 * Second, Second);
  }
}

}  // namespace
}  // namespace orva
