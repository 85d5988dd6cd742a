// Fuzz entry point: the input is a rulership file ("*.rlsh"). It reads over the built-in tables
// with only the objects 0..9; the tables written into it read back as they were, and every
// section and key the writer did not write stays as it was.
#include "core/ini.h"
#include "fuzz_support.h"
#include "viewer/rulershipfile.h"

using namespace orva;
using namespace orva::fuzz;

namespace {

bool IsRulesKey(std::string_view section, std::string_view key) {
  if (!IniNamesEqual(section, "RRULERSHIP")) return false;
  for (int n = 1; n <= 12; ++n)
    for (const char* name : {"Array_Of_Rules_Zodiak", "Array_Of_Exalt_Zodiak", "Array_Of_Isgnanie_Zodiak",
                             "Array_Of_Depression_Zodiak", "Array_Of_Dominant_Zodiak_Single"})
      if (IniNamesEqual(key, name + std::to_string(n))) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path path = Folder() / DefaultRulesFileName;
  WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  RulershipTableSet tables = ModernRulershipTables();
  FUZZ_CHECK(ReadRulesFile(path.string(), tables));
  const ElementSet planets = ElementSet::Range(0, 9);
  for (int n = 1; n <= 12; ++n) {
    for (const ElementSet* set : {&tables.Rules[n], &tables.Exalt[n], &tables.Detriment[n], &tables.Fall[n]})
      FUZZ_CHECK((*set & planets) == *set);
    FUZZ_CHECK(tables.Dominant[n] <= 9);
  }

  const TSpecIniFile before(path.string());
  FUZZ_CHECK(WriteRulesFile(path.string(), tables));
  const TSpecIniFile after(path.string());
  CheckIniKept(before, after, IsRulesKey);
  RulershipTableSet back = ClassicalRulershipTables();
  FUZZ_CHECK(ReadRulesFile(path.string(), back));
  FUZZ_CHECK(back == tables);
  return 0;
}
