#pragma once
// Techniques: the definitions read from the techniques file "OrvaS.scn" (one section per
// technique), the user settings of each technique (use flag, orbs, aspect set, options, object
// mask), the default object mask, the technique list and the time conversions named in the file.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/chartrecord.h"
#include "core/settings.h"
#include "core/types.h"

namespace orva {

class TSpecIniFile;

// True when the ini's file was read; otherwise false with the reason in `error`, naming the file
// (missing, or there but unreadable).
bool IniFileRead(const TSpecIniFile& ini, std::string* error);

// Changes an ini file through `change` and writes it atomically. A file that exists but cannot be
// read is not touched (rewriting it would lose what it holds); a failed write leaves the old file
// as it was. False with the reason in `error` in both cases.
bool RewriteIniFile(const std::string& fileName, const std::function<void(TSpecIniFile&)>& change,
                    std::string* error = nullptr);

enum ScanKind : int32_t {
  skTimeConversion = 0,
  skFixedRate = 1,
  skPlanetArc = 2,
  skMovingPoint = 3,
};

// A time conversion of Kinds 0 and 2: (support moment, local moment, progression key, base
// moment T0, sampled moment t, ratio, mode, out rate). Mode 0 returns the converted moment in
// Julian centuries; mode 1 stores the rate (converted time per real time) in rate.
using TimeConvFunction = double (*)(const MomentRecord& support, const MomentRecord& local, int key,
                                    double T0, double t, double ratio, int mode, double& rate);

// T0 + (t - T0) / ratio; rate 1 / ratio.
double SimpleRatioTime(const MomentRecord& support, const MomentRecord& local, int key, double T0,
                       double t, double ratio, int mode, double& rate);
// SolveKeyedTime with the key at the support moment's place; rate 1 / TropicalYear.
double AnalyticProgressionTime(const MomentRecord& support, const MomentRecord& local, int key, double T0,
                               double t, double ratio, int mode, double& rate);
// SolveKeyedTimeTwice with the key at the support moment's place; rate 1 / TropicalYear^2.
double AnalyticDirectionTime(const MomentRecord& support, const MomentRecord& local, int key, double T0,
                             double t, double ratio, int mode, double& rate);

inline constexpr const char* SimpleRatioName = "SIMPLE_RATIO";
inline constexpr const char* AnalyticProgressionName = "ANALITIC_PROGRESSION";
inline constexpr const char* AnalyticDirectionName = "ANALITIC_DIRECTION";

// The function named by a TimeConv text (upper-cased, compared whole), or nullptr.
TimeConvFunction TimeConvByName(std::string_view text);

// Maximum lengths, in characters.
inline constexpr int ScanNameMax = 60;
inline constexpr int ScanBreakNameMax = 21;

// The definition of a technique, read once from its section. The fields after Kind are used by
// the kinds named beside them; the others keep their "missing" values.
struct ScanParams {
  std::string Name;        // up to 60 characters; empty is invalid
  std::string Break_Name;  // up to 21 characters; band label of the time diagram
  int32_t SupportChart = 0;                // 0 none, 1..9 return chart kind
  int32_t SupportChartUsesLocalChart = 0;  // 0 natal place, 1 local place
  int32_t Kind = -1;                       // ScanKind
  // Kinds 0 and 2.
  std::string TimeConvName;           // the TimeConv text as read
  TimeConvFunction TimeConv = nullptr;
  double AdditionalR = Undefined;     // ratio
  int32_t AdditionalI = -1;           // progression key 0..3
  // Kind 0.
  int32_t TransitCoordFrom = -1;      // 1: moved chart at the local place (with CuspFromObj -1)
  int32_t CuspFromObj = -1000;        // object whose arc shifts MC and cusps, -1 none
  // Kind 1.
  double DegrPerYear = Undefined;     // arc rate, degrees per year
  int32_t RefProection = -1;          // 0 ecliptic, 1 equatorial
  // Kind 2.
  int32_t PlanetsArc = -1;            // object whose converted arc moves every object
  // Kind 3.
  int32_t MPKind = -1;                // 0 from a zodiac degree, 1 from a house cusp
  double MPBeginPoint = Undefined;    // start degree
  int32_t MPBeginHouse = -1;          // start house 1..12
  double MPDegrPerYear = Undefined;   // degrees per year
};

// Reads the definition keys of one section; False when the section is not a valid technique.
bool ReadScanParams(const TSpecIniFile& ini, const std::string& section, ScanParams& params);

// The default object mask of a definition.
void DefaultScanMask(const ScanParams& params, ObjectMask& mask);
ObjectMask DefaultScanMask(const ScanParams& params);

// Kind 0, and Kind 1 as the return chart itself (rate 0 with a support chart): the technique
// keeps latitude, right ascension, declination and heliocentric series.
bool ScanHasExtraSeries(const ScanParams& params);
// Kind 1 with rate 0 and a support chart: the Ascendant and the MC are always moved.
bool ScanForcesAngles(const ScanParams& params);
// Any of objects 18..29, 35, 36, 38, 39 is not 0.
bool MaskNeedsHouses(const ObjectMask& mask);

// The default aspect set {1..5} and option set {1}.
ElementSet DefaultScanAspects();
ElementSet DefaultScanSituation();

// Option elements of Scan_Situation.
inline constexpr int SituationNatal = 1;        // moving to natal objects ("p/n")
inline constexpr int SituationMoving = 2;       // between moving objects ("p/p")
inline constexpr int SituationSignIngress = 5;  // sign ingress ("Sign")

class TScanAbstract {
 public:
  virtual ~TScanAbstract() = default;
  virtual void GetName(std::string& text) const = 0;
  virtual void GetBreakName(std::string& text) const = 0;
  virtual int32_t GetIndex() const = 0;
  virtual bool IsConverse() const = 0;
};

// One technique: its definition and its user settings.
class TScan : public TScanAbstract {
 public:
  explicit TScan(int32_t index);
  ~TScan() override;
  TScan(const TScan&) = delete;
  TScan& operator=(const TScan&) = delete;

  void GetName(std::string& text) const override;
  void GetBreakName(std::string& text) const override;
  int32_t GetIndex() const override;
  // Kind 0 with a negative ratio.
  bool IsConverse() const override;

  // Definition and settings from one section; False rejects the section.
  bool LoadFromIni(const TSpecIniFile& ini, const std::string& section);
  // User settings only (the techniques file and profiles).
  void LoadSettings(const TSpecIniFile& ini, const std::string& section);
  void SaveSettings(TSpecIniFile& ini, const std::string& section) const;

  // The orb key "Scan_Orb_<g>_<n>".
  static std::string OrbKey(int g, int n);

  // The section the technique was read from, whole: its settings are read and written under it.
  std::string SectionName;
  bool Use = true;
  ScanParams Params;
  ObjectMask Maska{};                 // 1 moved and aspected, 9 moved without aspects, 0 not moved
  double ScanOrbTable[2][6] = {};     // (column "H=1"/"H>1", coordinate kind 0..5); only (0, 0) is used
  ElementSet Aspects;                 // aspect numbers 1..84
  ElementSet Situation;               // option elements
  int32_t Index = 0;                  // 1-based position of its section in the file

  // Band layout values of the time diagram, set and read by it only.
  double DiagramLayout[3] = {};
};

// The technique list, in section order.
class TScanList {
 public:
  TScanList();
  ~TScanList();
  TScanList(const TScanList&) = delete;
  TScanList& operator=(const TScanList&) = delete;

  // Destroys every technique.
  void Clear();
  // Loads every valid section of the file; False when the file cannot be read (the list is then
  // empty, and `error` says why, naming the file).
  bool LoadFromFile(const std::string& fileName, std::string* error = nullptr);
  // User settings of every technique from the section of its own name; nothing when the file
  // does not exist.
  void LoadSettings(const std::string& fileName);
  void LoadSettings(const TSpecIniFile& ini);
  // Writes the user settings of every technique into the file (atomically: on failure the file
  // stays as it was, the result is False and error tells why). Other sections and keys stay.
  bool SaveSettings(const std::string& fileName, std::string* error = nullptr) const;
  void SaveSettings(TSpecIniFile& ini) const;

  int32_t UsedCount() const;
  TScan& Items(int i) { return *list_[static_cast<size_t>(i)]; }
  const TScan& Items(int i) const { return *list_[static_cast<size_t>(i)]; }
  int32_t Count() const { return static_cast<int32_t>(list_.size()); }

 private:
  std::vector<std::unique_ptr<TScan>> list_;
};

}  // namespace orva
