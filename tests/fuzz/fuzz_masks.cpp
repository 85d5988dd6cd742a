// Fuzz entry point: the input is the masks file "Maska.msk". Every saved mask loads; a mask saved
// under a name reads back and is listed once (at the end when the name is new), a name the file
// cannot hold is refused and changes nothing, an erased mask goes, and every other mask and key
// stays as it was.
#include <algorithm>

#include "core/ini.h"
#include "fuzz_support.h"
#include "viewer/objectmaskfile.h"

using namespace orva;
using namespace orva::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path path = Folder() / MaskFileName;
  const std::string file = path.string();
  const std::string original(reinterpret_cast<const char*>(data), size);
  WriteFile(path, original);
  const TSpecIniFile before(file);
  const std::vector<std::string> names = SavedMaskNames(file);
  FUZZ_CHECK(names == before.ReadSections());
  for (const std::string& name : names) {
    MaskStates states{};
    FUZZ_CHECK(LoadNamedMask(file, name, states));
  }

  // Save under a name of the file or one of the input.
  Choices choices(data, size);
  MaskStates states{};
  for (std::uint16_t& s : states) s = choices.Byte() % 10;
  const bool known = !names.empty() && (choices.Byte() & 1);
  const std::string name = known ? names[choices.Below(static_cast<std::uint32_t>(names.size()))] : choices.Text(30);
  if (name.empty() || name != CleanMaskName(name)) {
    FUZZ_CHECK(!SaveNamedMask(file, name, states));
    FUZZ_CHECK(ReadFile(path) == original);
  } else {
    FUZZ_CHECK(SaveNamedMask(file, name, states));
    const TSpecIniFile after(file);
    CheckIniKept(before, after, [&](std::string_view s, std::string_view k) {
      return IniNamesEqual(s, name) && IniNamesEqual(k, "MASKA");
    });
    std::vector<std::string> expected = names;
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return IniNamesEqual(n, name); }))
      expected.push_back(name);
    FUZZ_CHECK(SavedMaskNames(file) == expected);
    MaskStates back{};
    FUZZ_CHECK(LoadNamedMask(file, name, back));
    FUZZ_CHECK(back == states);
  }

  // Erase one of the file's masks.
  WriteFile(path, original);
  if (names.empty()) return 0;
  const std::string erased = names[choices.Below(static_cast<std::uint32_t>(names.size()))];
  FUZZ_CHECK(EraseNamedMask(file, erased));
  const TSpecIniFile after(file);
  CheckIniKept(before, after, [](std::string_view, std::string_view) { return false; }, &erased);
  std::vector<std::string> expected;
  for (const std::string& n : names)
    if (!IniNamesEqual(n, erased)) expected.push_back(n);
  FUZZ_CHECK(SavedMaskNames(file) == expected);
  return 0;
}
