#pragma once
// Shared pieces of the fuzz entry points: a folder of this process for the files an input
// becomes, a check that stops the run, byte-by-byte choices taken from an input, the chart
// record an input makes for the writers, and the check that an ini rewrite kept what it did not
// change.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "chartdata/chartdb.h"
#include "core/conv.h"
#include "core/ini.h"

// Stops the run (a crash for the fuzzer, a failed replay test) when a property does not hold.
#define FUZZ_CHECK(cond)                                                              \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

namespace orva::fuzz {

namespace fs = std::filesystem;

// A folder of this process, in memory where /dev/shm exists; removed when the process ends.
inline const fs::path& Folder() {
  static const fs::path folder = [] {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path dir = base / ("orva-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Folder(), ignored);
    });
    return dir;
  }();
  return folder;
}

inline void WriteFile(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  fs::remove(path, ec);  // a rewrite may have left a read-only or linked file: start afresh
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good());
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes small choices from the input, byte by byte; zeros once it is used up.
class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint32_t Below(std::uint32_t n) {  // 0 .. n - 1
    std::uint32_t v = static_cast<std::uint32_t>(Byte()) << 8 | Byte();
    return n == 0 ? 0 : v % n;
  }
  std::int32_t Between(std::int32_t lo, std::int32_t hi) {
    return lo + static_cast<std::int32_t>(Below(static_cast<std::uint32_t>(hi - lo + 1)));
  }
  // Bytes of Windows-1251 text (every byte is a character there), as UTF-8.
  std::string Text(std::size_t maxBytes) {
    std::string bytes;
    for (std::size_t n = Byte() % (maxBytes + 1); n > 0; --n) bytes += static_cast<char>(Byte());
    return Cp1251ToUtf8(bytes);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A chart as the chart data dialog makes one: a calendar date of -2500..3500, a time of day to the
// second, whole-minute zones, places to the second of arc; name and place of any bytes.
inline ChartDbRecord RecordFrom(Choices& c) {
  ChartDbRecord r;
  r.IYear = static_cast<std::int16_t>(c.Between(-2500, 3500));
  if (r.IYear == 0) r.IYear = 1;
  r.IMonth = static_cast<std::int16_t>(c.Between(1, 12));
  r.IDay = static_cast<std::int16_t>(c.Between(1, 28));
  r.DHNatal = c.Between(0, 23) + c.Between(0, 59) / 100.0 + c.Between(0, 59) / 10000.0;
  r.DGreen = (c.Byte() & 1 ? -1 : 1) * (c.Between(0, 12) + c.Between(0, 59) / 100.0);
  r.DLatitude = (c.Byte() & 1 ? -1 : 1) * (c.Between(0, 89) + c.Between(0, 59) / 100.0 + c.Between(0, 59) / 10000.0);
  r.DLongitude = (c.Byte() & 1 ? -1 : 1) * (c.Between(0, 179) + c.Between(0, 59) / 100.0 + c.Between(0, 59) / 10000.0);
  r.Place = c.Text(DbPlaceMaxLength);
  r.AstName = c.Text(40);
  r.Loaded = c.Byte() & 1;
  return r;
}

// An ini rewrite kept what it did not change: every section of `before` but the erased one is in
// `after`, in the same order, and every key of it that `written` does not name reads as it did.
inline void CheckIniKept(const TSpecIniFile& before, const TSpecIniFile& after,
                         const std::function<bool(std::string_view section, std::string_view key)>& written,
                         const std::string* erased = nullptr) {
  const std::vector<std::string> sections = after.ReadSections();
  std::size_t at = 0;
  for (const std::string& section : before.ReadSections()) {
    if (erased && IniNamesEqual(section, *erased)) {
      FUZZ_CHECK(!after.SectionExists(section));
      continue;
    }
    while (at < sections.size() && !IniNamesEqual(sections[at], section)) ++at;
    FUZZ_CHECK(at < sections.size());
    for (const std::string& key : before.ReadSectionKeys(section))
      if (!written(section, key)) FUZZ_CHECK(after.ReadString(section, key, "\x01") == before.ReadString(section, key, "\x01"));
  }
}

}  // namespace orva::fuzz
