// The shipped atlas: opening the town file and its index, reading the largest region's section
// with its list texts, and typing a town prefix in it. Each should answer well within 50 ms.
// Made-up atlases: the index rebuild over many sections (its time grows with the sections: 40,000
// well within a second), and opening a large town file of empty lines (its time and memory grow
// with the file: 50 MiB in well under a second, holding little more than the file).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// A folder of this run for the made-up atlases, removed at the end.
struct ScratchFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("orva-atlas-bench-" + std::to_string(::getpid()));
  ScratchFolder() { std::filesystem::create_directories(path); }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};
const std::filesystem::path& BenchFolder() {
  static const ScratchFolder folder;
  return folder.path;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An atlas of `sections` regions in countries of ten regions each, three towns a region.
std::filesystem::path MadeUpAtlas(int sections) {
  const auto path = BenchFolder() / ("TOWNS-" + std::to_string(sections) + ".ND");
  std::string header, body;
  int line = sections;
  for (int i = 0; i < sections; ++i) {
    const std::string name = "Region" + std::to_string(i) + ".tww";
    std::vector<std::string> lines{"[$COUNTRY=Country" + std::to_string(i / 10) + "]",
                                   "\x01Region " + std::to_string(i)};
    for (int t = 0; t < 3; ++t) lines.push_back("Town" + std::to_string(t) + " 1N00 1E00@TIME");
    lines.push_back("[$TIME]");
    lines.push_back("TIME=1E00ST");
    header += TMultiFile::Descramble(name + "@" + std::to_string(line) + "@" +
                                     std::to_string(line + static_cast<int>(lines.size()))) + "\r\n";
    line += static_cast<int>(lines.size());
    for (const std::string& l : lines) body += TMultiFile::Descramble(l) + "\r\n";
  }
  WriteFile(path, header + body);
  return path;
}

void BM_AtlasRebuild(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const auto path = MadeUpAtlas(sections);
  TMultiFile file;
  if (!file.Create(path)) {
    state.SkipWithError("made-up atlas");
    return;
  }
  for (auto _ : state) {
    if (!RebuildAtlasIndex(file, BenchFolder() / "TOWNS.NDX")) state.SkipWithError("rebuild");
  }
  state.SetComplexityN(sections);
}
BENCHMARK(BM_AtlasRebuild)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

// A town file of empty lines: every one of them is read as a header line.
void BM_AtlasOpenEmptyLines(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const auto path = BenchFolder() / "empty.ND";
  WriteFile(path, std::string(bytes, '\n'));
  double held = 0;
  for (auto _ : state) {
    const struct mallinfo2 before = ::mallinfo2();
    TMultiFile file;
    if (!file.Create(path)) state.SkipWithError("empty lines");
    const struct mallinfo2 after = ::mallinfo2();
    held = static_cast<double>((after.uordblks + after.hblkhd) - (before.uordblks + before.hblkhd));
  }
  state.counters["held/file"] = held / static_cast<double>(bytes);
}
BENCHMARK(BM_AtlasOpenEmptyLines)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
