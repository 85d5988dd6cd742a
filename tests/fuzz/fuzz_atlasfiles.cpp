// Fuzz entry point: the input is a town file "TOWNS.ND", and read as an index "TOWNS.NDX" too.
// Every section reads (or its header is reported as damaged); the index rebuilt from the file
// lists every section that has lines once for each of its entries, each under a region and a
// country that read back as written, and every region opens its section; a rebuild that is
// refused leaves the old index.
#include <algorithm>

#include "chartdata/atlasfiles.h"
#include "chartdata/townlines.h"
#include "fuzz_support.h"

using namespace orva;
using namespace orva::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path nd = Folder() / AtlasTownsFileName;
  const fs::path ndx = Folder() / AtlasIndexFileName;
  WriteFile(nd, std::string_view(reinterpret_cast<const char*>(data), size));

  std::vector<TCountry> read;
  FUZZ_CHECK(LoadAtlasIndex(nd, read));
  for (const TCountry& c : read) {
    FUZZ_CHECK(c.Name.find_first_of("[]") == std::string::npos);
    for (const std::string& r : c.Regions) FUZZ_CHECK(r.find('[') == std::string::npos);
  }

  TMultiFile file;
  FUZZ_CHECK(file.Create(nd));
  // What the rebuild must list, entry by entry, and whether it must refuse.
  std::vector<std::string> listed;
  bool refused = false;
  for (int i = 0; i < file.SectionCount(); ++i) {
    const std::string name = file.SectionName(i);
    FUZZ_CHECK(name.find('@') == std::string::npos);
    AtlasSection section;
    const FileResult r = ReadAtlasSection(file, name, section);
    if (UpperCaseAscii(name) == "TOWNS.NDX") continue;
    if (!r) {
      FUZZ_CHECK(r.message.find("damaged") != std::string::npos);
      refused = true;
      continue;
    }
    for (const std::string& t : section.TownLines) {
      FUZZ_CHECK(!t.empty() && static_cast<unsigned char>(t[0]) > 3 && t != "[$TIME]");
      FUZZ_CHECK(t.find("[$COUNTRY=") == std::string::npos);
      ParseTownLine(t, section.ZoneLines, 0.0);
    }
    FUZZ_CHECK(file.OpenSection(name));
    if (file.EndOfSection()) continue;
    if (name.find('[') != std::string::npos) refused = true;
    listed.push_back(name);
  }

  const std::string old = "[Old]\r\nOld@Old.tww\r\n";
  WriteFile(ndx, old);
  const FileResult rebuilt = RebuildAtlasIndex(file, ndx);
  FUZZ_CHECK(!rebuilt == refused);
  if (!rebuilt) {
    FUZZ_CHECK(!rebuilt.message.empty() && ReadFile(ndx) == old);
    return 0;
  }
  std::vector<TCountry> countries;
  FUZZ_CHECK(LoadAtlasIndex(ndx, countries));
  std::vector<std::string> sections;
  for (const TCountry& c : countries) {
    FUZZ_CHECK(c.Name.find_first_of("[]") == std::string::npos);
    for (const std::string& r : c.Regions) {
      FUZZ_CHECK(std::count(r.begin(), r.end(), '@') == 1);
      sections.push_back(TownLineField(r, 2));
      FUZZ_CHECK(file.OpenSection(sections.back()) && !file.EndOfSection());
    }
  }
  std::sort(listed.begin(), listed.end());
  std::sort(sections.begin(), sections.end());
  FUZZ_CHECK(sections == listed);
  return 0;
}
