#pragma once
// Sampling of the techniques over an even time grid, on all cores, feeding their lines.
//
// The samples of a technique are computed block by block: the samples of a block are spread
// over the threads (each thread keeps its own moved-chart computer, so a computer sees its
// samples in time order), then the lines of the technique take the block, spread over the
// threads as well. Only the series that some line reads are kept, and only for one block.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "viewer/lines.h"

namespace orva {

// The main window's time steps, by combo index.
inline constexpr int TimeStepCount = 12;
extern const std::array<const char*, TimeStepCount> TimeStepTexts;  // "10s" .. "7d"
inline constexpr int DefaultTimeStepIndex = 8;                      // "12h"
// Step of a combo index in Julian centuries; any other index gives 12 h.
double TimeStepT(int index);
// Combo index of a step text, or -1.
int TimeStepIndexOf(const std::string& text);

// The sampled span of a calculation: n samples from T1 to T2 (the end moment).
struct SamplingGrid {
  std::int64_t n = 0;
  double T1 = 0.0;
  double T2 = 0.0;
  double step = 0.0;
};

// n := whole steps between tMin and tMax, at least 10; T2 := tMin + (n - 1) steps. False, with
// a message saying what is wrong, when a moment is not a number or lies beyond the calendar
// (a million years either way), or when n samples could not be held (one line in orb all
// along keeps a deviation per sample). The span is checked before it is counted in samples.
bool MakeSamplingGrid(double tMin, double tMax, int stepIndex, SamplingGrid& grid,
                      std::string& error);
// Moment of sample i: T1 + (T2 - T1) i / (n - 1); T1 when n is 1.
double SampleMoment(double T1, double T2, std::int64_t n, std::int64_t i);

// What a technique's moved chart gives at one moment: longitudes of objects 0..39 and
// declinations of objects 0..9, Undefined where not computed.
struct MovedPositions {
  std::array<double, 40> longitude;
  std::array<double, 10> declination;
  void Clear();
};

// Computes a technique's moved positions. One instance serves one thread; it is called with
// increasing moments and may keep what it found (a return chart) for the next call.
class MovedChartComputer {
 public:
  virtual ~MovedChartComputer() = default;
  virtual void ComputeAt(double t, MovedPositions& out) = 0;
  // A run of samples in time order begins: a computer that starts a search from the sample
  // before drops it here, so that its values do not depend on the runs it took before.
  virtual void StartRun() {}
};
using MovedChartFactory = std::function<std::unique_ptr<MovedChartComputer>()>;

// The progress window of a calculation. Start, SetProgress and Stop come from the thread
// that called the calculation; Broken is read after every sample by the sampling threads and
// must be safe to call from any thread.
class CalculationProgress {
 public:
  virtual ~CalculationProgress() = default;
  virtual void Start(const std::string& caption, const std::string& text, bool showBreak) = 0;
  virtual void SetProgress(int percent) = 0;
  virtual void Stop() = 0;
  virtual bool Broken() const = 0;
};

struct SamplingOptions {
  int threads = 0;                // 0: every core
  std::int64_t blockSize = 2048;  // samples per thread in the two blocks held at a time, at
                                  // most (rounded up to whole pieces of up to 32 samples);
                                  // fewer on short runs, so that the gauge moves about a
                                  // hundred times per technique
  std::int64_t memoryBudget = 0;  // bytes the lines may hold; 0: a quarter of physical memory
  bool interpolate = true;        // bodies from an interpolated ephemeris where that pays
};

// The default memory budget of the lines: a quarter of the physical memory.
std::int64_t DefaultMemoryBudget();

// How a calculation ended. It converts to true only when it is complete.
struct CalculationResult {
  enum class End { Complete, Broken, OverBudget };
  End end = End::Complete;
  operator bool() const { return end == End::Complete; }  // NOLINT: used as a plain flag
};

// The message shown when a calculation stopped because its lines would pass the budget.
std::string OverBudgetMessage(std::int64_t budget);

// Samples one technique over the grid and feeds its lines. lo..hi is the technique's band of
// the progress gauge; heldBytes the memory that lines of earlier techniques already hold.
// Broken when the user broke the calculation off, OverBudget when the lines would pass the
// memory budget: the lines are then incomplete and must not be used.
CalculationResult SampleTechnique(const MovedChartFactory& factory, const SamplingGrid& grid,
                                  TechniqueLines& lines, CalculationProgress* progress, int lo,
                                  int hi, const SamplingOptions& options = {},
                                  std::int64_t heldBytes = 0);

// One technique in use: what makes its lines and how its moved chart is computed.
struct TechniqueJob {
  TechniqueLineSetup setup;
  MovedChartFactory factory;
};

// The calculation: every job in order is sampled and its lines appended to out (natal,
// mutual, ingress lines of the first technique, then of the next one ...). After a break, or
// when the lines would pass the memory budget, the technique broken off gives no lines and no
// further technique is sampled; the result says which.
CalculationResult CalculateHistory(const std::vector<TechniqueJob>& jobs, const NatalPoints& natal,
                      const SamplingGrid& grid, const AspectMeasure& measure,
                      CalculationProgress* progress, LineList& out,
                      const SamplingOptions& options = {});

}  // namespace orva

namespace orva {

class TScan;
class TScanList;
struct ChartRecord;
struct MomentRecord;

// What a technique's settings make of its lines: its mask, aspect set, options "p/n", "p/p"
// and "Sign", the orb of cell (0, 0) and whether it keeps declinations.
TechniqueLineSetup LineSetupOf(const TScan& scan);
// The natal chart's mask, longitudes and declinations.
NatalPoints NatalPointsOf(const ChartRecord& natal);

// The moved chart of a technique by its Kind, with its support chart; the natal copy is
// completed once for the whole sampling. One computer per thread.
// sampleSpacing: the time step of the samples (centuries). The bodies of the moved charts, of
// the return search and of the progression keys come from an interpolated ephemeris along the
// moments that the samples map to, where their spacing makes that pay; a spacing of 0 computes
// every position directly.
MovedChartFactory TechniqueFactory(const TScan& scan, const ChartRecord& natal, const MomentRecord& local,
                                   double sampleSpacing = 0.0);

// The main window's Calculate after its grid: every technique whose Use is set, in list
// order, sampled and turned into lines (appended to out). Not complete after a break or when
// the lines would pass the memory budget.
CalculationResult CalculateAll(const TScanList& scans, const ChartRecord& natal, const MomentRecord& local,
                  const SamplingGrid& grid, CalculationProgress* progress, LineList& out,
                  const SamplingOptions& options = {});

}  // namespace orva
