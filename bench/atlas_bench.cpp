// The shipped atlas: opening the town file and its index, reading the largest region's section
// with its list texts, and typing a town prefix in it. Each should answer well within 50 ms.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "chartdata/atlas.h"
#include "chartdata/atlasfiles.h"
#include "chartdata/townlines.h"
#include "core/conv.h"
#include "core/timescale.h"

namespace {

using namespace orva;

const std::string Folder = std::string(ORVA_PROGRAM_DIR) + "/";
constexpr const char* LargestSection = "Italy.tww";  // 9,940 towns

// What opening the dialog reads: the town file's header and the index with the country texts.
void BM_AtlasOpen(benchmark::State& state) {
  for (auto _ : state) {
    TMultiFile file;
    std::vector<TCountry> countries;
    if (!file.Create(Folder + AtlasTownsFileName) || !LoadAtlasIndex(Folder + AtlasIndexFileName, countries)) {
      state.SkipWithError("no atlas in the program folder");
      return;
    }
    std::vector<std::string> keys;
    for (const TCountry& c : countries) keys.push_back(FoldForSearch(c.Name));
    benchmark::DoNotOptimize(keys.data());
  }
}
BENCHMARK(BM_AtlasOpen)->Unit(benchmark::kMillisecond);

// What a region click does: the section's lines, the town names and their search texts.
void BM_AtlasRegion(benchmark::State& state) {
  TMultiFile file;
  if (!file.Create(Folder + AtlasTownsFileName)) {
    state.SkipWithError("no atlas in the program folder");
    return;
  }
  std::size_t towns = 0;
  for (auto _ : state) {
    AtlasSection section;
    if (!ReadAtlasSection(file, LargestSection, section)) state.SkipWithError("section");
    std::vector<std::string> names, keys;
    names.reserve(section.TownLines.size());
    keys.reserve(section.TownLines.size());
    for (const std::string& line : section.TownLines) {
      names.push_back(ExtractTownName(Utf8Truncate(TownLineField(line, 1), 100)));
      keys.push_back(FoldForSearch(names.back()));
    }
    towns = names.size();
    benchmark::DoNotOptimize(keys.data());
  }
  state.counters["towns"] = static_cast<double>(towns);
}
BENCHMARK(BM_AtlasRegion)->Unit(benchmark::kMillisecond);

// A typed prefix: the search from the top, and the click's parse of the chosen line with its
// zone history.
void BM_AtlasTownSearch(benchmark::State& state) {
  TMultiFile file;
  AtlasSection section;
  if (!file.Create(Folder + AtlasTownsFileName) || !ReadAtlasSection(file, LargestSection, section)) {
    state.SkipWithError("no atlas in the program folder");
    return;
  }
  std::vector<std::string> keys;
  for (const std::string& line : section.TownLines)
    keys.push_back(FoldForSearch(ExtractTownName(TownLineField(line, 1))));
  const double T = DateToCenturies(1990, 6, 1, 12.0);
  const char* prefixes[] = {"z", "zo", "zog", "v", "ve", "ven", "venezia"};
  std::size_t i = 0;
  for (auto _ : state) {
    const int found = FindByPrefix(keys, prefixes[i++ % std::size(prefixes)]);
    if (found >= 0) {
      const TownLineInfo t = ParseTownLine(section.TownLines[static_cast<std::size_t>(found)], section.ZoneLines, T);
      benchmark::DoNotOptimize(t.Zone);
    }
  }
}
BENCHMARK(BM_AtlasTownSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
