#include "viewer/progkeys.h"

#include <algorithm>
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

// Beyond |tan phi tan delta| = pi / sqrt(pi^2 + 4) the solution curve of the diurnal-position
// equation folds back where the Sun crosses the horizon, and the equation's first root jumps.
constexpr double FoldLimit = 0.8435636080687686;
// Where |rho T| (below) passes this, the curve runs nearly level in the hour angle, and the
// change of the Sun's declination through the day would carry the position back. Within it the
// hour angle keeps the lead at every latitude up to 89: the declination's share there is under
// half of the hour angle's even at the smallest declinations that keep the Sun up all day, near
// the equinoxes, where it changes fastest.
constexpr double LevelLimit = 0.99;
// The steepest fall of a bridge between two stretches of the curve, degrees of position per
// degree of hour angle (the Sun's own position falls by about one).
constexpr double MaxBridgeSlope = 20.0;

// The solution curve of the diurnal-position equation that follows the Sun through its day, for
// rho = tan phi tan delta > 0: the equation is cos(h + P) = rho T(P), T(P) = 1 - |P - 180| / 90
// (-1 at rising, P = 0; 1 at setting, P = 180; 0 at the culminations), and the Sun's curve is
// its side where sin(h + P) <= 0; the other side holds roots that belong to no time of the day.
// The hour angle h (degrees, not reduced) at which the curve passes the position P in 0..360.
double CurveHourAngle(double P, double rho) {
  const double c = std::clamp(rho * (1.0 - std::fabs(P - 180.0) / 90.0), -1.0, 1.0);
  return -P - std::acos(c) / Rad;
}

// The position between lo and hi at which the curve passes the hour angle h, the curve's hour
// angle falling from lo to hi; to the last bit.
double CurvePosition(double h, double rho, double lo, double hi) {
  for (int pass = 0; pass < 64; ++pass) {
    const double m = 0.5 * (lo + hi);
    if (m <= lo || m >= hi) break;
    if (CurveHourAngle(m, rho) > h) lo = m;
    else hi = m;
  }
  return 0.5 * (lo + hi);
}

// The position for rho > FoldLimit and the hour angle h reduced to -180..180 where the root of
// the equation does not follow the Sun's curve; NaN where it does. The curve has a stretch
// through the day, around the upper culmination (P from 270 - 90 tauA to 270 + 90 tauA), and
// while rho < pi / 2 one through the night, around the lower culmination (P from 90 - 90 tau to
// 90 + 90 tau). Past their ends it folds back (and the first root jumps between its branches),
// breaks off (where the Sun does not set) or runs level. Between the stretches, at setting and,
// mirrored (P(-h) = 180 - P(h)), at rising, the position passes linearly from the one stretch to
// the other: from where the day's stretch ends to where the night's begins or, where the two
// overlap in hour angle, over their overlap. On the night's stretch, where the Sun still stands
// above the horizon the root belongs to the day's branch, and the curve's own position is taken.
double FoldBridge(double h, double rho) {
  const double failed = std::nan("");
  const double a = std::fabs(h);
  const double tauA = std::min(1.0, LevelLimit / rho);
  const double dayEnd = 270.0 - 90.0 * tauA;
  const double dayEndAt = 360.0 - dayEnd - std::acos(rho * tauA) / Rad;  // the hour angle there
  double setting;
  if (rho >= HalfPi) {
    // No stretch through the night: from the day's stretch straight to its mirror image.
    if (a < dayEndAt) return failed;
    setting = dayEnd + (180.0 - 2.0 * dayEnd) * (a - dayEndAt) / (360.0 - 2.0 * dayEndAt);
  } else {
    // The night's stretch ends where the curve turns back, at |T| = tau.
    const double tau = std::min(std::sqrt(1.0 / (rho * rho) - 4.0 / (Pi * Pi)), LevelLimit / rho);
    const double nightStart = 90.0 + 90.0 * tau;
    const double nightStartAt = 360.0 - nightStart - std::acos(rho * tau) / Rad;
    double from = std::min(dayEndAt, nightStartAt), to = std::max(dayEndAt, nightStartAt);
    // The widening below is at most half a turn over MaxBridgeSlope either way.
    if (a < from - 180.0 / MaxBridgeSlope) return failed;
    auto day = [&](double at) { return at == dayEndAt ? dayEnd : CurvePosition(at - 360.0, rho, dayEnd, 270.0); };
    auto night = [&](double at) {
      return at == nightStartAt ? nightStart : CurvePosition(at - 360.0, rho, 90.0, nightStart);
    };
    // Where the stretches end at nearly one hour angle some way apart in position, the bridge
    // widens to either side so that it falls no steeper than MaxBridgeSlope.
    const double widen = std::max(0.0, (day(from) - night(to)) / MaxBridgeSlope - (to - from)) / 2.0;
    if (widen > 0.0) {
      from = std::max(0.0, from - widen);
      to = std::min(180.0, to + widen);
    }
    if (a < from) return failed;
    if (a <= to) {
      const double p1 = day(from), p2 = night(to);
      setting = p1 + (p2 - p1) * (a - from) / (to - from);
    } else {
      if (rho < 1.0 && a > std::acos(-rho) / Rad) return failed;  // below the horizon: the root holds
      setting = night(a);
    }
  }
  return h >= 0.0 ? setting : 180.0 - setting;
}

// The Sun's diurnal position for the hour angle theta - alpha: the root of its equation
// (EclipticPointForMoment) wherever that root follows the Sun's curve, continuous and moving on
// through the day; elsewhere the bridges above.
double SunDiurnalPosition(double ramc, double alpha, double delta, double latitude) {
  const double r = std::tan(latitude * Rad) * std::tan(delta * Rad);
  if (std::fabs(r) > FoldLimit && std::isfinite(r)) {
    // A negative r is the positive one half a day and half a turn on: P(h, -r) = P(h - 180, r) + 180.
    const double H = ramc - alpha;
    const double bridged = r > 0.0 ? FoldBridge(Mod360(H + 180.0) - 180.0, r)
                                   : FoldBridge(Mod360(H) - 180.0, -r) + 180.0;
    if (!std::isnan(bridged)) return Mod360(bridged);
  }
  return DiurnalPosition(ramc, alpha, delta, latitude);
}

// The Sun's diurnal position at T and the hour angle it belongs to.
struct SunDiurnal {
  double position;   // 0..360, Undefined where the equation has no root
  double hourAngle;  // degrees, 0..360
};

SunDiurnal KeyPoint(double T, double latitude, double longitude, BodyPositionSource& bodies) {
  const double lambda = SunLongitude(T, bodies);
  const double ramc = 15.0 * LocalSiderealTime(T, longitude);
  double alpha = 0, delta = 0;
  EclipticToRaDec(lambda, 0.0, T, alpha, delta);
  return {SunDiurnalPosition(ramc, alpha, delta, latitude), Mod360(ramc - alpha)};
}

double KeyPointLongitude(double T, double latitude, double longitude, BodyPositionSource& bodies) {
  return KeyPoint(T, latitude, longitude, bodies).position;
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

// What key 2 keeps of its reference moment B: the diurnal position g there and the Sun's hour
// angle, with the position's offset from the one that the hour angle alone would give.
struct KeyPointReference {
  double birthT = 0;
  double g = 0;
  double hourAngle = 0;
  double offset = 0;  // from 270 - hourAngle to g, -180..180
};

// The position's offset from 270 minus the hour angle: within a quarter turn or so either way.
double PositionOffset(const SunDiurnal& p) { return AngleDifference(Mod360(270.0 - p.hourAngle), p.position); }

// The key quantity of key 2 at x for the solar arc l, each moment computed once per search
// (the search comes back to its points at once); NaN where it cannot be had. With it the
// quantity's lead over the arc counted in whole turns (`Ahead`): the hour angle's turns since
// the reference moment, each about a day, less the position's offset, against the solar arc's
// turns, each about a year. That lead grows steadily with x, and the progressed moment is where
// it passes 0; the arc is reached on other days too, by the turns before and after.
class KeyPointQuantity {
 public:
  KeyPointQuantity(const KeyPointReference& ref, double targetT, double l, double latitude, double longitude,
                   BodyPositionSource& bodies)
      : ref_(ref), l_(l), latitude_(latitude), longitude_(longitude), bodies_(bodies) {
    const double meanArc = 360.0 * (targetT - ref.birthT) / (OneDay * TropicalYear);
    arc_ = meanArc + AngleDifference(Mod360(meanArc), l);
  }
  double operator()(double x) { return Find(x).q; }
  double Ahead(double x) { return Find(x).ahead; }

 private:
  struct Known {
    double x = 0, q = 0, ahead = 0;
  };
  const Known& Find(double x) {
    const std::size_t kept = std::min(count_, known_.size());
    for (std::size_t k = 0; k < kept; ++k)
      if (known_[k].x == x) return known_[k];
    Known& v = known_[count_++ % known_.size()];
    v.x = x;
    const SunDiurnal p = KeyPoint(x, latitude_, longitude_, bodies_);
    if (IsUndefined(p.position)) {
      v.q = v.ahead = std::nan("");
      return v;
    }
    v.q = Mod360(ref_.g - p.position);
    const double meanTurns = 360.0 * (x - ref_.birthT) / OneDay;
    const double hourAngle = meanTurns + AngleDifference(Mod360(meanTurns), Mod360(p.hourAngle - ref_.hourAngle));
    const double lifted = hourAngle - PositionOffset(p) + ref_.offset;
    const double d = AngleDifference(l_, v.q);
    v.ahead = d + 360.0 * std::nearbyint((lifted - arc_ - d) / 360.0);
    return v;
  }

  const KeyPointReference& ref_;
  double l_, arc_ = 0, latitude_, longitude_;
  BodyPositionSource& bodies_;
  std::array<Known, 48> known_{};
  std::size_t count_ = 0;
};

constexpr double KeyGrid = OneDay / 96.0;  // 15 minutes
constexpr int KeyCells = 192;              // two days to either side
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

// The progressed moment of key 2: the moment at which the key quantity's lead over the solar arc
// passes 0, in the cell of a grid of 15 minutes from the first guess that holds it (found by
// steps doubling away from the first guess, then halving), and bisected there. The lead grows
// with the moment, so later target moments never get earlier progressed moments; where the
// quantity moves on through the day unevenly, the arc is also reached by other turns, nearer
// the first guess. NaN when the lead does not pass 0 within two days.
double ScanKeyPointTime(double firstGuess, double l, KeyPointQuantity& q) {
  const double failed = std::nan("");
  auto ahead = [&](int cell) { return q.Ahead(firstGuess + cell * KeyGrid); };
  int behind = 0, reached = 0;  // ahead(behind) < 0 <= ahead(reached)
  const double first = ahead(0);
  if (std::isnan(first)) return failed;
  const int direction = first < 0 ? 1 : -1;
  for (int step = 1;; step *= 2) {
    const int from = direction > 0 ? behind : reached;
    const int next = std::clamp(from + direction * step, -KeyCells, KeyCells);
    const double v = ahead(next);
    if (std::isnan(v)) return failed;
    if ((v < 0) == (direction > 0)) {
      if (next == from || std::abs(next) == KeyCells) return failed;
      (direction > 0 ? behind : reached) = next;
    } else {
      (direction > 0 ? reached : behind) = next;
      break;
    }
  }
  while (reached - behind > 1) {
    const int mid = behind + (reached - behind) / 2;
    const double v = ahead(mid);
    if (std::isnan(v)) return failed;
    (v < 0 ? behind : reached) = mid;
  }
  const double lo = firstGuess + behind * KeyGrid;
  const double qlo = q(lo);
  if (std::isnan(qlo)) return failed;
  return BisectKeyCell(lo, lo + KeyGrid, qlo, l, q);
}

// The quantity gains about a turn per day of progressed time.
constexpr double KeyRate = 360.0 / OneDay;  // degrees per century
constexpr double Second = OneDay / 86400.0;
// A correction this small ends the search: the secant slope is good to a small part of itself,
// so the crossing is then known to well under a microsecond. It is above the noise of the
// quantity's own root (about 1e-7 degree, 30 microseconds of progressed time).
constexpr double FollowSettled = 1e-4 * Second;
// The slope is measured over this much of progressed time: beyond the noise, within a cell.
constexpr double MinSlopeBase = 5e-3 * Second;
constexpr double MaxSlopeBase = KeyGrid;
constexpr int MaxFollowPasses = 8;
// The follower's slope stays within this factor of a turn per day either way.
constexpr double MaxFollowedRate = 64.0;

// The same search started from the last one, for a target moment after or near it: a secant
// on the key quantity follows the crossing from where the last search found it, with the slope
// measured there, so that a run usually computes the quantity once per sample. The crossings of
// one arc lie about a day apart, and the one sought is where the quantity's lead over the arc,
// counted in turns, is 0 (well within half a turn of it where the secant settles). NaN when the
// secant does not settle on it; the scan then decides.
double FollowKeyPointTime(double l, KeyedTimeSolver::KeyPointHint& hint, KeyPointQuantity& q) {
  const double failed = std::nan("");
  double x = hint.result + AngleDifference(hint.l, l) / hint.slope;
  for (int pass = 0; pass < MaxFollowPasses; ++pass) {
    const double qx = q(x);
    if (std::isnan(qx)) return failed;
    // A crossing of another turn of the arc is not the one sought.
    if (!(std::fabs(q.Ahead(x)) < 180.0)) return failed;
    if (hint.anchored) {
      const double base = x - hint.anchorX;
      if (std::fabs(base) > MaxSlopeBase) {
        hint.anchored = hint.measured = false;
      } else if (std::fabs(base) >= MinSlopeBase) {
        const double slope = AngleDifference(hint.anchorQ, qx) / base;
        // The quantity moves on unevenly through the day where the Sun's day or night is long
        // (down to a sixteenth of a turn per day through the day near the poles, tens of turns
        // per day across the bridges and around the lower culmination under the midnight
        // Sun), but far beyond that it is not moving on steadily here.
        if (!(slope > KeyRate / MaxFollowedRate && slope < KeyRate * MaxFollowedRate)) return failed;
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
    if (hint.measured && std::fabs(step) <= FollowSettled) return x;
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
    else if (key == 2) {
      const SunDiurnal p = KeyPoint(birthT, latitude, longitude, direct_);
      ref.g = p.position;
      ref.hourAngle = p.hourAngle;
      ref.offset = IsUndefined(p.position) ? 0.0 : PositionOffset(p);
    } else {
      ref.g = SiderealTimeKey(birthT, longitude);
    }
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
  // Key 2 takes the moment at which its quantity reaches the arc on the turn that the arc's own
  // turns give: the secant may settle a day off, and the crossing nearest the first guess may
  // belong to the turn before or after; either way the progressed moment would jump back and
  // forth between samples.
  if (key == 2) {
    const KeyPointReference keyRef{birthT, g, ref.hourAngle, ref.offset};
    KeyPointQuantity q(keyRef, targetT, l, latitude, longitude, progressed);
    KeyPointHint& hint = keyPointHints_[static_cast<std::size_t>(level)];
    double found = hint.valid ? FollowKeyPointTime(l, hint, q) : std::nan("");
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
