// The cost of reading a large techniques file: parsing grows with the number of sections, and
// the start-up must not wait seconds for a file of tens of thousands of them.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/ini.h"

namespace {

using namespace orva;

std::string TechniquesFile(int sections) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("orva-ini-bench-" + std::to_string(::getpid()) + "-" + std::to_string(sections));
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < sections; ++i)
    out << "[Scan" << i << "]\r\nName=Transit " << i << "\r\nKind=1\r\nUse=1\r\nDegrPerYear=1.0\r\n\r\n";
  return path.string();
}

void BM_ParseSections(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const std::string file = TechniquesFile(sections);
  for (auto _ : state) {
    TSpecIniFile ini(file);
    benchmark::DoNotOptimize(ini.ReadInteger("Scan" + std::to_string(sections - 1), "Kind", 0));
  }
  std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * sections);
}
BENCHMARK(BM_ParseSections)->Arg(1000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace
