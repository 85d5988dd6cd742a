#pragma once
// The return search behind a technique's support chart: the last moment before a sample at
// which a quantity (the Sun's, the Moon's, a planet's longitude, the lunar phase) returns to
// its natal value, or the last new moon.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orva {

// One row of the support chart table, by SupportChart 1..9.
struct SupportChartRow {
  int kind;         // 1..9
  int object;       // 0 Sun, 1 Moon, 2, 3; -1 the lunar phase
  bool sidereal;    // sidereal longitude
  double stepDays;  // step of the walk
  bool newMoon;     // target 0 (kind 5)
  bool natalTarget; // kind 1: the natal chart's stored Sun longitude
  bool fine;        // kinds 3..9 search at the natal chart's own place
};
// The row of a SupportChart value, or nullptr for 0 and values above 9.
const SupportChartRow* FindSupportChartRow(int supportChart);

// An angle in degrees as a function of the moment (Julian centuries).
using AngleOfTime = std::function<double(double T)>;

// The walk goes back at most this many steps (more than ten synodic periods of every
// quantity of the table).
inline constexpr int MaxReturnSteps = 4000;

// The latest moment at or before start at which q passes target, in either direction. The
// walk goes back from start by step until a step brackets the target (both ends included),
// at most maxSteps steps; the crossing is then refined only inside that bracket, down to a
// whole second of the time scale, and interpolated there. Because the last cell is fixed by
// the crossing itself, every start after the same return finds the same moment to the bit.
// nullopt when no crossing is found within the bound or q gives an undefined value.
std::optional<double> FindLastCrossing(const AngleOfTime& q, double target, double start, double step,
                                       int maxSteps = MaxReturnSteps);

// FindLastCrossing for increasing starts that reuses the last return while no new crossing
// lies between it and the start: one evaluation of q per call instead of a search. The watch
// for a new crossing may use a cheaper form of the quantity (`watch`, the same angle from an
// interpolated ephemeris); the returns themselves are always searched on q.
class ReturnFinder {
 public:
  ReturnFinder(AngleOfTime q, double target, double step, int maxSteps = MaxReturnSteps,
               AngleOfTime watch = nullptr);
  std::optional<double> Find(double start);
  // Full searches made so far.
  std::int64_t Searches() const { return searches_; }

 private:
  std::optional<double> Search(double start);

  AngleOfTime q_;
  AngleOfTime watch_;  // q_ when none was given
  double target_;
  double step_;
  int maxSteps_;
  bool valid_ = false;
  double found_ = 0.0;     // the last return
  double checkedTo_ = 0.0; // no crossing lies in (found_, checkedTo_]
  double checkedQ_ = 0.0;  // watch(checkedTo_)
  std::int64_t searches_ = 0;
};

}  // namespace orva

namespace orva {

class BodyPositionSource;
struct ChartRecord;
struct MomentRecord;

// The support chart of one technique for its samples in time order (one per thread): the
// return is searched through the single-object positions, reused while it still holds, and
// the chart at it is computed again only when the return or the natal copy's mask changes.
class SupportChartBuilder {
 public:
  // supportChart 0 or above 9: no support chart (Build does nothing). The watch for a new
  // return takes its bodies from `watch` when given (the reader of an interpolated ephemeris
  // along the samples); the returns are searched on positions computed directly, so that they
  // are the same either way.
  SupportChartBuilder(int supportChart, int usesLocalChart, std::shared_ptr<BodyPositionSource> watch = nullptr);
  ~SupportChartBuilder();
  SupportChartBuilder(const SupportChartBuilder&) = delete;
  SupportChartBuilder& operator=(const SupportChartBuilder&) = delete;

  bool Active() const { return row_ != nullptr; }
  // support := the return chart for sample t: the natal copy moved to the last return at or
  // before 30 seconds before t (at the local coordinates when usesLocalChart is 1). False
  // when no return was found; support is then left as it was.
  bool Build(const ChartRecord& natalCopy, const MomentRecord& local, double t, ChartRecord& support);
  // The same without a copy: the return chart, held until the next call, or nullptr when no
  // return was found.
  const ChartRecord* Build(const ChartRecord& natalCopy, const MomentRecord& local, double t);
  // The last return found (Julian centuries).
  double LastReturn() const { return lastReturn_; }
  // Full return searches made so far.
  std::int64_t Searches() const;

  // The return quantity of a row at a place (decimal degrees) and moment, through the
  // single-object positions. The search itself computes the same values on the settings
  // taken when the builder was made, without taking them again at every moment.
  static double Quantity(const SupportChartRow& row, double T, double geoLongitude, double geoLatitude);

 private:
  struct Cache;
  const SupportChartRow* row_;
  int usesLocal_;
  std::shared_ptr<BodyPositionSource> watch_;
  std::unique_ptr<Cache> cache_;
  double lastReturn_ = 0.0;
};

}  // namespace orva
