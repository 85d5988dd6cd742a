// Fuzz entry point: the input is a techniques file "OrvaS.scn". It loads; the user settings of
// every technique written out and read again stay what they were.
#include "core/ini.h"
#include "fuzz_scans.h"
#include "fuzz_support.h"
#include "viewer/techniques.h"

using namespace orva;
using namespace orva::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TScanList scans;
  const fs::path file = LoadScans(std::string_view(reinterpret_cast<const char*>(data), size), scans);
  for (int i = 0; i < scans.Count(); ++i) {
    std::string text;
    scans.Items(i).GetName(text);
    scans.Items(i).GetBreakName(text);
    scans.Items(i).IsConverse();
  }
  // Reals are written with 10 decimals: from the second round on they hold.
  TSpecIniFile first("");
  scans.SaveSettings(first);
  scans.LoadSettings(first);
  TSpecIniFile second("");
  scans.SaveSettings(second);
  TScanList again;
  FUZZ_CHECK(again.LoadFromFile(file.string()));
  FUZZ_CHECK(again.Count() == scans.Count());
  again.LoadSettings(second);
  for (int i = 0; i < scans.Count(); ++i) FUZZ_CHECK(SameScanSettings(scans.Items(i), again.Items(i)));
  first.DiscardChanges();
  second.DiscardChanges();
  return 0;
}
