/*
 * Turns streamed positions of moving objects into lines with timed events, and those into text.
 * The constructor of TechniqueLines fixes the set of lines and the series they need; Feed then
 * measures each sample and hands the result to the builder of each line, which compares it with
 * the previous sample to find events; Finish moves the non-empty lines out. Blocks must therefore
 * arrive in time order, and Finish comes last. The text, harmony and visibility functions work on
 * finished lines or events and read the current settings at each call.
 */
#include "viewer/lines.h"

#include <algorithm>
#include <cmath>

#include "core/aspects.h"
#include "core/conv.h"
#include "core/glyphs.h"
#include "core/names.h"
#include "core/timescale.h"
#include "core/types.h"
#include "viewer/techniques.h"
#include "viewer/timetexts.h"

namespace orva {

namespace {

// Aspect numbers that the line enumeration walks (the defined rows of the aspect table).
constexpr int kAspectCount = 24;

bool IsDeclinationAspect(double angle) { return angle == 3000.0 || angle == 4000.0; }

// A quick and conservative test that two longitudes in [0, 360) are clearly outside the orb
// of an aspect angle below 500: most samples of most lines are, and the exact test is then
// not needed. Anything near the orb's edge goes to the exact test.
bool ClearlyOutOfOrb(double angle, double orb, double first, double second) {
  // The negated comparisons also catch NaN. False here means only "not clearly outside", so codes
  // from 500 up and values outside the circle go on to the exact test.
  if (!(angle < 500.0) || !(first >= 0.0 && first < 360.0) || !(second >= 0.0 && second < 360.0))
    return false;
  double d = first - second;
  if (d < 0.0) d += 360.0;
  // The aspect holds at d = angle and at d = 360 - angle, so the nearer point counts. For angle
  // 90, first 280 and second 10 give d = 270, with distances 180 and 0, hence dist 0.
  const double dist = std::min(std::fabs(d - angle), std::fabs(d - 360.0 + angle));
  // The small margin keeps rounding at the orb's edge from rejecting a sample that the exact test
  // would accept.
  return dist > orb + 1e-6;
}

}  // namespace

const char* EventKindPrefix(EventKind kind) {
  switch (kind) {
    case EventKind::ekBegin: return "BEGIN ";
    case EventKind::ekEnd: return "END ";
    case EventKind::ekApplySep: return "APPLY->SEP ";
    case EventKind::ekSepApply: return "SEP->APPLY ";
    case EventKind::ekCulmination: return "CULMINATION ";
  }
  return "";
}

// size_ is the index of the next free slot, so its block either exists or comes directly after the
// last one. Index 63 still falls in block 0; index 64 is offset 0 of block 1 and allocates 128
// values.
void DeviationValues::push_back(float v) {
  std::size_t block, offset;
  Locate(size_, block, offset);
  if (block == blocks_.size()) blocks_.push_back(std::make_unique<float[]>(BlockSize(block)));
  blocks_[block][offset] = v;
  ++size_;
}

// Compares value by value, since comparing blocks_ would compare pointers.
bool operator==(const DeviationValues& a, const DeviationValues& b) {
  if (a.size_ != b.size_) return false;
  for (std::size_t k = 0; k < a.size_; ++k)
    if (a[k] != b[k]) return false;
  return true;
}

// Counts whole blocks, filled or not: a run of a single value already accounts for 64 floats.
std::size_t DeviationValues::MemoryBytes() const {
  std::size_t bytes = 0;
  for (std::size_t b = 0; b < blocks_.size(); ++b) bytes += BlockSize(b) * sizeof(float);
  return bytes;
}

// Finds the last run that starts at or before i, which needs runs_ sorted by first. With runs of 5
// values at 10 and at 40, i = 12 reads value 2 of the first, i = 20 falls in the gap and i = 3
// lies before both; the last two give Undefined.
double TOrvaDDyn::Deviation(std::int64_t i) const {
  auto it = std::upper_bound(runs_.begin(), runs_.end(), i,
                             [](std::int64_t v, const DeviationRun& r) { return v < r.first; });
  if (it == runs_.begin()) return Undefined;
  --it;
  const std::int64_t k = i - it->first;
  if (k < 0 || k >= static_cast<std::int64_t>(it->values.size())) return Undefined;
  return it->values[static_cast<std::size_t>(k)];
}

// An aspect line is judged by its runs, not its events: one that stays within the orb over the
// whole span may have no event and is still kept.
bool TOrvaDDyn::IsEmpty() const {
  if (params.kind == LineKind::lkIngress) return events_.empty();
  return runs_.empty();
}

double AspectHalfSpacing(double angle) {
  if (angle >= 500.0) return 180.0;
  const double a = ModReal(360, angle);
  if (a == 0.0 || a == 180.0) return 180.0;
  const double b = a > 180.0 ? 360.0 - a : a;
  // For b = 120 the aspect points 120 and 240 lie 120 apart, and min(120, 60) gives half of that,
  // 60. For b = 60 the points 60 and 300 are 120 apart across zero, again 60.
  return std::min(b, 180.0 - b);
}

LineBuilder::LineBuilder(const DynLineParams& params, double T1, double T2, std::int64_t n,
                         double halfSpacing)
    : line_(std::make_unique<TOrvaDDyn>()), n_(n), halfSpacing_(halfSpacing) {
  line_->T1 = T1;
  line_->T2 = T2;
  line_->params = params;
}

double LineBuilder::SampleTime(std::int64_t k) const {
  // With one sample or none there is no step, and n_ - 1 must not become the divisor.
  if (n_ <= 1) return line_->T1;
  return line_->T1 + (line_->T2 - line_->T1) * static_cast<double>(k) / static_cast<double>(n_ - 1);
}

// Events are appended as the samples advance. Each carries its own copy of the parameters, so its
// text can be made without the line.
void LineBuilder::AddEvent(double T, EventKind kind, std::int32_t sign) {
  TOrvaSSingleEvent e;
  e.params = line_->params;
  e.T = T;
  e.kind = kind;
  e.sign = sign;
  line_->events_.push_back(e);
}

// Traced with orb 1 and deviations Undefined, 0.8, 0.2, -0.4, Undefined: ekBegin at sample 1, a
// culmination between samples 2 and 3, ekEnd at sample 4, and one run with first = 1 and three
// values.
void LineBuilder::AddDeviation(double d) {
  // Undefined samples are counted too, so l is the true sample index that run starts and event
  // times rely on.
  const std::int64_t l = count_++;
  const bool defined = !IsUndefined(d);
  if (defined) {
    auto& runs = line_->runs_;
    // A run that starts at 10 and holds 5 values is continued by sample 15; sample 17 would open a
    // new run.
    if (runs.empty() || runs.back().first + static_cast<std::int64_t>(runs.back().values.size()) != l)
      runs.push_back(DeviationRun{l, {}});
    runs.back().values.push_back(static_cast<float>(d));
  }
  // Nothing precedes the first sample, so a line already within the orb here gets no ekBegin: its
  // entry lies before the span.
  if (l == 0) {
    // An exact aspect at the very first sample is still a culmination.
    if (defined && d == 0.0) AddEvent(SampleTime(0), EventKind::ekCulmination, 0);
    previous_ = d;
    return;
  }
  const double m = previous_;
  const bool mDefined = !IsUndefined(m);
  // Entry and exit are not interpolated, because the deviation outside the orb is unknown. ekBegin
  // takes the time of the first sample inside, ekEnd that of the first sample outside.
  if (!mDefined && defined) {
    AddEvent(SampleTime(l), EventKind::ekBegin, 0);
    if (d == 0.0) AddEvent(SampleTime(l), EventKind::ekCulmination, 0);
  } else if (mDefined && !defined) {
    AddEvent(SampleTime(l), EventKind::ekEnd, 0);
  } else if (mDefined && defined) {
    if (d == 0.0) {
      // Exactly on the aspect at this sample: one culmination here, none for the next pair.
      if (m != 0.0) AddEvent(SampleTime(l), EventKind::ekCulmination, 0);
    } else if (m * d < 0.0) {
      // A sign change is a culmination only when the deviation passed through zero; a jump
      // from -x to +x across the midpoint between two aspect points is not one.
      const double limit = std::max(line_->params.orb, halfSpacing_);
      // With half spacing 15 and orb 16 the limit is 16: a step from 0.3 to -0.4 changes by 0.7
      // and counts, a jump from -14 to 14.5 changes by 28.5 and does not.
      if (std::fabs(d - m) < limit) {
        const double tm = SampleTime(l - 1);
        const double tl = SampleTime(l);
        // Linear zero crossing: m = 0.2 and d = -0.4 give the fraction -0.2 / -0.6, a third of the
        // step. The divisor cannot be zero, as m and d have opposite signs.
        AddEvent(tm + (tl - tm) * (0.0 - m) / (d - m), EventKind::ekCulmination, 0);
      }
    }
  }
  previous_ = d;
}

// Shares count_ and previous_ with AddDeviation, so one builder must be fed through one of the two
// only. The first position is just stored: the sign an object starts in is no event.
void LineBuilder::AddPosition(double p) {
  const std::int64_t l = count_++;
  if (l > 0) {
    const double q = previous_;
    // A pair with a position not computed says nothing about a sign change.
    if (!IsUndefined(q) && !IsUndefined(p)) {
      const int s0 = ZodiacSignOf(q);
      const int s1 = ZodiacSignOf(p);
      if (s0 != s1) {
        // Moving forward, an object enters sign s1 at its lower edge; moving backward, at its
        // upper edge. From 29.5 to 30.5 s1 is 2 and the boundary 30; from 30.5 back to 29.5 s1 is
        // 1 and the boundary is 30 again.
        const double boundary = IsAheadOf(q, p) ? s1 * 30.0 : (s1 - 1) * 30.0;
        const double T = AngularInterpolate(SampleTime(l - 1), SampleTime(l), q, p, boundary);
        // Ingress events all use ekBegin; what distinguishes them is the sign.
        AddEvent(T, EventKind::ekBegin, s1);
      }
    }
  }
  previous_ = p;
}

// Uses capacities rather than sizes, so reserved but unused vector space is included.
std::size_t TOrvaDDyn::MemoryBytes() const {
  std::size_t bytes = sizeof(TOrvaDDyn) + runs_.capacity() * sizeof(DeviationRun) +
                      events_.capacity() * sizeof(TOrvaSSingleEvent);
  for (const DeviationRun& run : runs_) bytes += run.values.MemoryBytes();
  return bytes;
}

// After Finish has handed the line over, line_ is null and the builder counts as 0.
std::size_t LineBuilder::MemoryBytes() const { return line_ ? line_->MemoryBytes() : 0; }

std::unique_ptr<TOrvaDDyn> LineBuilder::Finish() {
  // For an ingress line count_ is a number of positions, so the deviation count stays 0.
  if (line_->params.kind != LineKind::lkIngress) line_->deviationCount_ = count_;
  if (line_->IsEmpty()) return nullptr;
  // Ownership leaves the builder here, so nothing more may be added to it afterwards.
  return std::move(line_);
}

// The setup and natal points are copied, but the measure is held by reference and must outlive
// this object.
TechniqueLines::TechniqueLines(const TechniqueLineSetup& setup, const NatalPoints& natal, double T1,
                               double T2, std::int64_t n, const AspectMeasure& measure)
    : setup_(setup), natal_(natal), measure_(measure) {
  std::vector<int> aspects;
  for (int j : setup_.aspects)
    if (j >= 1 && j <= kAspectCount) aspects.push_back(j);
  std::sort(aspects.begin(), aspects.end());
  // unique removes only neighbouring duplicates, hence the sort before it. {5, 1, 5, 40} becomes
  // {1, 5}; a repeated number would otherwise produce the same line twice.
  aspects.erase(std::unique(aspects.begin(), aspects.end()), aspects.end());

  // first: the moving object or A; second: the natal object or B.
  auto addAspectLine = [&](LineKind kind, int first, int second, int j) {
    const bool natalSecond = kind == LineKind::lkNatal;
    const double angle = measure_.Angle(j);
    const bool decl = IsDeclinationAspect(angle);
    if (decl) {
      // Declinations exist for objects 0..9 of techniques that keep them.
      if (!setup_.hasDeclinations || first > 9 || second > 9) return;
      // Reached only when the line will be made, so no unused series is requested. A natal object
      // never adds a need, as its position is a constant taken from natal_.
      needs_.declination.set(static_cast<std::size_t>(first));
      if (!natalSecond) needs_.declination.set(static_cast<std::size_t>(second));
    } else {
      needs_.longitude.set(static_cast<std::size_t>(first));
      if (!natalSecond) needs_.longitude.set(static_cast<std::size_t>(second));
    }
    DynLineParams p;
    p.technique = setup_.technique;
    p.kind = kind;
    if (natalSecond) {
      p.movingObject = first;
      p.natalObject = second;
    } else {
      p.objectA = first;
      p.objectB = second;
    }
    p.aspect = j;
    p.orb = setup_.orb;
    lines_.push_back(
        Line{LineBuilder(p, T1, T2, n, AspectHalfSpacing(angle)), p.kind, j, first, second, decl, angle});
  };

  // The nesting of the loops sets the order of the output. An object is also paired with its own
  // natal place, and a mask value other than 1 excludes it.
  if (setup_.natalLines) {
    for (int r = 0; r < ObjectCount; ++r) {
      if (natal_.mask[r] != 1) continue;
      for (int s = 0; s < ObjectCount; ++s) {
        if (setup_.mask[s] != 1) continue;
        for (int j : aspects) addAspectLine(LineKind::lkNatal, s, r, j);
      }
    }
  }
  if (setup_.mutualLines) {
    for (int a = 0; a < ObjectCount; ++a) {
      if (setup_.mask[a] != 1) continue;
      // Starting at a + 1 gives each pair once: objects 0, 1 and 2 yield 0-1, 0-2 and 1-2.
      for (int b = a + 1; b < ObjectCount; ++b) {
        if (setup_.mask[b] != 1) continue;
        for (int j : aspects) addAspectLine(LineKind::lkMutual, a, b, j);
      }
    }
  }
  if (setup_.ingressLines) {
    for (int s = 0; s < ObjectCount; ++s) {
      if (setup_.mask[s] != 1) continue;
      DynLineParams p;
      p.technique = setup_.technique;
      p.kind = LineKind::lkIngress;
      p.ingressObject = s;
      p.orb = setup_.orb;
      needs_.longitude.set(static_cast<std::size_t>(s));
      // The second object is -1 and must not be used as an index; Feed handles ingress lines
      // before it reads that field.
      lines_.push_back(Line{LineBuilder(p, T1, T2, n, 180.0), LineKind::lkIngress, 0, s, -1, false, 0.0});
    }
  }
}

// block.first is not read: sample times follow solely from how many samples each builder has
// received. Ranges fed in parallel must not overlap, because a builder's running state is
// unguarded.
void TechniqueLines::Feed(const SeriesBlock& block, std::size_t begin, std::size_t end) {
  const std::size_t count = static_cast<std::size_t>(block.count);
  const double orb = setup_.orb;
  end = std::min(end, lines_.size());
  auto seriesOf = [&](int object, bool decl) -> const std::vector<double>& {
    return decl ? block.declination[static_cast<std::size_t>(object)]
                : block.longitude[static_cast<std::size_t>(object)];
  };
  for (std::size_t li = begin; li < end; ++li) {
    Line& line = lines_[li];
    const std::vector<double>& a = seriesOf(line.first, line.declination);
    // A series shorter than the block is treated as wholly Undefined, yet one value per sample is
    // still delivered so that the builder's count keeps pace.
    const bool haveA = a.size() >= count;
    if (line.kind == LineKind::lkIngress) {
      for (std::size_t k = 0; k < count; ++k) line.builder.AddPosition(haveA ? a[k] : Undefined);
      continue;
    }
    // x: the moving object or A; y: the natal position or B. The orb test takes the natal
    // position first, the distance the moving one.
    const int j = line.aspect;
    const bool natalLine = line.kind == LineKind::lkNatal;
    const double q = !natalLine          ? Undefined
                     : line.declination ? natal_.declination[static_cast<std::size_t>(line.second)]
                                        : natal_.longitude[static_cast<std::size_t>(line.second)];
    // A natal line has no second series; b is bound to a only because a reference must refer to
    // something, and y then comes from q.
    const std::vector<double>& b = natalLine ? a : seriesOf(line.second, line.declination);
    const bool haveB = b.size() >= count;
    // The quick test assumes positions on a circle of 360 degrees, which declinations are not.
    const bool filter = !line.declination;
    for (std::size_t k = 0; k < count; ++k) {
      const double x = haveA ? a[k] : Undefined;
      const double y = natalLine ? q : haveB ? b[k] : Undefined;
      if (filter && ClearlyOutOfOrb(line.angle, orb, x, y)) {
        // Skipping this call would shift the time of every later sample of the line.
        line.builder.AddDeviation(Undefined);
        continue;
      }
      const bool in = natalLine ? measure_.InOrb(j, orb, y, x) : measure_.InOrb(j, orb, x, y);
      line.builder.AddDeviation(in ? measure_.SignedDistance(j, x, y) : Undefined);
    }
  }
}

std::size_t TechniqueLines::MemoryBytes() const {
  std::size_t bytes = 0;
  for (const Line& line : lines_) bytes += line.builder.MemoryBytes();
  return bytes;
}

// Leaves the object without lines, so a later Feed has no effect.
void TechniqueLines::Finish(LineList& out) {
  for (auto& line : lines_) {
    if (auto l = line.builder.Finish()) out.push_back(std::move(l));
  }
  lines_.clear();
}

namespace {

// These lookups give an empty string for a number out of range, so the -1 of an unset object field
// is harmless. Aspect numbers start at 1, and 0 is refused as well.
std::string ObjectName(int o) {
  return (o >= 0 && o < ObjectCount) ? std::string(ObjectNames[static_cast<std::size_t>(o)]) : std::string();
}
std::string AspectLabel(int j) {
  return (j >= 1 && j < static_cast<int>(AspectTable.size())) ? AspectTable[static_cast<std::size_t>(j)].Label
                                                               : std::string();
}
std::string ObjectGlyph(const Settings& s, int o) {
  return (o >= 0 && o < ObjectCount) ? GlyphChar(s.ObjectGlyphs[static_cast<std::size_t>(o)]) : std::string();
}
std::string AspectGlyph(const Settings& s, int j) {
  return (j >= 1 && j < static_cast<int>(s.AspectGlyphs.size())) ? GlyphChar(s.AspectGlyphs[static_cast<std::size_t>(j)])
                                                                  : std::string();
}
std::string TechniqueName(const DynLineParams& p) {
  std::string name;
  // A line without a technique gets an empty name.
  if (p.technique) p.technique->GetName(name);
  return name;
}

}  // namespace

ProgramAspectMeasure::ProgramAspectMeasure() : declinationOrb_(CurrentSettings()->DeclinationOrb) {}

bool ProgramAspectMeasure::InOrb(int aspect, double orb, double first, double second) const {
  return AspectInOrb(Angle(aspect), orb, first, second, declinationOrb_);
}

double ProgramAspectMeasure::SignedDistance(int aspect, double first, double second) const {
  return SignedAspectDistance(aspect, first, second);
}

double ProgramAspectMeasure::Angle(int aspect) const {
  if (aspect < 1 || aspect >= static_cast<int>(AspectTable.size())) return -1.0;
  return AspectTable[static_cast<std::size_t>(aspect)].Angle;
}

// Replaces text rather than appending. In symbol style "=" follows a moving object and is absent
// after a natal one, as " p" and " nat" do in names. The ingress form ends open, at "->", for
// GetEventText to add the sign.
void GetLineText(const DynLineParams& p, int style, std::string& text) {
  if (style == 1) {
    const SettingsPtr s = CurrentSettings();
    switch (p.kind) {
      case LineKind::lkNatal:
        text = ObjectGlyph(*s, p.movingObject) + "= " + AspectGlyph(*s, p.aspect) + " " + ObjectGlyph(*s, p.natalObject);
        break;
      case LineKind::lkMutual:
        text = ObjectGlyph(*s, p.objectA) + "= " + AspectGlyph(*s, p.aspect) + "  " + ObjectGlyph(*s, p.objectB) + "=";
        break;
      case LineKind::lkIngress: text = ObjectGlyph(*s, p.ingressObject) + GlyphChar(0xF7); break;
    }
    return;
  }
  switch (p.kind) {
    case LineKind::lkNatal:
      text = ObjectName(p.movingObject) + " p " + AspectLabel(p.aspect) + "  " + ObjectName(p.natalObject) + " nat ";
      break;
    case LineKind::lkMutual:
      text = ObjectName(p.objectA) + " p  " + AspectLabel(p.aspect) + "  " + ObjectName(p.objectB) + " p";
      break;
    case LineKind::lkIngress: text = ObjectName(p.ingressObject) + "->"; break;
  }
}

// Titles stand alone, so the ingress form names itself instead of waiting for a sign.
void GetLineTitle(const DynLineParams& p, std::string& text) {
  switch (p.kind) {
    case LineKind::lkNatal:
      text = ObjectName(p.movingObject) + " p " + AspectLabel(p.aspect) + "  " + ObjectName(p.natalObject) + " nat";
      break;
    case LineKind::lkMutual:
      text = ObjectName(p.objectA) + " p " + AspectLabel(p.aspect) + "  " + ObjectName(p.objectB) + " p";
      break;
    case LineKind::lkIngress: text = ObjectName(p.ingressObject) + "->INGRESS"; break;
  }
}

void GetLineTextWithScan(const TOrvaDDyn& line, std::string& text) {
  GetLineTitle(line.params, text);
  text += "  (p=" + TechniqueName(line.params) + ")";
}

// Builds on the line's text: an ingress gets its sign appended, an aspect event its kind put in
// front. Symbol style returns early and carries neither kind nor date.
void GetEventText(const TOrvaSSingleEvent& e, int style, std::string& text, double zoneHours) {
  GetLineText(e.params, style, text);
  const bool ingress = e.params.kind == LineKind::lkIngress;
  const bool signKnown = e.sign >= 1 && e.sign <= 12;
  if (style == 1) {
    if (ingress && signKnown) text += GlyphChar(CurrentSettings()->SignGlyphs[static_cast<std::size_t>(e.sign)]);
    return;
  }
  std::string date;
  // The zone affects only the printed date; e.T itself stays in Universal Time.
  FormatLocalDateTime(1, false, date, e.T, zoneHours);
  if (ingress) {
    text += (signKnown ? std::string(SignNames[static_cast<std::size_t>(e.sign)]) : std::string()) + " " + date;
  } else {
    text = EventKindPrefix(e.kind) + text + "  " + date;
  }
}

void GetEventTextWithScan(const TOrvaSSingleEvent& e, int style, std::string& text, double zoneHours) {
  GetEventText(e, style, text, zoneHours);
  text += "   (p=" + TechniqueName(e.params) + ")";
}

int GetLineHarmony(const DynLineParams& params) {
  if (params.kind == LineKind::lkIngress) return 0;
  switch (params.aspect) {
    case 2:
    case 4: return 1;
    case 3:
    case 5: return -1;
    case 1: {
      const auto& malefic = CurrentLineSettings().maleficObjects;
      auto isMalefic = [&](int o) { return malefic.Has(o); };
      // Against a natal object only the moving one decides; between two moving objects either can.
      // With the default set, moving 2 to natal 4 gives 1, while 2 with 4 both moving gives -1.
      const bool tense = params.kind == LineKind::lkNatal
                             ? isMalefic(params.movingObject)
                             : (isMalefic(params.objectA) || isMalefic(params.objectB));
      return tense ? -1 : 1;
    }
    default: return 0;
  }
}

bool IsEventVisible(const TOrvaSSingleEvent& event) {
  if (event.params.kind == LineKind::lkIngress) return true;
  return CurrentLineSettings().visibleEventKinds.Has(static_cast<int>(event.kind));
}

// Depends on the settings at the time of the call. By default a line with a begin, a culmination
// and an end counts 2.
int CountVisibleEvents(const TOrvaDDyn& line) {
  int n = 0;
  for (const auto& e : line.Events())
    if (IsEventVisible(e)) ++n;
  return n;
}

namespace {
LineSettings DefaultLineSettings() {
  LineSettings s;
  // The elements are EventKind values: 0 is ekBegin and 1 is ekEnd.
  s.visibleEventKinds = ElementSet{0, 1};
  s.maleficObjects = ElementSet{4, 6, 7, 9};
  // Ordered neutral, tense, harmonious, so a GetLineHarmony result of -1, 0 or 1 is not an index
  // into it.
  s.harmonyColors = {0x808000u, 0xFFu, 0xFF00u};
  s.diagramFontSize = 9;
  s.diagramFontBold = false;
  return s;
}
LineSettings g_lineSettings = DefaultLineSettings();
}  // namespace

// Hands out the shared object itself, so a change shows in the next harmony or visibility call.
LineSettings& CurrentLineSettings() { return g_lineSettings; }
// Assigns in place, which keeps references obtained earlier valid.
void ResetLineSettings() { g_lineSettings = DefaultLineSettings(); }

}  // namespace orva
