#include "core/houses.h"

#include <mutex>
#include <thread>
#include <cmath>

#include "core/conv.h"
#include "core/names.h"
#include "core/settings.h"
#include "core/spherical.h"
#include "core/timescale.h"

namespace orva {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double DegPerRad = 180.0 / Pi;
constexpr double RadPerDeg = Pi / 180.0;

double Ang(double x, double y) { return DirectionAngle(x, y); }
double Mod360(double x) { return ModReal(360, x); }

double Sin(double deg) { return SinDeg(deg); }
double Cos(double deg) { return CosDeg(deg); }

// Ecliptic longitude of the ecliptic point with right ascension a.
double EclipticFromRA(double a, double ce) { return Ang(ce * Cos(a), Sin(a)); }

// Longitude where a great circle through the east-west line, tilted by the
// factor q, meets the ecliptic (with q = tan phi: the Ascendant of the oblique
// ascension A).
double Oblique(double a, double q, double ce, double se) {
  return Ang(ce * Cos(a) - q * se, Sin(a));
}

void FillUndefined(HouseCusps& cusps) { cusps.fill(Undefined); }

bool IsFinite(double x) { return std::isfinite(x); }

void PlacidusCusps(double ramc, double eps, double phi, HouseCusps& cusps) {
  const double ce = Cos(eps);
  const double r = std::tan(phi * RadPerDeg) * std::tan(eps * RadPerDeg);
  for (int k = 7; k <= 12; ++k) {
    const double f = (k - 10) / 3.0;
    double h = ramc;
    if (k != 10) {
      // Cusp 10 does not depend on the semi-arc, so it needs no search.
      const double x = PlacidusSemiArcSolve(0.0, ramc, f, r);
      if (x == Undefined) {
        cusps[k - 1] = Undefined;
        cusps[k - 7] = Undefined;
        continue;
      }
      h = ramc + f * x;
    }
    cusps[k - 1] = EclipticFromRA(h, ce);
    cusps[k - 7] = cusps[k - 1] + 180.0;
  }
}

void KochCusps(double ramc, double eps, double phi, HouseCusps& cusps) {
  const double ce = Cos(eps);
  const double se = Sin(eps);
  const double tp = std::tan(phi * RadPerDeg);
  const double arg = Sin(ramc) * tp * std::tan(eps * RadPerDeg);
  // Cusps 10 and 4 are the MC and the IC. Below latitude 90 - eps the
  // construction gives them too; above it the MC has no ascensional
  // difference for most sidereal angles, and where it has one the
  // construction may land on the opposite point, so they are set directly.
  // Of the other cusps only 1 and 7, which never use the difference, remain
  // where it is missing.
  const bool haveD = IsFinite(arg) && std::abs(arg) <= 1.0;
  const double d = haveD ? ArcSinRad(arg) * DegPerRad : 0.0;
  for (int k = 1; k <= 12; ++k) {
    const double e = Mod360(30.0 * k + 60.0);
    double f;
    double sign;
    if (e >= 0.0 && e < 180.0) {
      f = e / 90.0 - 1.0;
      sign = 1.0;
    } else {
      f = e / 90.0 - 3.0;
      sign = -1.0;
    }
    if (k == 10 || k == 4) {
      const double mc = EclipticFromRA(ramc, ce);
      cusps[k - 1] = k == 10 ? mc : Mod360(mc + 180.0);
      continue;
    }
    if (!haveD && f != 0.0) {
      cusps[k - 1] = Undefined;
      continue;
    }
    cusps[k - 1] = Oblique(ramc + e + f * d, sign * tp, ce, se);
  }
}

struct ChooserEntry {
  HighLatitudeChooser Chooser = nullptr;
  std::thread::id Thread;  // the question is a window: only on the thread that installed it
};
std::mutex ChooserMutex;
ChooserEntry TheChooser;

// Asks through the installed question and stores the answer in HouseSystem;
// the code chosen (5..9), or -1 when nothing was chosen.
int AskHighLatitudeHouseSystem() {
  HighLatitudeChooser chooser = nullptr;
  {
    std::lock_guard<std::mutex> lock(ChooserMutex);
    if (TheChooser.Thread == std::this_thread::get_id()) chooser = TheChooser.Chooser;
  }
  if (chooser == nullptr) return -1;
  const int choice = chooser(CurrentSettings()->HouseSystem);
  if (choice < 5 || choice > 9) return -1;
  UpdateSettings([choice](Settings& g) { g.HouseSystem = static_cast<std::uint8_t>(choice); });
  return choice;
}

}  // namespace

double DirectionAngle(double x, double y) {
  // 2 pi - e rounds to 2 pi for a tiny e: keep the angle below 360.
  const double a = ArcTan2Positive(y, x) * DegPerRad;
  return a >= 360.0 ? a - 360.0 : a;
}

double EastPointLongitude(double ramc, double obliquity) {
  return DirectionAngle(-SinDeg(ramc) * CosDeg(obliquity), CosDeg(ramc));
}

double CuspEquatorOffset(int k) { return 30.0 * k + 60.0; }

double EclipticPointRA(double lambda, double obliquity) { return EclipticPointRAFromCos(lambda, Cos(obliquity)); }

double EclipticPointRAFromCos(double lambda, double cosObliquity) {
  return Mod360(Ang(Cos(lambda), cosObliquity * Sin(lambda)));
}

double PlacidusSemiArcSolve(double start, double ramc, double f, double r) {
  auto F = [&](double x) { return r * Sin(ramc + f * x) + Cos(x); };
  // For the house factors f = k/3 F repeats itself every 1080 degrees (360
  // for f = 0), and the walk's grid of 10-degree steps repeats with it: a walk
  // that crosses a whole period without bracketing a sign change would never
  // bracket one. Beyond the polar circle the first sign change may lie past
  // 180; it is taken as it is found.
  const double end = start + 1080.0 + 1e-9;
  double x = start;
  double step = 10.0;
  double p = 1.0;
  // Each pass needs F at x, which the pass before has already computed (at
  // its x + step when it moved on, at its x when it halved the step).
  double fx = F(x);
  for (int guard = 0; guard < 100000; ++guard) {
    if (!(x + step <= end)) return Undefined;
    const double fNext = F(x + step);
    p = fx * fNext;
    if (std::isnan(p)) return Undefined;
    x += step;
    if (p < 0.0) {
      x -= step;
      step /= 2.0;
    } else {
      fx = fNext;
    }
    if (!(p > 0.0 || step > 0.0005)) return x;
  }
  return Undefined;
}

namespace {

// The trigonometry of a topocentric cusp that depends on the chart alone (radians in).
struct TopocentricCuspFrame {
  double se, ce, st, ct, tp;
  TopocentricCuspFrame(double latitude, double obliquity, double ramc)
      : se(std::sin(obliquity)),
        ce(std::cos(obliquity)),
        st(std::sin(ramc)),
        ct(std::cos(ramc)),
        tp(std::tan(latitude)) {}
};

// Sine and cosine of the house circle's turn (k - 1) x 30 degrees, k = 1..6.
struct HouseCircleTurns {
  double s[6], c[6];
  HouseCircleTurns() {
    for (int k = 1; k <= 6; ++k) {
      const double a = (k - 1) * 30.0 * RadPerDeg;
      s[k - 1] = std::sin(a);
      c[k - 1] = std::cos(a);
    }
  }
};
const HouseCircleTurns kTurns;

double TopocentricCuspOf(int k, const TopocentricCuspFrame& f) {
  const double se = f.se, ce = f.ce, st = f.st, ct = f.ct;
  // Frame turned to the meridian: X east point of the equator, Y right
  // ascension ramc + 180 on the equator, Z north celestial pole.
  const double P[3] = {-se * ct, se * st, ce};   // ecliptic north pole
  const double V0[3] = {-st, -ct, 0.0};          // vernal point
  const double V90[3] = {ce * ct, -ce * st, se}; // ecliptic longitude 90
  const double t = f.tp * (1.0 - (k - 1) / 3.0);
  const double s = std::sqrt(1.0 + t * t);
  double sa, ca;
  if (k >= 1 && k <= 6) {
    sa = kTurns.s[k - 1];
    ca = kTurns.c[k - 1];
  } else {
    const double a = (k - 1) * 30.0 * RadPerDeg;
    sa = std::sin(a);
    ca = std::cos(a);
  }
  const double N[3] = {sa / s, -ca / s, t / s};
  double W[3] = {P[1] * N[2] - P[2] * N[1], P[2] * N[0] - P[0] * N[2], P[0] * N[1] - P[1] * N[0]};
  // Of the two intersections take the one on the cusp's own side of the meridian: cusps 1..3
  // east (X > 0), the IC on the lower meridian (Y > 0), cusps 5 and 6 west. Near the polar
  // circle the lower cusps may stand above the horizon, so the horizon cannot tell them.
  bool flip;
  if (k <= 3) {
    flip = W[0] < 0.0;
  } else if (k == 4) {
    flip = W[1] < 0.0;
  } else {
    flip = W[0] > 0.0;
  }
  if (flip) {
    for (double& w : W) w = -w;
  }
  const double x = W[0] * V0[0] + W[1] * V0[1] + W[2] * V0[2];
  const double y = W[0] * V90[0] + W[1] * V90[1] + W[2] * V90[2];
  return ArcTan2Positive(y, x);
}

}  // namespace

void TopocentricCusp(int k, double& cusp, double latitude, double obliquity, double ramc) {
  cusp = TopocentricCuspOf(k, TopocentricCuspFrame(latitude, obliquity, ramc));
}

void CuspsFromRamc(int system, double ramc, double eps, double phi, HouseCusps& cusps) {
  const double ce = Cos(eps);
  const double se = Sin(eps);
  const double tp = std::tan(phi * RadPerDeg);
  switch (system) {
    case HouseTopocentric: {
      const TopocentricCuspFrame frame(phi * RadPerDeg, eps * RadPerDeg, ramc * RadPerDeg);
      for (int k = 1; k <= 6; ++k) {
        cusps[k - 1] = TopocentricCuspOf(k, frame) * DegPerRad;
        cusps[k + 5] = cusps[k - 1] + 180.0;
      }
      // From about 64.8 degrees of latitude on, where the ecliptic runs close along the
      // horizon, the house circle of cusp 2 or 3 can cross the ecliptic before the horizon
      // does, and that of cusp 11 or 12 after it (so also the opposite cusps and the
      // Descendant). Then no point of the ecliptic lies both beyond the horizon and before
      // that circle: the house is empty, and the cusp is put on the Ascendant (or the
      // Descendant). The arc between the two crossings stays on its side of the horizon, the
      // cusps run in order, and houses 7..12 hold exactly the ecliptic above the horizon.
      for (int k : {2, 3, 11, 12}) {
        const double beyond = k < 6 ? AngleDifference(cusps[0], cusps[k - 1]) : AngleDifference(cusps[k - 1], cusps[0]);
        if (beyond < 0.0) {
          cusps[k - 1] = cusps[0];
          cusps[(k + 5) % 12] = cusps[6];
        }
      }
      break;
    }
    case HousePlacidus:
      PlacidusCusps(ramc, eps, phi, cusps);
      break;
    case HouseRegiomontanus:
      for (int k = 1; k <= 12; ++k) {
        const double e = CuspEquatorOffset(k);
        cusps[k - 1] = Oblique(ramc + e, tp * Sin(e), ce, se);
      }
      break;
    case HouseCampanus:
      for (int k = 1; k <= 12; ++k) {
        const double e = CuspEquatorOffset(k);
        const double g = Ang(Cos(e), Cos(phi) * Sin(e));
        cusps[k - 1] = Oblique(ramc + g, tp * Sin(g), ce, se);
      }
      break;
    case HouseKoch:
      KochCusps(ramc, eps, phi, cusps);
      break;
    case HouseEqualAscendant: {
      // The Ascendant is the ecliptic's point on the eastern horizon, within the half turn
      // after the MC. Within the polar circle the formula gives the western one, the setting
      // point, for part of the sidereal day.
      double asc = Oblique(ramc + 90.0, tp, ce, se);
      if (AngleDifference(EclipticFromRA(ramc, ce), asc) < 0.0) asc += 180.0;
      for (int k = 1; k <= 12; ++k) cusps[k - 1] = asc + 30.0 * (k - 1);
      break;
    }
    case HouseMorinus:
      for (int k = 1; k <= 12; ++k) {
        const double a = ramc + CuspEquatorOffset(k);
        cusps[k - 1] = Ang(Cos(a), ce * Sin(a));
      }
      break;
    default:
      FillUndefined(cusps);
      break;
  }
  // Input that is not a number gives no cusps rather than NaN.
  for (double& c : cusps) {
    if (!IsFinite(c)) c = Undefined;
  }
}

HouseSettings CurrentHouseSettings() { return HouseSettingsOf(*CurrentSettings()); }

HouseSettings HouseSettingsOf(const Settings& g) {
  HouseSettings s;
  s.System = g.HouseSystem;
  s.PolarMode = g.PolarHouseMode;
  s.PolarLatitudeLimit = g.PolarLatitudeLimit;
  return s;
}

namespace {

// The high-latitude rule replaces the system at this packed latitude.
bool ReplacedAtLatitude(const HouseSettings& settings, double packedLatitude) {
  const int s = settings.System;
  return std::abs(packedLatitude) > settings.PolarLatitudeLimit && !(s >= 5 && s <= 9);
}

}  // namespace

int FromMcHouseSystem(const HouseSettings& settings, double packedLatitude) {
  if (settings.PolarMode == 1 && ReplacedAtLatitude(settings, packedLatitude)) return HouseOneDayEastPoints;
  return settings.System;
}

int EffectiveHouseSystem(const HouseSettings& settings, double packedLatitude) {
  const int s = settings.System;
  if (ReplacedAtLatitude(settings, packedLatitude)) {
    if (settings.PolarMode == 0) {
      // Without an answer (Cancel, or no window to ask in) the system of
      // these settings stays.
      const int chosen = AskHighLatitudeHouseSystem();
      return chosen >= 0 ? chosen : s;
    }
    if (settings.PolarMode == 1) return HouseOneDayEastPoints;
  }
  return s;
}

void CalcHouseCusps(const ChartRecord& chart, HouseCusps& cusps, double T, double geoLongitude,
                    double geoLatitude) {
  CalcHouseCusps(chart, cusps, T, geoLongitude, geoLatitude, CurrentHouseSettings());
}

void CalcHouseCusps(const ChartRecord& chart, HouseCusps& cusps, double T, double geoLongitude,
                    double geoLatitude, const HouseSettings& settings) {
  FillUndefined(cusps);
  if (!IsFinite(T) || !IsFinite(geoLongitude) || !IsFinite(geoLatitude)) return;
  const int s = EffectiveHouseSystem(settings, chart.Moment.DLatitude);
  const double phi = std::atan(Sin(geoLatitude) / Cos(geoLatitude)) * DegPerRad;
  const double eps = TrueObliquity(T);
  const double h = UniversalHourOf(T);
  const double sidereal = 6.6460659 + 2400.051262 * T + 2.581e-5 * T * T;
  const double ramc = 15.0 * (sidereal + h) + geoLongitude;
  const double ce = Cos(eps);

  switch (s) {
    case HouseEqualMC: {
      const double ramc2 = 15.0 * ModReal(24, sidereal + geoLongitude / 15.0 + h);
      const double mc = Mod360(EclipticFromRA(ramc2, ce));
      for (int k = 1; k <= 12; ++k) cusps[k - 1] = Mod360(mc + 30.0 * (k - 10));
      break;
    }
    case HouseSolar: {
      const double sun = chart.GeoLong[0];
      if (sun == Undefined || !IsFinite(sun)) break;
      for (int k = 1; k <= 12; ++k) cusps[k - 1] = sun + 30.0 * (k - 1);
      break;
    }
    case HouseEqualEastPoint:
    case HouseOneDayEastPoints: {
      const double t0 = MomentToCenturies(chart.Moment);
      const double lon = MomentLongitude(chart.Moment);
      if (!IsFinite(t0) || !IsFinite(lon)) break;
      if (s == HouseEqualEastPoint) {
        const double r = 15.0 * LocalSiderealTime(t0, lon);
        const double ep = EastPointLongitude(r, eps);
        for (int k = 1; k <= 12; ++k) cusps[k - 1] = Mod360(ep + 30.0 * (k - 1));
        break;
      }
      for (int k = 1; k <= 12; ++k) {
        const double tk = t0 + (1.0 - 1.0 / TropicalYear) * OneDay * (k - 1) / 12.0;
        const double r = 15.0 * LocalSiderealTime(tk, lon);
        cusps[k - 1] = Mod360(EastPointLongitude(r, eps));
      }
      break;
    }
    default:
      CuspsFromRamc(s, ramc, eps, phi, cusps);
      break;
  }
}

void CalcHouseCuspsFromMC(HouseCusps& cusps, double mcLongitude, double sunLongitude, double T,
                          double geoLongitude, double geoLatitude) {
  CalcHouseCuspsFromMC(cusps, mcLongitude, sunLongitude, T, geoLongitude, geoLatitude,
                       CurrentSettings()->HouseSystem);
}

void CalcHouseCuspsFromMC(HouseCusps& cusps, double mcLongitude, double sunLongitude, double T,
                          double /*geoLongitude*/, double geoLatitude, int system) {
  FillUndefined(cusps);
  if (!IsFinite(T) || !IsFinite(mcLongitude) || !IsFinite(geoLatitude) ||
      mcLongitude == Undefined)
    return;
  const double eps = TrueObliquity(T);
  const double ramc = EclipticPointRA(mcLongitude, eps);
  const double phi = geoLatitude;
  switch (system) {
    case HouseEqualMC:
      for (int k = 1; k <= 12; ++k) cusps[k - 1] = mcLongitude + 30.0 * (k - 10);
      break;
    case HouseSolar:
      if (sunLongitude == Undefined || !IsFinite(sunLongitude)) break;
      for (int k = 1; k <= 12; ++k) cusps[k - 1] = sunLongitude + 30.0 * (k - 1);
      break;
    case HouseEqualEastPoint: {
      const double ep = EastPointLongitude(ramc, eps);
      for (int k = 1; k <= 12; ++k) cusps[k - 1] = ep + 30.0 * (k - 1);
      break;
    }
    case HouseOneDayEastPoints: {
      // The twelve East Points of one sidereal day, as the moment-based form
      // steps them: the sidereal angle turns with the moment's rate.
      const double rate = 2400.051262 + 2.0 * 2.581e-5 * T + 24.0 * 36525.0;  // hours per century
      for (int k = 1; k <= 12; ++k) {
        const double dt = (1.0 - 1.0 / TropicalYear) * OneDay * (k - 1) / 12.0;
        const double r = ramc + 15.0 * rate * dt;
        cusps[k - 1] = EastPointLongitude(r, eps);
      }
      break;
    }
    default:
      CuspsFromRamc(system, ramc, eps, phi, cusps);
      break;
  }
  for (double& c : cusps) {
    if (c != Undefined) c = Mod360(c);
  }
}

bool CuspsDefined(const ChartRecord& chart) {
  for (int k = 1; k <= 12; ++k) {
    if (chart.GeoLong[CuspObject(k)] == Undefined) return false;
  }
  return true;
}

std::uint8_t HouseOfLongitudeInArray(const ObjectTable& positions, double lon, int houseMode) {
  if (!IsFinite(lon) || lon == Undefined) return 0;
  if (houseMode == 0) {
    const double x = Mod360(lon);
    for (int i = 1; i <= 12; ++i) {
      const int next = CyclicStep(i, 12, 1);
      const double a = positions[CuspObject(i)];
      const double b = positions[CuspObject(next)];
      if (a == Undefined || b == Undefined) continue;
      if (IsBetweenAngles(a, x, b)) return static_cast<std::uint8_t>(i);
    }
    return 0;
  }
  if (houseMode == 1) {
    const std::uint8_t sign = ZodiacSignOf(lon);
    if (sign == 0) return 0;
    for (int i = 1; i <= 12; ++i) {
      const double c = positions[CuspObject(i)];
      if (c != Undefined && ZodiacSignOf(c) == sign) return static_cast<std::uint8_t>(i);
    }
    return 0;
  }
  return 0;
}

std::uint8_t HouseOfLongitudeInArray(const ObjectTable& positions, double lon) {
  return HouseOfLongitudeInArray(positions, lon, CurrentSettings()->HouseMode);
}

std::uint8_t HouseOfLongitude(const ChartRecord& chart, double lon) {
  if (!CuspsDefined(chart)) return 0;
  return HouseOfLongitudeInArray(chart.GeoLong, lon);
}

double HouseDegreeToLongitude(const ChartRecord& chart, double x) {
  if (!IsFinite(x) || x == Undefined) return Undefined;
  const double a = Mod360(x);
  const int b = ZodiacSignOf(a);
  if (b == 0 || chart.GeoLong[CuspObject(1)] == Undefined) return Undefined;
  const int c = b == 12 ? 1 : b + 1;
  const double cb = chart.GeoLong[CuspObject(b)];
  const double cc = chart.GeoLong[CuspObject(c)];
  if (cb == Undefined || cc == Undefined) return Undefined;
  const double d = AngleDifference(cb, cc);
  return Mod360(cb + (a - 30.0 * (b - 1)) * d / 30.0);
}

void SetHighLatitudeChooser(HighLatitudeChooser chooser) {
  std::lock_guard<std::mutex> lock(ChooserMutex);
  TheChooser = {chooser, std::this_thread::get_id()};
}

void ChooseHighLatitudeHouseSystem() { AskHighLatitudeHouseSystem(); }

}  // namespace orva
