// orva-chart: computes one chart from the command line and prints it, so that
// its figures can be compared with another program.
//
//   orva-chart --date YYYY-MM-DD --time H.MMSS --zone H.MMSS --lat D.MMSS
//              --lon D.MMSS [--house N] [--topo 0|1] [--light-time 0|1]
//              [--mean-node 0|1] [--speeds]
//
// Packed values as the chart records hold them; east and north positive. The
// date must exist in its calendar (Julian before 15 October 1582, Gregorian
// from then on) and the time lie in 0..24 h, 24 h itself excluded; other
// input is refused with status 2.
// Output: "T <centuries>", one line per object 0..39 with GeoLong, GeoLat,
// RA, Decl, Helio, Sidereal and Draconic (longitudes and RA printed within
// [0, 360)), then "cusp <k> <longitude>" for k = 1..12. Undefined values
// print as 10000000000. --speeds computes the chart as the program does with
// speeds (the printed positions are those of the moment itself).

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/chart.h"
#include "core/chartrecord.h"
#include "core/conv.h"
#include "core/settings.h"
#include "core/swehook.h"
#include "core/timescale.h"

namespace {

using namespace orva;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "orva-chart: %s\n", message.c_str());
  std::exit(2);
}

std::optional<double> ParseReal(std::string_view text) {
  double v = 0.0;
  const char* end = text.data() + text.size();
  const char* begin = text.data();
  if (begin != end && *begin == '+') ++begin;
  const auto r = std::from_chars(begin, end, v);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int> ParseInt(std::string_view text) {
  int v = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, v);
  if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return v;
}

// A packed D.MMSS value whose minutes stay below 60 and whose seconds reach
// 60 at most (the program's own conversion writes 12.5960 for 12 59' 59.7").
bool ValidPacked(double packed) {
  const double a = std::abs(packed);
  const double whole = std::floor(a + 1e-9);
  const double rest = std::round((a - whole) * 10000.0);
  return std::floor(rest / 100.0) < 60.0 && std::fmod(rest, 100.0) <= 60.0;
}

double ParsePacked(const std::string& name, std::string_view text, double limit) {
  const auto v = ParseReal(text);
  if (!v || std::abs(*v) > limit || !ValidPacked(*v)) {
    Fail("bad value for " + name + ": '" + std::string(text) + "'");
  }
  return *v;
}

// A clock time of day: 0h up to, not including, 24h.
double ParseClockTime(const std::string& name, std::string_view text) {
  const double v = ParsePacked(name, text, 24.0);
  if (v < 0.0 || SexagesimalToDecimal(v) >= 24.0) {
    Fail("bad value for " + name + ": '" + std::string(text) + "' (a time of day, 0 to below 24 h)");
  }
  return v;
}

bool ParseDate(std::string_view text, int& y, int& m, int& d) {
  // YYYY-MM-DD, the year may carry a minus sign (before AD 1, no year 0).
  std::size_t start = text.starts_with('-') ? 1 : 0;
  const std::size_t p1 = text.find('-', start);
  if (p1 == std::string_view::npos) return false;
  const std::size_t p2 = text.find('-', p1 + 1);
  if (p2 == std::string_view::npos) return false;
  const auto yy = ParseInt(text.substr(0, p1));
  const auto mm = ParseInt(text.substr(p1 + 1, p2 - p1 - 1));
  const auto dd = ParseInt(text.substr(p2 + 1));
  if (!yy || !mm || !dd || *yy == 0 || *yy < -4000 || *yy > 9999) return false;
  if (*mm < 1 || *mm > 12 || *dd < 1 || *dd > 31) return false;
  // The date must exist in its calendar: no 29 February of a common year, none of the days
  // 5..14 October 1582 that the Gregorian reform skipped. Such a date does not come back from
  // its own moment.
  int ry = 0, rm = 0, rd = 0;
  double hour = 0.0, packed = 0.0;
  CenturiesToDate(DateToCenturies(*yy, *mm, *dd, 12.0), ry, rm, rd, hour, packed);
  if (ry != *yy || rm != *mm || rd != *dd) return false;
  y = *yy;
  m = *mm;
  d = *dd;
  return true;
}

int ParseFlag(const std::string& name, std::string_view text) {
  if (text == "0") return 0;
  if (text == "1") return 1;
  Fail("bad value for " + name + ": '" + std::string(text) + "' (0 or 1)");
}

std::string Number(double v) {
  if (v == Undefined) return "10000000000";
  if (!std::isfinite(v)) return "nan";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 7);
  return std::string(buf, r.ptr);
}

// A longitude or right ascension in [0, 360): one that rounds to 360 at seven decimals
// (359.99999996) is printed as 0.
std::string Angle(double v) {
  if (v == Undefined || !std::isfinite(v)) return Number(v);
  const double rounded = std::round(v * 1e7) / 1e7;
  return Number(rounded >= 360.0 ? rounded - 360.0 : rounded);
}

std::string Fixed10(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 10);
  return std::string(buf, r.ptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> date, time, zone, lat, lon;
  std::optional<int> house, topo, lightTime, meanNode;
  bool speeds = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--speeds") {
      speeds = true;
      continue;
    }
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail("missing value after " + arg);
      return argv[++i];
    };
    if (arg == "--date") date = value();
    else if (arg == "--time") time = value();
    else if (arg == "--zone") zone = value();
    else if (arg == "--lat") lat = value();
    else if (arg == "--lon") lon = value();
    else if (arg == "--house") {
      const std::string v = value();
      const auto n = ParseInt(v);
      if (!n || *n < 0 || *n > 10) Fail("bad value for --house: '" + v + "' (0..10)");
      house = *n;
    } else if (arg == "--topo") topo = ParseFlag(arg, value());
    else if (arg == "--light-time") lightTime = ParseFlag(arg, value());
    else if (arg == "--mean-node") meanNode = ParseFlag(arg, value());
    else Fail("unknown argument '" + arg + "'");
  }
  if (!date || !time || !zone || !lat || !lon) {
    Fail("usage: orva-chart --date YYYY-MM-DD --time H.MMSS --zone H.MMSS --lat D.MMSS --lon D.MMSS "
         "[--house N] [--topo 0|1] [--light-time 0|1] [--mean-node 0|1] [--speeds]");
  }

  ChartRecord chart;
  if (!ParseDate(*date, chart.Moment.IYear, chart.Moment.IMonth, chart.Moment.IDay)) {
    Fail("bad value for --date: '" + *date + "' (YYYY-MM-DD)");
  }
  chart.Moment.DHNatal = ParseClockTime("--time", *time);
  chart.Moment.DGreen = ParsePacked("--zone", *zone, 24.0);
  chart.Moment.DLatitude = ParsePacked("--lat", *lat, 90.0);
  chart.Moment.DLongitude = ParsePacked("--lon", *lon, 180.0);
  chart.Mask.fill(1);

  UpdateSettings([&](Settings& s) {
    if (house) s.HouseSystem = static_cast<std::uint8_t>(*house);
    if (topo) s.TopocentricFlag = static_cast<std::uint8_t>(*topo);
    if (lightTime) s.LightTimeFlag = static_cast<std::uint8_t>(*lightTime);
    if (meanNode) s.MeanNodeFlag = static_cast<std::uint8_t>(*meanNode);
  });

  // The outside library as the program binds it at start-up (Pluto outside 1897..2050).
  BindExternalEphemeris();
  // The sidereal table with the ayanamsa of the current sidereal mode.
  chart.T = MomentToCenturies(chart.Moment);
  const bool done = speeds ? CalcChartEx(chart, 0, 1, chart.T) : CalcChart(chart, 0, chart.T);
  if (!done) Fail("the chart could not be computed");

  std::string out = "T " + Fixed10(chart.T) + "\n";
  for (int i = 0; i < ObjectCount; ++i) {
    const bool planet = i < PlanetCount;
    out += std::to_string(i);
    out += ' ' + Angle(chart.GeoLong[i]);
    out += ' ' + Number(planet ? chart.GeoLat[i] : Undefined);
    out += ' ' + Angle(planet ? chart.RVur[i] : Undefined);
    out += ' ' + Number(planet ? chart.Decl[i] : Undefined);
    for (double v : {chart.Helio[i], chart.Sidereal[i], chart.Draconic[i]}) out += ' ' + Angle(v);
    out += '\n';
  }
  for (int k = 1; k <= 12; ++k) {
    out += "cusp " + std::to_string(k) + " " + Angle(chart.GeoLong[17 + k]) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
