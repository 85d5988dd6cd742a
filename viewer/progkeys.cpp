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

double SolarKeyQuantity(double longitude, double x, double mcAtBirth, double sunAtBirth,
                        BodyPositionSource& bodies) {
  // Every right ascension at x takes the true obliquity of x.
  const double ce = CosDeg(TrueObliquity(x));
  const double mc = MidheavenAtFromCos(x, longitude, ce);
  return Mod360(EclipticPointRAFromCos(mc, ce) - EclipticPointRAFromCos(SunLongitude(x, bodies), ce) -
                EclipticPointRAFromCos(mcAtBirth, ce) + EclipticPointRAFromCos(sunAtBirth, ce));
}

}  // namespace

double KeyPointLongitude(double T, double latitude, double longitude) {
  DirectBodyPositions direct(CurrentOptions());
  return KeyPointLongitude(T, latitude, longitude, direct);
}

double SolarKeyQuantity(double longitude, double x, double mcAtBirth, double sunAtBirth) {
  DirectBodyPositions direct(CurrentOptions());
  return SolarKeyQuantity(longitude, x, mcAtBirth, sunAtBirth, direct);
}

namespace {

// The progressed moment of key 2: the moment nearest the first guess at which the key quantity,
// moving on through the day, reaches the solar arc l, found on a grid of 15 minutes to either
// side and bisected. Under the midnight Sun and in the polar night the quantity moves on by half
// a turn at once, and an arc that falls into that step is reached at the step itself; so the
// progressed moment never jumps from one target moment to the next. NaN when no cell within a
// day reaches the arc.
// The key quantity of key 2 at x, each moment computed once per search (neighbouring cells
// share their ends, the search and the check share points); NaN where it cannot be had.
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

// The bisection of a cell [lo, hi] that reaches l, qlo = q(lo). Where the crossing near is
// known (not NaN), a midpoint farther than `margin` from it is decided by it, as the quantity
// there would decide it; only the midpoints near the crossing are computed.
double BisectKeyCell(double lo, double hi, double qlo, double l, double near, double margin,
                     KeyPointQuantity& q) {
  bool haveQlo = !std::isnan(qlo);
  for (int pass = 0; pass < KeyBisections; ++pass) {
    const double m = 0.5 * (lo + hi);
    if (!std::isnan(near) && m < near - margin) {
      lo = m;
      haveQlo = false;
      continue;
    }
    if (!std::isnan(near) && m > near + margin) {
      hi = m;
      continue;
    }
    if (!haveQlo) {
      qlo = q(lo);
      haveQlo = true;
      if (std::isnan(qlo)) return std::nan("");
    }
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
      return BisectKeyCell(lo, hi, qlo, l, std::nan(""), 0.0, q);
    }
  }
  return std::nan("");
}

// The same search started from the last one, for a target moment close after it: the crossing
// is followed from where the last search found it, its cell is the one the scan would take when
// no cell before it in the scan's order reaches the arc (the quantity moves on steadily, so
// over the cells before it that is one test), and only the bisection's midpoints near the
// crossing are computed. NaN when any of this does not hold; the scan then decides.
double FollowKeyPointTime(double firstGuess, double l, const KeyedTimeSolver::KeyPointHint& hint,
                          KeyPointQuantity& q) {
  const double failed = std::nan("");
  // The quantity gains a turn per day; the crossing sought moves with the first guess and the arc.
  constexpr double Rate = 360.0 / OneDay;
  // Beyond the noise of the quantity (about 1e-7 degree, 30 microseconds) and the secant's
  // last step.
  constexpr double Margin = 1.5e-9 * OneDay;
  double xa = hint.result + (firstGuess - hint.firstGuess) + AngleDifference(hint.l, l) / Rate;
  double xb = xa + OneDay / 86400.0;
  double qa = q(xa), qb = q(xb);
  if (std::isnan(qa) || std::isnan(qb)) return failed;
  double da = AngleDifference(l, qa), db = AngleDifference(l, qb);
  // The secant settles to the noise of the quantity: a step below a fifth of the margin.
  double x = xb;
  for (int pass = 0;; ++pass) {
    if (pass == 8 || db == da) return failed;
    x = xb - db * (xb - xa) / (db - da);
    if (!std::isfinite(x) || std::fabs(x - xb) > KeyGrid) return failed;
    if (std::fabs(x - xb) < 0.2 * Margin) break;
    xa = xb;
    da = db;
    xb = x;
    qb = q(xb);
    if (std::isnan(qb)) return failed;
    db = AngleDifference(l, qb);
  }
  // The crossing's cell in the scan's order: side +1 holds (fg + i G, fg + (i + 1) G], side -1
  // holds (fg - (i + 1) G, fg - i G].
  const int side = x > firstGuess ? 1 : -1;
  const double cells = std::floor(std::fabs(x - firstGuess) / KeyGrid);
  if (!(cells >= 0.0 && cells < KeyCells)) return failed;
  const int i = static_cast<int>(cells);
  const double lo = firstGuess + (side > 0 ? i : -i - 1) * KeyGrid;
  const double hi = lo + KeyGrid;
  if (!(x > lo && x <= hi)) return failed;
  // The cells the scan tries first cover [fg - i G, fg + i G], and (i, +1) as well before a
  // cell on side -1: none of them may reach the arc, which for a quantity moving on steadily
  // over less than half a turn is one test on their ends.
  const double before = firstGuess + (-i) * KeyGrid;
  const double after = side > 0 ? lo : (firstGuess + i * KeyGrid) + KeyGrid;
  if (after > before) {
    const double qBefore = q(before), qAfter = q(after);
    if (std::isnan(qBefore) || std::isnan(qAfter)) return failed;
    if (!(Mod360(qAfter - qBefore) < 180.0) || Reaches(l, qBefore, qAfter)) return failed;
  }
  // The bisection computes q(lo) itself where it first needs it.
  return BisectKeyCell(lo, hi, std::nan(""), l, x, Margin, q);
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
  }
  const double g = ref.g;
  if (!std::isfinite(g) || IsUndefined(g)) return linear;

  const double sunB = ref.sunB;
  const double l = Mod360(SunLongitude(targetT, target) - sunB);
  const double firstGuess = key == 3 ? birthT + (targetT - birthT) / 366.2422 : linear;
  // Key 2 takes the moment nearest the first guess at which its quantity reaches the arc: the
  // secant may settle a day off, and then the progressed moment would jump between samples.
  if (key == 2) {
    KeyPointQuantity q(g, latitude, longitude, progressed);
    KeyPointHint& hint = keyPointHints_[static_cast<std::size_t>(level)];
    double bracketed = hint.valid ? FollowKeyPointTime(firstGuess, l, hint, q) : std::nan("");
    if (std::isnan(bracketed)) bracketed = ScanKeyPointTime(firstGuess, l, q);
    hint.valid = !std::isnan(bracketed);
    hint.firstGuess = firstGuess;
    hint.l = l;
    hint.result = bracketed;
    return std::isnan(bracketed) ? linear : bracketed;
  }
  // The secant iteration; NaN when it does not settle within a day of the first guess.
  const double secant = [&] {
    const double failed = std::nan("");
    double x = firstGuess;
    double k = 0.002777 * OneDay;
    double dPrev = 0, s = 0;
    for (int i = 0; i < MaxKeyPasses; ++i) {
      double q;
      if (key == 1) q = SolarKeyQuantity(longitude, x, g, sunB, progressed);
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
