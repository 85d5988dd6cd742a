// Fuzz entry point: the input is a techniques file "OrvaS.scn", rewritten as on closing with
// settings changed. The file then loads the same techniques with the new settings, and every
// section and every key the rewrite did not write stays as it was.
#include "core/ini.h"
#include "fuzz_scans.h"
#include "fuzz_support.h"
#include "viewer/techniques.h"

using namespace orva;
using namespace orva::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TScanList scans;
  const fs::path file = LoadScans(std::string_view(reinterpret_cast<const char*>(data), size), scans);
  const TSpecIniFile before(file.string());

  Choices choices(data, size);
  for (int i = 0; i < scans.Count(); ++i) {
    TScan& scan = scans.Items(i);
    if (choices.Byte() & 1) scan.Use = !scan.Use;
    scan.ScanOrbTable[0][0] = choices.Between(0, 400) / 8.0;
    if (choices.Byte() & 1) scan.Aspects = ElementSet{};
  }
  FUZZ_CHECK(scans.SaveSettings(file.string()));

  const TSpecIniFile after(file.string());
  CheckIniKept(before, after, [&](std::string_view s, std::string_view k) { return IsScanSettingsKey(scans, s, k); });
  TScanList again;
  FUZZ_CHECK(again.LoadFromFile(file.string()));
  FUZZ_CHECK(again.Count() == scans.Count());
  for (int i = 0; i < scans.Count(); ++i) {
    std::string a, b;
    scans.Items(i).GetName(a);
    again.Items(i).GetName(b);
    FUZZ_CHECK(a == b && scans.Items(i).GetIndex() == again.Items(i).GetIndex());
    FUZZ_CHECK(SameScanSettings(scans.Items(i), again.Items(i)));
  }
  return 0;
}
