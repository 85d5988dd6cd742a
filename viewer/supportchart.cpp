#include "viewer/supportchart.h"

#include <array>
#include <cmath>

#include "core/types.h"

namespace orva {

namespace {

double Reduce360(double x) {
  double r = std::fmod(x, 360.0);
  if (r < 0) r += 360.0;
  if (r >= 360.0) r -= 360.0;
  return r;
}
double Turn(double from, double to) {
  const double r = Reduce360(to - from);
  return r <= 180.0 ? r : r - 360.0;
}
bool Between(double a, double x, double b) {
  double lo = a, hi = b;
  if (!(Reduce360(b - a) <= 180.0)) {
    lo = b;
    hi = a;
  }
  return Reduce360(hi - lo) >= Reduce360(x - lo);
}

// The refinement grid: whole seconds of the time scale.
constexpr double Cell = OneDay / 86400.0;

const std::array<SupportChartRow, 9> kRows = {{
    {1, 0, false, 30.0, false, true, false},
    {2, 0, true, 30.0, false, false, false},
    {3, 1, false, 2.0, false, false, true},
    {4, -1, false, 2.0, false, false, true},
    {5, -1, false, 2.0, true, false, true},
    {6, 2, false, 2.0, false, false, true},
    {7, 2, true, 2.0, false, false, true},
    {8, 3, false, 2.0, false, false, true},
    {9, 3, true, 2.0, false, false, true},
}};

}  // namespace

const SupportChartRow* FindSupportChartRow(int supportChart) {
  if (supportChart < 1 || supportChart > 9) return nullptr;
  return &kRows[static_cast<std::size_t>(supportChart - 1)];
}

std::optional<double> FindLastCrossing(const AngleOfTime& q, double target, double start, double step,
                                       int maxSteps) {
  if (!(step > 0.0) || !std::isfinite(start)) return std::nullopt;
  double t = start;
  double q1 = q(t);
  if (IsUndefined(q1)) return std::nullopt;
  bool bracketed = false;
  for (int k = 0; k < maxSteps; ++k) {
    const double q0 = q(t - step);
    if (IsUndefined(q0)) return std::nullopt;
    if (Between(q0, target, q1)) {
      bracketed = true;
      break;
    }
    t -= step;
    q1 = q0;
  }
  if (!bracketed) return std::nullopt;

  // Refine on the whole-second grid that covers the bracket [t - step, t], keeping the later
  // half whenever it holds the crossing, down to one cell.
  std::int64_t lo = static_cast<std::int64_t>(std::floor((t - step) / Cell));
  std::int64_t hi = static_cast<std::int64_t>(std::ceil(t / Cell));
  if (hi <= lo) hi = lo + 1;
  double qlo = q(static_cast<double>(lo) * Cell);
  double qhi = q(static_cast<double>(hi) * Cell);
  if (IsUndefined(qlo) || IsUndefined(qhi)) return std::nullopt;
  if (!Between(qlo, target, qhi)) {
    // The widened ends lost the crossing (it sits at the very edge): interpolate in the bracket.
    const double qa = q(t - step), qb = q(t);
    const double span = Turn(qb, qa);
    double r = span == 0.0 ? t : t - step * Turn(qb, target) / span;
    return r > start ? start : r;
  }
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    const double qm = q(static_cast<double>(mid) * Cell);
    if (IsUndefined(qm)) return std::nullopt;
    if (Between(qm, target, qhi)) {
      lo = mid;
      qlo = qm;
    } else {
      hi = mid;
      qhi = qm;
    }
  }
  const double span = Turn(qlo, qhi);
  const double tlo = static_cast<double>(lo) * Cell;
  double r = span == 0.0 ? tlo : tlo + Cell * Turn(qlo, target) / span;
  // The crossing lies at or before start; a linear cell can place it a hair after.
  return r > start ? start : r;
}

ReturnFinder::ReturnFinder(AngleOfTime q, double target, double step, int maxSteps)
    : q_(std::move(q)), target_(target), step_(step), maxSteps_(maxSteps) {}

std::optional<double> ReturnFinder::Search(double start) {
  ++searches_;
  valid_ = false;
  auto r = FindLastCrossing(q_, target_, start, step_, maxSteps_);
  if (!r) return r;
  const double qs = q_(start);
  if (IsUndefined(qs)) return r;
  valid_ = true;
  found_ = *r;
  checkedTo_ = start;
  checkedQ_ = qs;
  return r;
}

std::optional<double> ReturnFinder::Find(double start) {
  if (!valid_ || start < found_) return Search(start);
  if (start <= checkedTo_) return found_;
  if (start - checkedTo_ > step_) return Search(start);
  const double qs = q_(start);
  if (IsUndefined(qs)) return Search(start);
  // A new return between the last checked moment and this start: search it properly.
  if (Between(checkedQ_, target_, qs)) return Search(start);
  checkedTo_ = start;
  checkedQ_ = qs;
  return found_;
}

}  // namespace orva
