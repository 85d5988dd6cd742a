// The settings readers: the sectioned settings file, the system ini, glyph
// styles, the wheel layout and the phase file. None of them writes a file.

#include <cmath>
#include <filesystem>
#include <limits>

#include "core/conv.h"
#include "core/ini.h"
#include "core/outsidefile.h"

namespace orva {

namespace {

// Only spaces and tabs are cut. The result is a view into the caller's text, so that text has to
// outlive it.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A whole number after the prefix of a glyph-style item: decimal, or
// hexadecimal after "$" (or "0x"); colours take all 32 bits.
bool StyleNumber(std::string_view text, std::int64_t lo, std::int64_t hi, std::int64_t& v) {
  // The parser fills a signed 32-bit number, so a colour with its top bit set arrives negative.
  // When the upper bound exceeds 0x7FFFFFFF, 2^32 is added back: -16777216 becomes 4278190080,
  // which is $FF000000. With the 0xFFFF bound of glyphs and sizes a negative number stays negative
  // and fails the lower bound.
  std::int32_t n = 0;
  if (!StrToLongCheck(TrimBlanks(text), n)) return false;
  v = n;
  if (v < 0 && hi > 0x7FFFFFFF) v += 0x100000000LL;
  return v >= lo && v <= hi;
}

// Reads into `target` only values inside [lo, hi]; others keep the current value.
template <typename T>
void ReadRanged(const TSpecIniFile& ini, std::string_view section, std::string_view key,
                T& target, std::int64_t lo, std::int64_t hi) {
  // The ini call takes a 32-bit default, so a current value that doesn't fit is left alone and the
  // key isn't read at all; narrowing it could otherwise store a different number.
  const std::int64_t cur = static_cast<std::int64_t>(target);
  if (cur < std::numeric_limits<std::int32_t>::min() || cur > std::numeric_limits<std::int32_t>::max()) return;
  const std::int64_t v = ini.ReadInteger(section, key, static_cast<std::int32_t>(cur));
  // A value outside the range is dropped, not clamped: IMonth=13 against 1..12 keeps the month
  // already there.
  if (v >= lo && v <= hi) target = static_cast<T>(v);
}

void ReadByteFlag(const TSpecIniFile& ini, std::string_view section, std::string_view key,
                  std::uint8_t& target) {
  // The flag is stored as exactly 0 or 1, even when the byte held some other nonzero value before.
  target = ini.ReadBool(section, key, target != 0) ? 1 : 0;
}

void ReadFlag(const TSpecIniFile& ini, std::string_view section, std::string_view key,
              bool& target) {
  target = ini.ReadBool(section, key, target);
}

void ReadColour(const TSpecIniFile& ini, std::string_view section, std::string_view key,
                std::uint32_t& target) {
  // The colour goes through a signed number and back without losing a bit, and no range is
  // checked, as every 32-bit pattern is accepted.
  target = static_cast<std::uint32_t>(
      ini.ReadInteger(section, key, static_cast<std::int32_t>(target)));
}

void ReadReal(const TSpecIniFile& ini, std::string_view section, std::string_view key,
              double& target, double lo, double hi) {
  // The value is read into a local first, so that an infinite, undefined or out-of-range number
  // never reaches the target. DLatitude=95 leaves the former latitude in place.
  double v = 0;
  ini.ReadFloat(section, key, v, target);
  if (std::isfinite(v) && v >= lo && v <= hi) target = v;
}

void ReadText(const TSpecIniFile& ini, std::string_view section, std::string_view key,
              std::string& target, std::size_t maxChars) {
  // The length limit is applied to whatever comes back, so a current text used as the default is
  // shortened as well.
  target = Utf8Truncate(ini.ReadString(section, key, target), maxChars);
}

void ReadWheelColours(const TSpecIniFile& ini, Settings& s) {
  ReadColour(ini, "ZODIAC", "ColorsColor_SkyColor", s.ColorsColor_SkyColor);
  ReadColour(ini, "ZODIAC", "ColorsColor_Circle", s.ColorsColor_Circle);
  ReadColour(ini, "ZODIAC", "ColorsColor_Deg_Metka", s.ColorsColor_Deg_Metka);
  ReadColour(ini, "ZODIAC", "ColorsColor_PLanets_Metka_Chart1", s.ColorsColor_PLanets_Metka_Chart1);
  ReadColour(ini, "ZODIAC", "ColorsColor_PLanets_Metka_Chart2", s.ColorsColor_PLanets_Metka_Chart2);
  ReadColour(ini, "ZODIAC", "Color_Second_Wheel_Filler", s.Color_Second_Wheel_Filler);
  // The four zodiac colours are numbered from 1 in both the keys and the array; slot 0 isn't
  // touched.
  for (int i = 1; i <= 4; ++i)
    ReadColour(ini, "ZODIAC", "ColorsColor_ZodiacColor" + std::to_string(i),
               s.ColorsColor_ZodiacColor[static_cast<std::size_t>(i)]);
}

void ReadChartMoment(const TSpecIniFile& ini, std::string_view section, ChartRecord& chart) {
  ReadText(ini, section, "AstName", chart.AstName, AstNameMaxLength);
  MomentRecord& c = chart.Moment;
  // Each field is checked on its own and keeps its old value when its entry is rejected, so the
  // result can mix values from the file with what the slot held before.
  ReadRanged(ini, section, "IYear", c.IYear, -30000, 30000);
  ReadRanged(ini, section, "IMonth", c.IMonth, 1, 12);
  ReadRanged(ini, section, "IDay", c.IDay, 1, 31);
  ReadReal(ini, section, "DHNatal", c.DHNatal, 0.0, 24.0);
  ReadReal(ini, section, "DLatitude", c.DLatitude, -90.0, 90.0);
  ReadReal(ini, section, "DLongitude", c.DLongitude, -180.0, 180.0);
  ReadReal(ini, section, "DGreen", c.DGreen, -24.0, 24.0);
  ReadReal(ini, section, "DHeight", c.DHeight, -1e6, 1e6);
  ReadText(ini, section, "Place", c.Place, PlaceMaxLength);
}

}  // namespace

// ---------------------------------------------------------- glyph style ---

GlyphStyle ParseGlyphStyle(std::string_view text, const GlyphStyle& current) {
  // Starts from the current style, and an empty text returns it unchanged. Any other text clears
  // the bold and italic bits first, so these must be named again to survive, while glyph, size and
  // colour stay unless given. "F_Ch:$41, fsBold" sets glyph 65 and bold and keeps the size and
  // colour.
  GlyphStyle r = current;
  if (text.empty()) return r;
  r.Style = 0;
  std::size_t pos = 0;
  // The bound is inclusive so that an empty piece after a final comma is still visited harmlessly;
  // it matches no prefix. The last piece moves pos to one past the size, which ends the loop.
  while (pos <= text.size()) {
    std::size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) comma = text.size();
    // The cut to 50 comes before the trimming, so leading blanks count towards it. Copying into a
    // string within the same expression keeps the item valid after any temporary is gone.
    std::string item(TrimBlanks(Utf8Truncate(text.substr(pos, comma - pos), 50)));
    pos = comma + 1;
    std::int64_t v = 0;
    const std::string_view it(item);
    if (it.starts_with("F_Ch:")) {
      if (StyleNumber(it.substr(5), 0, 0xFFFF, v)) r.Glyph = static_cast<std::uint16_t>(v);
    } else if (it.starts_with("F_Size:")) {
      if (StyleNumber(it.substr(7), 0, 0xFFFF, v)) r.Size = static_cast<std::uint16_t>(v);
    } else if (it.starts_with("F_Color:")) {
      if (StyleNumber(it.substr(8), 0, 0xFFFFFFFFLL, v)) r.Colour = static_cast<std::uint32_t>(v);
    } else if (it == "fsBold") {
      r.Style |= GlyphBold;
    } else if (it == "fsItalic") {
      r.Style |= GlyphItalic;
    }
    // Glyph 0 counts as no glyph: "F_Ch:0" falls back to the current one instead of erasing it.
    if (r.Glyph == 0) r.Glyph = current.Glyph;
  }
  return r;
}

// ------------------------------------------------------ settings file ---

void ReadSettingsIni(const TSpecIniFile& ini, const ElementSet& groups, Settings& s,
                     ChartSlotArray* charts) {
  // Cleared on every call, whichever groups are asked for, so it can be true afterwards only if
  // this same call read group 3.
  s.FirstChartNamed = false;

  // Group 25 refreshes the wheel colours alone; group 0 reads them too, along with the rest of the
  // wheel's settings.
  if (groups.Has(25)) ReadWheelColours(ini, s);

  if (groups.Has(0)) {
    ReadFlag(ini, "DOCUMENT_DESIGNER", "DocDesigner_Use_Printer", s.DocDesigner_Use_Printer);
    ReadRanged(ini, "ZODIAC", "Det_0_12_or_0_24", s.Det_0_12_or_0_24, 0, 1);
    ReadFlag(ini, "ZODIAC", "Left_Right_Circle", s.Left_Right_Circle);
    ReadFlag(ini, "ZODIAC", "Relative_Vur", s.Relative_Vur);
    ReadFlag(ini, "ZODIAC", "Draw_Elements", s.Draw_Elements);
    ReadWheelColours(ini, s);

    for (int i = 0; i < 40; ++i)
      s.ObjectStyles[static_cast<std::size_t>(i)] = ParseGlyphStyle(
          ini.ReadString("ZODIAC", "ObjectFonts" + std::to_string(i), ""),
          s.ObjectStyles[static_cast<std::size_t>(i)]);
    for (int i = 1; i <= 12; ++i)
      s.SignStyles[static_cast<std::size_t>(i)] = ParseGlyphStyle(
          ini.ReadString("ZODIAC", "ZodiacFonts" + std::to_string(i), ""),
          s.SignStyles[static_cast<std::size_t>(i)]);
    for (int i = 1; i <= DefinedAspectCount; ++i)
      s.AspectStyles[static_cast<std::size_t>(i)] = ParseGlyphStyle(
          ini.ReadString("ZODIAC", "AspectFonts" + std::to_string(i), ""),
          s.AspectStyles[static_cast<std::size_t>(i)]);
    // Has to follow the three loops above, because it works from the styles they have just
    // changed.
    s.RebuildGlyphs(DefinedAspectCount);

    for (int k = 0; k <= 1; ++k) {
      for (int i = 0; i <= 4; ++i) {
        // The keys carry both indices: k = 1 and i = 3 read Natal_OrbV_1_3 and Synastry_OrbV_1_3.
        const std::string suffix = std::to_string(k) + "_" + std::to_string(i);
        ReadReal(ini, "ASPECTS", "Natal_OrbV_" + suffix, s.NatalOrbs[k][i], -1e6, 1e6);
        ReadReal(ini, "ASPECTS", "Synastry_OrbV_" + suffix, s.SynastryOrbs[k][i], -1e6, 1e6);
      }
    }

    ReadRanged(ini, "OPTIONS", "TimeStyle", s.DateOrder, 0, 1);
    ReadFlag(ini, "OPTIONS", "Draw_Info_In_Screen", s.Draw_Info_In_Screen);
    ReadFlag(ini, "OPTIONS", "Point_Intercepted_Sign", s.Point_Intercepted_Sign);
    ReadFlag(ini, "OPTIONS", "Point_Intercepted_House", s.Point_Intercepted_House);
  }

  if (groups.Has(1)) {
    const char* C = "CALCULATION";
    auto& r = s.RulershipTables;
    for (int n = 1; n <= 12; ++n) {
      const std::string num = std::to_string(n);
      const auto i = static_cast<std::size_t>(n);
      ini.ReadElementSet(C, "Array_Of_Rules_Zodiak" + num, r.Rules[i], r.Rules[i]);
      ini.ReadElementSet(C, "Array_Of_Exalt_Zodiak" + num, r.Exalt[i], r.Exalt[i]);
      ini.ReadElementSet(C, "Array_Of_Isgnanie_Zodiak" + num, r.Detriment[i], r.Detriment[i]);
      ini.ReadElementSet(C, "Array_Of_Depression_Zodiak" + num, r.Fall[i], r.Fall[i]);
      ReadRanged(ini, C, "Array_Of_Dominant_Zodiak_Single" + num, r.Dominant[i], 0, 39);
    }
    // The upper bound is one less than the count, so the stored number stays a valid index; the
    // sidereal mode below is bounded in the same way.
    ReadRanged(ini, C, "House_System", s.HouseSystem, 0, HouseSystemCount - 1);
    ReadRanged(ini, C, "Helio_Cusps", s.CuspHelioMode, 0, 2);
    // The full 32-bit range as bounds means that any number the file gives is accepted here.
    ReadRanged(ini, C, "Aspects_Order", s.Aspects_Order, INT32_MIN, INT32_MAX);
    ReadFlag(ini, C, "Aspects_Order_Apply_First", s.Aspects_Order_Apply_First);
    ReadRanged(ini, C, "Aspects_Apply_Width", s.Aspects_Apply_Width, INT32_MIN, INT32_MAX);
    ReadRanged(ini, C, "Aspects_Separate_Width", s.Aspects_Separate_Width, INT32_MIN, INT32_MAX);
    ReadRanged(ini, C, "AutoScanning_DT", s.AutoScanning_DT, INT32_MIN, INT32_MAX);
    ReadByteFlag(ini, C, "Pars_UseDayNight", s.FortuneNightFlag);
    ReadReal(ini, C, "DeclinationOrbis", s.DeclinationOrb, 0.0, 90.0);
    ReadByteFlag(ini, C, "Paralaks_Detect", s.TopocentricFlag);
    ReadByteFlag(ini, C, "Use_V_Light", s.LightTimeFlag);
    ReadByteFlag(ini, C, "Mean_Moon_Node", s.MeanNodeFlag);
    // This is read before group 3 tests it, so a call asking for groups 1 and 3 together follows
    // the value in this file, while a call for group 3 alone follows the one already in the
    // settings.
    ReadFlag(ini, C, "AutoSave_Natal_Chart", s.AutoSave_Natal_Chart);
    ReadRanged(ini, C, "CurrentSiderialMode", s.SiderealMode, 0, SiderealModeTableSize - 1);
    ReadText(ini, C, "Swess_Path", s.LibraryPath[0], 81);
    ReadText(ini, C, "Swess_Path_Add", s.LibraryPath[1], 81);
    ReadRanged(ini, C, "Use_Swiss_Ephem_Status", s.LibraryMode, 0, 2);
    ini.ReadElementSet(C, "Aspects_Set", s.Aspects_Set, s.Aspects_Set);
  }

  if (groups.Has(2)) {
    ReadReal(ini, "TIME_ZONE", "DefaultDGreen", s.DefaultDGreen, -24.0, 24.0);
    ReadReal(ini, "TIME_ZONE", "DefaultLat", s.DefaultLat, -90.0, 90.0);
    ReadReal(ini, "TIME_ZONE", "DefaultLong", s.DefaultLong, -180.0, 180.0);
    ReadText(ini, "TIME_ZONE", "DefaultPlace", s.DefaultPlace, PlaceMaxLength);
    // Without chart slots the defaults above are still read and only the masks are skipped.
    if (charts) {
      auto& m0 = (*charts)[0].Mask;
      auto& m1 = (*charts)[1].Mask;
      ini.ReadWordArray("AST1", "AST1_MASKA", m0, m0);
      ini.ReadWordArray("AST2", "AST2_MASKA", m1, m1);
    }
  }

  if (groups.Has(3) && s.AutoSave_Natal_Chart && charts) {
    // The marker default tells a missing AstName from one that is present but blank: the latter
    // still counts as named.
    s.FirstChartNamed = ini.ReadString("AST1", "AstName", "NOSTRING") != "NOSTRING";
    ReadChartMoment(ini, "AST1", (*charts)[0]);
    ReadChartMoment(ini, "AST2", (*charts)[1]);
    // The third slot takes only its place, time zone and height from the file; its name, date and
    // hour stay as they were.
    MomentRecord& c2 = (*charts)[2].Moment;
    ReadReal(ini, "AST3", "DLatitude", c2.DLatitude, -90.0, 90.0);
    ReadReal(ini, "AST3", "DLongitude", c2.DLongitude, -180.0, 180.0);
    ReadReal(ini, "AST3", "DGreen", c2.DGreen, -24.0, 24.0);
    ReadReal(ini, "AST3", "DHeight", c2.DHeight, -1e6, 1e6);
    ReadText(ini, "AST3", "Place", c2.Place, PlaceMaxLength);
  }
}

std::string ReadSettingsIni(const std::string& fileName, const ElementSet& groups,
                            ChartSlotArray* charts) {
  TSpecIniFile ini(fileName);
  // The reading runs whether or not the file loaded, so FirstChartNamed is reset even after a
  // failed load. The load error is handed back afterwards.
  UpdateSettings([&](Settings& s) { ReadSettingsIni(ini, groups, s, charts); });
  return ini.LoadError();
}

// --------------------------------------------------------- system ini ---

std::string ReadSystemIni(Settings& s, const std::string& fileName) {
  TSpecIniFile ini(fileName);
  // Returning here leaves every setting untouched when the file can't be loaded.
  if (!ini.Loaded()) return ini.LoadError();
  ReadRanged(ini, "OPTIONS", "Scale_Font_To", s.ScalePercent, 0, 255);
  const std::string drive =
      ini.ReadString("OPTIONS", "D_Data_SaveDrive", std::string(1, s.D_Data_SaveDrive));
  // Only a text of exactly one character is taken as the drive; "C:" or an empty text gives a
  // blank.
  s.D_Data_SaveDrive = (drive.size() == 1) ? drive[0] : ' ';
  // These three pass fixed defaults instead of the current values, so a missing key resets the
  // setting rather than keeping it.
  s.D_Data_SaveDirectory = ini.ReadString("OPTIONS", "D_Data_SaveDirectory", "");
  s.D_Data_SaveFileN = ini.ReadString("OPTIONS", "D_Data_SaveFileN", "");
  s.D_Data_ListBox1ItemIndex = ini.ReadInteger("OPTIONS", "D_Data_ListBox1ItemIndex", 0);
  ini.DiscardChanges();
  return {};
}

std::string ReadSystemIni() {
  const std::string file = GetWindowsFolder() + "Orva_System.ini";
  std::string problem;
  UpdateSettings([&](Settings& s) { problem = ReadSystemIni(s, file); });
  return problem;
}

// -------------------------------------------------------- wheel layout ---

std::string ReadWheelLayout(WheelLayout& layout, const std::string& fileName, std::string_view section) {
  // The position of a key is its index in the layout, so the order must not change. The null entry
  // holds the place of a slot that has no key, and the loop passes over it.
  static constexpr std::array<const char*, WheelLayoutSize> kKeys{
      "Style", "R1", "R2", "R1_2_Width", "R3", "R3_Width", "R4", "R4_Width", "R5", "R5_Width",
      "R_Aspect", "R_2_USE", "R_2", "R_5_USE", "R_5", "R_10_USE", "R_10", "R_30_MIN", "R_30_MAX",
      "R_30_Width", "RMax", "R_ZOD", "ZOD_SIZE", "Radix_R_PLanets", "Radix_RM1_Planets",
      "Radix_RM2_Planets", "Radix_R_Coord_Cuspids", "Radix_RM1_Coord_Cuspids",
      "Radix_RM2_Coord_Cuspids", "Radix_R_Other_Cuspids", "Radix_RM1_Other_Cuspids",
      "Radix_RM2_Other_Cuspids", "Radix_R_Points", "Radix_RM1_Points", "Radix_RM2_Points",
      "Trans_R_PLanets", "Trans_RM1_Planets", "Trans_RM2_Planets", "Trans_R_Coord_Cuspids",
      "Trans_RM1_Coord_Cuspids", "Trans_RM2_Coord_Cuspids", "Trans_R_Other_Cuspids",
      "Trans_RM1_Other_Cuspids", "Trans_RM2_Other_Cuspids", "Trans_R_Points", "Trans_RM1_Points",
      "Trans_RM2_Points", "Draw_House_Coil", "House_Coil_R1", "Radial_Font_Presentation",
      nullptr, "Position_Pointer_Format", "Scale_For_Planets_Size", "Equal_House", "Point_Asp",
      "Fill_Second_Wheel", "Fill_House"};
  TSpecIniFile ini(fileName);
  if (!ini.Loaded()) return ini.LoadError();  // a missing file changes nothing
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (!kKeys[i]) continue;
    // The last key, Fill_House, defaults to 0, while the others default to what the layout already
    // holds. A file without it therefore switches the value to 0 instead of inheriting it.
    const bool fillHouse = i + 1 == kKeys.size();
    layout[i] = ini.ReadInteger(section, kKeys[i], fillHouse ? 0 : layout[i]);
  }
  return {};
}

// ---------------------------------------------------------- phase file ---

std::string OpenPhaseFile(Settings& s, const std::string& fileName) {
  // A record is 17 bytes, with its number in the eight bytes after the first. The two numbers
  // therefore start at offsets 1 and 18, and 34 bytes are needed.
  constexpr std::size_t RecordSize = 17;
  // Cleared first, so that every early return leaves the phase file marked as not open;
  // PhaseValues then still hold their earlier numbers.
  s.PhaseFileOpen = false;
  std::string bytes;
  OutsideFileProblem problem = OutsideFileProblem::None;
  FileResult read = ReadOutsideFileStart(fileName, 2 * RecordSize, bytes, &problem);
  // A missing file is no error and gives an empty message, so callers must look at PhaseFileOpen,
  // not at the message, to learn whether there are values.
  if (!read) return problem == OutsideFileProblem::Missing ? std::string() : read.message;
  if (bytes.size() < 2 * RecordSize) return "\"" + fileName + "\" holds less than two records";
  const auto* rec = reinterpret_cast<const unsigned char*>(bytes.data());
  s.PhaseValues[0] = ReadDoubleLE(rec + 1);
  s.PhaseValues[1] = ReadDoubleLE(rec + RecordSize + 1);
  s.PhaseFileOpen = true;
  return {};
}

std::string OpenPhaseFile() {
  const std::string file = ProgramFolder() + "Phase.dat";
  std::string problem;
  UpdateSettings([&](Settings& s) { problem = OpenPhaseFile(s, file); });
  return problem;
}

// No handle has to be released, as opening only reads the two records and keeps their values;
// clearing the flag is enough.
void ClosePhaseFile() {
  UpdateSettings([](Settings& s) { s.PhaseFileOpen = false; });
}

}  // namespace orva
