#pragma once
// The apparent positions of the Sun, the Moon and the planets for a run of moments, computed
// directly for each moment or interpolated along the run.
//
// Interpolated positions come from short Chebyshev segments of ephemeris time, one grid per
// body with a length fitted to its motion: the series, the nutation and the light time are
// evaluated at the segment's nodes only, and every moment inside the segment takes the value
// of the polynomials. The topocentric positions at a place, which turn with the day, come from
// segments of Universal Time of their own. Within 1800..2100 the interpolated positions agree
// with the direct ones to about 0.00002" (distances to a few 1e-10 of themselves). The lunar
// node and apogee, the ephemeris time itself and everything a chart derives from its moment
// and place alone (sidereal time, angles, cusps) are still computed for every moment.
//
// An InterpolatedEphemeris holds the segments and may be shared by threads; each thread reads
// it through its own EphemerisCursor. A segment depends on nothing but its place on its grid
// and the options, so which thread builds one changes no value.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/spherical.h"

namespace orva {

// A moment and a place for the topocentric correction, with the correction's trigonometry
// taken once, when it is first needed.
struct TopocentricMoment {
  double T;
  double geoLatitude, geoLongitude;  // decimal degrees
  const TopocentricFrame& Frame() {
    if (!haveFrame) {
      frame = TopocentricFrameOf(geoLatitude, geoLongitude, T);
      haveFrame = true;
    }
    return frame;
  }
  TopocentricFrame frame{};
  bool haveFrame = false;
};

// Where a chart computation takes the bodies of its moment T (Universal Time centuries).
class BodyPositionSource {
 public:
  virtual ~BodyPositionSource() = default;
  // The options the positions are computed with.
  virtual const ApparentOptions& Options() const = 0;
  virtual void Sun(double T, SunApparent& out) = 0;
  virtual void Moon(double T, MoonApparent& out) = 0;
  // Object 2..9 with the Sun of the same moment as Sun() gave it; False for another object.
  virtual bool Planet(int object, double T, const LastSunPosition& sun, PlanetApparent& out) = 0;
  // The Sun's apparent longitude alone, 0..360: Sun()'s.
  virtual double SunLongitude(double T);
  // The topocentric longitude and latitude of body 0..9 (TopocentricCorrection) from its
  // geocentric longitude, latitude and distance as this source gave them for the moment and
  // the place of `at`.
  virtual void Topocentric(int body, TopocentricMoment& at, double lon, double lat, double distance,
                           double& topoLon, double& topoLat);
};

// Every position computed by the series for its own moment.
class DirectBodyPositions final : public BodyPositionSource {
 public:
  explicit DirectBodyPositions(const ApparentOptions& opt) : opt_(opt) {}
  const ApparentOptions& Options() const override { return opt_; }
  void Sun(double T, SunApparent& out) override { SunApparentPosition(T, opt_, out); }
  void Moon(double T, MoonApparent& out) override { MoonApparentPosition(T, opt_, out); }
  bool Planet(int object, double T, const LastSunPosition& sun, PlanetApparent& out) override {
    return PlanetApparentPosition(object, T, sun, opt_, out);
  }

 private:
  ApparentOptions opt_;
};

// Bodies of the interpolation, by chart object number: 0 Sun, 1 Moon, 2..9 Mercury .. Pluto.
inline constexpr int InterpolatedBodyCount = 10;

// The longest segments of one body: their length and the degree of their polynomials.
struct SegmentLayout {
  double days;  // length in days of ephemeris time
  int degree;
};
const SegmentLayout& SegmentLayoutOf(int body);

// A run of moments reads segments of a body's length / 2^scale: the shortest such segments
// that still hold this many moments of the run, or the body's longest ones when those hold
// fewer. Shorter segments fit their polynomials more closely, which matters where a run moves
// slowly (a progression, a direction); this many moments per segment keep the cost of
// building it near 1% of the run's.
inline constexpr double MomentsPerSegment = 4096.0;
inline constexpr int MaxSegmentScale = 24;
// A run whose moments give the body's longest segments fewer than this many moments per node
// is computed directly: there the series cost less than the segments.
inline constexpr double MinMomentsPerNode = 2.0;

// The topocentric positions of the bodies at a place, smooth in Universal Time with the turn
// of the day, come from segments of their own, all ten bodies in one: at most this long, with
// polynomials of this degree.
inline constexpr SegmentLayout TopocentricLayout = {0.25, 10};

// How each body is read along a run: the scale of its segments of positions and of its
// topocentric segments, or NotInterpolated.
inline constexpr int NotInterpolated = -1;
struct InterpolationPlan {
  std::array<int, InterpolatedBodyCount> scale;
  int topocentricScale;  // only where every body interpolates
};
// The plan of a run of moments `spacing` centuries apart (ephemeris or Universal Time alike);
// a spacing of 0 or below, or not a number, computes every body directly.
InterpolationPlan PlanForSpacing(double spacing);
// Whether the body is interpolated at that spacing at all.
bool InterpolationPays(int body, double spacing);

class InterpolatedEphemeris {
 public:
  // Up to this many segments are kept per body; past it the body's segments are dropped and
  // built again as needed (the same values). A run reads a few segments per body at a time.
  static constexpr std::size_t MaxSegmentsPerBody = 64;

  explicit InterpolatedEphemeris(const ApparentOptions& opt);
  InterpolatedEphemeris(const InterpolatedEphemeris&) = delete;
  InterpolatedEphemeris& operator=(const InterpolatedEphemeris&) = delete;

  const ApparentOptions& Options() const { return opt_; }

  // Whether the body at ephemeris time TE can be interpolated at all: a finite moment, and
  // Uranus and Neptune only from 1600 on (before it the classical theory takes over).
  static bool Interpolable(int body, double TE);

  // One segment: [start, start + length) in ephemeris time, coefficients by degree, the
  // quantities of a degree side by side.
  static constexpr int MaxDegree = 16;
  static constexpr int MaxQuantities = 2 * InterpolatedBodyCount;
  struct Segment {
    std::int64_t index = 0;  // place on the grid of its scale
    int scale = 0;
    int plan = 0;   // topocentric segments: the number of the positions' plan they are made from
    int place = 0;  // and of their place
    double start = 0.0;
    double length = 0.0;
    double mid = 0.0;
    double halfInverse = 0.0;  // 2 / length
    int degree = 0;
    int quantities = 0;
    std::vector<double> c;  // (degree + 1) x quantities
    // The quantities at TE (inside the segment or just at its edge).
    void Evaluate(double TE, double* values) const;
    // Quantity q alone.
    double EvaluateOne(double TE, int q) const;
  };
  using SegmentPtr = std::shared_ptr<const Segment>;

  // The segment of the body on the grid of `scale` that holds TE, built when it is not there
  // yet (or waited for while another reader builds it).
  SegmentPtr SegmentAt(int body, int scale, double TE);
  // The segment of the body at `index` of the grid of `scale` built now unless it is there or
  // being built: a reader builds the segment its run comes to next while the others go on.
  void BuildAhead(int body, int scale, std::int64_t index);
  // Length (centuries) and place of the segment that holds TE.
  static double SegmentLength(int body, int scale);
  static std::int64_t SegmentIndex(double TE, double length);
  // Segments built so far (all bodies), for tests and benchmarks.
  std::int64_t SegmentsBuilt() const;

  // Topocentric segments: the topocentric longitude and latitude of every body (quantities 2b
  // and 2b + 1) at a place, on the grid of Universal Time of `scale` (TopocentricLayout), from
  // the bodies' positions read by a plan. Places and plans are numbered as they come.
  static constexpr int MaxPlaces = 4;
  static constexpr int MaxPlans = 8;
  // The number of the place (decimal degrees) and of the plan, or -1 when the store keeps as
  // many others.
  int PlaceNumber(double geoLatitude, double geoLongitude);
  int PlanNumber(const std::array<int, InterpolatedBodyCount>& scales);
  SegmentPtr TopocentricSegmentAt(int place, int plan, int scale, double T);
  void BuildTopocentricAhead(int place, int plan, int scale, std::int64_t index);
  static double TopocentricLength(int scale);

 private:
  struct Key {
    std::int64_t index;
    int scale, plan, place;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      std::uint64_t h = static_cast<std::uint64_t>(k.index) * 0x9E3779B97F4A7C15ULL;
      h ^= static_cast<std::uint64_t>(k.scale * 4099 + k.plan * 131 + k.place) + (h >> 29);
      return static_cast<std::size_t>(h);
    }
  };
  struct Store {
    mutable std::mutex mutex;
    std::condition_variable stored;  // a segment that was being built is there
    std::unordered_map<Key, SegmentPtr, KeyHash> segments;
    std::vector<Key> building;  // being built, outside the lock
    std::int64_t built = 0;
  };
  SegmentPtr Build(int body, int scale, std::int64_t index) const;
  SegmentPtr BuildTopocentric(int place, int plan, int scale, std::int64_t index);
  // The segment of the key in the store, built by `build` when it is not there; while another
  // reader builds it, waited for, or with `wait` False nullptr at once.
  template <class BuildFn>
  static SegmentPtr Find(Store& store, const Key& key, bool wait, BuildFn&& build);

  ApparentOptions opt_;
  std::array<Store, InterpolatedBodyCount> stores_;
  Store topocentricStore_;
  std::mutex namesMutex_;  // places and plans
  std::array<std::array<double, 2>, MaxPlaces> places_{};
  int placeCount_ = 0;
  std::array<std::array<int, InterpolatedBodyCount>, MaxPlans> plans_{};
  int planCount_ = 0;
};

// One thread's reader of an interpolated ephemeris, and a position source of its own: each
// body is read as the plan says (while Interpolable), the others come from the series
// directly. Keeps the last few segments of each body in hand, so that a moment in one of them
// costs no lock (a solver's iteration visits a few moments per sample, each moving on with the
// samples).
class EphemerisCursor final : public BodyPositionSource {
 public:
  EphemerisCursor(std::shared_ptr<InterpolatedEphemeris> ephemeris, const InterpolationPlan& plan);

  const ApparentOptions& Options() const override { return ephemeris_->Options(); }
  void Sun(double T, SunApparent& out) override;
  void Moon(double T, MoonApparent& out) override;
  bool Planet(int object, double T, const LastSunPosition& sun, PlanetApparent& out) override;

  double SunLongitude(double T) override;
  void Topocentric(int body, TopocentricMoment& at, double lon, double lat, double distance, double& topoLon,
                   double& topoLat) override;

 private:
  double EphemerisTime(double T);
  // The segment of the body that holds TE, or nullptr when it is computed directly.
  const InterpolatedEphemeris::Segment* SegmentFor(int body, double TE);
  // Whether the topocentric positions at the place of `at` come from segments; if so, they are
  // in topocentric_ for at.T.
  bool TopocentricValues(TopocentricMoment& at);
  // The quantities of the body at TE, or False when it is computed directly.
  bool Values(int body, double TE, double* values);

  std::shared_ptr<InterpolatedEphemeris> ephemeris_;
  InterpolationPlan plan_;
  std::array<double, InterpolatedBodyCount> length_{};  // of each body's segments in the plan
  double topocentricLength_ = 0.0;
  static constexpr std::size_t SegmentsInHand = 8;
  struct InHand {
    std::array<InterpolatedEphemeris::SegmentPtr, SegmentsInHand> segments;
    // Per segment the moment last read in it, and whether the segment that the run reaches
    // next has been asked for.
    std::array<double, SegmentsInHand> lastRead{};
    std::array<bool, SegmentsInHand> askedAhead{};
    std::size_t next = 0;  // the slot to fill next
    std::size_t last = 0;  // the slot read last
  };
  // Asks the store to build the segment after (or before) the one read at `at` in slot `slot`
  // of `hand`, once the run has passed the middle of this one going that way.
  template <class AheadFn>
  static void BuildAheadOnce(InHand& hand, const InterpolatedEphemeris::Segment& seg, double at, AheadFn&& ahead);
  std::array<InHand, InterpolatedBodyCount> inHand_;
  InHand topocentricInHand_;
  double lastT_ = Undefined;
  double lastTE_ = Undefined;
  double placeLatitude_ = Undefined, placeLongitude_ = Undefined;  // the place last asked for
  int place_ = -1;                                                 // and its number
  int planNumber_ = -2;                                            // -2: not asked for yet
  double topocentricT_ = Undefined;                                // the moment of topocentric_
  std::array<double, 2 * InterpolatedBodyCount> topocentric_{};
};

}  // namespace orva
