// The outside ephemeris library bound at run time: Debian's Swiss Ephemeris runtime when it is
// installed (test.sh installs it), a missing library, and library doubles for the two ways a
// library may keep its state.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/chart.h"
#include "core/ini.h"
#include "core/interpolatedephemeris.h"
#include "core/settings.h"
#include "core/swehook.h"
#include "core/timescale.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

class LibraryHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    UnbindExternalEphemeris();
  }
  void TearDown() override {
    UnbindExternalEphemeris();
    ResetSettings();
  }
};

ChartRecord ChartAt(double T) {
  ChartRecord c;
  c.T = T;
  c.Moment.DLatitude = 48.51;
  c.Moment.DLongitude = 2.21;
  c.Mask.fill(1);
  CalcChart(c, 1, Undefined);
  return c;
}

double Years(double year) { return (year - 1900.0) / 100.0; }

TEST_F(LibraryHookTest, WithoutTheRuntimeEveryPositionComesFromTheOwnSeries) {
  ASSERT_FALSE(BindExternalEphemeris("libswe-not-installed.so.0"));
  EXPECT_FALSE(ExternalEphemerisAvailable());
  LibraryBodyValues v{};
  EXPECT_FALSE(LibraryBodyPosition(9, Years(1500), v));
  EXPECT_EQ(v.GeoLong, Undefined);
  UpdateSettings([](Settings& s) { s.LibraryMode = 0; });
  const ChartRecord own = ChartAt(Years(1500));
  for (int mode : {1, 2}) {
    UpdateSettings([mode](Settings& s) { s.LibraryMode = mode; });
    const ChartRecord c = ChartAt(Years(1500));
    EXPECT_EQ(c.GeoLong, own.GeoLong) << mode;
    EXPECT_EQ(c.Decl, own.Decl) << mode;
  }
}

// Which positions the library gives, by the use mode of the built-in default (1), of a
// settings file or of the options: Pluto before 1897 and after 2050 alone, every body, none.
TEST_F(LibraryHookTest, TheUseModeDecidesWhichPositionsComeFromTheLibrary) {
  struct Case {
    double T;
    bool plutoFromLibrary;
  };
  const Case cases[] = {
      {Years(1500), true},
      {DateToCenturies(1896, 12, 31, 23.0), true},
      {DateToCenturies(1897, 1, 1, 1.0), false},
      {Years(2000.3), false},
      {DateToCenturies(2049, 12, 31, 23.0), false},
      {DateToCenturies(2050, 1, 1, 1.0), true},
      {Years(2500), true},
  };
  UpdateSettings([](Settings& s) { s.LibraryMode = 0; });
  std::vector<ChartRecord> own;
  for (const Case& k : cases) own.push_back(ChartAt(k.T));
  ResetSettings();

  ASSERT_TRUE(BindExternalEphemeris()) << "the runtime of Debian's libswe2.0 is not installed";
  ASSERT_TRUE(ExternalEphemerisAvailable());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ChartRecord c = ChartAt(cases[i].T);
    for (int k = 0; k < ObjectCount; ++k) {
      if (k == 9 && cases[i].plutoFromLibrary) {
        EXPECT_NE(c.GeoLong[9], own[i].GeoLong[9]) << i;
        EXPECT_NE(c.Helio[9], own[i].Helio[9]) << i;
        EXPECT_LT(std::abs(AngleDifference(c.GeoLong[9], own[i].GeoLong[9])), 3.0) << i;
      } else {
        EXPECT_EQ(c.GeoLong[k], own[i].GeoLong[k]) << i << " object " << k;
      }
    }
  }

  // A settings file keeps its word: 0 the library is not used, 2 it gives every body.
  const fs::path dir = fs::temp_directory_path() / ("orva-library-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (int mode : {0, 2}) {
    const std::string file = (dir / "OrvaInterLinkIni.$$$").string();
    std::ofstream(file, std::ios::binary) << "[CALCULATION]\r\nUse_Swiss_Ephem_Status=" << mode << "\r\n";
    ReadSettingsIni(file, ElementSet{1});
    ASSERT_EQ(CurrentSettings()->LibraryMode, mode);
    const ChartRecord c = ChartAt(cases[0].T);
    if (mode == 0) {
      EXPECT_EQ(c.GeoLong, own[0].GeoLong);
    } else {
      for (int k : {0, 1, 4, 9}) EXPECT_NE(c.GeoLong[k], own[0].GeoLong[k]) << k;
      EXPECT_LT(std::abs(AngleDifference(c.GeoLong[0], own[0].GeoLong[0])), 0.01);
    }
  }
  fs::remove_all(dir);
}

TEST_F(LibraryHookTest, TwoThreadsTakePlutoFromTheLibraryAtOnce) {
  ASSERT_TRUE(BindExternalEphemeris());
  const double a = Years(1650.2), b = Years(2610.7);
  const ChartRecord ea = ChartAt(a), eb = ChartAt(b);
  auto run = [](double T, int times) {
    ChartRecord last;
    for (int i = 0; i < times; ++i) last = ChartAt(T);
    return last;
  };
  auto fa = std::async(std::launch::async, run, a, 40);
  auto fb = std::async(std::launch::async, run, b, 40);
  EXPECT_EQ(fa.get().GeoLong, ea.GeoLong);
  EXPECT_EQ(fb.get().GeoLong, eb.GeoLong);
}

// A sampled run every ten minutes reads its bodies and their topocentric corrections from
// interpolated segments; the library's Pluto is corrected to the place directly, and every
// body the library does not give stays as it is without the library.
TEST_F(LibraryHookTest, InterpolatedRunsTakePlutoFromTheLibraryAndKeepTheRest) {
  UpdateSettings([](Settings& s) { s.TopocentricFlag = 1; });
  const SettingsPtr settings = CurrentSettings();
  auto run = [&](double from, std::vector<ChartRecord>& direct) {
    auto ephemeris = std::make_shared<InterpolatedEphemeris>(ApparentOptionsOf(*settings));
    EphemerisCursor cursor(ephemeris, PlanForSpacing(OneDay / 144.0));
    std::vector<ChartRecord> sampled;
    direct.clear();
    for (int i = 0; i < 40; ++i) {
      ChartRecord c = ChartAt(from + i * OneDay / 144.0);
      ChartRecord d = c;
      EXPECT_TRUE(ComputeChartObjects(c, Undefined, *settings, {}, cursor));
      EXPECT_TRUE(ComputeChartObjects(d, Undefined, *settings, {}));
      sampled.push_back(c);
      direct.push_back(d);
    }
    return sampled;
  };
  std::vector<ChartRecord> direct;
  const std::vector<ChartRecord> withoutLibrary = run(Years(2000.5), direct);
  ASSERT_TRUE(BindExternalEphemeris());
  const std::vector<ChartRecord> withLibrary = run(Years(2000.5), direct);
  for (std::size_t i = 0; i < withLibrary.size(); ++i) EXPECT_EQ(withLibrary[i].GeoLong, withoutLibrary[i].GeoLong) << i;
  const std::vector<ChartRecord> far = run(Years(1700.5), direct);
  for (std::size_t i = 0; i < far.size(); ++i) {
    EXPECT_EQ(far[i].GeoLong[9], direct[i].GeoLong[9]) << i;
    EXPECT_EQ(far[i].GeoLat[9], direct[i].GeoLat[9]) << i;
  }
}

// Library doubles that count their calls, one at a time or side by side.
std::atomic<int> Inside{0}, Overlaps{0}, PathsSet{0}, Closes{0};
void CountingSetPath(const char*) { ++PathsSet; }
double CountingJulianDay(std::int32_t, std::int32_t, std::int32_t, double, std::int32_t) { return 2451545.0; }
std::int32_t SlowCompute(double, std::int32_t, std::int32_t, double* r, char*) {
  if (++Inside > 1) ++Overlaps;
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  r[0] = 100.0;
  r[1] = 0.5;
  r[2] = 30.0;
  --Inside;
  return 0;
}
void CountingClose() { ++Closes; }

ExternalEphemerisEntryPoints CountingLibrary() {
  ExternalEphemerisEntryPoints lib;
  lib.SetPath = &CountingSetPath;
  lib.JulianDay = &CountingJulianDay;
  lib.ComputeBody = &SlowCompute;
  lib.Close = &CountingClose;
  return lib;
}

// Two threads asking the library 30 times each; the number of calls that overlapped.
int OverlapsOfTwoThreads() {
  Inside = Overlaps = PathsSet = Closes = 0;
  auto ask = [] {
    for (int i = 0; i < 30; ++i) {
      LibraryBodyValues v{};
      EXPECT_TRUE(LibraryBodyPosition(9, 1.0, v));
      EXPECT_EQ(v.GeoLong, 100.0);
    }
  };
  std::thread one(ask), two(ask);
  one.join();
  two.join();
  return Overlaps;
}

TEST_F(LibraryHookTest, ALibraryWithSharedStateIsCalledOneThreadAtATime) {
  BindExternalEphemeris(CountingLibrary(), false);
  EXPECT_EQ(OverlapsOfTwoThreads(), 0);
  EXPECT_EQ(PathsSet, 1);  // the one folder, set once
  EXPECT_EQ(Closes, 0);    // closed once, at the program's end
  // Another folder is set when the settings name one.
  UpdateSettings([](Settings& s) { s.LibraryPath[0] = "/opt/ephe/"; });
  LibraryBodyValues v{};
  EXPECT_TRUE(LibraryBodyPosition(9, 1.0, v));
  EXPECT_EQ(PathsSet, 2);
  ExternalEphemerisDone();
  EXPECT_EQ(Closes, 1);
}

TEST_F(LibraryHookTest, ALibraryWithStatePerThreadServesThreadsSideBySide) {
  BindExternalEphemeris(CountingLibrary(), true);
  EXPECT_GT(OverlapsOfTwoThreads(), 0);
  EXPECT_EQ(PathsSet, 2);  // each thread sets its own folder once
  EXPECT_EQ(Closes, 2);    // and closes its own files when it ends
}

TEST_F(LibraryHookTest, TheBuiltInFolderStandsForTheLibrarysOwnFolders) {
  EXPECT_EQ(MainLibraryFolder(Settings().LibraryPath[0]), nullptr);
  const std::string other = "/usr/share/libswe/ephe/";
  EXPECT_EQ(MainLibraryFolder(other), other.c_str());
  // With the runtime: Chiron needs the library's data files, which its default folders hold.
  ASSERT_TRUE(BindExternalEphemeris());
  LibraryBodyValues v{};
  EXPECT_TRUE(LibraryBodyPosition(Settings().LibraryPath[0], "", 15, DateToCenturies(1950, 1, 1, 0.0), v));
  EXPECT_FALSE(LibraryBodyPosition("/nonexistent/ephe/", "", 15, DateToCenturies(1950, 1, 1, 0.0), v));
  EXPECT_TRUE(LibraryBodyPosition("/nonexistent/ephe/", other, 15, DateToCenturies(1950, 1, 1, 0.0), v));
}

}  // namespace
}  // namespace orva
