// Fuzz entry point: the input is an ini file (settings, system ini, wheel layout). It is read by
// the ini class and by every settings reader; written back, it reads as the same ini, and a value
// written into it reads back.
#include <array>

#include "core/chartrecord.h"
#include "core/ini.h"
#include "core/settings.h"
#include "fuzz_support.h"

namespace {

using namespace orva;
using namespace orva::fuzz;

// Every section, one without keys too, with every key and value as the ini class reads them.
std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> Contents(
    const TSpecIniFile& ini) {
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> all;
  for (const std::string& section : ini.ReadSections()) {
    auto& keys = all.emplace_back(section, std::vector<std::pair<std::string, std::string>>{}).second;
    for (const std::string& key : ini.ReadSectionKeys(section)) keys.emplace_back(key, ini.ReadString(section, key, ""));
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = Folder() / "Orva_System.ini";
  WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));

  TSpecIniFile ini(file.string());
  FUZZ_CHECK(ini.Loaded());
  const auto contents = Contents(ini);
  for (const auto& [section, keys] : contents) {
    FUZZ_CHECK(ini.SectionExists(section));
    for (const auto& [key, value] : keys) {
      FUZZ_CHECK(ini.ValueExists(section, key));
      FUZZ_CHECK(value.empty() || (value.front() != ' ' && value.back() != ' '));
      double real = 0;
      ini.ReadFloat(section, key, real, 0.0);
      ini.ReadInteger(section, key, 0);
      ElementSet set;
      ini.ReadElementSet(section, key, set, ElementSet{});
      std::array<std::uint16_t, 40> words{};
      ini.ReadWordArray(section, key, words, words);
      ParseGlyphStyle(value, GlyphStyle{});
    }
  }

  // Every reader of settings on it.
  Settings settings;
  settings.AutoSave_Natal_Chart = true;
  ChartSlotArray charts;
  ReadSettingsIni(ini, ElementSet{0, 1, 2, 3, 25}, settings, &charts);
  for (std::size_t i = 0; i < 3; ++i) FUZZ_CHECK(charts[i].AstName.size() <= 4 * AstNameMaxLength);
  ReadSystemIni(settings, file.string());
  ReadWheelLayout(settings.Wheel1, file.string(), "ZOD_1");

  // The text it would be written as reads as the same ini.
  const fs::path copy = Folder() / "copy.ini";
  WriteFile(copy, ini.FileText());
  FUZZ_CHECK(Contents(TSpecIniFile(copy.string())) == contents);

  // A value written and saved reads back, and nothing else changes.
  TSpecIniFile edit(copy.string());
  if (edit.WriteString("Fuzz Section", "Fuzz_Key", "value 1")) {
    FUZZ_CHECK(edit.UpdateFile());
    TSpecIniFile again(copy.string());
    FUZZ_CHECK(again.ReadString("Fuzz Section", "Fuzz_Key", "") == "value 1");
    auto expected = contents;
    bool found = false;
    for (auto& [section, keys] : expected) {
      if (!IniNamesEqual(section, "Fuzz Section")) continue;
      found = true;
      bool had = false;
      for (auto& [key, value] : keys)
        if (IniNamesEqual(key, "Fuzz_Key") && !had) value = "value 1", had = true;
      if (!had) keys.emplace_back("Fuzz_Key", "value 1");
    }
    if (!found) expected.emplace_back("Fuzz Section", std::vector<std::pair<std::string, std::string>>{{"Fuzz_Key", "value 1"}});
    FUZZ_CHECK(Contents(again) == expected);
  }
  return 0;
}
