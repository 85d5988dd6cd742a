// The orva-chart tool: its output against the chart computation, and its
// refusal of bad arguments.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/chart.h"
#include "core/settings.h"
#include "core/swehook.h"
#include "core/timescale.h"

namespace orva {
namespace {

// A status of -1 means that the run gave no exit code, so it matches neither the 0 nor the 2 the
// tests expect.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// The arguments go through the shell unquoted. Output comes back through the pipe and errors
// through the file, which each run of this process overwrites, so runs must follow one another.
ToolRun RunTool(const std::string& args) {
  // One file per process: ctest runs the tests of this binary side by side.
  const std::string errFile =
      ::testing::TempDir() + "orva_chart_err_" + std::to_string(::getpid()) + ".txt";
  const std::string cmd = std::string(ORVA_TOOLS_DIR) + "/orva-chart " + args + " 2>" + errFile;
  ToolRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // pclose waits for the command to end, so the error file is complete before it is read below.
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  if (FILE* e = std::fopen(errFile.c_str(), "r")) {
    while ((n = fread(buf, 1, sizeof buf, e)) > 0) r.err.append(buf, n);
    std::fclose(e);
  }
  return r;
}

// Splits at newlines. A blank line counts as a line, a last line without a newline counts too, and
// an empty string gives none.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) v.push_back(line);
  return v;
}

TEST(ChartTool, PrintsEveryObjectAndCuspOfTheChart) {
  const ToolRun r = RunTool("--date 1987-07-14 --time 15.2730 --zone 3 --lat 55.45 --lon 37.35 --house 1");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  // One line for T, then objects 0 to 39, then cusps 1 to 12: 53 lines.
  ASSERT_EQ(lines.size(), 1u + 40u + 12u);

  // The tool is a process of its own, so the settings here must repeat its --house 1. They are
  // reset again after the calculation because they are shared by the whole process.
  ResetSettings();
  UpdateSettings([](Settings& s) { s.HouseSystem = 1; });
  ChartRecord c;
  // Time and coordinates are packed as sexagesimal digits: 15.2730 is 15:27:30 and 55.45 is 55
  // degrees 45 minutes.
  c.Moment = {1987, 7, 14, 15.2730, 3.0, "", 55.45, 37.35, 0.0};
  c.Mask.fill(1);
  c.T = 0.0;
  // With 0 as second argument the chart starts from Moment and fills T, which the first output
  // line is compared with. HelioPluto passes 1 to start from T instead.
  CalcChart(c, 0, 1.0);
  ResetSettings();

  char expected[128];
  std::snprintf(expected, sizeof expected, "T %.10f", c.T);
  EXPECT_EQ(lines[0], expected);
  for (int i = 0; i < 40; ++i) {
    std::istringstream in(lines[1 + i]);
    int index = -1;
    double v[7];
    in >> index >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5] >> v[6];
    ASSERT_FALSE(in.fail()) << lines[1 + i];
    EXPECT_EQ(index, i);
    EXPECT_NEAR(v[0], c.GeoLong[i], 1e-7) << i;
    // Only objects 0 to 9 have a latitude; the others must print Undefined. The tolerance of 1e-7
    // leaves room for rounding to seven decimals, at most 5e-8.
    EXPECT_NEAR(v[1], i < 10 ? c.GeoLat[i] : Undefined, 1e-7) << i;
    EXPECT_NEAR(v[4], c.Helio[i], 1e-7) << i;
    EXPECT_NEAR(v[5], c.Sidereal[i], 1e-7) << i;
    EXPECT_NEAR(v[6], c.Draconic[i], 1e-7) << i;
  }
  // Object 12 has no values even with its mask set. Undefined is printed as a whole number,
  // without decimals.
  EXPECT_EQ(lines[1 + 12], "12 10000000000 10000000000 10000000000 10000000000 10000000000 10000000000 10000000000");
  for (int k = 1; k <= 12; ++k) {
    std::istringstream in(lines[40 + k]);
    std::string word;
    int n = 0;
    double lon = 0.0;
    in >> word >> n >> lon;
    EXPECT_EQ(word, "cusp");
    EXPECT_EQ(n, k);
    EXPECT_NEAR(lon, c.GeoLong[17 + k], 1e-7);
  }

  // With speeds the lines are the same: the positions of the moment itself.
  const ToolRun withSpeeds =
      RunTool("--date 1987-07-14 --time 15.2730 --zone 3 --lat 55.45 --lon 37.35 --house 1 --speeds");
  ASSERT_EQ(withSpeeds.status, 0) << withSpeeds.err;
  EXPECT_EQ(withSpeeds.out, r.out);

  const ToolRun s = RunTool("--date 1987-07-14 --time 15.2730 --zone 3 --lat 55.45 --lon 37.35 --speeds "
                        "--topo 1 --light-time 1 --mean-node 1");
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(Lines(s.out).size(), 1u + 40u + 12u);
  EXPECT_NE(s.out, r.out);
}

TEST(ChartTool, BadArgumentsGiveOneLineAndStatusTwo) {
  // Starts with a space so that it can be appended to a date. Most cases below spoil a single
  // argument and keep the rest valid.
  const std::string good = " --time 12 --zone 0 --lat 10 --lon 10";
  for (const std::string& args : {
           std::string("--date 2000-13-01") + good,
           std::string("--date 2000-02-30") + good,
           std::string("--date 0-01-01") + good,
           std::string("--date 2000/01/01") + good,
           std::string("--date 2000-01-01 --time 25 --zone 0 --lat 10 --lon 10"),
           std::string("--date 2000-01-01 --time 12.61 --zone 0 --lat 10 --lon 10"),
           std::string("--date 2000-01-01 --time 12 --zone 0 --lat 91 --lon 10"),
           std::string("--date 2000-01-01 --time 12 --zone 0 --lat 10 --lon x"),
           std::string("--date 2000-01-01 --time 12 --zone 0 --lat 10"),
           std::string("--date 2000-01-01") + good + " --house 11",
           std::string("--date 2000-01-01") + good + " --topo 2",
           std::string("--date 2000-01-01") + good + " --frobnicate",
           std::string("--date 2000-01-01") + good + " --house",
           // Dates and times that do not exist are refused, not moved to the next day.
           std::string("--date 2001-02-29") + good,
           std::string("--date 1900-02-29") + good,
           std::string("--date 1582-10-05") + good,
           std::string("--date 1582-10-14") + good,
           std::string("--date 2000-01-01 --time -5 --zone 0 --lat 10 --lon 10"),
           std::string("--date 2000-01-01 --time 24 --zone 0 --lat 10 --lon 10"),
           std::string("--date 2000-01-01 --time 24.0000 --zone 0 --lat 10 --lon 10"),
       }) {
    const ToolRun r = RunTool(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_TRUE(r.out.empty()) << args;
    EXPECT_EQ(Lines(r.err).size(), 1u) << args << ": " << r.err;
  }
  // 1500 is a leap year only in the Julian calendar, which holds up to 1582-10-04; the next day is
  // 1582-10-15. Year -1 is 1 BC, since there is no year 0, and it is a leap year as well.
  for (const char* date : {"2000-02-29", "1600-02-29", "1500-02-29", "1582-10-04", "1582-10-15", "-0001-02-29"})
    EXPECT_EQ(RunTool(std::string("--date ") + date + good).status, 0) << date;
  EXPECT_EQ(RunTool("--date 2000-01-01 --time 23.5959 --zone 0 --lat 10 --lon 10").status, 0);
  // The leading minus belongs to the year and must not be taken for the start of an option.
  EXPECT_EQ(RunTool("--date -0044-03-15" + good).status, 0);
  // Values as the records hold them: a seconds field of 60 is one of them.
  EXPECT_EQ(RunTool("--date 2000-01-01 --time 12.5960 --zone 0 --lat 55.5960 --lon 10").status, 0);
  EXPECT_EQ(RunTool("--date 2000-01-01 --time 12.5961 --zone 0 --lat 10 --lon 10").status, 2);
}

// Computes object 9 alone, straight from T, so that the many calls of the search below stay cheap.
double HelioPluto(double T) {
  ChartRecord c;
  c.T = T;
  c.Mask.fill(0);
  c.Mask[9] = 1;
  CalcChart(c, 1, Undefined);
  return c.Helio[9];
}

TEST(ChartTool, LongitudesArePrintedWithinAFullCircle) {
  // Pluto's heliocentric longitude passes 0 in 1822 at about 3.5e-8 degree a second: some
  // whole second finds it within 5e-8 below 360, where seven decimals round to 360. Pluto of
  // 1822 comes from the outside library when its runtime is there, in the tool as here.
  ResetSettings();
  BindExternalEphemeris();
  // Bisection on the passage through 0: before it the longitude is just below 360, after it just
  // above 0. A value over 180 therefore moves lo up, and lo ends at the last moment before the
  // passage.
  double lo = DateToCenturies(1820, 1, 1, 0.0), hi = DateToCenturies(1826, 1, 1, 0.0);
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (lo + hi);
    (HelioPluto(mid) > 180.0 ? lo : hi) = mid;
  }
  int y = 0, m = 0, d = 0;
  double hour = 0.0, packed = 0.0;
  CenturiesToDate(lo, y, m, d, hour, packed);
  const int second = static_cast<int>(hour * 3600.0);
  int found = -1;
  // Steps back from the whole second at or before the passage. The window of 5e-8 degree lasts
  // about 1.4 seconds at Pluto's speed, so a whole second falls into it.
  for (int k = 0; k < 600 && found < 0; ++k) {
    const int s = second - k;
    const double v = HelioPluto(DateToCenturies(y, m, d, s / 3600.0));
    if (v >= 360.0 - 5e-8 && v < 360.0) found = s;
  }
  ASSERT_GE(found, 0);
  char time[32];
  // Packs the seconds of the day as the tool reads them: 45296 gives 12.3456, that is 12:34:56.
  std::snprintf(time, sizeof time, "%d.%02d%02d", found / 3600, found / 60 % 60, found % 60);
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, m, d);
  const ToolRun r = RunTool(std::string("--date ") + date + " --time " + time + " --zone 0 --lat 10 --lon 10");
  ASSERT_EQ(r.status, 0) << r.err;
  // Searches the whole output, so no other object or cusp may show a full circle either.
  EXPECT_EQ(r.out.find("360.0000000"), std::string::npos);
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GT(lines.size(), 10u);
  std::istringstream pluto(lines[10]);  // "T ..." first, then objects 0..39
  std::string field;
  std::vector<std::string> fields;
  while (pluto >> field) fields.push_back(field);
  ASSERT_EQ(fields.size(), 8u);
  EXPECT_EQ(fields[0], "9");
  // Field 5 is the heliocentric longitude, after the index and four other values. A value such as
  // 359.99999996 must come out as 0, not as 360.
  EXPECT_EQ(fields[5], "0.0000000");
  // The binding is shared by the process, so it is undone for the tests that follow.
  UnbindExternalEphemeris();
}

}  // namespace
}  // namespace orva
