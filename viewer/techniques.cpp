/*
 * Turns the sections of an ini file into technique objects, keeps their user settings in step with
 * the file, and supplies the time conversions that the definitions name. TScanList::LoadFromFile
 * builds one TScan per section and drops those that ReadScanParams rejects. The definition has to
 * be read before the settings, because the default mask and the forced mask of a moving point are
 * worked out from it. Afterwards settings travel alone, found again through SectionName, and
 * writing goes through RewriteIniFile so that the rest of the file survives.
 */
#include "viewer/techniques.h"

#include <cmath>
#include <filesystem>

#include "core/conv.h"
#include "core/ini.h"
#include "core/timescale.h"
#include "viewer/progkeys.h"

namespace orva {

namespace {

using MaskWords = std::array<std::uint16_t, ObjectCount>;

// The ini array holds unsigned words while FromWords restores signed values, so -1 is written as
// 65535 and comes back as -1.
MaskWords ToWords(const ObjectMask& mask) {
  MaskWords w{};
  for (int i = 0; i < ObjectCount; ++i) w[i] = static_cast<std::uint16_t>(mask[i]);
  return w;
}

ObjectMask FromWords(const MaskWords& w) {
  ObjectMask mask{};
  for (int i = 0; i < ObjectCount; ++i) mask[i] = static_cast<std::int16_t>(w[i]);
  return mask;
}

// The defaults come from the definition, so p must already be filled by ReadScanParams; with an
// empty definition the default mask would be all zero.
void ReadMask(const TSpecIniFile& ini, const std::string& section, const ScanParams& p, ObjectMask& mask) {
  MaskWords values = ToWords(mask);
  const MaskWords defaults = ToWords(DefaultScanMask(p));
  ini.ReadWordArray(section, "Scan_Maska", values, defaults);
  mask = FromWords(values);
}

// A required decimal key: missing, unreadable, the "missing" value itself or not a finite
// number all reject.
bool ReadRequiredReal(const TSpecIniFile& ini, const std::string& section, const char* key, double& value) {
  ini.ReadFloat(section, key, value, Undefined);
  return std::isfinite(value) && value != Undefined;
}

bool ReadRequiredInt(const TSpecIniFile& ini, const std::string& section, const char* key, int32_t missing,
                     int32_t& value) {
  value = ini.ReadInteger(section, key, missing);
  return value != missing;
}

// AdditionalR is demanded for every conversion, although only SimpleRatioTime uses the ratio. On a
// false return p stays partly filled, so the caller has to drop it.
bool ReadTimeConversion(const TSpecIniFile& ini, const std::string& section, ScanParams& p) {
  p.TimeConvName = ini.ReadString(section, "TimeConv", "");
  p.TimeConv = TimeConvByName(p.TimeConvName);
  if (p.TimeConv == nullptr) return false;
  if (!ReadRequiredReal(ini, section, "AdditionalR", p.AdditionalR)) return false;
  // A ratio of 0 would divide the elapsed time by zero.
  if (p.AdditionalR == 0.0) return false;
  if (!ReadRequiredInt(ini, section, "AdditionalI", -1, p.AdditionalI)) return false;
  // Only keys 0..3 have a quantity to follow.
  return p.AdditionalI >= 0 && p.AdditionalI <= 3;
}

bool IsObjectNumber(int32_t n) { return n >= 0 && n < ObjectCount; }

bool IsAnalyticDirection(const ScanParams& p) { return p.TimeConv == &AnalyticDirectionTime; }

// Overrides whatever the file says: a moving point technique has object 0 and nothing else. It has
// to run after ReadMask, which would otherwise bring the other objects back.
void ForceMovingPointMask(const ScanParams& p, ObjectMask& mask) {
  if (p.Kind != skMovingPoint) return;
  for (auto& m : mask) m = 0;
  mask[0] = 1;
}

}  // namespace

// ---- time conversions ----

double SimpleRatioTime(const MomentRecord&, const MomentRecord&, int, double T0, double t, double ratio,
                       int mode, double& rate) {
  // In mode 1 the result is in rate and the returned 0 means nothing; in mode 0 rate is left
  // untouched. The other two conversions follow the same rule.
  if (mode == 1) {
    rate = 1.0 / ratio;
    return 0;
  }
  // A negative ratio runs backwards from T0: with T0 = 1.0, t = 1.5 and ratio -5 the result is 1.0
  // - 0.1 = 0.9.
  return T0 + (t - T0) / ratio;
}

double AnalyticProgressionTime(const MomentRecord& support, const MomentRecord&, int key, double T0, double t,
                               double, int mode, double& rate) {
  if (mode == 1) {
    rate = 1.0 / TropicalYear;
    return 0;
  }
  const double lat = MomentLatitude(support), lon = MomentLongitude(support);
  // The support place is passed for both pairs of coordinates, so the local moment has no
  // influence here.
  return SolveKeyedTime(key, T0, t, lat, lon, lat, lon);
}

double AnalyticDirectionTime(const MomentRecord& support, const MomentRecord&, int key, double T0, double t,
                             double, int mode, double& rate) {
  if (mode == 1) {
    // The conversion is applied twice, so the two rates multiply and the year appears squared.
    rate = 1.0 / (TropicalYear * TropicalYear);
    return 0;
  }
  return SolveKeyedTimeTwice(key, T0, t, MomentLatitude(support), MomentLongitude(support));
}

// The text is upper-cased before the comparison, so "simple_ratio" is found too, and the name
// constants themselves must stay in upper case.
TimeConvFunction TimeConvByName(std::string_view text) {
  const std::string upper = UpperCaseAscii(text);
  if (upper == SimpleRatioName) return &SimpleRatioTime;
  if (upper == AnalyticProgressionName) return &AnalyticProgressionTime;
  if (upper == AnalyticDirectionName) return &AnalyticDirectionTime;
  return nullptr;
}

// ---- definitions ----

bool ReadScanParams(const TSpecIniFile& ini, const std::string& section, ScanParams& p) {
  // Starts from the "missing" values, so nothing from an earlier read shows through in fields that
  // this kind does not read.
  p = ScanParams{};
  p.Name = Utf8Truncate(ini.ReadString(section, "Name", ""), ScanNameMax);
  // The default is the name already cut to 60 characters, cut again to 21: a 30-character name
  // without Break_Name gives a label of its first 21 characters.
  p.Break_Name = Utf8Truncate(ini.ReadString(section, "Break_Name", p.Name), ScanBreakNameMax);
  p.SupportChart = ini.ReadInteger(section, "SupportChart", 0);
  p.SupportChartUsesLocalChart = ini.ReadInteger(section, "SupportChartUsesLocalChart", 0);
  if (p.Name.empty()) return false;
  // Return chart kinds are looked up by number; above 9 means none, below 0 means nothing.
  if (p.SupportChart < 0) return false;
  p.Kind = ini.ReadInteger(section, "Kind", -1);
  switch (p.Kind) {
    case skTimeConversion:
      // The object whose arc shifts the cusps indexes the chart tables.
      return ReadTimeConversion(ini, section, p) &&
             ReadRequiredInt(ini, section, "TransitCoordFrom", -1, p.TransitCoordFrom) &&
             ReadRequiredInt(ini, section, "CuspFromObj", -1000, p.CuspFromObj) &&
             (p.CuspFromObj == -1 || IsObjectNumber(p.CuspFromObj));
    case skFixedRate:
      return ReadRequiredReal(ini, section, "DegrPerYear", p.DegrPerYear) &&
             ReadRequiredInt(ini, section, "RefProection", -1, p.RefProection);
    case skPlanetArc:
      return ReadTimeConversion(ini, section, p) &&
             ReadRequiredInt(ini, section, "PlanetsArc", -1, p.PlanetsArc) && IsObjectNumber(p.PlanetsArc);
    case skMovingPoint: {
      if (!ReadRequiredInt(ini, section, "MPKind", -1, p.MPKind)) return false;
      if (!ReadRequiredReal(ini, section, "MPBeginPoint", p.MPBeginPoint)) return false;
      // Not a required key: only a start from a house cusp checks it, so with another MPKind the
      // -1 may stay.
      p.MPBeginHouse = ini.ReadInteger(section, "MPBeginHouse", -1);
      // The start house picks one of the twelve cusps.
      if (p.MPKind == 1 && (p.MPBeginHouse < 1 || p.MPBeginHouse > 12)) return false;
      return ReadRequiredReal(ini, section, "MPDegrPerYear", p.MPDegrPerYear);
    }
    default:
      // No kind outside 0..3 has positions, masks or series.
      return false;
  }
}

// The rate is compared exactly, so even 0.001 degrees per year counts as motion. A rate of 0 is a
// valid definition, since ReadRequiredReal rejects only missing and non-finite values.
bool ScanForcesAngles(const ScanParams& p) {
  return p.Kind == skFixedRate && p.DegrPerYear == 0.0 && p.SupportChart != 0;
}

bool ScanHasExtraSeries(const ScanParams& p) {
  if (p.Kind == skTimeConversion) return true;
  return ScanForcesAngles(p);
}

// The value 9, moved without aspects, counts as well: such a cusp still has to be calculated.
bool MaskNeedsHouses(const ObjectMask& mask) {
  for (int i = 18; i <= 29; ++i)
    if (mask[i] != 0) return true;
  for (int i : {35, 36, 38, 39})
    if (mask[i] != 0) return true;
  return false;
}

void DefaultScanMask(const ScanParams& p, ObjectMask& mask) {
  for (auto& m : mask) m = 0;
  bool houses = false, outer = false;
  switch (p.Kind) {
    case skTimeConversion:
      houses = p.CuspFromObj != -1 || IsAnalyticDirection(p);
      // The size of the ratio decides, not its sign, so converse techniques get the same objects.
      // At ratio 100 a real year of 365.25 days is about 3.65 converted days; from there on
      // objects 7..9 are off by default.
      outer = p.TimeConv == &SimpleRatioTime && std::fabs(p.AdditionalR) < 100;
      break;
    case skFixedRate:
    case skPlanetArc:
      houses = outer = true;
      break;
    case skMovingPoint:
      mask[0] = 1;
      return;
    default:
      return;
  }
  for (int i = 0; i <= 6; ++i) mask[i] = 1;
  if (outer)
    for (int i = 7; i <= 9; ++i) mask[i] = 1;
  if (houses) {
    // All twelve cusps move without aspects, then the Ascendant (18) and the MC (27) are raised to
    // 1 and take aspects as well. The order matters, as the loop would overwrite those two.
    for (int i = 18; i <= 29; ++i) mask[i] = 9;
    mask[18] = 1;
    mask[27] = 1;
  }
  if (ScanForcesAngles(p)) {
    mask[18] = 1;
    mask[27] = 1;
  }
}

ObjectMask DefaultScanMask(const ScanParams& p) {
  ObjectMask mask{};
  DefaultScanMask(p, mask);
  return mask;
}

ElementSet DefaultScanAspects() { return ElementSet::Range(1, 5); }

ElementSet DefaultScanSituation() { return ElementSet{SituationNatal}; }

// ---- one technique ----

TScan::TScan(int32_t index) : Index(index) {}
TScan::~TScan() = default;

void TScan::GetName(std::string& text) const { text = Params.Name; }
void TScan::GetBreakName(std::string& text) const { text = Params.Break_Name; }
int32_t TScan::GetIndex() const { return Index; }
bool TScan::IsConverse() const { return Params.Kind == skTimeConversion && Params.AdditionalR < 0; }

std::string TScan::OrbKey(int g, int n) {
  return "Scan_Orb_" + std::to_string(g) + "_" + std::to_string(n);
}

// False can leave SectionName and part of Params set, so a rejected object is of no use;
// LoadFromFile lets it go.
bool TScan::LoadFromIni(const TSpecIniFile& ini, const std::string& section) {
  SectionName = section;
  if (!ReadScanParams(ini, section, Params)) return false;
  Use = ini.ReadBool(section, "Use", true);
  // Scan_Orb is the common default of the twelve orb keys. With Scan_Orb 1.5 and Scan_Orb_0_0 0.5,
  // entry (0, 0) becomes 0.5 and the other eleven 1.5.
  double orb = 1.0;
  ini.ReadFloat(section, "Scan_Orb", orb, 1.0);
  for (int g = 0; g < 2; ++g)
    for (int n = 0; n < 6; ++n) ScanOrbTable[g][n] = ini.ReadFloat(section, OrbKey(g, n), ScanOrbTable[g][n], orb);
  ini.ReadElementSet(section, "Scan_Aspects", Aspects, DefaultScanAspects());
  ini.ReadElementSet(section, "Scan_Situation", Situation, DefaultScanSituation());
  ReadMask(ini, section, Params, Maska);
  ForceMovingPointMask(Params, Maska);
  return true;
}

// Needs a scan already loaded by LoadFromIni. Use and the orbs default to their current values,
// and Scan_Orb is not consulted; aspects, options and mask are given the defaults of a fresh load
// instead.
void TScan::LoadSettings(const TSpecIniFile& ini, const std::string& section) {
  Use = ini.ReadBool(section, "Use", Use);
  for (int g = 0; g < 2; ++g)
    for (int n = 0; n < 6; ++n)
      ScanOrbTable[g][n] = ini.ReadFloat(section, OrbKey(g, n), ScanOrbTable[g][n], ScanOrbTable[g][n]);
  ini.ReadElementSet(section, "Scan_Aspects", Aspects, DefaultScanAspects());
  ini.ReadElementSet(section, "Scan_Situation", Situation, DefaultScanSituation());
  ReadMask(ini, section, Params, Maska);
  ForceMovingPointMask(Params, Maska);
}

// Writes no definition keys, so the techniques file itself can be the target without changing what
// a technique is.
void TScan::SaveSettings(TSpecIniFile& ini, const std::string& section) const {
  ini.WriteBool(section, "Use", Use);
  for (int g = 0; g < 2; ++g)
    for (int n = 0; n < 6; ++n) ini.WriteFloat(section, OrbKey(g, n), ScanOrbTable[g][n]);
  ini.WriteElementSet(section, "Scan_Aspects", Aspects);
  ini.WriteElementSet(section, "Scan_Situation", Situation);
  const MaskWords words = ToWords(Maska);
  ini.WriteWordArray(section, "Scan_Maska", words);
}

// ---- reading and rewriting a file ----

bool IniFileRead(const TSpecIniFile& ini, std::string* error) {
  // An ini that is not loaded and has no load error stands for a missing file, which is why the
  // message is made up here.
  if (ini.Loaded()) return true;
  if (error) *error = ini.LoadError().empty() ? "\"" + ini.FileName() + "\" is missing" : ini.LoadError();
  return false;
}

bool RewriteIniFile(const std::string& fileName, const std::function<void(TSpecIniFile&)>& change,
                    std::string* error) {
  TSpecIniFile ini(fileName);
  // A missing file has no load error and passes, unlike in IniFileRead, so saving under a new name
  // creates the file.
  if (!ini.LoadError().empty()) {
    // Writing over a file that could not be read would lose everything else it holds.
    if (error) *error = ini.LoadError();
    return false;
  }
  change(ini);
  if (ini.UpdateFile(error)) return true;
  // Nothing of a failed save may reach the file later, when the ini object goes.
  ini.DiscardChanges();
  return false;
}

// ---- the list ----

TScanList::TScanList() = default;
TScanList::~TScanList() = default;

void TScanList::Clear() { list_.clear(); }

bool TScanList::LoadFromFile(const std::string& fileName, std::string* error) {
  // Destroys the old techniques even if the read then fails; references obtained from Items end
  // here.
  Clear();
  TSpecIniFile ini(fileName);
  if (!IniFileRead(ini, error)) return false;
  const std::vector<std::string> sections = ini.ReadSections();
  for (size_t i = 0; i < sections.size(); ++i) {
    // The index counts rejected sections too: if the second of three is invalid, the list holds
    // indexes 1 and 3 at positions 0 and 1. Index is therefore no argument for Items.
    auto scan = std::make_unique<TScan>(static_cast<int32_t>(i + 1));
    if (scan->LoadFromIni(ini, sections[i])) list_.push_back(std::move(scan));
  }
  return true;
}

void TScanList::LoadSettings(const TSpecIniFile& ini) {
  for (auto& scan : list_) scan->LoadSettings(ini, scan->SectionName);
}

void TScanList::LoadSettings(const std::string& fileName) {
  std::error_code ec;
  // Without this return a missing file would be treated as one without keys, and the user's
  // aspects, options and masks would meet their defaults. A failed query also counts as missing.
  if (!std::filesystem::exists(fileName, ec)) return;
  TSpecIniFile ini(fileName);
  LoadSettings(ini);
}

void TScanList::SaveSettings(TSpecIniFile& ini) const {
  for (const auto& scan : list_) scan->SaveSettings(ini, scan->SectionName);
}

bool TScanList::SaveSettings(const std::string& fileName, std::string* error) const {
  return RewriteIniFile(fileName, [this](TSpecIniFile& ini) { SaveSettings(ini); }, error);
}

int32_t TScanList::UsedCount() const {
  int32_t n = 0;
  for (const auto& scan : list_)
    if (scan->Use) ++n;
  return n;
}

}  // namespace orva
