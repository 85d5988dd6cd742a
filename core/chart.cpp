#include "core/chart.h"

#include <array>
#include <cmath>

#include "core/aspects.h"
#include "core/conv.h"
#include "core/houses.h"
#include "core/lunations.h"
#include "core/spherical.h"
#include "core/swehook.h"
#include "core/timescale.h"

namespace orva {

namespace {


// Per thread: the threads of a calculation compute their charts side by side, and a counter
// shared by all of them would be written by every sample.
thread_local bool ComputingOnThisThread = false;

// Marks one computation in progress; refuses a second one on the same thread.
class BusyGuard {
 public:
  BusyGuard() : entered_(!ComputingOnThisThread) {
    if (entered_) ComputingOnThisThread = true;
  }
  // Only the guard that raised the flag lowers it, so a refused inner guard leaves the outer
  // computation marked as running.
  ~BusyGuard() {
    if (entered_) ComputingOnThisThread = false;
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
  bool Entered() const { return entered_; }

 private:
  bool entered_;
};

// NaN differs from every number, so the comparison alone would let it through; the finiteness test
// stops it.
bool Defined(double v) { return v != Undefined && std::isfinite(v); }
double Mod360(double x) { return ModReal(360, x); }

// Clears what ComputeChartObjects fills, so an early return or an unwanted planet leaves Undefined
// and not a value of an earlier moment. The later tables are not touched here: CalcChart and
// CalcChartEx see to them.
void ResetTables(ChartRecord& c) {
  c.GeoLat = UndefinedPlanets();
  c.RVur = UndefinedPlanets();
  c.Decl = UndefinedPlanets();
  c.GeoDistance = UndefinedPlanets();
  c.HelioLat = UndefinedPlanets();
  c.HelioDistance = UndefinedPlanets();
  c.Reserved = UndefinedPlanets();
  c.DailyMotion = UndefinedPlanets();
  c.GeoLong = UndefinedObjects();
  c.Helio = UndefinedObjects();
  c.Sidereal = UndefinedObjects();
  c.Draconic = UndefinedObjects();
  c.TopoMoonLong = Undefined;
  c.TopoMoonLat = Undefined;
}

void SetLaterUndefined(ChartRecord& c) {
  c.GeoLongLater = UndefinedObjects();
  c.SiderealLater = UndefinedObjects();
  c.DraconicLater = UndefinedObjects();
  c.DeclLater = UndefinedPlanets();
}

// Works field by field: a value the library left Undefined keeps the figure already in the chart,
// so one body can end with values from both sources.
void TakeLibraryValues(ChartRecord& c, int k, const LibraryBodyValues& v) {
  auto take = [](double& field, double value) {
    if (value != Undefined) field = value;
  };
  take(c.GeoLong[k], v.GeoLong);
  take(c.GeoLat[k], v.GeoLat);
  take(c.GeoDistance[k], v.GeoDistance);
  take(c.RVur[k], v.RVur);
  take(c.Decl[k], v.Decl);
  take(c.Helio[k], v.Helio);
  take(c.HelioLat[k], v.HelioLat);
  take(c.HelioDistance[k], v.HelioDistance);
}

// A + x - y by day, A - x + y by night (FortuneNightFlag 1), by day always
// with flag 0; Undefined for another flag or an Undefined input.
double PartLongitude(const ChartRecord& c, int flag, double a, double x, double y) {
  if (!Defined(a) || !Defined(x) || !Defined(y)) return Undefined;
  // With a = 10, x = 100 and y = 40 the day result is 70 and the night result -50. The sum stays
  // unreduced here; step 15 makes 310 of the latter.
  if (flag == 0) return a + x - y;
  if (flag == 1) return IsDayChart(c) ? a + x - y : a - x + y;
  return Undefined;
}

// The formula is read only for charts that want the formula point.
std::string FormulaFor(const ChartRecord& c) { return c.Mask[34] != 0 ? CurrentFormulaString() : std::string(); }

}  // namespace

bool ChartBusy() { return ComputingOnThisThread; }

double VertexLongitude(double ramc, double obliquity, double latitude) {
  const double se = SinDeg(obliquity), ce = CosDeg(obliquity);
  const double sl = SinDeg(latitude);
  double v;
  // The general formula divides by sl, so latitude 0 needs a branch of its own.
  if (sl == 0.0) {
    // On the equator the prime vertical is the celestial equator: the Vertex
    // is one of the equinoxes.
    v = 0.0;
  } else {
    v = DirectionAngle(SinDeg(ramc) * ce - se * CosDeg(latitude) / sl, -CosDeg(ramc));
  }
  // Of the two intersections take the one west of the meridian (hour angle
  // 0..180).
  const double ha = Mod360(ramc - EclipticPointRA(v, obliquity));
  // The two intersections lie 180 degrees apart, so an hour angle of 200 replaces v = 30 by 210,
  // and v = 250 by 70 after the reduction.
  if (!(ha > 0.0 && ha <= 180.0)) v = Mod360(v + 180.0);
  return v;
}

bool ComputeChartObjects(ChartRecord& chart, double siderealSwitch) {
  const SettingsPtr s = CurrentSettings();
  return ComputeChartObjects(chart, siderealSwitch, *s, FormulaFor(chart));
}

bool ComputeChartObjects(ChartRecord& c, double siderealSwitch, const Settings& set,
                         std::string_view formula) {
  DirectBodyPositions direct(ApparentOptionsOf(set));
  return ComputeChartObjects(c, siderealSwitch, set, formula, direct);
}

bool ComputeChartObjects(ChartRecord& c, double siderealSwitch, const Settings& set,
                         std::string_view formula, BodyPositionSource& source) {
  const ApparentOptions opt = ApparentOptionsOf(set);
  DirectBodyPositions direct(opt);
  const ApparentOptions& given = source.Options();
  const bool sameOptions = given.LightTimeFlag == opt.LightTimeFlag && given.MeanNodeFlag == opt.MeanNodeFlag &&
                           given.DeltaTMode == opt.DeltaTMode;
  BodyPositionSource& bodies = sameOptions ? source : direct;
  BusyGuard busy;
  if (!busy.Entered()) return false;

  // 1, 2.
  const ObjectMask callerMask = c.Mask;
  ResetTables(c);
  const double T = c.T;
  const double geoLat = MomentLatitude(c.Moment);
  const double geoLon = MomentLongitude(c.Moment);
  if (!std::isfinite(T) || !std::isfinite(geoLat) || !std::isfinite(geoLon)) return true;

  // 3. Inputs of the points that need other objects: the formula first, so
  // that parts it names bring their own inputs.
  ObjectMask& mask = c.Mask;
  auto want = [&](int i) { return mask[i] != 0; };
  auto force = [&](int i) {
    if (mask[i] == 0) mask[i] = 1;
  };
  if (want(34)) {
    const FormulaObjectSet named = FormulaObjects(formula);
    for (int i = 0; i < ObjectCount; ++i) {
      if (named[i]) force(i);
    }
  }
  if (want(35)) {
    force(18);
    force(1);
  }
  if (want(36)) {
    force(4);
    force(6);
    force(18);
  }

  // 4. Sun.
  SunApparent sun;
  bodies.Sun(T, sun);
  c.Helio[0] = Mod360(sun.GeometricLongitude + 180.0);
  c.HelioLat[0] = sun.HelioLatitude;
  c.GeoLong[0] = sun.Longitude;
  c.GeoLat[0] = sun.Latitude;
  c.RVur[0] = sun.RightAscension;
  c.Decl[0] = sun.Declination;
  c.HelioDistance[0] = sun.Distance;
  c.GeoDistance[0] = sun.Distance;

  // 5. Moon and the lunar points.
  MoonApparent moon;
  bodies.Moon(T, moon);
  c.GeoLong[1] = moon.Longitude;
  c.GeoLat[1] = moon.Latitude;
  c.GeoDistance[1] = moon.Distance;
  c.RVur[1] = moon.RightAscension;
  c.Decl[1] = moon.Declination;
  c.GeoLong[30] = moon.Node;
  c.GeoLong[33] = moon.MeanApogee;
  c.GeoLong[32] = c.GeoLong[33] + 180.0;
  c.GeoLong[31] = c.GeoLong[30] + 180.0;

  // 6. Planets.
  for (int k = 2; k <= 9; ++k) {
    if (!want(k)) continue;
    PlanetApparent p;
    if (!bodies.Planet(k, T, sun.Last, p)) continue;
    c.Helio[k] = p.HelioLongitude;
    c.HelioLat[k] = p.HelioLatitude;
    c.HelioDistance[k] = p.HelioDistance;
    c.GeoLong[k] = p.Longitude;
    c.GeoLat[k] = p.Latitude;
    c.GeoDistance[k] = p.Distance;
    c.RVur[k] = p.RightAscension;
    c.Decl[k] = p.Declination;
  }
  // Bodies whose positions the library gave.
  std::array<bool, PlanetCount> fromLibrary{};
  auto takeFromLibrary = [&](int k) {
    LibraryBodyValues v{};
    if (!LibraryBodyPosition(set, k, T, v)) return;
    TakeLibraryValues(c, k, v);
    fromLibrary[static_cast<std::size_t>(k)] = true;
  };
  const bool library = ExternalEphemerisAvailable();
  if (library && set.LibraryMode == 2) {
    for (int k = 0; k <= 9; ++k) {
      if (want(k)) takeFromLibrary(k);
    }
  }
  // 7. Pluto outside the years of its series.
  if (library && set.LibraryMode == 1 && want(9) &&
      (T < DateToCenturies(1897, 1, 1, 0.0) || T > DateToCenturies(2050, 1, 1, 0.0))) {
    takeFromLibrary(9);
  }

  // 8. Topocentric positions: through the source, except for bodies that the library gave,
  // which the source does not know. The Sun always, wanted or not: the Part of Fortune, the
  // day-or-night rule and the Solar houses read it, and must read what a full chart holds.
  TopocentricMoment here{T, geoLat, geoLon};
  DirectBodyPositions correctDirectly(opt);
  auto topocentric = [&](int k) -> BodyPositionSource& {
    return fromLibrary[static_cast<std::size_t>(k)] ? correctDirectly : bodies;
  };
  if (set.TopocentricFlag) {
    for (int k = 0; k <= 9; ++k) {
      if ((k != 0 && !want(k)) || !Defined(c.GeoLong[k]) || !Defined(c.GeoDistance[k])) continue;
      double lon = 0.0, lat = 0.0;
      topocentric(k).Topocentric(k, here, c.GeoLong[k], c.GeoLat[k], c.GeoDistance[k], lon, lat);
      c.GeoLong[k] = lon;
      c.GeoLat[k] = lat;
    }
  }
  // 9. Topocentric Moon.
  if (set.TopocentricFlag) {
    c.TopoMoonLong = c.GeoLong[1];
    c.TopoMoonLat = c.GeoLat[1];
  } else if (want(1)) {
    topocentric(1).Topocentric(1, here, c.GeoLong[1], c.GeoLat[1], c.GeoDistance[1], c.TopoMoonLong,
                               c.TopoMoonLat);
  }

  // 10. Proserpina.
  if (want(37)) c.GeoLong[37] = ProserpinaLongitude(T);

  // 11. Cusps.
  bool cuspsWanted = false;
  for (int i = 18; i <= 29; ++i) cuspsWanted = cuspsWanted || want(i);
  for (int i = 35; i <= 39; ++i) cuspsWanted = cuspsWanted || want(i);
  if (cuspsWanted) {
    HouseCusps cusps{};
    CalcHouseCusps(c, cusps, T, geoLon, geoLat, HouseSettingsOf(set));
    for (int k = 1; k <= 12; ++k) {
      c.GeoLong[CuspObject(k)] = Defined(cusps[k - 1]) ? Mod360(cusps[k - 1]) : Undefined;
    }
  }

  // 12. Parts.
  const double asc = c.GeoLong[18];
  if (want(35)) c.GeoLong[35] = PartLongitude(c, set.FortuneNightFlag, asc, c.GeoLong[1], c.GeoLong[0]);
  if (want(36)) c.GeoLong[36] = PartLongitude(c, set.FortuneNightFlag, asc, c.GeoLong[4], c.GeoLong[6]);

  // 13. East Point and Vertex.
  if (want(38) || want(39)) {
    const double ramc = 15.0 * LocalSiderealTime(T, geoLon);
    const double e = TrueObliquity(T);
    if (want(38)) c.GeoLong[38] = EastPointLongitude(ramc, e);
    if (want(39)) c.GeoLong[39] = VertexLongitude(ramc, e, geoLat);
  }

  // 14. Searches.
  const LunationSettings ls = opt;
  if (want(17)) {
    double moment = 0.0;
    c.GeoLong[17] = PrenatalNewMoon(T, moment, ls);
  }
  if (want(15) || want(16)) {
    const EclipsePair e = FindEclipsesAround(T, ls);
    c.GeoLong[15] = e.Previous;
    c.GeoLong[16] = e.Next;
  }

  // 15. Reduction.
  for (int i = 0; i < ObjectCount; ++i) {
    if (i == 34 || !want(i)) continue;
    if (Defined(c.GeoLong[i])) {
      c.GeoLong[i] = Mod360(c.GeoLong[i]);
    } else {
      c.GeoLong[i] = Undefined;
    }
  }

  // 16. Heliocentric cusps.
  if (set.CuspHelioMode == 1) {
    for (int k = 0; k < 12; ++k) c.Helio[18 + k] = 30.0 * k;
  } else if (set.CuspHelioMode == 2) {
    for (int k = 0; k < 12; ++k) c.Helio[18 + k] = c.GeoLong[18 + k];
  }

  // 17. Formula point.
  if (want(34)) c.GeoLong[34] = EvaluateFormula(formula, c.GeoLong, T);

  // 18.
  c.Mask = callerMask;

  // 19. Sidereal.
  c.Sidereal = c.GeoLong;
  if (siderealSwitch != Undefined) {
    const double ayanamsa = Ayanamsa(T, set.SiderealMode);
    for (double& x : c.Sidereal) {
      if (x != Undefined) x -= ayanamsa;
    }
  }
  // 20. Draconic.
  c.Draconic = c.GeoLong;
  const double node = c.GeoLong[30];
  for (double& x : c.Draconic) {
    if (x != Undefined) x = Defined(node) ? Mod360(x - node) : Undefined;
  }
  return true;
}

bool CalcChart(ChartRecord& chart, int mode, double siderealSwitch) {
  // Tested before T or the moment is written; the guard inside ComputeChartObjects would refuse
  // only after the record had changed.
  if (ComputingOnThisThread || (mode != 0 && mode != 1)) return false;
  if (mode == 0) {
    chart.T = MomentToCenturies(chart.Moment);
  } else if (std::isfinite(chart.T)) {
    CenturiesToMoment(chart.Moment, chart.T);
  }
  const bool done = ComputeChartObjects(chart, siderealSwitch);
  SetLaterUndefined(chart);
  return done;
}

bool CalcChartEx(ChartRecord& chart, int mode, int withSpeeds, double siderealSwitch) {
  if (withSpeeds != 1) return CalcChart(chart, mode, siderealSwitch);
  if (ComputingOnThisThread || (mode != 0 && mode != 1)) return false;
  const std::string formula = FormulaFor(chart);
  // In mode 1 the first pass overwrites chart.T, so the second needs this copy. In mode 0 both
  // passes derive T from the moment, which stays as it is.
  const double t0 = chart.T;
  auto setMoment = [&](double offset) {
    if (mode == 0) {
      chart.T = MomentToCenturies(chart.Moment) + offset;
    } else {
      chart.T = t0 + offset;
      if (std::isfinite(chart.T)) CenturiesToMoment(chart.Moment, chart.T);
    }
  };
  // Each computation takes the settings as they are then: a high-latitude
  // question answered in the first one is not asked again.
  setMoment(SpeedStep);
  if (!ComputeChartObjects(chart, siderealSwitch, *CurrentSettings(), formula)) return false;
  // These have to be copies, because the second computation resets and refills the same tables.
  const ObjectTable geoLater = chart.GeoLong;
  const PlanetTable declLater = chart.Decl;
  const ObjectTable siderealLater = chart.Sidereal;
  const ObjectTable draconicLater = chart.Draconic;
  setMoment(0.0);
  if (!ComputeChartObjects(chart, siderealSwitch, *CurrentSettings(), formula)) return false;
  // Runs after the second pass, whose reset would clear DailyMotion. The difference takes the
  // short way through 0: 359.999 to 0.001 is 0.002, and a step of 40 seconds scales that by 2160
  // to 4.32 degrees a day.
  for (int k = 0; k <= 9; ++k) {
    if (chart.Mask[k] == 0) continue;
    const double now = chart.GeoLong[k];
    const double later = geoLater[k];
    if (Defined(now) && Defined(later)) {
      chart.DailyMotion[k] = AngleDifference(now, later) * OneDay / SpeedStep;
    }
  }
  chart.GeoLongLater = geoLater;
  chart.DeclLater = declLater;
  chart.SiderealLater = siderealLater;
  chart.DraconicLater = draconicLater;
  return true;
}

}  // namespace orva
