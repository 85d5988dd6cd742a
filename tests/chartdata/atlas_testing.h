#pragma once
// Fixture atlases for the tests: a town file written from plain lines.

#include <filesystem>
#include <string>
#include <vector>

#include "chartdata/atlasfiles.h"
#include "chartfiles_testing.h"

namespace orva::atlastest {

struct Section {
  std::string name;
  std::vector<std::string> lines;
};

// The plain lines of an atlas: one header line per section with its line numbers (or the header
// given), the sections after it.
inline std::vector<std::string> AtlasLines(const std::vector<Section>& sections,
                                           const std::vector<std::string>& extraHeader = {}) {
  std::vector<std::string> lines;
  int first = static_cast<int>(sections.size() + extraHeader.size());
  for (const Section& s : sections) {
    lines.push_back(s.name + "@" + std::to_string(first) + "@" + std::to_string(first + s.lines.size()));
    first += static_cast<int>(s.lines.size());
  }
  lines.insert(lines.end(), extraHeader.begin(), extraHeader.end());
  for (const Section& s : sections) lines.insert(lines.end(), s.lines.begin(), s.lines.end());
  return lines;
}

inline void WriteAtlas(const std::filesystem::path& path, const std::vector<std::string>& plain) {
  std::string bytes;
  for (const std::string& l : plain) bytes += TMultiFile::Descramble(l) + "\r\n";
  filetest::WriteBytes(path, bytes);
}

}  // namespace orva::atlastest
