// Chebyshev segments of the apparent positions along ephemeris time, and the readers that
// take positions from them.

#include "core/interpolatedephemeris.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/timescale.h"

namespace orva {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Every grid starts at the moment from which the series of Uranus and Neptune hold (1600), so
// that no segment straddles it.
constexpr double GridOrigin = OuterTheoryBefore;
// Moments beyond this many centuries from 1900 are computed directly.
constexpr double GridReach = 1.0e4;

// The quantities of a body, in the order of its segments; the angles among them are unwrapped
// along a segment and reduced to 0..360 when read.
enum SunQuantity { sqGeometric, sqHelioLat, sqLon, sqLat, sqRa, sqDec, sqDistance, SunQuantities };
// The last enumerator of each list is the number of quantities: 7 for the Sun, 5 for the Moon and
// 8 for a planet. It sizes the arrays and selects the unrolled sums in Evaluate, so a new quantity
// must go before it.
enum MoonQuantity { mqLon, mqLat, mqDistance, mqRa, mqDec, MoonQuantities };
enum PlanetQuantity {
  pqHelioLon, pqHelioLat, pqHelioDistance, pqLon, pqLat, pqDistance, pqRa, pqDec, PlanetQuantities
};

int QuantitiesOf(int body) {
  if (body == 0) return SunQuantities;
  return body == 1 ? static_cast<int>(MoonQuantities) : static_cast<int>(PlanetQuantities);
}

// Longitudes and right ascensions pass through 360 and need unwrapping before a polynomial can
// follow them. Latitudes, declinations and distances have no such jump and are fitted as they are.
bool IsAngle(int body, int q) {
  if (body == 0) return q == sqGeometric || q == sqLon || q == sqRa;
  if (body == 1) return q == mqLon || q == mqRa;
  return q == pqHelioLon || q == pqLon || q == pqRa;
}

double Reduce360(double x) { return ModReal(360, x); }

// The fields of each body's position in the order of its quantities: what the series give at
// the nodes and what a reader gets back from the polynomials.
constexpr std::array<double SunApparent::*, SunQuantities> SunFields = {
    &SunApparent::GeometricLongitude, &SunApparent::HelioLatitude, &SunApparent::Longitude, &SunApparent::Latitude,
    &SunApparent::RightAscension,     &SunApparent::Declination,   &SunApparent::Distance};
// The entries must stand in the order of the enumerators. All are members of type double, so two
// swapped entries would still compile and quietly exchange two quantities.
constexpr std::array<double MoonApparent::*, MoonQuantities> MoonFields = {
    &MoonApparent::Longitude, &MoonApparent::Latitude, &MoonApparent::Distance, &MoonApparent::RightAscension,
    &MoonApparent::Declination};
constexpr std::array<double PlanetApparent::*, PlanetQuantities> PlanetFields = {
    &PlanetApparent::HelioLongitude, &PlanetApparent::HelioLatitude, &PlanetApparent::HelioDistance,
    &PlanetApparent::Longitude,      &PlanetApparent::Latitude,      &PlanetApparent::Distance,
    &PlanetApparent::RightAscension, &PlanetApparent::Declination};

template <class Position, std::size_t N>
void ValuesOf(const Position& p, const std::array<double Position::*, N>& fields, double* v) {
  for (std::size_t q = 0; q < N; ++q) v[q] = p.*fields[q];
}

// The fields from the quantities of the body, the angles reduced to 0..360.
template <class Position, std::size_t N>
void FieldsOf(const double* v, int body, const std::array<double Position::*, N>& fields, Position& p) {
  // Only the listed fields are written; anything else in the position, such as the Moon's node, is
  // left for the caller to fill.
  for (std::size_t q = 0; q < N; ++q) p.*fields[q] = IsAngle(body, static_cast<int>(q)) ? Reduce360(v[q]) : v[q];
}

// The direct quantities of the body at TE.
void DirectValues(int body, double TE, const ApparentOptions& opt, double* v) {
  if (body == 1) {
    MoonApparent m;
    MoonApparentPositionTE(TE, opt, m);
    return ValuesOf(m, MoonFields, v);
  }
  // A planet's position is computed from the Sun's at the same moment, so the Sun is worked out
  // first even when only the planet is wanted.
  SunApparent sun;
  SunApparentPositionTE(TE, opt, sun);
  if (body == 0) return ValuesOf(sun, SunFields, v);
  PlanetApparent p;
  PlanetApparentPositionTE(body, TE, sun.Last, opt, p);
  ValuesOf(p, PlanetFields, v);
}

}  // namespace

const SegmentLayout& SegmentLayoutOf(int body) {
  // Lengths and degrees keep the interpolation error below 0.0001" over 1800..2100 (the
  // fastest terms: the Moon's evection and variation, the Sun's monthly term from the
  // Earth-Moon barycentre, which the planets share, and the fortnightly nutation).
  static const std::array<SegmentLayout, InterpolatedBodyCount> layouts = {{
      {8.0, 8},  // Sun
      {1.0, 7},  // Moon
      {4.0, 8},  // Mercury
      {4.0, 7},  // Venus
      {4.0, 7},  // Mars
      {8.0, 8},  // Jupiter
      {8.0, 8},  // Saturn
      {8.0, 8},  // Uranus
      {8.0, 8},  // Neptune
      {8.0, 8},  // Pluto
  }};
  // An unknown body gets the Sun's layout instead of reading past the table. This is only a guard:
  // callers that need a real body check the number themselves.
  return layouts[static_cast<std::size_t>(body >= 0 && body < InterpolatedBodyCount ? body : 0)];
}

bool InterpolationPays(int body, double spacing) {
  // Written as a negated comparison so that an undefined spacing is refused along with zero and
  // negative ones.
  if (body < 0 || body >= InterpolatedBodyCount || !(spacing > 0.0) || !std::isfinite(spacing)) return false;
  const SegmentLayout& l = SegmentLayoutOf(body);
  // A segment costs one direct computation for each of its degree + 1 nodes, and pays only if
  // enough moments share that cost. The Sun's 8 days at degree 8 have 9 nodes; hourly moments put
  // 192 in a segment, about 21 for each node.
  return l.days * OneDay / spacing >= MinMomentsPerNode * (l.degree + 1);
}

namespace {

// The shortest segments of a grid whose longest hold `longest` centuries that still hold
// MomentsPerSegment moments `spacing` apart.
int ScaleFor(double longest, double spacing) {
  // Each step halves the segment while the half would still hold enough moments. If the longest
  // holds 10 times MomentsPerSegment, the halves hold 5, 2.5 and 1.25 times it and the next only
  // 0.625, so the scale is 3 unless MaxSegmentScale stops it sooner.
  int scale = 0;
  while (scale < MaxSegmentScale && longest / std::ldexp(1.0, scale + 1) >= MomentsPerSegment * spacing) ++scale;
  return scale;
}

}  // namespace

InterpolationPlan PlanForSpacing(double spacing) {
  InterpolationPlan plan;
  const double topocentric = TopocentricLayout.days * OneDay;
  const bool topocentricPays = spacing > 0.0 && std::isfinite(spacing) &&
                               topocentric / spacing >= MinMomentsPerNode * (TopocentricLayout.degree + 1);
  // The topocentric segments carry all bodies at once and take their nodes from the bodies' own
  // segments, so they are planned only when each body is worth interpolating at this spacing.
  bool everyBody = true;
  for (std::size_t b = 0; b < InterpolatedBodyCount; ++b) {
    const bool pays = InterpolationPays(static_cast<int>(b), spacing);
    everyBody = everyBody && pays;
    plan.scale[b] = pays ? ScaleFor(InterpolatedEphemeris::SegmentLength(static_cast<int>(b), 0), spacing)
                         : NotInterpolated;
  }
  plan.topocentricScale = everyBody && topocentricPays ? ScaleFor(topocentric, spacing) : NotInterpolated;
  return plan;
}

// ------------------------------------------------------------------ segments ---

namespace {

// Sum of c_k T_k(x) for every quantity: the Chebyshev polynomials by their recurrence, the
// quantities of one degree side by side, so that each degree adds to every quantity at once
// (independent sums). Fixed sizes let the compiler unroll it.
template <int N, int Q>
void SumSeries(const double* c, double x, double* values) {
  // Summing into a local array keeps the sums apart from the coefficients, which the output
  // pointer might otherwise overlap as far as the compiler can tell.
  double acc[Q];
  for (int j = 0; j < Q; ++j) acc[j] = c[j];
  double t0 = 1.0, t1 = x;
  const double x2 = 2.0 * x;
  for (int k = 1; k <= N; ++k) {
    const double* row = c + k * Q;
#pragma GCC unroll 20
    for (int j = 0; j < Q; ++j) acc[j] += row[j] * t1;
    // T(k+1) = 2x T(k) - T(k-1). For x = 0.5 the values run 1, 0.5, -0.5, -1, so no cosine is
    // needed.
    const double t2 = x2 * t1 - t0;
    t0 = t1;
    t1 = t2;
  }
  for (int j = 0; j < Q; ++j) values[j] = acc[j];
}

// The same sum for sizes known only at run time; Evaluate falls back to it for any pair of degree
// and count without a fixed version.
void SumSeries(const double* c, int n, int q, double x, double* values) {
  for (int j = 0; j < q; ++j) values[j] = c[j];
  double t0 = 1.0, t1 = x;
  for (int k = 1; k <= n; ++k) {
    const double* row = c + k * q;
    for (int j = 0; j < q; ++j) values[j] += row[j] * t1;
    const double t2 = 2.0 * x * t1 - t0;
    t0 = t1;
    t1 = t2;
  }
}

}  // namespace

void InterpolatedEphemeris::Segment::Evaluate(double TE, double* values) const {
  // Maps the segment onto -1..1: its start gives -1, its middle 0 and its end 1. The polynomials
  // hold only in that range, so TE must lie inside the segment.
  const double x = (TE - mid) * halfInverse;
  const double* cc = c.data();
  // These pairs only choose a faster version of the same sum. A layout whose degree changes still
  // works through the last line, but loses the unrolled loop until its pair is added here.
  if (degree == 8 && quantities == SunQuantities) return SumSeries<8, SunQuantities>(cc, x, values);
  if (degree == 7 && quantities == MoonQuantities) return SumSeries<7, MoonQuantities>(cc, x, values);
  if (degree == 10 && quantities == 20) return SumSeries<10, 20>(cc, x, values);
  if (degree == 8 && quantities == PlanetQuantities) return SumSeries<8, PlanetQuantities>(cc, x, values);
  if (degree == 7 && quantities == PlanetQuantities) return SumSeries<7, PlanetQuantities>(cc, x, values);
  SumSeries(cc, degree, quantities, x, values);
}

// Follows a single quantity by stepping a whole row of coefficients at a time. An angle comes back
// unwrapped, possibly outside 0..360, and the caller has to reduce it.
double InterpolatedEphemeris::Segment::EvaluateOne(double TE, int q) const {
  const double x = (TE - mid) * halfInverse;
  const double* cc = c.data() + q;
  double sum = cc[0], t0 = 1.0, t1 = x;
  for (int k = 1; k <= degree; ++k) {
    sum += cc[k * quantities] * t1;
    const double t2 = 2.0 * x * t1 - t0;
    t0 = t1;
    t1 = t2;
  }
  return sum;
}

double BodyPositionSource::SunLongitude(double T) {
  SunApparent sun;
  Sun(T, sun);
  return ModReal(360, sun.Longitude);
}

// The body number is ignored here because the correction depends only on the position and the
// place; the cursor's override needs it to pick the body's values from a segment.
void BodyPositionSource::Topocentric(int, TopocentricMoment& at, double lon, double lat, double distance,
                                     double& topoLon, double& topoLat) {
  TopocentricCorrection(at.Frame(), lon, lat, distance, topoLon, topoLat);
}

InterpolatedEphemeris::InterpolatedEphemeris(const ApparentOptions& opt) : opt_(opt) {}

bool InterpolatedEphemeris::Interpolable(int body, double TE) {
  if (body < 0 || body >= InterpolatedBodyCount) return false;
  // Besides limiting the grid, this keeps undefined and huge moments away from the integer
  // conversion in SegmentIndex, so it must be checked before an index is computed.
  if (!std::isfinite(TE) || std::fabs(TE) > GridReach) return false;
  // Bodies 7 and 8 are computed directly before the start of their series. As the grid begins at
  // that same moment, none of their segments mixes the two sides.
  if ((body == 7 || body == 8) && TE < OuterTheoryBefore) return false;
  return true;
}

double InterpolatedEphemeris::SegmentLength(int body, int scale) {
  // Each scale halves the length: the Sun's 8 days become 2 days at scale 2. Scaling by a power of
  // two is exact, so short segments divide long ones evenly.
  return std::ldexp(SegmentLayoutOf(body).days * OneDay, -scale);
}

std::int64_t InterpolatedEphemeris::SegmentIndex(double TE, double length) {
  // Rounding down, not towards zero, gives moments before the origin their own negative numbers:
  // half a segment before it is index -1, not 0.
  return static_cast<std::int64_t>(std::floor((TE - GridOrigin) / length));
}

namespace {

// Fits the polynomials of a segment whose grid fields are set: the values at the Chebyshev
// extrema x_j = cos(pi j / n), j = 0..n, both ends included, by values(moment, out), then the
// discrete Chebyshev transform on them. Quantities marked as angles go on from the node before
// across 360 (a body moves far less than half a turn between two nodes).
template <class ValuesFn, class AngleFn>
void FitSegment(InterpolatedEphemeris::Segment& seg, int degree, int quantities, ValuesFn&& values,
                AngleFn&& isAngle) {
  // The work arrays have fixed sizes, so the degree must not exceed MaxDegree nor the count
  // MaxQuantities. The caller must also have set start and length, from which the middle and the
  // scaling are derived.
  constexpr int MaxQ = InterpolatedEphemeris::MaxQuantities;
  const int n = degree, q = quantities;
  seg.degree = n;
  seg.quantities = q;
  seg.mid = seg.start + 0.5 * seg.length;
  seg.halfInverse = 2.0 / seg.length;
  seg.c.assign(static_cast<std::size_t>((n + 1) * q), 0.0);
  std::array<std::array<double, MaxQ>, InterpolatedEphemeris::MaxDegree + 1> f{};
  for (int j = 0; j <= n; ++j) {
    // The nodes run backwards in time: j = 0 is the end of the segment and j = n its start.
    const double x = std::cos(Pi * j / n);
    auto& fj = f[static_cast<std::size_t>(j)];
    values(seg.mid + 0.5 * seg.length * x, fj.data());
    if (j == 0) continue;
    for (int k = 0; k < q; ++k) {
      if (!isAngle(k)) continue;
      const double before = f[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(k)];
      double& v = fj[static_cast<std::size_t>(k)];
      // Adds whole turns until the angle lies within half a turn of the node before. With 1 before
      // and 359 now, -358/360 rounds to -1 and the value becomes -1, so the polynomial sees a step
      // of 2 degrees and not a jump of 358.
      v += 360.0 * std::nearbyint((before - v) / 360.0);
    }
  }
  // The end coefficients are halved here.
  std::array<double, InterpolatedEphemeris::MaxDegree + 1> cosine{};
  for (int k = 0; k <= n; ++k) {
    // The cosines depend only on j and k, so they are computed once for each degree and shared by
    // all quantities.
    for (int j = 0; j <= n; ++j) cosine[static_cast<std::size_t>(j)] = std::cos(Pi * j * k / n);
    for (int m = 0; m < q; ++m) {
      double sum = 0.0;
      for (int j = 0; j <= n; ++j) {
        // Both end nodes count half in the sum, and the first and last coefficients are halved
        // again below. A constant 5 with n = 8 sums to 40, giving 2 * 40 / 8 = 10, and the halving
        // brings back 5.
        const double w = (j == 0 || j == n) ? 0.5 : 1.0;
        sum += w * f[static_cast<std::size_t>(j)][static_cast<std::size_t>(m)] * cosine[static_cast<std::size_t>(j)];
      }
      double ck = 2.0 * sum / n;
      if (k == 0 || k == n) ck *= 0.5;
      seg.c[static_cast<std::size_t>(k * q + m)] = ck;
    }
  }
}

// Where a body's geocentric longitude, latitude and distance stand among its quantities.
void GeocentricIndices(int body, int& lon, int& lat, int& distance) {
  if (body == 0) {
    lon = sqLon, lat = sqLat, distance = sqDistance;
  } else if (body == 1) {
    lon = mqLon, lat = mqLat, distance = mqDistance;
  } else {
    lon = pqLon, lat = pqLat, distance = pqDistance;
  }
}

}  // namespace

InterpolatedEphemeris::SegmentPtr InterpolatedEphemeris::Build(int body, int scale, std::int64_t index) const {
  auto seg = std::make_shared<Segment>();
  seg->index = index;
  seg->scale = scale;
  seg->length = SegmentLength(body, scale);
  // The start comes from the index and not from the moment asked for, so whoever builds this index
  // gets the same segment.
  seg->start = GridOrigin + static_cast<double>(index) * seg->length;
  FitSegment(*seg, SegmentLayoutOf(body).degree, QuantitiesOf(body),
             [&](double TE, double* v) { DirectValues(body, TE, opt_, v); },
             [&](int k) { return IsAngle(body, k); });
  return seg;
}

InterpolatedEphemeris::SegmentPtr InterpolatedEphemeris::BuildTopocentric(int place, int plan, int scale,
                                                                          std::int64_t index) {
  auto seg = std::make_shared<Segment>();
  seg->index = index;
  seg->scale = scale;
  seg->plan = plan;
  seg->place = place;
  seg->length = TopocentricLength(scale);
  seg->start = GridOrigin + static_cast<double>(index) * seg->length;
  double latitude, longitude;
  std::array<int, InterpolatedBodyCount> scales;
  {
    // The lock covers only the copying of the place and the plan. The fit below is long and takes
    // the locks of other stores, so it must run without this one.
    std::lock_guard<std::mutex> lock(namesMutex_);
    latitude = places_[static_cast<std::size_t>(place)][0];
    longitude = places_[static_cast<std::size_t>(place)][1];
    scales = plans_[static_cast<std::size_t>(plan)];
  }
  // At each node: every body's position from its own segments (or the series where it has
  // none), corrected for the place.
  FitSegment(
      *seg, TopocentricLayout.degree, 2 * InterpolatedBodyCount,
      [&](double T, double* v) {
        // This grid runs along T, since the frame of the place depends on T; the bodies' own grids
        // run along ephemeris time, so every node is converted first.
        const double TE = EphemerisCenturies(T, opt_.DeltaTMode);
        const TopocentricFrame frame = TopocentricFrameOf(latitude, longitude, T);
        for (int body = 0; body < InterpolatedBodyCount; ++body) {
          double q[MaxQuantities];
          const int bodyScale = scales[static_cast<std::size_t>(body)];
          if (bodyScale != NotInterpolated && Interpolable(body, TE)) {
            // This may build or wait for a body's segment while the topocentric one is still in
            // progress. It can't lock up, because the body segments are built from the series
            // alone and never wait for a topocentric one.
            SegmentAt(body, bodyScale, TE)->Evaluate(TE, q);
          } else {
            DirectValues(body, TE, opt_, q);
          }
          int iLon, iLat, iDistance;
          GeocentricIndices(body, iLon, iLat, iDistance);
          // Each body fills two neighbouring slots, longitude then latitude: body 4 writes 8 and
          // 9. Hence the even slots are the angles to unwrap.
          TopocentricCorrection(frame, Reduce360(q[iLon]), q[iLat], q[iDistance], v[2 * body], v[2 * body + 1]);
        }
      },
      [](int k) { return k % 2 == 0; });
  return seg;
}

template <class BuildFn>
InterpolatedEphemeris::SegmentPtr InterpolatedEphemeris::Find(Store& s, const Key& key, bool wait, BuildFn&& build) {
  std::unique_lock<std::mutex> lock(s.mutex);
  for (;;) {
    // The search is repeated after every wake-up: the signal may concern another key, or the store
    // may have been emptied in between, in which case this thread builds the segment itself.
    auto it = s.segments.find(key);
    if (it != s.segments.end()) return it->second;
    if (std::find(s.building.begin(), s.building.end(), key) == s.building.end()) break;
    // Those who build ahead don't need the result, so they leave at once when another thread
    // already has the segment in work.
    if (!wait) return nullptr;
    s.stored.wait(lock);
  }
  // Built outside the lock, so that the store's other segments stay readable meanwhile.
  s.building.push_back(key);
  lock.unlock();
  SegmentPtr seg = build();
  lock.lock();
  // Looked up afresh because other threads may have changed the list while the lock was released;
  // a position remembered from before could be stale.
  s.building.erase(std::find(s.building.begin(), s.building.end(), key));
  // A full store is emptied as a whole. Segments still in a cursor's hand survive through their
  // shared pointers, and others are rebuilt when asked for again.
  if (s.segments.size() >= MaxSegmentsPerBody) s.segments.clear();
  s.segments.emplace(key, seg);
  ++s.built;
  lock.unlock();
  // All waiters are woken since they share one condition and may be waiting for different keys.
  s.stored.notify_all();
  return seg;
}

InterpolatedEphemeris::SegmentPtr InterpolatedEphemeris::SegmentAt(int body, int scale, double TE) {
  // Callers must have checked Interpolable first, as neither the body nor the moment is checked
  // here.
  const std::int64_t index = SegmentIndex(TE, SegmentLength(body, scale));
  return Find(stores_[static_cast<std::size_t>(body)], Key{index, scale, 0, 0}, true,
              [&] { return Build(body, scale, index); });
}

// The building happens in the calling thread, so this returns only when the segment is stored,
// unless it was there already or another thread is at work on it.
void InterpolatedEphemeris::BuildAhead(int body, int scale, std::int64_t index) {
  Find(stores_[static_cast<std::size_t>(body)], Key{index, scale, 0, 0}, false,
       [&] { return Build(body, scale, index); });
}

double InterpolatedEphemeris::TopocentricLength(int scale) {
  return std::ldexp(TopocentricLayout.days * OneDay, -scale);
}

// Entries are only ever appended, so a number stays valid for the life of the object and can be
// part of a segment's key. Places match only on exactly equal coordinates; -1 means that the table
// is full.
int InterpolatedEphemeris::PlaceNumber(double geoLatitude, double geoLongitude) {
  std::lock_guard<std::mutex> lock(namesMutex_);
  for (int p = 0; p < placeCount_; ++p) {
    const auto& place = places_[static_cast<std::size_t>(p)];
    if (place[0] == geoLatitude && place[1] == geoLongitude) return p;
  }
  if (placeCount_ == MaxPlaces) return -1;
  places_[static_cast<std::size_t>(placeCount_)] = {geoLatitude, geoLongitude};
  return placeCount_++;
}

int InterpolatedEphemeris::PlanNumber(const std::array<int, InterpolatedBodyCount>& scales) {
  std::lock_guard<std::mutex> lock(namesMutex_);
  for (int p = 0; p < planCount_; ++p)
    if (plans_[static_cast<std::size_t>(p)] == scales) return p;
  // As with places, -1 reports a full table, and the cursor then corrects each body separately.
  if (planCount_ == MaxPlans) return -1;
  plans_[static_cast<std::size_t>(planCount_)] = scales;
  return planCount_++;
}

InterpolatedEphemeris::SegmentPtr InterpolatedEphemeris::TopocentricSegmentAt(int place, int plan, int scale, double T) {
  const std::int64_t index = SegmentIndex(T, TopocentricLength(scale));
  return Find(topocentricStore_, Key{index, scale, plan, place}, true,
              [&] { return BuildTopocentric(place, plan, scale, index); });
}

void InterpolatedEphemeris::BuildTopocentricAhead(int place, int plan, int scale, std::int64_t index) {
  Find(topocentricStore_, Key{index, scale, plan, place}, false,
       [&] { return BuildTopocentric(place, plan, scale, index); });
}

// Counts every segment ever built, including those dropped when a store was emptied. The stores
// are locked one after another, so the total may mix different moments while other threads are
// building.
std::int64_t InterpolatedEphemeris::SegmentsBuilt() const {
  std::int64_t total = 0;
  for (const Store& s : stores_) {
    std::lock_guard<std::mutex> lock(s.mutex);
    total += s.built;
  }
  std::lock_guard<std::mutex> lock(topocentricStore_.mutex);
  return total + topocentricStore_.built;
}

// ------------------------------------------------------------------- cursor ---

EphemerisCursor::EphemerisCursor(std::shared_ptr<InterpolatedEphemeris> ephemeris, const InterpolationPlan& plan)
    : ephemeris_(std::move(ephemeris)), plan_(plan) {
  for (int b = 0; b < InterpolatedBodyCount; ++b) {
    const int scale = plan_.scale[static_cast<std::size_t>(b)];
    // A body that isn't interpolated gets no length here; SegmentFor checks the scale before it
    // uses one.
    if (scale != NotInterpolated) length_[static_cast<std::size_t>(b)] = InterpolatedEphemeris::SegmentLength(b, scale);
  }
  if (plan_.topocentricScale != NotInterpolated)
    topocentricLength_ = InterpolatedEphemeris::TopocentricLength(plan_.topocentricScale);
}

double EphemerisCursor::EphemerisTime(double T) {
  // Remembers one conversion, so that all bodies asked for at the same moment share it. This and
  // the segments in hand change without a lock, so threads need a cursor each.
  if (T != lastT_) {
    lastT_ = T;
    lastTE_ = EphemerisCenturies(T, Options().DeltaTMode);
  }
  return lastTE_;
}

namespace {

// The segment among those in hand that `matches`, or the one `fetch` gives, kept in hand.
template <class Hand, class MatchFn, class FetchFn>
const InterpolatedEphemeris::Segment* FromHand(Hand& hand, MatchFn&& matches, FetchFn&& fetch) {
  // The segment of the last moment first: most moments fall into it.
  const auto& last = hand.segments[hand.last];
  if (last && matches(*last)) return last.get();
  for (std::size_t k = 0; k < hand.segments.size(); ++k) {
    const auto& seg = hand.segments[k];
    if (seg && matches(*seg)) {
      hand.last = k;
      return seg.get();
    }
  }
  // The slots are replaced in turn. Dropping a slot's segment may free it, so the plain pointer
  // returned here holds good only until the slot is filled again.
  hand.last = hand.next;
  hand.next = (hand.next + 1) % hand.segments.size();
  auto& slot = hand.segments[hand.last];
  slot = fetch();
  // The reading history belongs to the former segment; without this reset a direction could be
  // derived from a moment outside the new one.
  hand.lastRead[hand.last] = Undefined;
  hand.askedAhead[hand.last] = false;
  return slot.get();
}

}  // namespace

const InterpolatedEphemeris::Segment* EphemerisCursor::SegmentFor(int body, double TE) {
  const auto b = static_cast<std::size_t>(body);
  const int scale = plan_.scale[b];
  // A null result tells the caller to compute the position directly; the scale must be tested
  // first, because the length below is set only for interpolated bodies.
  if (scale == NotInterpolated || !InterpolatedEphemeris::Interpolable(body, TE)) return nullptr;
  const std::int64_t index = InterpolatedEphemeris::SegmentIndex(TE, length_[b]);
  const InterpolatedEphemeris::Segment* seg = FromHand(
      inHand_[b], [&](const InterpolatedEphemeris::Segment& s) { return s.index == index && s.scale == scale; },
      [&] { return ephemeris_->SegmentAt(body, scale, TE); });
  // Must follow FromHand directly, since it takes the slot just used from hand.last.
  BuildAheadOnce(inHand_[b], *seg, TE, [&](std::int64_t ahead) { ephemeris_->BuildAhead(body, scale, ahead); });
  return seg;
}

template <class AheadFn>
void EphemerisCursor::BuildAheadOnce(InHand& hand, const InterpolatedEphemeris::Segment& seg, double at,
                                     AheadFn&& ahead) {
  const std::size_t k = hand.last;
  const double before = hand.lastRead[k];
  hand.lastRead[k] = at;
  // A direction needs two different moments in the same segment, and each stay in hand asks only
  // once. Reads at 0.4 and then 0.6 of the segment pass the middle going forward and ask for index
  // + 1; going from 0.6 to 0.4 asks for index - 1.
  if (hand.askedAhead[k] || before == Undefined || at == before) return;
  const bool forward = at > before;
  if (forward ? at > seg.mid : at < seg.mid) {
    hand.askedAhead[k] = true;
    ahead(forward ? seg.index + 1 : seg.index - 1);
  }
}


// The array must have room for all quantities of the body; on false it hasn't been written, and
// the caller computes the position directly.
bool EphemerisCursor::Values(int body, double TE, double* values) {
  const InterpolatedEphemeris::Segment* seg = SegmentFor(body, TE);
  if (!seg) return false;
  seg->Evaluate(TE, values);
  return true;
}

void EphemerisCursor::Sun(double T, SunApparent& out) {
  double v[SunQuantities];
  if (!Values(0, EphemerisTime(T), v)) {
    SunApparentPosition(T, Options(), out);
    return;
  }
  FieldsOf(v, 0, SunFields, out);
  // Not the series' own Sun: a planet computed directly takes that again.
  out.Last.T = Undefined;
  // The remaining fields are filled from the interpolated position; HelioLatitude has the opposite
  // sign to Last.B, so it is turned here.
  out.Last.L = out.GeometricLongitude;
  out.Last.B = -out.HelioLatitude;
  out.Last.R = out.Distance;
  out.Last.ApparentLongitude = out.Longitude;
  out.Last.Distance = out.Distance;
}

double EphemerisCursor::SunLongitude(double T) {
  const double TE = EphemerisTime(T);
  const InterpolatedEphemeris::Segment* seg = SegmentFor(0, TE);
  if (!seg) return BodyPositionSource::SunLongitude(T);
  // Only one quantity is summed, where the base version would compute the whole Sun.
  return Reduce360(seg->EvaluateOne(TE, sqLon));
}

void EphemerisCursor::Moon(double T, MoonApparent& out) {
  const double TE = EphemerisTime(T);
  double v[MoonQuantities];
  if (!Values(1, TE, v)) {
    MoonApparentPosition(T, Options(), out);
    return;
  }
  // The node and the apogee aren't among the Moon's interpolated quantities, so they are computed
  // for each moment.
  LunarNodeAndApogee(TE, Options(), out.Node, out.MeanApogee);
  FieldsOf(v, 1, MoonFields, out);
}

bool EphemerisCursor::TopocentricValues(TopocentricMoment& at) {
  const int scale = plan_.topocentricScale;
  if (scale == NotInterpolated) return false;
  // One evaluation yields all bodies, so the further bodies of the same moment and place are
  // served from topocentric_.
  if (at.T == topocentricT_ && at.geoLatitude == placeLatitude_ && at.geoLongitude == placeLongitude_) return true;
  // Near 1600 the positions of Uranus and Neptune change theory: corrected one by one there.
  constexpr double TheoryMargin = 0.01;
  const double TE = EphemerisTime(at.T);
  // A segment reaches to both sides of the moment, so the test is made a hundredth of a century,
  // one year, earlier to keep its nodes clear of the change. The second test covers the far end of
  // the grid, which the shifted moment could still pass.
  if (!InterpolatedEphemeris::Interpolable(7, TE - TheoryMargin) || !InterpolatedEphemeris::Interpolable(0, TE))
    return false;
  if (at.geoLatitude != placeLatitude_ || at.geoLongitude != placeLongitude_) {
    placeLatitude_ = at.geoLatitude;
    placeLongitude_ = at.geoLongitude;
    place_ = ephemeris_->PlaceNumber(at.geoLatitude, at.geoLongitude);
    // Without this, a failure further down would leave the new place beside the old moment, and
    // the next call for that moment would return the values of the former place.
    topocentricT_ = Undefined;
  }
  // -2 means that the number hasn't been asked for yet. A -1 for a full table is kept, so the
  // question isn't repeated.
  if (planNumber_ == -2) planNumber_ = ephemeris_->PlanNumber(plan_.scale);
  if (place_ < 0 || planNumber_ < 0) return false;
  const int place = place_, planNumber = planNumber_;
  const std::int64_t index = InterpolatedEphemeris::SegmentIndex(at.T, topocentricLength_);
  const InterpolatedEphemeris::Segment* seg = FromHand(
      topocentricInHand_,
      [&](const InterpolatedEphemeris::Segment& s) {
        return s.index == index && s.scale == scale && s.plan == planNumber && s.place == place;
      },
      [&] { return ephemeris_->TopocentricSegmentAt(place, planNumber, scale, at.T); });
  BuildAheadOnce(topocentricInHand_, *seg, at.T,
                 [&](std::int64_t ahead) { ephemeris_->BuildTopocentricAhead(place, planNumber, scale, ahead); });
  seg->Evaluate(at.T, topocentric_.data());
  // Set only after the evaluation, so that the shortcut above never meets half-finished values.
  topocentricT_ = at.T;
  return true;
}

void EphemerisCursor::Topocentric(int body, TopocentricMoment& at, double lon, double lat, double distance,
                                  double& topoLon, double& topoLat) {
  // When the segments serve the body, the given longitude, latitude and distance aren't used,
  // because they were corrected at the nodes already; otherwise they go through the direct
  // correction.
  if (body < 0 || body >= InterpolatedBodyCount || !TopocentricValues(at)) {
    BodyPositionSource::Topocentric(body, at, lon, lat, distance, topoLon, topoLat);
    return;
  }
  topoLon = Reduce360(topocentric_[static_cast<std::size_t>(2 * body)]);
  topoLat = topocentric_[static_cast<std::size_t>(2 * body + 1)];
}

bool EphemerisCursor::Planet(int object, double T, const LastSunPosition& sun, PlanetApparent& out) {
  // The Sun and the Moon have their own readers, so only bodies 2 to 9 are taken; any other number
  // gives a cleared position and false.
  if (object < 2 || object > 9) {
    out = PlanetApparent{};
    return false;
  }
  double v[PlanetQuantities];
  // The Sun's position handed in matters only on this direct path; an interpolated planet already
  // has it built into its nodes.
  if (!Values(object, EphemerisTime(T), v)) return PlanetApparentPosition(object, T, sun, Options(), out);
  FieldsOf(v, object, PlanetFields, out);
  return true;
}

}  // namespace orva
