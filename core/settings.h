#pragma once
// Program-wide settings with their compiled defaults.
//
// The settings live in one immutable snapshot that is replaced as a whole:
// readers take CurrentSettings() (cheap, thread-safe) and keep the snapshot as
// long as they need consistent values; writers (the settings readers at
// start-up, the options dialogs) go through UpdateSettings(). Settings are
// never written to a file. Tests call ResetSettings() to get the defaults back.

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/glyphs.h"

namespace orva {

// ------------------------------------------------------------ ElementSet ---

// A set over element numbers 0..151 (objects, aspects, signs, houses, options).
// Numbers outside 0..151 are never members; including them does nothing.
struct ElementSet {
  static constexpr int Size = 152;
  std::bitset<Size> Bits;

  ElementSet() = default;
  ElementSet(std::initializer_list<int> members) {
    for (int m : members) Include(m);
  }
  // The set {first..last}.
  static ElementSet Range(int first, int last) {
    ElementSet s;
    for (int m = first; m <= last; ++m) s.Include(m);
    return s;
  }
  bool Has(int m) const { return m >= 0 && m < Size && Bits.test(static_cast<std::size_t>(m)); }
  void Include(int m) {
    if (m >= 0 && m < Size) Bits.set(static_cast<std::size_t>(m));
  }
  void Exclude(int m) {
    if (m >= 0 && m < Size) Bits.reset(static_cast<std::size_t>(m));
  }
  bool Empty() const { return Bits.none(); }
  int Count() const { return static_cast<int>(Bits.count()); }
  ElementSet& operator|=(const ElementSet& o) { Bits |= o.Bits; return *this; }
  ElementSet& operator&=(const ElementSet& o) { Bits &= o.Bits; return *this; }
  friend ElementSet operator|(ElementSet a, const ElementSet& b) { return a |= b; }
  friend ElementSet operator&(ElementSet a, const ElementSet& b) { return a &= b; }
  friend bool operator==(const ElementSet&, const ElementSet&) = default;
};

// Number of members.
inline int ElementSetCount(const ElementSet& s) { return s.Count(); }

// The objects that the mask, set and export dialogs offer: {0..9, 15..39}.
ElementSet AvailableObjects();

// --------------------------------------------------------------- tables ---

inline constexpr int HouseSystemCount = 11;     // HouseSystem 0..10
inline constexpr int SiderealModeTableSize = 18;  // SiderealMode 0..17
inline constexpr int DefinedAspectCount = 24;   // aspects 1..24 of the aspect table are in use

// Rulership sets per sign 1..12 (entry 0 unused).
struct RulershipTableSet {
  std::array<ElementSet, 13> Rules;       // "Array_Of_Rules_Zodiak"
  std::array<ElementSet, 13> Exalt;       // "Array_Of_Exalt_Zodiak"
  std::array<ElementSet, 13> Detriment;   // "Array_Of_Isgnanie_Zodiak"
  std::array<ElementSet, 13> Fall;        // "Array_Of_Depression_Zodiak"
  std::array<std::uint8_t, 13> Dominant{};  // "Array_Of_Dominant_Zodiak_Single"
  friend bool operator==(const RulershipTableSet&, const RulershipTableSet&) = default;
};
RulershipTableSet DefaultRulershipTables();

// Chart wheel layout ("ORVANTIS.ZDI", sections "ZOD_1" and "ZOD_2").
inline constexpr int WheelLayoutSize = 57;
using WheelLayout = std::array<std::int32_t, WheelLayoutSize>;
WheelLayout DefaultWheelLayout(int which);  // 1 or 2

// -------------------------------------------------------------- settings ---

// The built-in main folder of the outside ephemeris library (a Windows folder).
inline constexpr const char* DefaultLibraryFolder = "c:\\Orvantis\\ephe\\";

struct Settings {
  // Calculation.
  std::uint8_t HouseSystem = 0;          // 0..10, HouseSystemNames
  std::uint8_t HouseMode = 0;            // 0 between cusps, 1 by the cusp's sign
  std::uint8_t PolarHouseMode = 0;       // high-latitude rule (start-up sets 1)
  double PolarLatitudeLimit = 66.0;
  std::uint8_t CuspHelioMode = 0;
  std::uint8_t FortuneNightFlag = 1;
  double DeclinationOrb = 1.0 / 6.0;     // orb of parallels, degrees
  std::uint8_t TopocentricFlag = 0;      // start-up sets 1
  std::uint8_t LightTimeFlag = 0;
  std::uint8_t MeanNodeFlag = 0;         // 1 mean node, 0 true node
  std::int32_t SiderealMode = 1;         // ayanamsa column 0..17
  std::uint8_t DeltaTMode = 1;
  std::int32_t LibraryMode = 1;          // the outside library for Pluto outside 1897..2050
  std::array<std::string, 2> LibraryPath{DefaultLibraryFolder, ""};  // up to 81 characters
  ElementSet Aspects_Set = ElementSet::Range(1, 5);
  RulershipTableSet RulershipTables = DefaultRulershipTables();

  // Display and entry.
  std::uint8_t DateOrder = 0;            // 0 day before month, 1 month before day
  std::uint8_t Det_0_12_or_0_24 = 0;     // 12- or 24-hour time entry
  std::uint8_t Clock12 = 1;
  std::uint8_t ColourMarkedItems = 1;
  std::uint8_t ScalePercent = 100;

  // New-chart defaults (packed values).
  double DefaultDGreen = 3.0;
  double DefaultLat = 55.45;
  double DefaultLong = 37.35;
  std::string DefaultPlace = "Москва";  // up to 78 characters

  // The chart-file panel's last choice ("Orva_System.ini").
  char D_Data_SaveDrive = ' ';
  std::string D_Data_SaveDirectory;
  std::string D_Data_SaveFileN;
  std::int32_t D_Data_ListBox1ItemIndex = 0;

  // Glyph styles and the glyph arrays built from them.
  ObjectStyleTable ObjectStyles = DefaultObjectStyles();
  SignStyleTable SignStyles = DefaultSignStyles();
  AspectStyleTable AspectStyles = DefaultAspectStyles();
  ObjectGlyphTable ObjectGlyphs{};
  SignGlyphTable SignGlyphs{};
  SignGlyphTable HouseGlyphs{};
  AspectGlyphTable AspectGlyphs{};

  // Read from the settings file and kept, used by nothing else in the program.
  std::uint32_t ColorsColor_SkyColor = 0xFFFFFF;
  std::uint32_t ColorsColor_Circle = 0;
  std::uint32_t ColorsColor_Deg_Metka = 0;
  std::uint32_t ColorsColor_PLanets_Metka_Chart1 = 0x0000FF;
  std::uint32_t ColorsColor_PLanets_Metka_Chart2 = 0xFF0000;
  std::array<std::uint32_t, 5> ColorsColor_ZodiacColor{0, 0xFFCCE6, 0xFF51A8, 0xFFF0F8, 0xFF95CA};  // 1..4
  std::uint32_t Color_Second_Wheel_Filler = 0xFFF0F8;
  bool DocDesigner_Use_Printer = true;
  bool Left_Right_Circle = true;
  bool Relative_Vur = true;
  bool Draw_Elements = true;
  std::array<std::array<double, 6>, 2> NatalOrbs{{{-1.0, 0.1, 2.0, 1.0, 2.0, 0.0},
                                                  {2.0, 0.1, 2.0, 1.0, 2.0, 0.0}}};
  std::array<std::array<double, 6>, 2> SynastryOrbs{{{2.0, 0.1, 2.0, 1.0, 2.0, 0.0},
                                                     {2.0, 0.1, 2.0, 1.0, 2.0, 0.0}}};
  bool Draw_Info_In_Screen = true;
  bool Point_Intercepted_Sign = false;
  bool Point_Intercepted_House = false;
  std::int32_t Aspects_Order = 0;
  bool Aspects_Order_Apply_First = true;
  std::int32_t Aspects_Apply_Width = 3;
  std::int32_t Aspects_Separate_Width = 1;
  std::int32_t AutoScanning_DT = 1000;
  bool AutoSave_Natal_Chart = true;
  bool FirstChartNamed = false;          // the settings file names a first chart

  WheelLayout Wheel1 = DefaultWheelLayout(1);
  WheelLayout Wheel2 = DefaultWheelLayout(2);

  // The two values of "Phase.dat" (used by nothing else).
  bool PhaseFileOpen = false;
  std::array<double, 2> PhaseValues{0.0, 0.0};

  Settings();  // the compiled defaults, glyph arrays built
  // Rebuilds the glyph arrays from the styles (aspects 1..aspectCount).
  void RebuildGlyphs(int aspectCount = DefinedAspectCount);
};

using SettingsPtr = std::shared_ptr<const Settings>;

// The current settings (never null). Thread-safe.
SettingsPtr CurrentSettings();
// Replaces the settings by a changed copy: fn gets a copy of the current
// settings and the result becomes current. Writers are serialised.
void UpdateSettings(const std::function<void(Settings&)>& fn);
// Replaces the settings as a whole.
void ReplaceSettings(Settings s);
// Back to the compiled defaults (tests).
void ResetSettings();

// Set by the stop key of two dialogs; stops pointer movements.
extern std::atomic<std::uint8_t> StopKeyFlag;

// ---------------------------------------------------------- program folder ---

// The program folder (the executable's folder), ending in "/", then the
// sub-folder and "/" when the sub-folder is not empty. The base of every data
// file name.
std::string ProgramFolder(const std::string& subFolder = "");
// Points the program folder elsewhere (tests, or the program itself);
// an empty path goes back to the executable's folder.
void SetProgramFolder(const std::string& path);

// The folder of "Orva_System.ini", ending in "/": $ORVA_WINDOWS_DIR when set,
// else $XDG_CONFIG_HOME/OrvaS/ or ~/.config/OrvaS/.
std::string GetWindowsFolder();

// The module initialisation: builds the glyph arrays of the current settings.
// (The defaults already have them; kept for the start-up order.)
void InitializeGlobals();

}  // namespace orva
