#pragma once
// Scaffolding shared by the chart-file tests: a temporary folder, whole-file reads and writes, and
// a chart to store.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "chartdata/chartdb.h"

namespace orva::filetest {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "chartfiles-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the writable buffer of tmpl.
    path_ = mkdtemp(tmpl.data());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  const std::filesystem::path& path() const { return path_; }
  std::size_t FileCount() const {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(path_), std::filesystem::directory_iterator()));
  }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A chart of the given name and year (5 March, 14:30:15 at zone +3:30, 55°45'30" N 37°35' E).
inline ChartDbRecord Record(const std::string& name, int year) {
  ChartDbRecord r;
  r.IYear = static_cast<std::int16_t>(year);
  r.IMonth = 3;
  r.IDay = 5;
  r.DHNatal = 14.3015;
  r.DGreen = 3.30;
  r.DLatitude = 55.4530;
  r.DLongitude = 37.35;
  r.AstName = name;
  r.Place = "Москва";
  return r;
}

}  // namespace orva::filetest
