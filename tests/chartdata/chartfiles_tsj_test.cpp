// ".TSJ" files: every record carries the positions of its computed chart.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chartdata/chartdb.h"
#include "core/chart.h"
#include "chartfiles_testing.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using filetest::ReadBytes;
using filetest::Record;
using filetest::TempDir;

// Reads two bytes with the low one first. Both go through unsigned char because a plain char of
// 0x80 or more would sign-extend and spoil the other half; the bytes 2E FF give 0xFF2E, which is
// -210.
std::int16_t GetI16(const std::string& b, std::size_t off) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(b[off]) | (static_cast<unsigned char>(b[off + 1]) << 8));
}

// Works out the expected positions straight from the record, so the stored bytes are checked
// against a chart that did not pass through the file. Objects 10 to 14 stay masked out. The check
// is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
ChartRecord Computed(const ChartDbRecord& r) {
  ChartRecord chart;
  DbRecordToMoment(r, chart.Moment);
  for (int i = 0; i < ObjectCount; ++i) chart.Mask[static_cast<std::size_t>(i)] = (i <= 9 || i >= 15) ? 1 : 0;
  EXPECT_TRUE(CalcChartEx(chart, 0, 1, Undefined));
  return chart;
}

int ArcMin(double deg) { return IsUndefined(deg) ? 0 : static_cast<int>(std::trunc(deg * 60.0)); }

TEST(TsjFileTest, RecordsCarryTheirComputedPositions) {
  TempDir dir;
  const std::vector<ChartDbRecord> list = {Record("Длинное имя карты больше двадцати четырёх", 1990),
                                           Record("Two", 2005)};
  ASSERT_TRUE(WriteChartDbFile(list, dir / "a.TSJ"));
  const std::string bytes = ReadBytes(dir / "a.TSJ");
  ASSERT_EQ(bytes.size(), 2u * 227);
  for (std::size_t k = 0; k < list.size(); ++k) {
    const std::size_t o = 227 * k;
    ChartRecord chart = Computed(list[k]);
    // ArcMin turns undefined into 0, so without these two checks a chart that was never computed
    // could match a record full of zeros.
    ASSERT_FALSE(IsUndefined(chart.GeoLong[0]));
    ASSERT_FALSE(IsUndefined(chart.GeoLong[9]));
    for (int i = 0; i < PlanetCount; ++i) {
      int lon = ArcMin(chart.GeoLong[static_cast<std::size_t>(i)]);
      // The sign of a stored longitude carries the direction of motion: 100.5 degrees is 6030 when
      // direct and -6030 when retrograde. Latitudes keep their own sign.
      if (chart.DailyMotion[static_cast<std::size_t>(i)] < 0) lon = -lon;
      EXPECT_EQ(GetI16(bytes, o + 69 + 2 * static_cast<std::size_t>(i)), lon) << "object " << i;
      EXPECT_EQ(GetI16(bytes, o + 131 + 2 * static_cast<std::size_t>(i)), ArcMin(chart.GeoLat[static_cast<std::size_t>(i)]));
    }
    // These objects have fixed slots that do not follow their index order, and their longitudes
    // are compared without the retrograde sign.
    EXPECT_EQ(GetI16(bytes, o + 89), ArcMin(chart.GeoLong[30]));
    EXPECT_EQ(GetI16(bytes, o + 91), ArcMin(chart.GeoLong[18]));
    EXPECT_EQ(GetI16(bytes, o + 93), ArcMin(chart.GeoLong[27]));
    EXPECT_EQ(GetI16(bytes, o + 123), ArcMin(chart.GeoLong[28]));
    EXPECT_EQ(GetI16(bytes, o + 129), ArcMin(chart.GeoLong[20]));
    EXPECT_EQ(bytes[o + 18], 'K');
    // The zone is stored in minutes with its sign turned round: 3.30 means 3 h 30 min, hence -210.
    EXPECT_EQ(GetI16(bytes, o + 8), -210);
  }

  ChartDbFile f;
  ASSERT_TRUE(f.Open(dir / "a.TSJ", ChartDbKind::Tsj));
  ASSERT_EQ(f.RecordCount(), 2);
  ChartDbRecord back;
  ASSERT_EQ(f.ReadRecord(back), 0);
  EXPECT_EQ(back.AstName, "Длинное имя карты больше");  // 24 characters
  EXPECT_NEAR(back.DGreen, 3.30, 1e-12);
  EXPECT_NEAR(back.DLatitude, 55.4530, 1e-12);
  EXPECT_NEAR(back.DHNatal, 14.3015, 1e-12);
  EXPECT_EQ(back.Place, "");
}

TEST(TsjFileTest, SomePlanetIsStoredRetrograde) {
  // Over a year every outer planet turns retrograde for a while; the stored longitude is negative then.
  bool seen = false;
  // One record a month is enough, and the search ends at the first negative longitude among
  // objects 5 to 9.
  for (int month = 1; month <= 12 && !seen; ++month) {
    ChartDbRecord r = Record("R", 2020);
    r.IMonth = static_cast<std::int16_t>(month);
    TsjRecord tsj{};
    ASSERT_TRUE(DbRecordToTsjRecord(r, tsj));
    std::string b(tsj.begin(), tsj.end());
    for (int i = 5; i <= 9; ++i) seen = seen || GetI16(b, 69 + 2 * static_cast<std::size_t>(i)) < 0;
  }
  EXPECT_TRUE(seen);
}

TEST(TsjFileTest, DamagedRecordsAreWrittenOrRefusedWithoutHarm) {
  TempDir dir;
  ChartDbRecord r = Record("Damaged", 1990);
  r.DHNatal = std::nan("");
  r.DGreen = 1e300;
  r.IMonth = 14;
  r.DLatitude = 95.0;
  FileResult w = WriteChartDbFile({r}, dir / "a.tsj");
  // Either outcome is accepted, but nothing in between: a refusal leaves no file, and a success
  // leaves one whole record.
  if (!w) EXPECT_FALSE(fs::exists(dir / "a.tsj"));
  else EXPECT_EQ(ReadBytes(dir / "a.tsj").size(), 227u);
}

TEST(TsjFileTest, RewriteKeepsTheStoredHeaderOfEveryRecordItKeeps) {
  // A name filling all 25 bytes (no zero byte behind it), a time of day before midnight (-0:30),
  // and bytes the writer does not set: all stay; the positions are computed again.
  TempDir dir;
  TsjRecord first{}, second{};
  ASSERT_TRUE(DbRecordToTsjRecord(Record("Victim", 1980), first));
  ASSERT_TRUE(DbRecordToTsjRecord(Record("Kept", 1990), second));
  std::memcpy(second.data() + 19, "ABCDEFGHIJKLMNOPQRSTUVWXY", 25);
  const std::int32_t minusHalfHour = -1800;
  std::memcpy(second.data() + 4, &minusHalfHour, 4);
  // Fills bytes 44 to 68, the rest of the header after the name; the positions begin at 69.
  std::memset(second.data() + 44, 0x5A, 25);
  second[18] = 0;  // no letter "K"
  std::memset(second.data() + 69, 0, 20);  // stale positions
  std::string file(first.begin(), first.end());
  file.append(second.begin(), second.end());
  filetest::WriteBytes(dir / "k.tsj", file);

  std::vector<ChartDbEntry> entries;
  ASSERT_TRUE(ReadChartDbEntries(dir / "k.tsj", entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].record.AstName, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_NEAR(entries[1].record.DHNatal, -0.30, 1e-12);

  ASSERT_TRUE(DeleteChartDbRecords(dir / "k.tsj", {0}));
  const std::string back = ReadBytes(dir / "k.tsj");
  ASSERT_EQ(back.size(), 227u);
  const std::string stored(second.begin(), second.end());
  EXPECT_EQ(back.substr(0, 69), stored.substr(0, 69));
  // The expected chart comes from the entry as read, so it includes the time of -0:30. The zeroed
  // longitudes must have been replaced by computed ones.
  ChartRecord chart = Computed(entries[1].record);
  EXPECT_EQ(GetI16(back, 69), ArcMin(chart.GeoLong[0]));
  ASSERT_TRUE(AppendChartDbRecord(dir / "k.tsj", Record("New", 2000)));
  EXPECT_EQ(ReadBytes(dir / "k.tsj").substr(0, 69), stored.substr(0, 69));
}

TEST(TsjFileTest, NegativeTimeOfDayKeepsItsSign) {
  struct Case {
    double packed;
    std::int32_t seconds;
  } cases[] = {{-0.30, -1800}, {-1.30, -5400}, {-0.0015, -15}, {0.0, 0}, {14.3015, 52215}};
  // Packed times read as hours.minutes and seconds: 14.3015 is 50400 + 1800 + 15 = 52215 seconds.
  // For -0.30 the hour part is zero, so the sign has to be taken from the whole value.
  for (const Case& c : cases) {
    ChartDbRecord r = Record("T", 1990);
    r.DHNatal = c.packed;
    TsjRecord tsj{};
    TsjRecordHeader(r, tsj);
    std::int32_t stored = 0;
    std::memcpy(&stored, tsj.data() + 4, 4);
    EXPECT_EQ(stored, c.seconds) << c.packed;
    ChartDbRecord back;
    TsjRecordToDbRecord(tsj, back);
    EXPECT_NEAR(back.DHNatal, c.packed, 1e-12);
  }
}

bool FailingHook(const fs::path&) { return false; }

TEST(TsjFileTest, FailedRewriteLeavesTheOldFile) {
  TempDir dir;
  ASSERT_TRUE(WriteChartDbFile({Record("Old", 1990)}, dir / "a.tsj"));
  const std::string before = ReadBytes(dir / "a.tsj");
  SetRewriteFaultHook(&FailingHook);
  // The results are only collected while the hook is set. An ASSERT failing here would leave the
  // test with the hook still installed for whatever runs next.
  FileResult w = WriteChartDbFile({Record("New", 1991), Record("New2", 1992)}, dir / "a.tsj");
  FileResult d = DeleteChartDbRecords(dir / "a.tsj", {0});
  FileResult a = AppendChartDbRecord(dir / "a.tsj", Record("New3", 1993));
  SetRewriteFaultHook(nullptr);
  EXPECT_FALSE(w);
  EXPECT_FALSE(d);
  EXPECT_FALSE(a);
  EXPECT_EQ(ReadBytes(dir / "a.tsj"), before);
  ASSERT_TRUE(DeleteChartDbRecords(dir / "a.tsj", {0}));
  EXPECT_EQ(ReadBytes(dir / "a.tsj").size(), 0u);
}

}  // namespace
}  // namespace orva
