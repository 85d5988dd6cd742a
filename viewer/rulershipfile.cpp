// Rulership files and the classical and modern rulership presets.
#include "viewer/rulershipfile.h"

#include "core/ini.h"
#include "viewer/techniques.h"

namespace orva {

namespace {

// Builds two sets of rulership tables and moves such tables to and from an ini file. The classical
// set is the modern one with a few signs overridden. Reading and writing share one section and one
// key scheme, five keys for each of the signs 1 to 12, so a written file reads back into the same
// fields.
constexpr const char* Section = "RRULERSHIP";

std::string Key(const char* name, int sign) { return name + std::to_string(sign); }

}  // namespace

RulershipTableSet ModernRulershipTables() { return DefaultRulershipTables(); }

RulershipTableSet ClassicalRulershipTables() {
  RulershipTableSet r = DefaultRulershipTables();
  // Each pair is a sign, counted from 1, and its ruler's object number: {8, 4} makes object 4 both
  // the sole entry of Rules[8] and Dominant[8].
  const int rulers[][2] = {{8, 4}, {11, 6}, {12, 5}};  // Scorpio, Aquarius, Pisces
  for (const auto& [sign, ruler] : rulers) {
    r.Rules[sign] = {ruler};
    r.Dominant[sign] = static_cast<std::uint8_t>(ruler);
  }
  r.Exalt[4] = {5};  // Cancer
  r.Exalt[5] = {4};  // Leo
  r.Exalt[11] = {2}; // Aquarius
  return r;
}

bool ReadRulesFile(const std::string& fileName, RulershipTableSet& tables, std::string* error) {
  const TSpecIniFile ini(fileName);
  if (!IniFileRead(ini, error)) return false;
  const ElementSet planets = ElementSet::Range(0, 9);
  RulershipTableSet r = tables;
  for (int n = 1; n <= 12; ++n) {
    auto readSet = [&](const char* name, ElementSet& set) {
      // The current entry serves as the default, so the result goes to a separate set first.
      ElementSet read;
      ini.ReadElementSet(Section, Key(name, n), read, set);
      set = read & planets;
    };
    readSet("Array_Of_Rules_Zodiak", r.Rules[n]);
    readSet("Array_Of_Exalt_Zodiak", r.Exalt[n]);
    readSet("Array_Of_Isgnanie_Zodiak", r.Detriment[n]);
    readSet("Array_Of_Depression_Zodiak", r.Fall[n]);
    const std::int32_t main = ini.ReadInteger(Section, Key("Array_Of_Dominant_Zodiak_Single", n),
                                              r.Dominant[n]);
    // Tested at full width before narrowing: 260 would otherwise wrap to 4 and pass as a valid
    // ruler.
    if (main >= 0 && main <= 9) r.Dominant[n] = static_cast<std::uint8_t>(main);
  }
  tables = r;
  return true;
}

bool WriteRulesFile(const std::string& fileName, const RulershipTableSet& tables,
                    std::string* error) {
  return RewriteIniFile(
      fileName,
      [&](TSpecIniFile& ini) {
        for (int n = 1; n <= 12; ++n) {
          // Key names must match those in ReadRulesFile, where an unmatched key silently keeps the
          // old entry.
          ini.WriteElementSet(Section, Key("Array_Of_Rules_Zodiak", n), tables.Rules[n]);
          ini.WriteElementSet(Section, Key("Array_Of_Exalt_Zodiak", n), tables.Exalt[n]);
          ini.WriteElementSet(Section, Key("Array_Of_Isgnanie_Zodiak", n), tables.Detriment[n]);
          ini.WriteElementSet(Section, Key("Array_Of_Depression_Zodiak", n), tables.Fall[n]);
          ini.WriteInteger(Section, Key("Array_Of_Dominant_Zodiak_Single", n), tables.Dominant[n]);
        }
      },
      error);
}

}  // namespace orva
