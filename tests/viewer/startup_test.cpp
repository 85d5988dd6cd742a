/*
 * Runs the program's start-up against a temporary folder that each test fills with its own files.
 * RunStartup needs the techniques file before it goes on to settings and charts, so a test copies
 * it in unless it checks that very case. Results are then read back from process-wide state: the
 * current settings, the numbered chart slots and the phase values. The fixture clears that state
 * on both sides of a test, and a fixed clock makes the default charts predictable. The last test
 * stands apart and reads the machine's real clock.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/chartrecord.h"
#include "core/conv.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "viewer/startup.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two runs of the program apart and the test name keeps tests of one run
    // apart, so neither removes files the other is using.
    dir_ = fs::temp_directory_path() /
           ("orva_startup_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "windows");
    // The system ini is looked for in a folder of the test's own.
    ::setenv("ORVA_WINDOWS_DIR", (dir_ / "windows").c_str(), 1);
    // Settings and chart slots outlive a test, so without these resets the values expected to be
    // untouched could come from an earlier start-up.
    ResetSettings();
    ResetChartSlots();
    folder_ = dir_.string() + "/";
  }
  void TearDown() override {
    ResetSettings();
    ResetChartSlots();
    ::unsetenv("ORVA_WINDOWS_DIR");
    fs::remove_all(dir_);
  }
  void CopyTechniques() { fs::copy_file(std::string(ORVA_DATA_DIR) + "/OrvaS.scn", dir_ / "OrvaS.scn"); }
  void WriteText(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << Utf8ToCp1251(text);
  }
  // Each record differs in year, day and name so that a mixed-up order shows: record 0 is 10 April
  // 1980 "Link 1", record 2 is 12 April 1982 "Link 3".
  void WriteLinkFile(int records) {
    std::string bytes;
    for (int i = 0; i < records; ++i) {
      ChartLinkRecord r;
      r.Moment.IYear = 1980 + i;
      r.Moment.IMonth = 4;
      r.Moment.IDay = 10 + i;
      r.Moment.DHNatal = 7.3;
      r.Moment.DGreen = 2.0;
      r.Moment.Place = "Киев";
      r.Moment.DLatitude = 50.27;
      r.Moment.DLongitude = 30.31;
      r.AstName = "Link " + std::to_string(i + 1);
      // The buffer has a fixed size, so the file is a plain run of equal records with no header,
      // and its length alone tells how many there are.
      std::array<unsigned char, ChartLinkRecordSize> buf{};
      WriteChartLinkRecord(r, buf);
      bytes.append(reinterpret_cast<const char*>(buf.data()), buf.size());
    }
    std::ofstream(dir_ / "OrvaInterLink.$$$", std::ios::binary) << bytes;
  }

  fs::path dir_;
  std::string folder_;
  const LocalClock now_{2024, 3, 5, 14.0709};
};

TEST_F(StartupTest, MissingTechniquesFileStopsBeforeAnythingElse) {
  WriteText("OrvaInterLinkIni.$$$", "[OPTIONS]\nTimeStyle=1\n");
  TScanList scans;
  std::string message;
  EXPECT_FALSE(RunStartup(folder_, scans, message, now_));
  EXPECT_EQ(message, "Can't find the file OrvaS.scn!");
  EXPECT_EQ(scans.Count(), 0);
  // TimeStyle=1 in the ini gives DateOrder 1 after a completed start-up, so 0 here shows that the
  // settings file was not applied.
  EXPECT_EQ(CurrentSettings()->DateOrder, 0);
  EXPECT_EQ(CurrentSettings()->TopocentricFlag, 0);
  EXPECT_TRUE(ChartSlot(0).AstName.empty());
}

TEST_F(StartupTest, DefaultChartsWithoutALinkFile) {
  CopyTechniques();
  TScanList scans;
  std::string message;
  ASSERT_TRUE(RunStartup(folder_, scans, message, now_)) << message;
  EXPECT_GE(scans.Count(), 20);
  EXPECT_EQ(CurrentSettings()->TopocentricFlag, 1);
  EXPECT_EQ(CurrentSettings()->PolarHouseMode, 1);

  const ChartRecord& natal = ChartSlot(0);
  EXPECT_EQ(natal.AstName, "NonName1");
  EXPECT_EQ(ChartSlot(1).AstName, "NonName2");
  EXPECT_EQ(ChartSlot(2).AstName, "Transit");
  EXPECT_EQ(natal.Moment.IYear, 2024);
  EXPECT_EQ(natal.Moment.IMonth, 3);
  EXPECT_EQ(natal.Moment.IDay, 5);
  EXPECT_DOUBLE_EQ(natal.Moment.DHNatal, 14.0709);
  EXPECT_EQ(natal.Moment.DGreen, 3.0);
  EXPECT_EQ(natal.Moment.DLatitude, 55.45);
  EXPECT_EQ(natal.Moment.DLongitude, 37.35);
  EXPECT_EQ(natal.Moment.DHeight, 0.0);
  EXPECT_EQ(natal.Moment.Place, "Москва");
  for (int i = 0; i < ObjectCount; ++i) {
    // The order of the tests matters: 27 also lies in 19..29 but must give 1. So 18 gives 1, 19
    // gives 9, 27 gives 1, 28 gives 9, and 10..17 and everything from 30 up give 0.
    const int expected = (i <= 9 || i == 18 || i == 27) ? 1 : (i >= 19 && i <= 29) ? 9 : 0;
    EXPECT_EQ(natal.Mask[i], expected) << i;
  }
  // Computed with speeds, at the moment of its record; the copies hold the same chart.
  EXPECT_NEAR(natal.T, MomentToCenturies(natal.Moment), 1e-12);
  EXPECT_FALSE(IsUndefined(natal.GeoLong[0]));
  EXPECT_FALSE(IsUndefined(natal.GeoLong[27]));
  // Object 0 moves about one degree a day, so a speed left at zero would fail here.
  EXPECT_NEAR(natal.DailyMotion[0], 1.0, 0.05);
  EXPECT_EQ(ChartSlot(1).T, natal.T);
  // An exact comparison is right because slots 1 and 2 hold copies; only the names differ.
  EXPECT_EQ(ChartSlot(2).GeoLong, natal.GeoLong);
  EXPECT_EQ(ChartSlot(2).Moment, natal.Moment);
  for (int slot : {3, 4, 5}) EXPECT_TRUE(ChartSlot(slot).Moment.Place.empty()) << slot;
  EXPECT_FALSE(CurrentSettings()->PhaseFileOpen);
}

TEST_F(StartupTest, PhaseFileOfTheProgramFolderIsOpened) {
  CopyTechniques();
  // Two 17-byte records, each with its Double in bytes 1..8.
  std::string bytes(34, '\0');
  const double values[2] = {1.25, -7.5};
  // Record 0 has its value at bytes 1..8 and record 1 at bytes 18..25. The offsets are not aligned
  // for a double, hence memcpy; the other nine bytes of each record stay zero.
  for (int i = 0; i < 2; ++i) std::memcpy(&bytes[static_cast<std::size_t>(17 * i + 1)], &values[i], 8);
  std::ofstream(dir_ / "Phase.dat", std::ios::binary) << bytes;
  TScanList scans;
  std::string message;
  ASSERT_TRUE(RunStartup(folder_, scans, message, now_));
  EXPECT_TRUE(CurrentSettings()->PhaseFileOpen);
  EXPECT_EQ(CurrentSettings()->PhaseValues[0], 1.25);
  EXPECT_EQ(CurrentSettings()->PhaseValues[1], -7.5);
}

TEST_F(StartupTest, SettingsAreReadButCannotTurnTheRulesOff) {
  CopyTechniques();
  // House_System and TimeStyle do reach the settings below, which proves the file was read. The
  // topocentric flag staying 1 despite Paralaks_Detect=0 is therefore a rule of start-up and not
  // an ignored file.
  WriteText("OrvaInterLinkIni.$$$",
            "[CALCULATION]\nParalaks_Detect=0\nHouse_System=1\n[OPTIONS]\nTimeStyle=1\n"
            "[TIME_ZONE]\nDefaultPlace=Тверь\n");
  TScanList scans;
  std::string message;
  ASSERT_TRUE(RunStartup(folder_, scans, message, now_));
  EXPECT_EQ(CurrentSettings()->TopocentricFlag, 1);
  EXPECT_EQ(CurrentSettings()->PolarHouseMode, 1);
  EXPECT_EQ(CurrentSettings()->DateOrder, 1);
  EXPECT_EQ(CurrentSettings()->HouseSystem, 1);
  // New-chart defaults are not among the groups read at start-up.
  EXPECT_EQ(ChartSlot(0).Moment.Place, "Москва");
}

TEST_F(StartupTest, LinkFileGivesChartsZeroToTwo) {
  CopyTechniques();
  WriteLinkFile(3);
  TScanList scans;
  std::string message;
  ASSERT_TRUE(RunStartup(folder_, scans, message, now_));
  for (int slot = 0; slot < 3; ++slot) {
    const ChartRecord& c = ChartSlot(slot);
    EXPECT_EQ(c.AstName, "Link " + std::to_string(slot + 1));
    EXPECT_EQ(c.Moment.IYear, 1980 + slot);
    EXPECT_EQ(c.Moment.IDay, 10 + slot);
    EXPECT_EQ(c.Moment.Place, "Киев");
    // Computed again for the linked moment; the natal mask stays the default one.
    EXPECT_NEAR(c.T, MomentToCenturies(c.Moment), 1e-12);
    EXPECT_EQ(c.Mask[27], 1);
    EXPECT_FALSE(IsUndefined(c.GeoLong[0]));
  }
  // The two moments are two years and two days apart, so equal longitudes would mean that one
  // computed chart was copied to all slots.
  EXPECT_NE(ChartSlot(0).GeoLong[0], ChartSlot(2).GeoLong[0]);
}

TEST_F(StartupTest, ShortLinkFileChangesNothing) {
  CopyTechniques();
  // Both records are complete, yet neither is used: a file with fewer than three records leaves
  // all three default charts in place.
  WriteLinkFile(2);
  TScanList scans;
  std::string message;
  ASSERT_TRUE(RunStartup(folder_, scans, message, now_));
  EXPECT_EQ(ChartSlot(0).AstName, "NonName1");
  EXPECT_EQ(ChartSlot(2).AstName, "Transit");
  EXPECT_EQ(ChartSlot(2).Moment.IYear, 2024);
}

TEST_F(StartupTest, LinkRecordOutsideWhatAChartHoldsKeepsTheDefaults) {
  // The year -5000 and a latitude of 95 degrees are no charts; the record between them is.
  CopyTechniques();
  std::string bytes;
  for (int i = 0; i < 3; ++i) {
    ChartLinkRecord r;
    // Record 1 fails by its year, record 3 by its latitude, and record 2 is valid. The file has
    // its full three records, so the refusal is decided record by record and not by length.
    r.Moment = {i == 0 ? -5000 : 1990, 4, 10, 7.3, 2.0, "Киев", i == 2 ? 95.0 : 50.27, 30.31, 0.0};
    r.AstName = "Link " + std::to_string(i + 1);
    std::array<unsigned char, ChartLinkRecordSize> buf{};
    WriteChartLinkRecord(r, buf);
    bytes.append(reinterpret_cast<const char*>(buf.data()), buf.size());
  }
  std::ofstream(dir_ / "OrvaInterLink.$$$", std::ios::binary) << bytes;
  TScanList scans;
  std::string message;
  StartupNotes notes;
  ASSERT_TRUE(RunStartup(folder_, scans, message, now_, &notes));
  EXPECT_EQ(ChartSlot(0).AstName, "NonName1");
  EXPECT_EQ(ChartSlot(0).Moment.IYear, 2024);
  EXPECT_EQ(ChartSlot(1).AstName, "Link 2");
  EXPECT_EQ(ChartSlot(2).AstName, "Transit");
  EXPECT_DOUBLE_EQ(ChartSlot(2).Moment.DLatitude, CurrentSettings()->DefaultLat);
  // One note covers the whole file and names both records, counted from 1. The blank after the
  // number in the searched text keeps "record 1" from matching a longer number such as 10.
  ASSERT_EQ(notes.skipped.size(), 1u);
  EXPECT_NE(notes.skipped[0].find("record 1 "), std::string::npos) << notes.skipped[0];
  EXPECT_NE(notes.skipped[0].find("record 3 "), std::string::npos) << notes.skipped[0];
  // Each with what no chart holds.
  EXPECT_NE(notes.skipped[0].find("the year -5000 lies outside"), std::string::npos) << notes.skipped[0];
  EXPECT_NE(notes.skipped[0].find("the latitude 95 lies beyond the pole"), std::string::npos) << notes.skipped[0];
}

TEST_F(StartupTest, FifosInPlaceOfOutsideFilesNeitherBlockNorCount) {
  CopyTechniques();
  // Opening a FIFO for reading waits until a writer appears, and none ever does here, so a plain
  // open of one of these names would hang the test.
  for (const char* name : {"OrvaInterLink.$$$", "OrvaInterLinkIni.$$$", "Phase.dat", "windows/Orva_System.ini"})
    ASSERT_EQ(::mkfifo((dir_ / name).c_str(), 0600), 0) << name;
  // This link leads to a device whose data never ends, so reading it to the end would never
  // return.
  fs::create_symlink("/dev/zero", dir_ / "ORVANTIS.ZDI");
  TScanList scans;
  std::string message;
  StartupNotes notes;
  ASSERT_TRUE(RunStartup(folder_, scans, message, now_, &notes));
  EXPECT_EQ(ChartSlot(0).AstName, "NonName1");
  EXPECT_FALSE(CurrentSettings()->PhaseFileOpen);
  // Four FIFOs and one link, with one note for each.
  EXPECT_EQ(notes.skipped.size(), 5u);
}

TEST(StartupClock, CurrentLocalClockIsAValidMoment) {
  const LocalClock c = CurrentLocalClock();
  // Only ranges can be checked because the value changes with each run; the upper bound of the
  // time is exclusive, as 24 belongs to the next day.
  EXPECT_GE(c.Year, 2024);
  EXPECT_GE(c.Month, 1);
  EXPECT_LE(c.Month, 12);
  EXPECT_GE(c.Day, 1);
  EXPECT_LE(c.Day, 31);
  EXPECT_GE(c.PackedTime, 0.0);
  EXPECT_LT(c.PackedTime, 24.0);
}

}  // namespace
}  // namespace orva
