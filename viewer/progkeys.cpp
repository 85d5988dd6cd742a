#include "viewer/progkeys.h"

#include <cmath>
#include <utility>
#include <vector>

#include "core/aspects.h"
#include "core/conv.h"
#include "core/houses.h"
#include "core/settings.h"
#include "core/spherical.h"
#include "core/timescale.h"
#include "core/types.h"

namespace orva {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double HalfPi = 1.5707963267948966;
constexpr double Rad = Pi / 180.0;  // radians per degree

// Convergence of the key iteration, in degrees of the key quantity.
constexpr double KeyTolerance = 0.0002;
// The key iteration settles within a handful of passes; a run past this bound, or a step
// below a microsecond, means it will not settle.
constexpr int MaxKeyPasses = 60;
constexpr double TinyKeyStep = 1e-11 * OneDay;
// Regula falsi on one sub-range.
constexpr int MaxRegulaFalsiPasses = 500;
constexpr double RootFTolerance = 1e-8;
// Below this the equation is zero up to rounding: no sign change is read from such a value.
constexpr double EquationNoise = 1e-12;
// The key quantities gain a whole turn per day of progressed time, so the moment sought lies
// within a day of the first guess; a "solution" farther away belongs to a quantity that jumped.
constexpr double KeySearchWindow = OneDay;

double Mod360(double x) { return ModReal(360, x); }

// The Sun's apparent longitude, 0..360.
double SunLongitude(double T, BodyPositionSource& bodies) { return bodies.SunLongitude(T); }

ApparentOptions CurrentOptions() { return ApparentOptionsOf(*CurrentSettings()); }

double LinearKeyTime(double birthT, double targetT) {
  return birthT + (targetT - birthT) / TropicalYear;
}

// The equation f(x) = sin(x + H) + c1 + c2 x on one range, with its roots collected in
// ascending order.
struct PointEquationSolver {
  double H = 0, c1 = 0, c2 = 0;
  double roots[4] = {NoEclipticRoot, NoEclipticRoot, NoEclipticRoot, NoEclipticRoot};

  double PointEquation(double x) const { return std::sin((x + H) * Rad) + c1 + c2 * x; }

  void InsertRoot(double v) {
    for (double& r : roots) {
      if (r == NoEclipticRoot) {
        r = v;
        return;
      }
    }
  }

  bool HasRoot() const { return roots[0] != NoEclipticRoot; }

  double SignedValue(double x) const {
    const double f = PointEquation(x);
    return std::fabs(f) < EquationNoise ? 0.0 : f;
  }

  void FindRootRegulaFalsi(double a, double b) {
    double fa = SignedValue(a), fb = SignedValue(b);
    if (!(fa * fb < 0)) return;
    double d = a;
    for (int pass = 0; pass < MaxRegulaFalsiPasses; ++pass) {
      const double next = (a * fb - b * fa) / (fb - fa);
      if (!std::isfinite(next)) break;
      const bool same = next == d && pass > 0;
      d = next;
      const double fd = PointEquation(d);
      if (std::fabs(fd) < RootFTolerance || same) break;
      if (fa * fd > 0) {
        a = d;
        fa = fd;
      } else {
        b = d;
        fb = fd;
      }
    }
    InsertRoot(Mod360(d - 90.0));
  }
};

}  // namespace

double SiderealTimeKey(double T, double longitude) {
  return 15.0 * (6.6460659 + 2400.051262 * T + 2.581e-5 * T * T) + longitude + 360.0 * T / OneDay;
}

namespace {

// SolveEclipticPoint; with firstOnly the sub-ranges after the first one with a root are not
// searched (root1 is the same, the later roots stay empty).
void SolveEclipticPointRoots(double& root1, double& root2, double& root3, double& root4, double ramc,
                             double alpha, double delta, double latitude, bool firstOnly);

}  // namespace

void SolveEclipticPoint(double& root1, double& root2, double& root3, double& root4, double ramc,
                        double alpha, double delta, double latitude) {
  SolveEclipticPointRoots(root1, root2, root3, root4, ramc, alpha, delta, latitude, false);
}

namespace {

void SolveEclipticPointRoots(double& root1, double& root2, double& root3, double& root4, double ramc,
                             double alpha, double delta, double latitude, bool firstOnly) {
  root1 = root2 = root3 = root4 = NoEclipticRoot;
  const double theta = ramc, phi = latitude;
  const bool above = CosDeg(phi) * CosDeg(theta - alpha) * CosDeg(delta) + SinDeg(phi) * SinDeg(delta) > 0;
  const double H = theta - alpha;
  const double r = std::tan(phi * Rad) * std::tan(delta * Rad);
  if (!std::isfinite(r)) return;

  if (r >= -HalfPi && r <= HalfPi) {
    PointEquationSolver eq;
    eq.H = H;
    double lo, hi;
    if (above) {
      eq.c1 = 0;
      eq.c2 = r / 90.0;
      lo = -90;
      hi = 90;
    } else {
      eq.c1 = 2 * r;
      eq.c2 = -r / 90.0;
      lo = 90;
      hi = 270;
    }
    double c = -eq.c2 * 180.0 / Pi;
    if (c > 1) c = 1;
    if (c < -1) c = -1;
    const double K = std::acos(c) / Rad;
    double p1 = K - H + 360.0 * FloorInt((H + hi - K) / 360.0);
    double p2 = -K - H + 360.0 * FloorInt((H + hi + K) / 360.0);
    if (!(lo < p1 && p1 <= hi)) p1 = NoEclipticRoot;
    if (!(lo < p2 && p2 <= hi)) p2 = NoEclipticRoot;
    if (p1 == NoEclipticRoot && p2 != NoEclipticRoot) {
      p1 = p2;
      p2 = NoEclipticRoot;
    } else if (p1 != NoEclipticRoot && p2 != NoEclipticRoot && p1 > p2) {
      std::swap(p1, p2);
    }
    auto search = [&](double a, double b) {
      if (!(firstOnly && eq.HasRoot())) eq.FindRootRegulaFalsi(a, b);
    };
    if (p1 == NoEclipticRoot) {
      search(lo, hi);
    } else if (p2 == NoEclipticRoot) {
      search(lo, p1);
      search(p1, hi);
    } else {
      search(lo, p1);
      search(p1, p2);
      search(p2, hi);
    }
    if (!eq.HasRoot()) {
      // No sign change was bracketed: the point lies on the horizon (the equation vanishes at
      // both ends of its range) or touches zero at a turning point. Take the candidate where the
      // equation comes closest to zero; at the horizon the hour angle tells setting (west of the
      // meridian) from rising.
      double best = lo, bestF = std::fabs(eq.PointEquation(lo));
      for (double x : {hi, p1, p2}) {
        if (x == NoEclipticRoot) continue;
        const double f = std::fabs(eq.PointEquation(x));
        if (f < bestF) {
          best = x;
          bestF = f;
        }
      }
      const double fLo = std::fabs(eq.PointEquation(lo)), fHi = std::fabs(eq.PointEquation(hi));
      if (fLo < 1e-9 && fHi < 1e-9) {
        // Setting is the root mod360(x - 90) = 180.
        const bool west = SinDeg(H) > 0;
        const double setting = above ? lo : hi;
        best = west ? setting : (above ? hi : lo);
      }
      eq.InsertRoot(Mod360(best - 90.0));
    }
    root1 = eq.roots[0];
    root2 = eq.roots[1];
    root3 = eq.roots[2];
    root4 = eq.roots[3];
    return;
  }

  // Beyond the bracketing range: one root by third-order Newton steps.
  double w = Mod360(alpha - theta + 270.0);
  bool ruleX;
  if (w > 180) {
    w -= 180;
    delta = -delta;
    ruleX = r < -HalfPi;
  } else {
    ruleX = r > HalfPi;
  }
  const double k2 = std::tan(phi * Rad) * std::tan(delta * Rad);
  const double k1 = 2 * k2 / Pi;
  const double wr = w * Rad;
  double x = ruleX ? (w > 90 ? 0.0 : Pi) : (wr - k2) / (1 - k1);
  for (int pass = 0; pass < 10; ++pass) {
    const double s = std::sin(x - wr), cc = std::cos(x - wr);
    const double F = k1 * x - k2 - s, G = cc - k1;
    const double next = x + F / G + 0.5 * s * F * F / (G * G * G);
    if (!std::isfinite(next)) break;
    x = next;
  }
  if (!std::isfinite(x)) return;
  root1 = x / Rad + (above ? 180.0 : 0.0);
}

// The diurnal position of the point at right ascension alpha, declination delta for the
// sidereal angle ramc; Undefined when the equation has no root.
double DiurnalPosition(double ramc, double alpha, double delta, double latitude) {
  double r1, r2, r3, r4;
  SolveEclipticPointRoots(r1, r2, r3, r4, ramc, alpha, delta, latitude, true);
  if (r1 == NoEclipticRoot) return Undefined;
  return Mod360(r1);
}

}  // namespace

double EclipticPointForMoment(double lambda, double beta, double T, double latitude, double longitude) {
  const double ramc = 15.0 * LocalSiderealTime(T, longitude);
  double alpha = 0, delta = 0;
  EclipticToRaDec(lambda, beta, T, alpha, delta);
  return DiurnalPosition(ramc, alpha, delta, latitude);
}

namespace {

// The Sun's place in its day-and-night circle in equal quarter arcs: 270 at the upper
// culmination, 360 (= 0) and 180 at rising and setting, 90 at the lower culmination, each arc
// divided evenly by hour angle. h is the hour angle (degrees, west positive), r = tan phi tan
// delta. Where the Sun does not rise or set (|r| >= 1) the whole day is one arc and the position
// moves on by half a turn where the Sun comes nearest the horizon.
double QuarterArcPosition(double h, double r) {
  const double dsa = r >= 1.0 ? 180.0 : r <= -1.0 ? 0.0 : std::acos(-r) / Rad;  // semi-diurnal arc
  const double west = Mod360(h + 180.0) - 180.0;  // -180..180
  if (dsa > 0.0 && std::fabs(west) <= dsa) return Mod360(270.0 - 90.0 * west / dsa);
  const double past = Mod360(h);  // from the upper culmination, dsa..360 - dsa below the horizon
  return Mod360(180.0 - 90.0 * (past - dsa) / (180.0 - dsa));
}

double KeyPointLongitude(double T, double latitude, double longitude, BodyPositionSource& bodies) {
  // The root of the diurnal-position equation follows the equal quarter arcs closely (within a
  // degree) while the Sun's day and night are of fair length, |r| <= 0.6 (up to latitude 54
  // all year round), and is used there unchanged. Towards the polar day and night its first
  // root jumps to and fro (from |r| = 0.85 on), and the key loses its solution: the position
  // passes over into the quarter arcs themselves between |r| = 0.6 and 0.8, continuous and
  // moving on through the whole day at every latitude.
  constexpr double BlendFrom = 0.6, BlendTo = 0.8;
  const double lambda = SunLongitude(T, bodies);
  const double ramc = 15.0 * LocalSiderealTime(T, longitude);
  double alpha = 0, delta = 0;
  EclipticToRaDec(lambda, 0.0, T, alpha, delta);
  const double r = std::tan(latitude * Rad) * std::tan(delta * Rad);
  const double a = std::fabs(r);
  if (!(a > BlendFrom)) return DiurnalPosition(ramc, alpha, delta, latitude);
  const double quarter = QuarterArcPosition(ramc - alpha, r);
  if (a >= BlendTo) return quarter;
  const double root = DiurnalPosition(ramc, alpha, delta, latitude);
  if (IsUndefined(root)) return quarter;
  const double w = (a - BlendFrom) / (BlendTo - BlendFrom);
  return Mod360(root + w * AngleDifference(root, quarter));
}

// An ecliptic point whose right ascension is taken with the obliquities of many moments.
struct EclipticPoint {
  explicit EclipticPoint(double lambda) : cosL(CosDeg(lambda)), sinL(SinDeg(lambda)) {}
  EclipticPoint(double cosLambda, double sinLambda) : cosL(cosLambda), sinL(sinLambda) {}
  double RightAscension(double cosObliquity) const { return Mod360(DirectionAngle(cosL, cosObliquity * sinL)); }
  double cosL, sinL;
};

double SolarKeyQuantity(double longitude, double x, const EclipticPoint& mcAtBirth, const EclipticPoint& sunAtBirth,
                        BodyPositionSource& bodies) {
  // Every right ascension at x takes the true obliquity of x; the MC's own is the RAMC.
  const double ce = CosDeg(TrueObliquity(x));
  const double ramc = Mod360(15.0 * LocalSiderealTime(x, longitude));
  return Mod360(ramc - EclipticPointRAFromCos(SunLongitude(x, bodies), ce) - mcAtBirth.RightAscension(ce) +
                sunAtBirth.RightAscension(ce));
}

}  // namespace

double KeyPointLongitude(double T, double latitude, double longitude) {
  DirectBodyPositions direct(CurrentOptions());
  return KeyPointLongitude(T, latitude, longitude, direct);
}

double SolarKeyQuantity(double longitude, double x, double mcAtBirth, double sunAtBirth) {
  DirectBodyPositions direct(CurrentOptions());
  return SolarKeyQuantity(longitude, x, EclipticPoint(mcAtBirth), EclipticPoint(sunAtBirth), direct);
}

namespace {

// The key quantity of key 2 at x, each moment computed once per search (neighbouring cells of
// the scan share their ends); NaN where it cannot be had.
class KeyPointQuantity {
 public:
  KeyPointQuantity(double g, double latitude, double longitude, BodyPositionSource& bodies)
      : g_(g), latitude_(latitude), longitude_(longitude), bodies_(bodies) {}
  double operator()(double x) {
    const std::size_t kept = std::min(count_, known_.size());
    for (std::size_t k = 0; k < kept; ++k)
      if (known_[k].first == x) return known_[k].second;
    const double p = KeyPointLongitude(x, latitude_, longitude_, bodies_);
    const double q = IsUndefined(p) ? std::nan("") : Mod360(g_ - p);
    known_[count_++ % known_.size()] = {x, q};
    return q;
  }

 private:
  double g_, latitude_, longitude_;
  BodyPositionSource& bodies_;
  // The latest moments and their quantities (the scan's cell ends come back at most once, at
  // once).
  std::array<std::pair<double, double>, 48> known_{};
  std::size_t count_ = 0;
};

constexpr double KeyGrid = OneDay / 96.0;  // 15 minutes
constexpr int KeyCells = 96;               // a day to either side
constexpr int KeyBisections = 26;          // to below a millisecond

// Whether the quantity, moving on from qa to qb, reaches the arc l on the way. A forward move
// of more than three quarters of a turn is a small step back, not a move on.
bool Reaches(double l, double qa, double qb) {
  const double forward = Mod360(qb - qa);
  return forward < 270.0 && Mod360(l - qa) > 0.0 && Mod360(l - qa) <= forward;
}

// The bisection of a cell [lo, hi] that reaches l, qlo = q(lo).
double BisectKeyCell(double lo, double hi, double qlo, double l, KeyPointQuantity& q) {
  for (int pass = 0; pass < KeyBisections; ++pass) {
    const double m = 0.5 * (lo + hi);
    const double qm = q(m);
    if (std::isnan(qm)) break;
    if (Reaches(l, qlo, qm)) {
      hi = m;
    } else {
      lo = m;
      qlo = qm;
    }
  }
  return 0.5 * (lo + hi);
}

// The progressed moment of key 2: the moment nearest the first guess at which the key quantity,
// moving on through the day, reaches the solar arc l, found on a grid of 15 minutes to either
// side and bisected. Under the midnight Sun and in the polar night the quantity moves on by half
// a turn at once, and an arc that falls into that step is reached at the step itself; so the
// progressed moment never jumps from one target moment to the next. NaN when no cell within a
// day reaches the arc.
double ScanKeyPointTime(double firstGuess, double l, KeyPointQuantity& q) {
  for (int i = 0; i < KeyCells; ++i) {
    for (int side : {1, -1}) {
      const double lo = firstGuess + (side > 0 ? i : -i - 1) * KeyGrid;
      const double hi = lo + KeyGrid;
      const double qlo = q(lo);
      const double qhi = q(hi);
      if (std::isnan(qlo) || std::isnan(qhi) || !Reaches(l, qlo, qhi)) continue;
      return BisectKeyCell(lo, hi, qlo, l, q);
    }
  }
  return std::nan("");
}

// The quantity gains about a turn per day of progressed time.
constexpr double KeyRate = 360.0 / OneDay;  // degrees per century
constexpr double Second = OneDay / 86400.0;
// The followed crossing is taken within a quarter of a day of the first guess (see below).
constexpr double FollowReach = OneDay / 4.0;
// A correction this small ends the search: the secant slope is good to a small part of itself,
// so the crossing is then known to well under a microsecond. It is above the noise of the
// quantity's own root (about 1e-7 degree, 30 microseconds of progressed time).
constexpr double FollowSettled = 1e-4 * Second;
// The slope is measured over this much of progressed time: beyond the noise, within a cell.
constexpr double MinSlopeBase = 5e-3 * Second;
constexpr double MaxSlopeBase = KeyGrid;
constexpr int MaxFollowPasses = 8;

// The same search started from the last one, for a target moment after or near it: a secant
// on the key quantity follows the crossing from where the last search found it, with the slope
// measured there, so that a run usually computes the quantity once per sample. The quantity
// moves on through the day monotonically, by steps of half a turn at most, and gains a turn in
// about a day; so the crossings of one arc lie about a day apart, and a crossing within a
// quarter of a day of the first guess is the one nearest it, in the cell the scan would take.
// NaN when the secant does not settle there; the scan then decides.
double FollowKeyPointTime(double firstGuess, double l, KeyedTimeSolver::KeyPointHint& hint,
                          KeyPointQuantity& q) {
  const double failed = std::nan("");
  double x = hint.result + AngleDifference(hint.l, l) / hint.slope;
  for (int pass = 0; pass < MaxFollowPasses; ++pass) {
    if (!(std::fabs(x - firstGuess) <= FollowReach)) return failed;
    const double qx = q(x);
    if (std::isnan(qx)) return failed;
    if (hint.anchored) {
      const double base = x - hint.anchorX;
      if (std::fabs(base) > MaxSlopeBase) {
        hint.anchored = hint.measured = false;
      } else if (std::fabs(base) >= MinSlopeBase) {
        const double slope = AngleDifference(hint.anchorQ, qx) / base;
        // Far from a turn per day the quantity is not moving on steadily here.
        if (!(slope > KeyRate / 8.0 && slope < KeyRate * 8.0)) return failed;
        hint.slope = slope;
        hint.measured = true;
        hint.anchored = false;
      }
    }
    if (!hint.anchored) {
      hint.anchored = true;
      hint.anchorX = x;
      hint.anchorQ = qx;
    }
    const double step = -AngleDifference(l, qx) / hint.slope;
    if (!std::isfinite(step) || std::fabs(step) > KeyGrid) return failed;
    x += step;
    if (hint.measured && std::fabs(step) <= FollowSettled)
      return std::fabs(x - firstGuess) <= FollowReach ? x : failed;
  }
  return failed;
}

}  // namespace

KeyedTimeSolver::KeyedTimeSolver(const ApparentOptions& opt) : direct_(opt) {
  for (auto& sun : sun_) sun = std::make_unique<DirectBodyPositions>(opt);
}

KeyedTimeSolver::KeyedTimeSolver(const std::shared_ptr<InterpolatedEphemeris>& ephemeris, double spacing)
    : direct_(ephemeris->Options()) {
  // The moments progressed once and twice move by a tropical year's part of the step before.
  for (auto& sun : sun_) {
    sun = std::make_unique<EphemerisCursor>(ephemeris, PlanForSpacing(spacing));
    spacing /= TropicalYear;
  }
}

KeyedTimeSolver::~KeyedTimeSolver() = default;

double KeyedTimeSolver::Solve(int key, double birthT, double targetT, double latitude, double longitude,
                              double latitude2, double longitude2) {
  return SolveAt(0, key, birthT, targetT, latitude, longitude, latitude2, longitude2);
}

double KeyedTimeSolver::SolveTwice(int key, double birthT, double targetT, double latitude, double longitude) {
  const double y1 = SolveAt(0, key, birthT, targetT, latitude, longitude, latitude, longitude);
  return SolveAt(1, key, birthT, y1, latitude, longitude, latitude, longitude);
}

double KeyedTimeSolver::SolveAt(int level, int key, double birthT, double targetT, double latitude,
                                double longitude, double /*latitude2*/, double longitude2) {
  const double linear = LinearKeyTime(birthT, targetT);
  if (key < 1 || key > 3) return linear;
  BodyPositionSource& target = *sun_[static_cast<std::size_t>(level)];
  BodyPositionSource& progressed = *sun_[static_cast<std::size_t>(level + 1)];

  // The values at the reference moment, computed directly once for it.
  Reference& ref = reference_;
  if (!(ref.valid && ref.key == key && ref.birthT == birthT && ref.latitude == latitude &&
        ref.longitude == longitude)) {
    ref.valid = true;
    ref.key = key;
    ref.birthT = birthT;
    ref.latitude = latitude;
    ref.longitude = longitude;
    if (key == 1) ref.g = MidheavenAt(birthT, longitude);
    else if (key == 2) ref.g = KeyPointLongitude(birthT, latitude, longitude, direct_);
    else ref.g = SiderealTimeKey(birthT, longitude);
    ref.sunB = SunLongitude(birthT, direct_);
    const EclipticPoint mc(ref.g), sun(ref.sunB);
    ref.cosG = mc.cosL, ref.sinG = mc.sinL, ref.cosSunB = sun.cosL, ref.sinSunB = sun.sinL;
    keyPointHints_ = {};  // they follow the quantity of another reference
  }
  const double g = ref.g;
  if (!std::isfinite(g) || IsUndefined(g)) return linear;

  const double sunB = ref.sunB;
  const EclipticPoint mcB(ref.cosG, ref.sinG), sunAtB(ref.cosSunB, ref.sinSunB);
  const double l = Mod360(SunLongitude(targetT, target) - sunB);
  const double firstGuess = key == 3 ? birthT + (targetT - birthT) / 366.2422 : linear;
  // Key 2 takes the moment nearest the first guess at which its quantity reaches the arc: the
  // secant may settle a day off, and then the progressed moment would jump between samples.
  if (key == 2) {
    KeyPointQuantity q(g, latitude, longitude, progressed);
    KeyPointHint& hint = keyPointHints_[static_cast<std::size_t>(level)];
    double found = hint.valid ? FollowKeyPointTime(firstGuess, l, hint, q) : std::nan("");
    if (std::isnan(found)) {
      found = ScanKeyPointTime(firstGuess, l, q);
      hint = KeyPointHint{};
      hint.slope = KeyRate;
    }
    hint.valid = !std::isnan(found);
    hint.l = l;
    hint.result = found;
    return std::isnan(found) ? linear : found;
  }
  // The secant iteration; NaN when it does not settle within a day of the first guess.
  const double secant = [&] {
    const double failed = std::nan("");
    double x = firstGuess;
    double k = 0.002777 * OneDay;
    double dPrev = 0, s = 0;
    for (int i = 0; i < MaxKeyPasses; ++i) {
      double q;
      if (key == 1) q = SolarKeyQuantity(longitude, x, mcB, sunAtB, progressed);
      else q = Mod360(SiderealTimeKey(x, longitude2) - g);
      const double d = AngleDifference(l, q);
      if (!std::isfinite(d)) return failed;
      if (i > 0) {
        const double slope = dPrev - d;
        if (slope == 0)
          return std::fabs(d) <= KeyTolerance && std::fabs(x - firstGuess) <= KeySearchWindow ? x : failed;
        k = s / slope;
      }
      dPrev = d;
      s = d * k;
      x += s;
      if (!std::isfinite(x)) return failed;
      if (std::fabs(d) <= KeyTolerance) return std::fabs(x - firstGuess) <= KeySearchWindow ? x : failed;
      if (std::fabs(s) < TinyKeyStep) return failed;
    }
    return failed;
  }();
  return std::isnan(secant) ? linear : secant;
}

double SolveKeyedTime(int key, double birthT, double targetT, double latitude, double longitude,
                      double latitude2, double longitude2) {
  KeyedTimeSolver solver(CurrentOptions());
  return solver.Solve(key, birthT, targetT, latitude, longitude, latitude2, longitude2);
}

double SolveKeyedTimeTwice(int key, double birthT, double targetT, double latitude, double longitude) {
  KeyedTimeSolver solver(CurrentOptions());
  return solver.SolveTwice(key, birthT, targetT, latitude, longitude);
}

}  // namespace orva
