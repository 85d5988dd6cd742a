#include "viewer/sampling.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <functional>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>

#include "core/aspects.h"
#include "core/chart.h"
#include "core/chartrecord.h"
#include "core/conv.h"
#include "core/houses.h"
#include "core/interpolatedephemeris.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "core/types.h"
#include "viewer/progkeys.h"
#include "viewer/supportchart.h"
#include "viewer/techniques.h"

namespace orva {

const std::array<const char*, TimeStepCount> TimeStepTexts = {
    "10s", "30s", "1min", "4min", "10min", "30min", "1h", "6h", "12h", "1d", "3d", "7d"};

double TimeStepT(int index) {
  switch (index) {
    case 0: return OneDay * 10.0 / 86400.0;
    case 1: return OneDay * 30.0 / 86400.0;
    case 2: return OneDay / 1440.0;
    case 3: return OneDay * 4.0 / 1440.0;
    case 4: return OneDay * 10.0 / 1440.0;
    case 5: return OneDay * 30.0 / 1440.0;
    case 6: return OneDay / 24.0;
    case 7: return OneDay * 6.0 / 24.0;
    case 9: return OneDay;
    case 10: return OneDay * 3.0;
    case 11: return OneDay * 7.0;
    default: return OneDay * 12.0 / 24.0;
  }
}

int TimeStepIndexOf(const std::string& text) {
  for (int i = 0; i < TimeStepCount; ++i)
    if (text == TimeStepTexts[static_cast<std::size_t>(i)]) return i;
  return -1;
}

namespace {

std::string NumberText(double v, int decimals) {
  // Locale-free fixed-point text.
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("?");
}

double PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 4.0 * (1 << 30);
  return static_cast<double>(pages) * static_cast<double>(pageSize);
}

std::int64_t MaxSamples() {
  // A line that stays in orb keeps one deviation per sample: n of them must fit the budget.
  return DefaultMemoryBudget() / static_cast<std::int64_t>(sizeof(float));
}

// Moments beyond this many centuries from 1900 have no calendar date.
constexpr double CalendarLimit = 1.0e4;

}  // namespace

std::int64_t DefaultMemoryBudget() { return static_cast<std::int64_t>(PhysicalMemoryBytes() / 4.0); }

std::string OverBudgetMessage(std::int64_t budget) {
  return "The span is too long for the time step: its lines would need more than " +
         std::to_string(budget / (1024 * 1024)) +
         " MB of memory. The calculation was stopped; choose a shorter span or a longer step.";
}

bool MakeSamplingGrid(double tMin, double tMax, int stepIndex, SamplingGrid& grid,
                      std::string& error) {
  const double step = TimeStepT(stepIndex);
  const int index = (stepIndex >= 0 && stepIndex < TimeStepCount) ? stepIndex : DefaultTimeStepIndex;
  const std::string stepText = TimeStepTexts[static_cast<std::size_t>(index)];
  if (!std::isfinite(tMin) || !std::isfinite(tMax)) {
    error = "The time span is not valid; nothing was calculated.";
    return false;
  }
  if (std::fabs(tMin) > CalendarLimit || std::fabs(tMax) > CalendarLimit) {
    error = "The time span reaches beyond the calendar (a million years either way from 1900); "
            "nothing was calculated.";
    return false;
  }
  const double days = (tMax - tMin) / OneDay;
  const double q = std::trunc((tMax - tMin) / step);
  const std::int64_t limit = MaxSamples();
  if (q > static_cast<double>(limit)) {
    error = "A span of " + NumberText(days, 2) + " days at the step " + stepText + " needs " +
            NumberText(q, 0) + " samples per technique, more than this computer can hold (" +
            std::to_string(limit) + "); choose a shorter span or a longer step.";
    return false;
  }
  std::int64_t n = static_cast<std::int64_t>(q);
  if (n < 10) n = 10;
  grid.n = n;
  grid.step = step;
  grid.T1 = tMin;
  grid.T2 = tMin + static_cast<double>(n - 1) * step;
  return true;
}

double SampleMoment(double T1, double T2, std::int64_t n, std::int64_t i) {
  if (n <= 1) return T1;
  return T1 + (T2 - T1) * static_cast<double>(i) / static_cast<double>(n - 1);
}

void MovedPositions::Clear() {
  longitude.fill(Undefined);
  declination.fill(Undefined);
}

namespace {

int RoundPercent(double x) { return static_cast<int>(std::nearbyint(x)); }

int ThreadCount(const SamplingOptions& options) {
  if (options.threads > 0) return options.threads;
  const unsigned hc = std::thread::hardware_concurrency();
  return hc == 0 ? 1 : static_cast<int>(hc);
}

// Threads kept for the whole sampling of a technique: Run(count, fn) runs fn(k) for
// k = 0 .. count - 1, k = 0 on the calling thread, and returns when all are done. Starting
// threads for every block would cost more than a block of cheap samples. Between the phases
// of a block the threads wait a little actively before they sleep: a phase ends within
// microseconds of the next one's start.
class WorkerTeam {
 public:
  explicit WorkerTeam(int size) {
    workers_.reserve(static_cast<std::size_t>(std::max(0, size - 1)));
    for (int k = 1; k < size; ++k) workers_.emplace_back([this, k] { Work(k); });
  }
  ~WorkerTeam() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_.store(true, std::memory_order_relaxed);
      generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
  }
  WorkerTeam(const WorkerTeam&) = delete;
  WorkerTeam& operator=(const WorkerTeam&) = delete;

  template <class Fn>
  void Run(int count, Fn&& fn) {
    count = std::min(count, static_cast<int>(workers_.size()) + 1);
    if (count <= 1) {
      fn(0);
      return;
    }
    std::function<void(int)> job(std::ref(fn));
    job_ = &job;
    active_.store(count, std::memory_order_relaxed);
    pending_.store(count - 1, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    fn(0);
    for (int i = 0; i < SpinRounds && pending_.load(std::memory_order_acquire) != 0; ++i) Pause();
    if (pending_.load(std::memory_order_acquire) != 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, [this] { return pending_.load(std::memory_order_acquire) == 0; });
    }
    job_ = nullptr;
  }

 private:
  static constexpr int SpinRounds = 2000;
  static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  void Work(int k) {
    std::uint64_t seen = 0;
    for (;;) {
      std::uint64_t g = generation_.load(std::memory_order_acquire);
      for (int i = 0; g == seen && i < SpinRounds; ++i) {
        Pause();
        g = generation_.load(std::memory_order_acquire);
      }
      if (g == seen) {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return generation_.load(std::memory_order_acquire) != seen; });
        g = generation_.load(std::memory_order_acquire);
      }
      seen = g;
      if (stop_.load(std::memory_order_relaxed)) return;
      if (k >= active_.load(std::memory_order_relaxed)) continue;
      (*job_)(k);
      if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_one();
      }
    }
  }

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<int> active_{0}, pending_{0};
  std::atomic<bool> stop_{false};
};

}  // namespace

CalculationResult SampleTechnique(const MovedChartFactory& factory, const SamplingGrid& grid,
                                  TechniqueLines& lines, CalculationProgress* progress, int lo,
                                  int hi, const SamplingOptions& options, std::int64_t heldBytes) {
  using End = CalculationResult::End;
  const std::int64_t n = grid.n;
  if (n <= 0) return {};
  const SeriesNeeds needs = lines.Needs();
  const int threads =
      static_cast<int>(std::clamp<std::int64_t>(ThreadCount(options), 1, std::max<std::int64_t>(1, n)));
  // About a hundred blocks per technique, so that the gauge moves smoothly on short runs too.
  // Two blocks are held at a time (see below): each is at most half of blockSize per thread,
  // rounded up to whole pieces (see below).
  constexpr std::int64_t kGaugeSteps = 100;
  const std::int64_t perThread = std::clamp<std::int64_t>(
      (n + threads * kGaugeSteps - 1) / (threads * kGaugeSteps), 1, std::max<std::int64_t>(1, options.blockSize / 2));
  // Samples and lines are handed out in small pieces in increasing order, so that a thread
  // slowed down by the machine does not hold the others up; a computer still sees its moments
  // in time order. The pieces lie on a grid of their own size, which only the number of samples
  // sets, and each starts a run of the computer; so neither the threads nor which thread takes a
  // piece change a result. Short runs get shorter pieces, so that the blocks, whole pieces,
  // still move the gauge about a hundred times.
  const std::int64_t piece = std::clamp<std::int64_t>(n / (kGaugeSteps * 8), 1, 32);
  const std::int64_t blockSamples = (perThread * threads + piece - 1) / piece * piece;
  const std::int64_t budget = options.memoryBudget > 0 ? options.memoryBudget : DefaultMemoryBudget();

  std::vector<std::unique_ptr<MovedChartComputer>> computers;
  computers.reserve(static_cast<std::size_t>(threads));
  for (int k = 0; k < threads; ++k) computers.push_back(factory());
  WorkerTeam team(threads);

  // Two blocks: while the lines take one, the threads that have no line left sample the next.
  // A few lines within orb carry most of a block's line work, and they need not hold up the
  // sampling.
  SeriesBlock blocks[2];
  std::atomic<bool> broken{false};
  std::atomic<std::int64_t> nextSample{0};
  std::atomic<std::size_t> nextLine{0};
  const std::size_t lineCount = lines.LineCount();

  // Sizes the series of a block for the samples from `first` on. Every sample of the block
  // writes every series kept (a block broken off is not used).
  auto prepare = [&](SeriesBlock& block, std::int64_t first) {
    block.first = first;
    block.count = std::min(blockSamples, n - first);
    for (std::size_t o = 0; o < block.longitude.size(); ++o)
      block.longitude[o].resize(needs.longitude.test(o) ? static_cast<std::size_t>(block.count) : 0);
    for (std::size_t o = 0; o < block.declination.size(); ++o)
      block.declination[o].resize(needs.declination.test(o) ? static_cast<std::size_t>(block.count) : 0);
    nextSample.store(0);
  };
  auto sample = [&](SeriesBlock& block, int k) {
    MovedPositions pos;
    MovedChartComputer& computer = *computers[static_cast<std::size_t>(k)];
    const std::int64_t count = block.count;
    for (;;) {
      const std::int64_t from = nextSample.fetch_add(piece);
      if (from >= count) return;
      const std::int64_t to = std::min(count, from + piece);
      computer.StartRun();
      for (std::int64_t j = from; j < to; ++j) {
        if (broken.load(std::memory_order_relaxed)) return;
        pos.Clear();
        computer.ComputeAt(SampleMoment(grid.T1, grid.T2, n, block.first + j), pos);
        const auto idx = static_cast<std::size_t>(j);
        for (std::size_t o = 0; o < block.longitude.size(); ++o)
          if (!block.longitude[o].empty()) block.longitude[o][idx] = pos.longitude[o];
        for (std::size_t o = 0; o < block.declination.size(); ++o)
          if (!block.declination[o].empty()) block.declination[o][idx] = pos.declination[o];
        if (progress && progress->Broken()) {
          broken.store(true, std::memory_order_relaxed);
          return;
        }
      }
    }
  };
  // How far each object moves per sample lets the lines pass over what stays out of orb.
  auto measure = [&](SeriesBlock& block) {
    std::atomic<std::size_t> nextObject{0};
    team.Run(threads, [&](int) {
      for (std::size_t o; (o = nextObject.fetch_add(1)) < block.longitude.size();) block.MeasureStep(o);
    });
  };
  auto feed = [&](const SeriesBlock& block) {
    for (std::size_t li; (li = nextLine.fetch_add(1)) < lineCount;) lines.Feed(block, li, li + 1);
  };

  SeriesBlock* ready = &blocks[0];  // sampled, its lines not fed yet
  prepare(*ready, 0);
  team.Run(threads, [&](int k) { sample(*ready, k); });
  if (broken.load()) return {End::Broken};
  measure(*ready);
  for (;;) {
    const std::int64_t nextFirst = ready->first + ready->count;
    SeriesBlock* coming = ready == &blocks[0] ? &blocks[1] : &blocks[0];
    const bool more = nextFirst < n;
    if (more) prepare(*coming, nextFirst);
    nextLine.store(0);
    team.Run(threads, [&](int k) {
      feed(*ready);
      if (more) sample(*coming, k);
    });
    if (broken.load()) return {End::Broken};

    // The lines grow with every block: stop before they exhaust the machine.
    if (heldBytes + static_cast<std::int64_t>(lines.MemoryBytes()) > budget) return {End::OverBudget};

    if (progress) {
      const std::int64_t last = ready->first + ready->count - 1;
      const double share = n > 1 ? static_cast<double>(last) / static_cast<double>(n - 1) : 1.0;
      progress->SetProgress(lo + RoundPercent(share * (hi - lo)));
    }
    if (!more) break;
    measure(*coming);
    ready = coming;
  }
  return {};
}

CalculationResult CalculateHistory(const std::vector<TechniqueJob>& jobs, const NatalPoints& natal,
                                   const SamplingGrid& grid, const AspectMeasure& measure,
                                   CalculationProgress* progress, LineList& out,
                                   const SamplingOptions& options) {
  const int used = static_cast<int>(jobs.size());
  if (used == 0) return {};
  if (progress) progress->Start("", "Calculate ...", true);
  CalculationResult result;
  std::int64_t held = 0;
  for (const auto& line : out) held += static_cast<std::int64_t>(line->MemoryBytes());
  for (int k = 0; k < used; ++k) {
    const int lo = RoundPercent(100.0 * k / used);
    const int hi = RoundPercent(100.0 * (k + 1) / used);
    const TechniqueJob& job = jobs[static_cast<std::size_t>(k)];
    const std::size_t before = out.size();
    {
      TechniqueLines lines(job.setup, natal, grid.T1, grid.T2, grid.n, measure);
      result = SampleTechnique(job.factory, grid, lines, progress, lo, hi, options, held);
      if (!result) break;
      lines.Finish(out);
    }
    for (std::size_t i = before; i < out.size(); ++i) held += static_cast<std::int64_t>(out[i]->MemoryBytes());
  }
  if (progress) progress->Stop();
  return result;
}

}  // namespace orva

namespace orva {

namespace {

bool Uses(const ObjectMask& mask, int object) { return mask[static_cast<std::size_t>(object)] != 0; }

// The natal copy gets every object that the kind reads from it or from the support chart
// (which is computed from it); it does not depend on the sample, so it is done once. The copy
// keeps the completed mask: a return chart is computed from it with those objects as well.
ChartRecord CompletedNatalCopy(const ScanParams& params, const ObjectMask& mask, const ChartRecord& natal) {
  ChartRecord copy = natal;
  ObjectMask& m = copy.Mask;
  bool added = false;
  auto add = [&](int o) {
    if (o >= 0 && o < ObjectCount && m[static_cast<std::size_t>(o)] == 0) {
      m[static_cast<std::size_t>(o)] = 1;
      added = true;
    }
  };
  switch (params.Kind) {
    case skTimeConversion:
      // The cusp shift reads object CuspFromObj and the MC of the support chart.
      if (MaskNeedsHouses(mask) && params.CuspFromObj != -1) {
        add(params.CuspFromObj);
        add(27);
      }
      break;
    case skFixedRate:
      for (int o = 0; o < ObjectCount; ++o)
        if (Uses(mask, o)) add(o);
      break;
    case skPlanetArc:
      for (int o = 0; o < ObjectCount; ++o)
        if (Uses(mask, o)) add(o);
      add(params.PlanetsArc);
      break;
    case skMovingPoint:
      if (params.MPKind == 1) add(17 + params.MPBeginHouse);
      break;
    default: break;
  }
  if (added) CalcChart(copy, 1, Undefined);
  return copy;
}


bool IsKeyed(const ScanParams& params) {
  return params.TimeConv == &AnalyticProgressionTime || params.TimeConv == &AnalyticDirectionTime;
}

// How fast a technique's moved chart moves through time: converted time per real time (Kinds 0
// and 2), 0 for the kinds without a moved chart.
double MovedRate(const ScanParams& params) {
  if ((params.Kind != skTimeConversion && params.Kind != skPlanetArc) || !params.TimeConv) return 0.0;
  const MomentRecord none;
  double rate = 0.0;
  params.TimeConv(none, none, params.AdditionalI, 0.0, 0.0, params.AdditionalR, 1, rate);
  return std::isfinite(rate) ? std::fabs(rate) : 0.0;
}

// The segments of the interpolated ephemeris, shared by the computers of one sampling of a
// technique: made with the first computer, freed with the last.
class SharedEphemeris {
 public:
  std::shared_ptr<InterpolatedEphemeris> Get(const ApparentOptions& opt) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<InterpolatedEphemeris> e = current_.lock();
    if (!e) {
      e = std::make_shared<InterpolatedEphemeris>(opt);
      current_ = e;
    }
    return e;
  }

 private:
  std::mutex mutex_;
  std::weak_ptr<InterpolatedEphemeris> current_;
};

// The cusps and the points computed from them.
bool IsCuspObject(int o) { return (o >= 18 && o <= 29) || (o >= 35 && o <= 39); }

// Whether the formula names a cusp or a point computed from them.
bool FormulaNamesCusps(const std::string& formula) {
  const FormulaObjectSet named = FormulaObjects(formula);
  for (int o = 0; o < ObjectCount; ++o)
    if (named[static_cast<std::size_t>(o)] && IsCuspObject(o)) return true;
  return false;
}

// Whether a chart computed with this mask computes cusps (and so reads its moment's date):
// for a cusp of its own or for its formula point (formulaCusps: the formula names one).
bool ReadsCusps(const ObjectMask& mask, bool formulaCusps) {
  if (formulaCusps && mask[34] != 0) return true;
  for (int o = 0; o < ObjectCount; ++o)
    if (mask[static_cast<std::size_t>(o)] != 0 && IsCuspObject(o)) return true;
  return false;
}

// The return watch computes one body: its topocentric correction costs less than segments of
// every body at its place.
InterpolationPlan WatchPlan(double spacing) {
  InterpolationPlan plan = PlanForSpacing(spacing);
  plan.topocentricScale = NotInterpolated;
  return plan;
}

class TechniqueComputer : public MovedChartComputer {
 public:
  // natalCopy: the natal chart completed by CompletedNatalCopy. The bodies come from
  // `ephemeris` along the moved moments and the samples (`spacing` apart) where that pays.
  TechniqueComputer(const ScanParams& params, const ObjectMask& mask, const ChartRecord& natalCopy,
                    const MomentRecord& local, const std::shared_ptr<InterpolatedEphemeris>& ephemeris,
                    double spacing)
      : params_(params),
        mask_(mask),
        local_(local),
        settings_(CurrentSettings()),
        formula_(CurrentFormulaString()),
        formulaCusps_(FormulaNamesCusps(formula_)),
        movedBodies_(ephemeris, PlanForSpacing(spacing * MovedRate(params))),
        support_(params.SupportChart, params.SupportChartUsesLocalChart,
                 std::make_shared<EphemerisCursor>(ephemeris, WatchPlan(spacing))),
        keys_(IsKeyed(params) ? std::make_unique<KeyedTimeSolver>(ephemeris, spacing) : nullptr),
        natalCopy_(natalCopy) {}

  void StartRun() override {
    if (keys_) keys_->StartRun();
  }

  void ComputeAt(double t, MovedPositions& out) override {
    // Without a return chart the support chart is the natal copy itself.
    const ChartRecord* chart = &natalCopy_;
    if (support_.Active()) {
      chart = support_.Build(natalCopy_, local_, t);
      if (!chart) return;  // no return: all undefined
    }
    const ChartRecord& support = *chart;
    switch (params_.Kind) {
      case skTimeConversion: TimeConversion(support, t, out); break;
      case skFixedRate: FixedRate(support, t, out); break;
      case skPlanetArc: PlanetArc(support, t, out); break;
      case skMovingPoint: MovingPoint(support, t, out); break;
      default: break;
    }
  }

 private:
  // CalcChart mode 1 on the settings taken when the sampling started (no lock per sample). Only
  // the cusps read the moment's date and clock time: without them it is not rewritten.
  bool Compute(ChartRecord& chart, double siderealSwitch) {
    if (!std::isfinite(chart.T)) return false;
    if (ReadsCusps(chart.Mask, formulaCusps_)) CenturiesToMoment(chart.Moment, chart.T);
    return ComputeChartObjects(chart, siderealSwitch, *settings_,
                               chart.Mask[34] != 0 ? std::string_view(formula_) : std::string_view(),
                               movedBodies_);
  }

  // The technique's time conversion of sample t (mode 0); the keyed ones through the solver of
  // this computer.
  double ConvertedMoment(const ChartRecord& support, double t) {
    if (keys_) {
      const double lat = MomentLatitude(support.Moment), lon = MomentLongitude(support.Moment);
      return params_.TimeConv == &AnalyticDirectionTime
                 ? keys_->SolveTwice(params_.AdditionalI, support.T, t, lat, lon)
                 : keys_->Solve(params_.AdditionalI, support.T, t, lat, lon, lat, lon);
    }
    double rate = 0.0;
    return params_.TimeConv(support.Moment, local_, params_.AdditionalI, support.T, t, params_.AdditionalR, 0,
                            rate);
  }

  void TimeConversion(const ChartRecord& support, double t, MovedPositions& out) {
    ChartRecord& moved = moved_;
    ObjectMask movedMask = mask_;
    auto want = [&](int o) {
      if (o >= 0 && o < ObjectCount) movedMask[static_cast<std::size_t>(o)] = 1;
    };
    if (Uses(mask_, 35)) { want(18); want(1); }
    if (Uses(mask_, 36)) { want(4); want(6); want(18); }
    if (!params_.TimeConv) return;
    const double T = ConvertedMoment(support, t);
    const int c = params_.CuspFromObj;
    const bool houses = MaskNeedsHouses(mask_);
    if (houses) {
      if (c != -1) want(c);
      want(27);
    }
    moved.Moment = (params_.TransitCoordFrom == 1 && c == -1) ? local_ : support.Moment;
    moved.Mask = movedMask;
    moved.T = T;
    if (!Compute(moved, T)) return;
    out.longitude = moved.GeoLong;
    out.declination = moved.Decl;

    if (houses && c >= 0 && c < ObjectCount) {
      const double from = support.GeoLong[static_cast<std::size_t>(c)];
      const double to = moved.GeoLong[static_cast<std::size_t>(c)];
      const double mc = support.GeoLong[27];
      if (IsUndefined(from) || IsUndefined(to) || IsUndefined(mc) || IsUndefined(support.GeoLong[0])) {
        for (int o = 18; o <= 29; ++o) out.longitude[static_cast<std::size_t>(o)] = Undefined;
      } else {
        const double arc = AngleDifference(from, to);
        HouseCusps cusps{};
        CalcHouseCuspsFromMC(cusps, ModReal(360, mc + arc), support.GeoLong[0], support.T,
                             MomentLongitude(support.Moment), MomentLatitude(support.Moment),
                             FromMcHouseSystem(HouseSettingsOf(*settings_), support.Moment.DLatitude));
        for (int k = 0; k < 12; ++k) out.longitude[static_cast<std::size_t>(18 + k)] = cusps[static_cast<std::size_t>(k)];
      }
    }
    // The parts on the moved (and shifted) positions.
    auto& lon = out.longitude;
    auto part = [&](int a, int b) {
      const double v = lon[18], x = lon[static_cast<std::size_t>(a)], y = lon[static_cast<std::size_t>(b)];
      if (IsUndefined(v) || IsUndefined(x) || IsUndefined(y)) return Undefined;
      const int rule = settings_->FortuneNightFlag;
      bool day = true;
      if (rule == 1) {
        const int h = HouseOfLongitudeInArray(lon, lon[0], settings_->HouseMode);
        day = h >= 7 && h <= 12;
      } else if (rule != 0) {
        return -1.0;  // keep the moved chart's value
      }
      return ModReal(360, day ? v + x - y : v - x + y);
    };
    if (Uses(mask_, 35)) {
      const double p = part(1, 0);
      if (p != -1.0) lon[35] = p;
    }
    if (Uses(mask_, 36)) {
      const double p = part(4, 6);
      if (p != -1.0) lon[36] = p;
    }
  }

  double YearsArc(const ChartRecord& support, double t, double perYear) const {
    return (t - support.T) * perYear / (TropicalYear * OneDay);
  }

  void FixedRate(const ChartRecord& support, double t, MovedPositions& out) {
    if (params_.DegrPerYear == 0.0 && params_.SupportChart != 0) {
      // The technique is the return chart itself.
      out.longitude = support.GeoLong;
      out.declination = support.Decl;
      return;
    }
    const double arc = YearsArc(support, t, params_.DegrPerYear);
    if (params_.RefProection == 1 && (supportRaOf_ != &support || supportRaT_ != support.T)) {
      // The right ascensions of the support chart's points change with the support chart only.
      for (std::size_t k = 0; k < supportRa_.size(); ++k) supportRa_[k] = LongitudeToRAFixed(support.GeoLong[k]);
      supportRaOf_ = &support;
      supportRaT_ = support.T;
    }
    for (int i = 0; i < ObjectCount; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (!Uses(mask_, i) || IsUndefined(natalCopy_.GeoLong[k]) || IsUndefined(support.GeoLong[k])) continue;
      if (params_.RefProection == 0)
        out.longitude[k] = ModReal(360, support.GeoLong[k] + arc);
      else if (params_.RefProection == 1)
        out.longitude[k] = RAToLongitudeFixed(supportRa_[k] + arc);
    }
  }

  void PlanetArc(const ChartRecord& support, double t, MovedPositions& out) {
    const int p = params_.PlanetsArc;
    if (p < 0 || p >= ObjectCount || !params_.TimeConv) return;
    ChartRecord& moved = moved_;
    moved.Mask.fill(0);
    moved.Mask[static_cast<std::size_t>(p)] = 1;
    moved.T = ConvertedMoment(support, t);
    moved.Moment = natalCopy_.Moment;
    if (!Compute(moved, Undefined)) return;
    const double from = support.GeoLong[static_cast<std::size_t>(p)];
    const double to = moved.GeoLong[static_cast<std::size_t>(p)];
    if (IsUndefined(from) || IsUndefined(to)) return;
    const double arc = AngleDifference(from, to);
    for (int i = 0; i < ObjectCount; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (!Uses(mask_, i) || IsUndefined(natalCopy_.GeoLong[k]) || IsUndefined(support.GeoLong[k])) continue;
      out.longitude[k] = ModReal(360, support.GeoLong[k] + arc);
    }
  }

  void MovingPoint(const ChartRecord& support, double t, MovedPositions& out) {
    const double arc = YearsArc(support, t, params_.MPDegrPerYear);
    if (params_.MPKind == 0) {
      out.longitude[0] = ModReal(360, params_.MPBeginPoint + arc);
    } else if (params_.MPKind == 1) {
      out.longitude[0] = HouseDegreeToLongitude(support, ModReal(360, (params_.MPBeginHouse - 1) * 30.0 + arc));
    }
  }

  ScanParams params_;
  ObjectMask mask_;
  MomentRecord local_;
  SettingsPtr settings_;
  std::string formula_;
  bool formulaCusps_;  // the formula names a cusp (the formula point then reads the date)
  EphemerisCursor movedBodies_;
  SupportChartBuilder support_;
  std::unique_ptr<KeyedTimeSolver> keys_;
  ChartRecord natalCopy_;
  ChartRecord moved_;
  // Right ascensions of the support chart's points (equatorial directions), for the chart at
  // supportRaOf_ as it was at supportRaT_.
  std::array<double, ObjectCount> supportRa_{};
  const ChartRecord* supportRaOf_ = nullptr;
  double supportRaT_ = 0.0;
};

}  // namespace

TechniqueLineSetup LineSetupOf(const TScan& scan) {
  TechniqueLineSetup s;
  s.technique = &scan;
  for (int o = 0; o < ObjectCount; ++o)
    s.mask[static_cast<std::size_t>(o)] = static_cast<std::uint16_t>(scan.Maska[static_cast<std::size_t>(o)]);
  for (int j = 1; j <= AspectCount; ++j)
    if (scan.Aspects.Has(j)) s.aspects.push_back(j);
  s.natalLines = scan.Situation.Has(SituationNatal);
  s.mutualLines = scan.Situation.Has(SituationMoving);
  s.ingressLines = scan.Situation.Has(SituationSignIngress);
  s.orb = scan.ScanOrbTable[0][0];
  s.hasDeclinations = ScanHasExtraSeries(scan.Params);
  return s;
}

NatalPoints NatalPointsOf(const ChartRecord& natal) {
  NatalPoints p;
  for (int o = 0; o < ObjectCount; ++o)
    p.mask[static_cast<std::size_t>(o)] = static_cast<std::uint16_t>(natal.Mask[static_cast<std::size_t>(o)]);
  p.longitude = natal.GeoLong;
  p.declination = natal.Decl;
  return p;
}

MovedChartFactory TechniqueFactory(const TScan& scan, const ChartRecord& natal, const MomentRecord& local,
                                   double sampleSpacing) {
  // The natal copy is completed once here and shared by the computers of every thread, and so
  // are the segments of the interpolated ephemeris.
  auto copy = std::make_shared<const ChartRecord>(CompletedNatalCopy(scan.Params, scan.Maska, natal));
  auto shared = std::make_shared<SharedEphemeris>();
  return [params = scan.Params, mask = scan.Maska, copy, local, shared,
          sampleSpacing]() -> std::unique_ptr<MovedChartComputer> {
    return std::make_unique<TechniqueComputer>(params, mask, *copy, local,
                                               shared->Get(ApparentOptionsOf(*CurrentSettings())), sampleSpacing);
  };
}

CalculationResult CalculateAll(const TScanList& scans, const ChartRecord& natal, const MomentRecord& local,
                               const SamplingGrid& grid, CalculationProgress* progress, LineList& out,
                               const SamplingOptions& options) {
  std::vector<TechniqueJob> jobs;
  for (int i = 0; i < scans.Count(); ++i) {
    const TScan& scan = scans.Items(i);
    if (!scan.Use) continue;
    jobs.push_back(TechniqueJob{LineSetupOf(scan),
                                TechniqueFactory(scan, natal, local, options.interpolate ? grid.step : 0.0)});
  }
  const ProgramAspectMeasure measure;
  return CalculateHistory(jobs, NatalPointsOf(natal), grid, measure, progress, out, options);
}

}  // namespace orva
