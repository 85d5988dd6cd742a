// Chebyshev segments of the apparent positions along ephemeris time, and the readers that
// take positions from them.

#include "core/interpolatedephemeris.h"

#include <cmath>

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
enum MoonQuantity { mqLon, mqLat, mqDistance, mqRa, mqDec, MoonQuantities };
enum PlanetQuantity {
  pqHelioLon, pqHelioLat, pqHelioDistance, pqLon, pqLat, pqDistance, pqRa, pqDec, PlanetQuantities
};

int QuantitiesOf(int body) {
  if (body == 0) return SunQuantities;
  return body == 1 ? static_cast<int>(MoonQuantities) : static_cast<int>(PlanetQuantities);
}

bool IsAngle(int body, int q) {
  if (body == 0) return q == sqGeometric || q == sqLon || q == sqRa;
  if (body == 1) return q == mqLon || q == mqRa;
  return q == pqHelioLon || q == pqLon || q == pqRa;
}

// The direct quantities of the body at TE.
void DirectValues(int body, double TE, const ApparentOptions& opt, double* v) {
  SunApparent sun;
  if (body == 1) {
    MoonApparent m;
    MoonApparentPositionTE(TE, opt, m);
    v[mqLon] = m.Longitude;
    v[mqLat] = m.Latitude;
    v[mqDistance] = m.Distance;
    v[mqRa] = m.RightAscension;
    v[mqDec] = m.Declination;
    return;
  }
  SunApparentPositionTE(TE, opt, sun);
  if (body == 0) {
    v[sqGeometric] = sun.GeometricLongitude;
    v[sqHelioLat] = sun.HelioLatitude;
    v[sqLon] = sun.Longitude;
    v[sqLat] = sun.Latitude;
    v[sqRa] = sun.RightAscension;
    v[sqDec] = sun.Declination;
    v[sqDistance] = sun.Distance;
    return;
  }
  PlanetApparent p;
  PlanetApparentPositionTE(body, TE, sun.Last, opt, p);
  v[pqHelioLon] = p.HelioLongitude;
  v[pqHelioLat] = p.HelioLatitude;
  v[pqHelioDistance] = p.HelioDistance;
  v[pqLon] = p.Longitude;
  v[pqLat] = p.Latitude;
  v[pqDistance] = p.Distance;
  v[pqRa] = p.RightAscension;
  v[pqDec] = p.Declination;
}

double Reduce360(double x) { return ModReal(360, x); }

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
  return layouts[static_cast<std::size_t>(body >= 0 && body < InterpolatedBodyCount ? body : 0)];
}

bool InterpolationPays(int body, double spacing) {
  if (body < 0 || body >= InterpolatedBodyCount || !(spacing > 0.0) || !std::isfinite(spacing)) return false;
  const SegmentLayout& l = SegmentLayoutOf(body);
  return l.days * OneDay / spacing >= MinMomentsPerNode * (l.degree + 1);
}

InterpolationPlan PlanForSpacing(double spacing) {
  InterpolationPlan plan;
  for (int b = 0; b < InterpolatedBodyCount; ++b) {
    int& scale = plan[static_cast<std::size_t>(b)];
    if (!InterpolationPays(b, spacing)) {
      scale = NotInterpolated;
      continue;
    }
    scale = 0;
    const double longest = InterpolatedEphemeris::SegmentLength(b, 0);
    while (scale < MaxSegmentScale && longest / std::ldexp(1.0, scale + 1) >= MomentsPerSegment * spacing) ++scale;
  }
  return plan;
}

// ------------------------------------------------------------------ segments ---

namespace {

// Sum of c_k T_k(x) for every quantity: the Chebyshev polynomials by their recurrence, the
// quantities of one degree side by side, so that each degree adds to every quantity at once
// (independent sums). Fixed sizes let the compiler unroll it.
template <int N, int Q>
void SumSeries(const double* c, double x, double* values) {
  double acc[Q];
  for (int j = 0; j < Q; ++j) acc[j] = c[j];
  double t0 = 1.0, t1 = x;
  const double x2 = 2.0 * x;
  for (int k = 1; k <= N; ++k) {
    const double* row = c + k * Q;
    for (int j = 0; j < Q; ++j) acc[j] += row[j] * t1;
    const double t2 = x2 * t1 - t0;
    t0 = t1;
    t1 = t2;
  }
  for (int j = 0; j < Q; ++j) values[j] = acc[j];
}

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
  const double x = (TE - mid) * halfInverse;
  const double* cc = c.data();
  if (degree == 8 && quantities == SunQuantities) return SumSeries<8, SunQuantities>(cc, x, values);
  if (degree == 7 && quantities == MoonQuantities) return SumSeries<7, MoonQuantities>(cc, x, values);
  if (degree == 8 && quantities == PlanetQuantities) return SumSeries<8, PlanetQuantities>(cc, x, values);
  if (degree == 7 && quantities == PlanetQuantities) return SumSeries<7, PlanetQuantities>(cc, x, values);
  SumSeries(cc, degree, quantities, x, values);
}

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

InterpolatedEphemeris::InterpolatedEphemeris(const ApparentOptions& opt) : opt_(opt) {}

bool InterpolatedEphemeris::Interpolable(int body, double TE) {
  if (body < 0 || body >= InterpolatedBodyCount) return false;
  if (!std::isfinite(TE) || std::fabs(TE) > GridReach) return false;
  if ((body == 7 || body == 8) && TE < OuterTheoryBefore) return false;
  return true;
}

double InterpolatedEphemeris::SegmentLength(int body, int scale) {
  return std::ldexp(SegmentLayoutOf(body).days * OneDay, -scale);
}

std::int64_t InterpolatedEphemeris::SegmentIndex(double TE, double length) {
  return static_cast<std::int64_t>(std::floor((TE - GridOrigin) / length));
}

InterpolatedEphemeris::SegmentPtr InterpolatedEphemeris::Build(int body, int scale, std::int64_t index) const {
  auto seg = std::make_shared<Segment>();
  const SegmentLayout& layout = SegmentLayoutOf(body);
  const int n = layout.degree;
  const int q = QuantitiesOf(body);
  seg->index = index;
  seg->scale = scale;
  seg->length = SegmentLength(body, scale);
  seg->start = GridOrigin + static_cast<double>(index) * seg->length;
  seg->mid = seg->start + 0.5 * seg->length;
  seg->halfInverse = 2.0 / seg->length;
  seg->degree = n;
  seg->quantities = q;
  seg->c.assign(static_cast<std::size_t>((n + 1) * q), 0.0);

  // The values at the Chebyshev extrema x_j = cos(pi j / n), j = 0..n, both ends included.
  std::array<std::array<double, MaxQuantities>, MaxDegree + 1> f{};
  for (int j = 0; j <= n; ++j) {
    const double x = std::cos(Pi * j / n);
    DirectValues(body, seg->mid + 0.5 * seg->length * x, opt_, f[static_cast<std::size_t>(j)].data());
    if (j == 0) continue;
    for (int k = 0; k < q; ++k) {
      if (!IsAngle(body, k)) continue;
      // An angle goes on from the node before across 360 (a body moves far less than half a
      // turn between two nodes).
      const double before = f[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(k)];
      double& v = f[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
      v += 360.0 * std::nearbyint((before - v) / 360.0);
    }
  }
  // Discrete Chebyshev transform on the extrema; the end coefficients are halved here.
  for (int k = 0; k <= n; ++k) {
    for (int m = 0; m < q; ++m) {
      double sum = 0.0;
      for (int j = 0; j <= n; ++j) {
        const double w = (j == 0 || j == n) ? 0.5 : 1.0;
        sum += w * f[static_cast<std::size_t>(j)][static_cast<std::size_t>(m)] * std::cos(Pi * j * k / n);
      }
      double ck = 2.0 * sum / n;
      if (k == 0 || k == n) ck *= 0.5;
      seg->c[static_cast<std::size_t>(k * q + m)] = ck;
    }
  }
  return seg;
}

InterpolatedEphemeris::SegmentPtr InterpolatedEphemeris::SegmentAt(int body, int scale, double TE) {
  const std::int64_t index = SegmentIndex(TE, SegmentLength(body, scale));
  const std::int64_t key = index * (MaxSegmentScale + 1) + scale;
  Store& s = stores_[static_cast<std::size_t>(body)];
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.segments.find(key);
  if (it != s.segments.end()) return it->second;
  // Built under the lock: threads that want the same segment wait for it instead of building
  // it again.
  SegmentPtr seg = Build(body, scale, index);
  if (s.segments.size() >= MaxSegmentsPerBody) s.segments.clear();
  s.segments.emplace(key, seg);
  ++s.built;
  return seg;
}

std::int64_t InterpolatedEphemeris::SegmentsBuilt() const {
  std::int64_t total = 0;
  for (const Store& s : stores_) {
    std::lock_guard<std::mutex> lock(s.mutex);
    total += s.built;
  }
  return total;
}

// ------------------------------------------------------------------- cursor ---

EphemerisCursor::EphemerisCursor(std::shared_ptr<InterpolatedEphemeris> ephemeris, const InterpolationPlan& plan)
    : ephemeris_(std::move(ephemeris)), plan_(plan) {}

double EphemerisCursor::EphemerisTime(double T) {
  if (T != lastT_) {
    lastT_ = T;
    lastTE_ = EphemerisCenturies(T, Options().DeltaTMode);
  }
  return lastTE_;
}

const InterpolatedEphemeris::Segment* EphemerisCursor::SegmentFor(int body, double TE) {
  const auto b = static_cast<std::size_t>(body);
  const int scale = plan_[b];
  if (scale == NotInterpolated || !InterpolatedEphemeris::Interpolable(body, TE)) return nullptr;
  const std::int64_t index =
      InterpolatedEphemeris::SegmentIndex(TE, InterpolatedEphemeris::SegmentLength(body, scale));
  InHand& hand = inHand_[b];
  // The segment of the last moment first: most moments fall into it.
  const auto& last = hand.segments[hand.last];
  if (last && last->index == index && last->scale == scale) return last.get();
  for (std::size_t k = 0; k < SegmentsInHand; ++k) {
    const auto& seg = hand.segments[k];
    if (seg && seg->index == index && seg->scale == scale) {
      hand.last = k;
      return seg.get();
    }
  }
  hand.last = hand.next;
  hand.next = (hand.next + 1) % SegmentsInHand;
  InterpolatedEphemeris::SegmentPtr& slot = hand.segments[hand.last];
  slot = ephemeris_->SegmentAt(body, scale, TE);
  return slot.get();
}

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
  out.GeometricLongitude = Reduce360(v[sqGeometric]);
  out.HelioLatitude = v[sqHelioLat];
  out.Longitude = Reduce360(v[sqLon]);
  out.Latitude = v[sqLat];
  out.RightAscension = Reduce360(v[sqRa]);
  out.Declination = v[sqDec];
  out.Distance = v[sqDistance];
  // Not the series' own Sun: a planet computed directly takes that again.
  out.Last.T = Undefined;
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
  return Reduce360(seg->EvaluateOne(TE, sqLon));
}

void EphemerisCursor::Moon(double T, MoonApparent& out) {
  const double TE = EphemerisTime(T);
  double v[MoonQuantities];
  if (!Values(1, TE, v)) {
    MoonApparentPosition(T, Options(), out);
    return;
  }
  LunarNodeAndApogee(TE, Options(), out.Node, out.MeanApogee);
  out.Longitude = Reduce360(v[mqLon]);
  out.Latitude = v[mqLat];
  out.Distance = v[mqDistance];
  out.RightAscension = Reduce360(v[mqRa]);
  out.Declination = v[mqDec];
}

bool EphemerisCursor::Planet(int object, double T, const LastSunPosition& sun, PlanetApparent& out) {
  if (object < 2 || object > 9) {
    out = PlanetApparent{};
    return false;
  }
  double v[PlanetQuantities];
  if (!Values(object, EphemerisTime(T), v)) return PlanetApparentPosition(object, T, sun, Options(), out);
  out.HelioLongitude = Reduce360(v[pqHelioLon]);
  out.HelioLatitude = v[pqHelioLat];
  out.HelioDistance = v[pqHelioDistance];
  out.Longitude = Reduce360(v[pqLon]);
  out.Latitude = v[pqLat];
  out.Distance = v[pqDistance];
  out.RightAscension = Reduce360(v[pqRa]);
  out.Declination = v[pqDec];
  return true;
}

}  // namespace orva
