// Chart files as the chart-file panel, the chart bank and the record search read them: a large
// bank of 40,000 charts well within a second, a file of as many entries as a chart file may hold
// (250,000 records or ".DDD" lines) in a few seconds, holding a few times the file's size, and a
// file beyond that (2 GiB) refused at once, in well under a millisecond, whatever its kind. An add
// to a ".TSJ" file, which computes every chart in it again, takes its time per chart.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chartdata/chartdb.h"
#include "chartdata/recordsearch.h"

namespace {

using namespace orva;
namespace fs = std::filesystem;

// A folder of this run for the made-up files, removed at the end.
struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / ("orva-chartfile-bench-" + std::to_string(::getpid()));
  ScratchFolder() { fs::create_directories(path); }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};
const fs::path& BenchFolder() {
  static const ScratchFolder folder;
  return folder.path;
}

ChartDbRecord BankChart(std::size_t i) {
  ChartDbRecord r;
  r.IYear = static_cast<std::int16_t>(1900 + i % 120);
  r.IMonth = static_cast<std::int16_t>(1 + i % 12);
  r.IDay = static_cast<std::int16_t>(1 + i % 28);
  r.DHNatal = 12.3045;
  r.DGreen = 3.0;
  r.Place = "Санкт-Петербург";
  r.DLatitude = 59.57;
  r.DLongitude = 30.19;
  r.AstName = "Карта номер " + std::to_string(i) + "@MU,Musician";
  r.Address.FirstLine = "Невский проспект, 1";
  return r;
}

// A chart file of `count` charts of the kind of `name`, made once per run.
fs::path MadeUpFile(const std::string& name, std::size_t count) {
  const fs::path path = BenchFolder() / name;
  if (fs::exists(path)) return path;
  std::vector<ChartDbRecord> records;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) records.push_back(BankChart(i));
  if (!WriteChartDbFile(records, path)) return {};
  return path;
}

void ReadFile(benchmark::State& state, const fs::path& path) {
  if (path.empty()) {
    state.SkipWithError("made-up file");
    return;
  }
  double held = 0;
  std::size_t entries = 0;
  for (auto _ : state) {
    const struct mallinfo2 before = ::mallinfo2();
    std::vector<ChartDbEntry> read;
    if (!ReadChartDbEntries(path, read)) state.SkipWithError("read");
    const struct mallinfo2 after = ::mallinfo2();
    held = static_cast<double>((after.uordblks + after.hblkhd) - (before.uordblks + before.hblkhd));
    entries = read.size();
    benchmark::DoNotOptimize(read.data());
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["held/file"] = held / static_cast<double>(fs::file_size(path));
}

// The chart bank's read when its dialog opens.
void BM_ChartFileReadBank(benchmark::State& state) {
  ReadFile(state, MadeUpFile("Kel_db.qvm", 40000));
}
BENCHMARK(BM_ChartFileReadBank)->Unit(benchmark::kMillisecond);

// Files of as many entries as a chart file may hold.
void BM_ChartFileReadAtTheLimit(benchmark::State& state) {
  const char* names[] = {"limit.qvm", "limit.ddd"};
  ReadFile(state, MadeUpFile(names[state.range(0)], ChartFileMaxEntries));
}
BENCHMARK(BM_ChartFileReadAtTheLimit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The record search's find through a file at the limit that holds no match.
void BM_ChartFileFindAtTheLimit(benchmark::State& state) {
  const fs::path path = MadeUpFile("limit.qvm", ChartFileMaxEntries);
  for (auto _ : state)
    if (FileHoldsMatchingRecord(path.string(), "Нет такой", SearchContains, false)) state.SkipWithError("match");
}
BENCHMARK(BM_ChartFileFindAtTheLimit)->Unit(benchmark::kMillisecond);

// The panel's add to a ".TSJ" file computes the positions of every chart in it again: the slowest
// pass over a chart file, shown by the progress window (per chart; 10,000 charts here).
void BM_ChartFileTsjAdd(benchmark::State& state) {
  const fs::path path = MadeUpFile("add.tsj", 10000);
  const std::string bytes = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    state.ResumeTiming();
    if (!AppendChartDbRecord(path, BankChart(0))) state.SkipWithError("add");
  }
}
BENCHMARK(BM_ChartFileTsjAdd)->Unit(benchmark::kMillisecond);

// 2 GiB of zero bytes (a sparse file): refused by its size, without reading it.
void BM_ChartFileRefuseTooLarge(benchmark::State& state) {
  const char* names[] = {"huge.qvm", "huge.ddd"};
  const fs::path path = BenchFolder() / names[state.range(0)];
  if (!fs::exists(path)) {
    std::ofstream(path).close();
    fs::resize_file(path, std::uintmax_t{2} << 30);
  }
  for (auto _ : state) {
    std::vector<ChartDbEntry> read;
    if (ReadChartDbEntries(path, read)) state.SkipWithError("read a file too large");
  }
}
BENCHMARK(BM_ChartFileRefuseTooLarge)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
