#pragma once
// Aspect and ingress lines of one technique and their events.
//
// A line follows one combination over the sampled span of a technique: a moving object in an
// aspect to a natal object, two moving objects in an aspect, or one moving object changing
// sign. Lines are built while the samples stream in (LineBuilder, TechniqueLines), so the
// series of a technique never has to be held whole: a line keeps its deviations only where they
// are within the orb, as runs of consecutive samples.

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"

namespace orva {

class TScan;

enum class LineKind : std::uint8_t { lkNatal = 0, lkMutual = 1, lkIngress = 2 };

enum class EventKind : std::uint8_t {
  ekBegin = 0,
  ekEnd = 1,
  ekApplySep = 2,
  ekSepApply = 3,
  ekCulmination = 4,
};

// Text prefix of an event of an aspect line ("BEGIN " ...).
const char* EventKindPrefix(EventKind kind);

// The description of a line; copied into the line and into each of its events.
struct DynLineParams {
  const TScan* technique = nullptr;
  LineKind kind = LineKind::lkNatal;
  std::int32_t movingObject = -1;   // lkNatal
  std::int32_t natalObject = -1;    // lkNatal
  std::int32_t objectA = -1;        // lkMutual
  std::int32_t objectB = -1;        // lkMutual
  std::int32_t ingressObject = -1;  // lkIngress
  std::int32_t aspect = 0;          // 1..84
  double orb = 0.0;                 // degrees
};

struct TOrvaSSingleEvent {
  DynLineParams params;
  double T = 0.0;  // Julian centuries, Universal Time
  EventKind kind = EventKind::ekBegin;
  std::int32_t sign = 0;  // 1..12, the sign entered (ingress events only)
};

// The deviations of one run, in single precision: they serve the curves only (the events are
// found from the full values while the samples stream in), and a float resolves far below an
// arcsecond inside any orb. Held in blocks that are never moved or reallocated (64 values
// first, doubling up to 1024), so memory follows the in-orb samples without growth slack or
// fragmentation.
class DeviationValues {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  double operator[](std::size_t k) const {
    std::size_t block, offset;
    Locate(k, block, offset);
    return blocks_[block][offset];
  }
  void push_back(float v);
  friend bool operator==(const DeviationValues& a, const DeviationValues& b);
  std::size_t MemoryBytes() const;

 private:
  static constexpr std::size_t kFirst = 64;
  static constexpr std::size_t kLargest = 1024;
  static constexpr std::size_t kSmallBlocks = 5;        // 64 .. 1024
  static constexpr std::size_t kSmallTotal = 64 * 31;   // values in the growing blocks
  static std::size_t BlockSize(std::size_t block) { return block < kSmallBlocks ? kFirst << block : kLargest; }
  static void Locate(std::size_t k, std::size_t& block, std::size_t& offset) {
    if (k < kSmallTotal) {
      block = 0;
      std::size_t start = 0;
      while (k >= start + (kFirst << block)) start += kFirst << block++;
      offset = k - start;
    } else {
      block = kSmallBlocks + (k - kSmallTotal) / kLargest;
      offset = (k - kSmallTotal) % kLargest;
    }
  }
  std::vector<std::unique_ptr<float[]>> blocks_;
  std::size_t size_ = 0;
};

// Consecutive in-orb deviations starting at sample `first`.
struct DeviationRun {
  std::int64_t first = 0;
  DeviationValues values;
};

// One line. Complete when built; only the diagram row changes afterwards.
class TOrvaDDyn {
 public:
  std::int32_t diagramRow = -1;
  double T1 = 0.0;
  double T2 = 0.0;
  DynLineParams params;

  // Number of deviations: the technique's sample count for aspect lines, 0 for ingress lines.
  std::int64_t DeviationCount() const { return deviationCount_; }
  // Deviation at sample i (0 <= i < DeviationCount()); Undefined outside the orb.
  double Deviation(std::int64_t i) const;
  // The in-orb runs in time order; every sample outside them is Undefined.
  const std::vector<DeviationRun>& Runs() const { return runs_; }
  const std::vector<TOrvaSSingleEvent>& Events() const { return events_; }

  // An ingress line without events, or an aspect line never within the orb.
  bool IsEmpty() const;
  // Memory held by the line: its runs of deviations and its events.
  std::size_t MemoryBytes() const;

 private:
  friend class LineBuilder;
  std::int64_t deviationCount_ = 0;
  std::vector<DeviationRun> runs_;
  std::vector<TOrvaSSingleEvent> events_;
};

using LineList = std::vector<std::unique_ptr<TOrvaDDyn>>;

// How two positions are measured against an aspect. The program's measure uses the aspect
// table and its orb test; tests may give a simpler one.
class AspectMeasure {
 public:
  virtual ~AspectMeasure() = default;
  // True when first and second form the aspect within the orb.
  virtual bool InOrb(int aspect, double orb, double first, double second) const = 0;
  // Signed distance of first from the aspect point of second; its sign changes at exactness.
  virtual double SignedDistance(int aspect, double first, double second) const = 0;
  // Angle of the aspect in degrees, or its code (1000 antiscion ... 4000 contra-parallel).
  virtual double Angle(int aspect) const = 0;
};

// The program's measure: the aspect table, AspectInOrb and SignedAspectDistance, with the
// parallels' orb taken once (the default: from the current settings).
class ProgramAspectMeasure : public AspectMeasure {
 public:
  ProgramAspectMeasure();
  explicit ProgramAspectMeasure(double declinationOrb) : declinationOrb_(declinationOrb) {}
  bool InOrb(int aspect, double orb, double first, double second) const override;
  double SignedDistance(int aspect, double first, double second) const override;
  double Angle(int aspect) const override;

 private:
  double declinationOrb_;
};

// Half of the shorter distance between the two aspect points of an aspect angle (or code): a
// deviation can jump from -x to +x between samples only across that midpoint. 180 for
// conjunction, opposition, the antiscia and the declination aspects.
double AspectHalfSpacing(double angle);

// Builds one line from its deviations (aspect lines) or positions (ingress lines), one sample
// after the other. n is the technique's sample count; sample k lies at T1 + (T2 - T1) k / (n - 1).
class LineBuilder {
 public:
  // halfSpacing: AspectHalfSpacing of the line's aspect (unused by ingress lines).
  LineBuilder(const DynLineParams& params, double T1, double T2, std::int64_t n, double halfSpacing);

  // Aspect lines: the deviation of the next sample (Undefined outside the orb).
  void AddDeviation(double d);
  // Ingress lines: the position of the next sample (Undefined where not computed).
  void AddPosition(double p);
  std::int64_t Count() const { return count_; }
  // Memory held by the line built so far.
  std::size_t MemoryBytes() const;

  // The finished line, or nullptr when it is empty.
  std::unique_ptr<TOrvaDDyn> Finish();

 private:
  double SampleTime(std::int64_t k) const;
  void AddEvent(double T, EventKind kind, std::int32_t sign);

  std::unique_ptr<TOrvaDDyn> line_;
  std::int64_t n_;
  double halfSpacing_;
  std::int64_t count_ = 0;
  double previous_ = 0.0;
};

// What a technique contributes to its lines.
struct TechniqueLineSetup {
  const TScan* technique = nullptr;
  std::array<std::uint16_t, 40> mask{};  // the technique's object mask: 1 makes lines
  std::vector<int> aspects;              // aspect numbers of its aspect set, 1..AspectCount
  bool natalLines = false;               // option "p/n"
  bool mutualLines = false;              // option "p/p"
  bool ingressLines = false;             // option "Sign"
  double orb = 1.0;                      // its orb, the same for every aspect
  bool hasDeclinations = false;          // it keeps declinations of objects 0..9
};

// The natal points that lines aspect.
struct NatalPoints {
  std::array<std::uint16_t, 40> mask{};  // the natal chart's mask: 1 takes part
  std::array<double, 40> longitude{};
  std::array<double, 10> declination{};  // objects 0..9
};

// Per object a sequence of consecutive samples of one technique (Undefined where not
// computed): longitudes of objects 0..39 and declinations of objects 0..9. A series that the
// technique does not keep is empty.
struct SeriesBlock {
  std::int64_t first = 0;  // index of the first sample
  std::int64_t count = 0;
  std::array<std::vector<double>, 40> longitude;
  std::array<std::vector<double>, 10> declination;
};

// The series a technique must keep so that its lines can be built.
struct SeriesNeeds {
  std::bitset<40> longitude;
  std::bitset<10> declination;
};

// All lines of one technique, in the order of the enumeration: natal lines (natal object,
// moving object, aspect), mutual lines (each unordered pair of different objects once, then
// aspect), ingress lines. Parallels and contra-parallels are measured on declinations; a
// technique or object without declinations gets no such line.
class TechniqueLines {
 public:
  TechniqueLines(const TechniqueLineSetup& setup, const NatalPoints& natal, double T1, double T2,
                 std::int64_t n, const AspectMeasure& measure);

  SeriesNeeds Needs() const { return needs_; }
  std::size_t LineCount() const { return lines_.size(); }

  // Feeds the next block of samples (blocks must follow each other without gaps). Lines are
  // independent: lines [begin, end) may be fed on separate threads.
  void Feed(const SeriesBlock& block) { Feed(block, 0, lines_.size()); }
  void Feed(const SeriesBlock& block, std::size_t begin, std::size_t end);

  // Appends the lines that are not empty to out, in enumeration order.
  void Finish(LineList& out);
  // Memory held by the lines built so far.
  std::size_t MemoryBytes() const;

 private:
  struct Line {
    LineBuilder builder;
    LineKind kind;
    int aspect;
    int first;        // moving object / A / ingress object
    int second;       // natal object / B, -1
    bool declination;
    double angle;     // the aspect's angle or code
  };
  const TechniqueLineSetup setup_;
  const NatalPoints natal_;
  const AspectMeasure& measure_;
  SeriesNeeds needs_;
  std::vector<Line> lines_;
};

// Line texts. Style 0 names, style 1 one symbol-font character per object or aspect.
void GetLineText(const DynLineParams& params, int style, std::string& text);
void GetLineTitle(const DynLineParams& params, std::string& text);
// The title and the technique's name: the text of the aspect history list.
void GetLineTextWithScan(const TOrvaDDyn& line, std::string& text);
// Event texts; style 0 with the date of T shifted by zoneHours.
void GetEventText(const TOrvaSSingleEvent& event, int style, std::string& text, double zoneHours);
void GetEventTextWithScan(const TOrvaSSingleEvent& event, int style, std::string& text, double zoneHours);

// Harmony of a line: -1 tense, 0 neutral, +1 harmonious.
int GetLineHarmony(const DynLineParams& params);

// True for every event of an ingress line, else when its kind is in VisibleEventKinds.
bool IsEventVisible(const TOrvaSSingleEvent& event);
int CountVisibleEvents(const TOrvaDDyn& line);

// Program-wide settings of the lines (initialised with their defaults, never read from a file).
struct LineSettings {
  ElementSet visibleEventKinds;  // event kinds shown in the time diagram, default {0, 1}
  ElementSet maleficObjects;     // objects that make a conjunction tense, default {4, 6, 7, 9}
  std::array<std::uint32_t, 3> harmonyColors{};  // neutral, tense, harmonious ($00BBGGRR)
  std::uint8_t diagramFontSize = 9;
  bool diagramFontBold = false;
};
LineSettings& CurrentLineSettings();
void ResetLineSettings();

}  // namespace orva
