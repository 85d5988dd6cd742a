#include "viewer/supportchart.h"

#include <array>
#include <cmath>
#include <memory>

#include "core/chart.h"
#include "core/chartrecord.h"
#include "core/conv.h"
#include "core/interpolatedephemeris.h"
#include "core/objectpos.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "core/types.h"

namespace orva {

namespace {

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
    if (IsBetweenAngles(q0, target, q1)) {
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
  if (!IsBetweenAngles(qlo, target, qhi)) {
    // The widened ends lost the crossing (it sits at the very edge): interpolate in the bracket.
    const double r = AngularInterpolate(t, t - step, q(t), q(t - step), target);
    return r > start ? start : r;
  }
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    const double qm = q(static_cast<double>(mid) * Cell);
    if (IsUndefined(qm)) return std::nullopt;
    if (IsBetweenAngles(qm, target, qhi)) {
      lo = mid;
      qlo = qm;
    } else {
      hi = mid;
      qhi = qm;
    }
  }
  const double tlo = static_cast<double>(lo) * Cell;
  const double r = AngularInterpolate(tlo, tlo + Cell, qlo, qhi, target);
  // The crossing lies at or before start; a linear cell can place it a hair after.
  return r > start ? start : r;
}

ReturnFinder::ReturnFinder(AngleOfTime q, double target, double step, int maxSteps, AngleOfTime watch)
    : q_(std::move(q)), watch_(watch ? std::move(watch) : q_), target_(target), step_(step), maxSteps_(maxSteps) {}

std::optional<double> ReturnFinder::Search(double start) {
  ++searches_;
  valid_ = false;
  auto r = FindLastCrossing(q_, target_, start, step_, maxSteps_);
  if (!r) return r;
  const double qs = watch_(start);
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
  const double qs = watch_(start);
  if (IsUndefined(qs)) return Search(start);
  // A new return between the last checked moment and this start: search it properly.
  if (IsBetweenAngles(checkedQ_, target_, qs)) return Search(start);
  checkedTo_ = start;
  checkedQ_ = qs;
  return found_;
}

}  // namespace orva

namespace orva {

namespace {

// The single-object positions of a return quantity on one settings snapshot and one scratch
// chart: the computation of ObjectLongitudeAt and ObjectSiderealLongitudeAt, value for value.
class SnapshotQuantity {
 public:
  SnapshotQuantity(const SupportChartRow& row, double lon, double lat, std::shared_ptr<BodyPositionSource> bodies)
      : row_(row),
        bodies_(std::move(bodies)),
        settings_(CurrentSettings()),
        packedLon_(DecimalToSexagesimal(lon)),
        packedLat_(DecimalToSexagesimal(lat)),
        chart_(std::make_shared<ChartRecord>()) {}

  double operator()(double T) const {
    if (row_.object < 0) {
      const double moon = Position(1, T, false);
      const double sun = Position(0, T, false);
      if (IsUndefined(moon) || IsUndefined(sun)) return Undefined;
      return ModReal(360, moon - sun);
    }
    return Position(row_.object, T, row_.sidereal);
  }

 private:
  double Position(int object, double T, bool sidereal) const {
    ChartRecord& c = *chart_;
    c.Mask.fill(0);
    c.Mask[static_cast<std::size_t>(object)] = 1;
    c.T = T;
    c.Moment.DLongitude = packedLon_;
    c.Moment.DLatitude = packedLat_;
    c.Moment.DGreen = 0.0;
    // One body and no cusp: nothing reads the moment's date.
    const bool done = bodies_ ? ComputeChartObjects(c, T, *settings_, {}, *bodies_)
                              : ComputeChartObjects(c, T, *settings_, {});
    if (!done) return Undefined;
    return sidereal ? c.Sidereal[static_cast<std::size_t>(object)] : c.GeoLong[static_cast<std::size_t>(object)];
  }

  SupportChartRow row_;
  std::shared_ptr<BodyPositionSource> bodies_;  // used on one thread, like the scratch chart
  SettingsPtr settings_;
  double packedLon_, packedLat_;
  std::shared_ptr<ChartRecord> chart_;  // scratch; the finder that owns this runs on one thread
};

}  // namespace

struct SupportChartBuilder::Cache {
  std::unique_ptr<ReturnFinder> finder;
  double placeLon = 0, placeLat = 0;
  double target = 0;
  bool haveChart = false;
  double chartReturn = 0;
  ObjectMask chartMask{};
  ChartRecord chart;
};

SupportChartBuilder::SupportChartBuilder(int supportChart, int usesLocalChart,
                                         std::shared_ptr<BodyPositionSource> watch)
    : row_(FindSupportChartRow(supportChart)),
      usesLocal_(usesLocalChart),
      watch_(std::move(watch)),
      cache_(std::make_unique<Cache>()) {}

SupportChartBuilder::~SupportChartBuilder() = default;

std::int64_t SupportChartBuilder::Searches() const {
  return cache_->finder ? cache_->finder->Searches() : 0;
}

double SupportChartBuilder::Quantity(const SupportChartRow& row, double T, double lon, double lat) {
  if (row.object < 0) {
    const double moon = ObjectLongitudeAt(1, T, lon, lat);
    const double sun = ObjectLongitudeAt(0, T, lon, lat);
    if (IsUndefined(moon) || IsUndefined(sun)) return Undefined;
    return ModReal(360, moon - sun);
  }
  return row.sidereal ? ObjectSiderealLongitudeAt(row.object, T, lon, lat)
                      : ObjectLongitudeAt(row.object, T, lon, lat);
}

bool SupportChartBuilder::Build(const ChartRecord& natal, const MomentRecord& local, double t,
                                ChartRecord& support) {
  if (!row_) return true;
  const ChartRecord* chart = Build(natal, local, t);
  if (!chart) return false;
  support = *chart;
  return true;
}

const ChartRecord* SupportChartBuilder::Build(const ChartRecord& natal, const MomentRecord& local, double t) {
  if (!row_) return nullptr;
  Cache& c = *cache_;
  if (!c.finder) {
    // The place of the search: kinds 1 and 2 follow usesLocalChart (any value but 1 reads as
    // the natal place); kinds 3..9 always search at the natal place.
    const MomentRecord& place = (!row_->fine && usesLocal_ == 1) ? local : natal.Moment;
    c.placeLon = MomentLongitude(place);
    c.placeLat = MomentLatitude(place);
    if (row_->natalTarget) {
      c.target = natal.GeoLong[0];
    } else if (row_->newMoon) {
      c.target = 0.0;
    } else {
      c.target = Quantity(*row_, natal.T, MomentLongitude(natal.Moment), MomentLatitude(natal.Moment));
    }
    if (IsUndefined(c.target)) return nullptr;
    AngleOfTime watch;
    if (watch_) watch = SnapshotQuantity(*row_, c.placeLon, c.placeLat, watch_);
    c.finder = std::make_unique<ReturnFinder>(SnapshotQuantity(*row_, c.placeLon, c.placeLat, nullptr), c.target,
                                              row_->stepDays * OneDay, MaxReturnSteps, std::move(watch));
  }
  const auto r = c.finder->Find(t - OneDay / 2880.0);
  if (!r) return nullptr;
  lastReturn_ = *r;
  if (!c.haveChart || c.chartReturn != *r || c.chartMask != natal.Mask) {
    c.chart = natal;
    if (usesLocal_ == 1) {
      c.chart.Moment.DLatitude = local.DLatitude;
      c.chart.Moment.DLongitude = local.DLongitude;
      c.chart.Moment.DHeight = local.DHeight;
    }
    c.chart.T = *r;
    if (!CalcChart(c.chart, 1, *r)) return nullptr;
    c.haveChart = true;
    c.chartReturn = *r;
    c.chartMask = natal.Mask;
  }
  return &c.chart;
}

}  // namespace orva
