// The atlas files: the sectioned town file, its index, and the index rebuild.
#include "chartdata/atlasfiles.h"


#include "chartdata/townlines.h"
#include "core/conv.h"
#include "core/outsidefile.h"

namespace orva {

namespace {

// Larger files are no atlas of ours.
constexpr std::size_t MaxAtlasFileSize = 512u * 1024u * 1024u;

// Puts what was being read in front of the reason for a failure, so the message can be shown as it
// stands.
FileResult ReadWholeFile(const std::filesystem::path& path, const char* what, std::string& out) {
  FileResult r = ReadOutsideFile(path, MaxAtlasFileSize, out);
  if (!r) r.message = std::string("Cannot use ") + what + ": " + r.message;
  return r;
}

// The lines of a text, without their CR LF or LF.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Blank lines are kept, but a line break at the very end adds no empty last line: "a\r\n\r\nb\n"
  // gives "a", "" and "b".
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = next;
  }
  return lines;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

std::string WithoutControlMarks(std::string_view s) {
  // The length 4 has to be given because the first mark is a zero byte, at which a plain C string
  // would end.
  static const CharSet marks = MakeCharSet(std::string_view("\x00\x01\x02\x03", 4));
  return DeleteChars(s, marks);
}

}  // namespace

// Each printable character is subtracted from a key that depends on its place in the line, modulo
// the 95 printable codes. The same call therefore converts both ways: at i = 0 the key is 11, 'A'
// (33) becomes 11 + 95 - 33 = 73, which is 'i', and 'i' gives 11 + 95 - 73 = 33 again. A line must
// be passed from its first byte. Other bytes stay as they are but still count as places.
std::string TMultiFile::Descramble(std::string_view line) {
  std::string out(line);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 0x20 && c <= 0x7E) {
      const unsigned k = static_cast<unsigned>((37 * i + 11) % 95);
      out[i] = static_cast<char>(0x20 + (k + 95 - (c - 0x20u)) % 95);
    }
  }
  return out;
}

FileResult TMultiFile::Create(const std::filesystem::path& fileName) {
  // Everything from an earlier file is dropped first, so after a failed read the object has no
  // lines and no sections.
  fileName_ = fileName;
  data_.clear();
  lineStarts_.clear();
  index_.clear();
  current_ = -1;
  end_ = 0;
  if (FileResult r = ReadWholeFile(fileName, "the atlas", data_); !r) return r;
  for (std::size_t start = 0; start < data_.size();) {
    lineStarts_.push_back(start);
    const std::size_t nl = data_.find('\n', start);
    start = nl == std::string::npos ? data_.size() : nl + 1;
  }
  // The header ends at the first line that begins with "[$" once converted. Entries are kept in
  // their stored form, since OpenSection compares them that way.
  for (std::size_t n = 0; n < lineStarts_.size(); ++n) {
    const std::string_view stored = Line(n);
    const std::string plain = Descramble(stored);
    if (plain.find("[$") == std::string::npos) {
      index_.emplace_back(stored);
    } else if (StartsWith(plain, "[$")) {
      break;
    }
  }
  return FileResult::Ok();
}

// The result points into data_ and is valid only until the next Create. The caller must make sure
// that n is below the number of lines.
std::string_view TMultiFile::Line(std::size_t n) const {
  const std::size_t start = lineStarts_[n];
  std::size_t end = n + 1 < lineStarts_.size() ? lineStarts_[n + 1] : data_.size();
  std::string_view line(data_.data() + start, end - start);
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

FileResult TMultiFile::OpenSection(std::string_view name) {
  // The name is converted instead of every entry, which works because both start at place 0. The
  // "@" makes the whole name match, so "Ital" does not open "Italy.tww".
  const std::string key = Descramble(std::string(name) + "@");
  // An unknown name leaves this empty range and still returns Ok, so callers notice it only
  // through EndOfSection.
  current_ = 0;
  end_ = 0;
  for (const std::string& entry : index_) {
    if (!StartsWith(entry, key)) continue;
    const std::string plain = Descramble(entry);
    std::int32_t first = 0, end = 0;
    if (!StrToLongCheck(TextField(plain, '@', 2), first) || !StrToLongCheck(TextField(plain, '@', 3), end) || first < 0) {
      return FileResult::Fail("The atlas \"" + fileName_.string() + "\" is damaged: the section \"" +
                              std::string(name) + "\" has the header line \"" + plain + "\"");
    }
    current_ = first;
    end_ = end;
    break;
  }
  return FileResult::Ok();
}

bool TMultiFile::ReadLine(std::string& s) {
  s.clear();
  // Only the end of the file is checked here, not the end of the section; callers test
  // EndOfSection before each read.
  if (current_ < 0 || static_cast<std::size_t>(current_) >= lineStarts_.size()) return false;
  s = Descramble(Line(static_cast<std::size_t>(current_)));
  ++current_;
  return true;
}

// The whole line is consumed, so the part beyond maxLen is not returned by the next read.
bool TMultiFile::ReadShortLine(std::string& s, std::size_t maxLen) {
  const bool ok = ReadLine(s);
  s = Utf8Truncate(s, maxLen);
  return ok;
}

// The last test stops a section whose header entry claims more lines than the file has.
bool TMultiFile::EndOfSection() const {
  return current_ < 0 || current_ >= end_ || static_cast<std::size_t>(current_) >= lineStarts_.size();
}

std::string TMultiFile::SectionName(int i) const {
  if (i < 0 || i >= SectionCount()) return {};
  return TextField(Descramble(index_[static_cast<std::size_t>(i)]), '@', 1);
}

FileResult LoadAtlasIndex(const std::filesystem::path& fileName, std::vector<TCountry>& countries) {
  countries.clear();
  std::string text;
  if (FileResult r = ReadWholeFile(fileName, "the atlas index", text); !r) return r;
  static const CharSet brackets = MakeCharSet("[]");
  for (const std::string& line : SplitLines(text)) {
    // A bracket anywhere makes the line a country: "[Russia]" starts "Russia", and the lines after
    // it are its regions, kept whole as "region@section". Lines before the first country are
    // dropped.
    if (line.find('[') != std::string::npos) {
      countries.push_back(TCountry{DeleteChars(line, brackets), {}});
    } else if (!countries.empty()) {
      countries.back().Regions.push_back(line);
    }
  }
  return FileResult::Ok();
}

FileResult ReadAtlasSection(TMultiFile& file, std::string_view sectionName, AtlasSection& section) {
  section = AtlasSection{};
  if (FileResult r = file.OpenSection(sectionName); !r) return r;
  std::string line;
  while (!file.EndOfSection() && file.ReadLine(line)) {
    // This line separates the towns from the zone histories and goes into neither list. Without it
    // the section has no zone lines.
    if (line == "[$TIME]") break;
    if (line.empty() || static_cast<unsigned char>(line[0]) <= 3 || line.find("[$COUNTRY=") != std::string::npos)
      continue;
    // Moving the line out is fine because ReadLine clears the string before filling it again.
    section.TownLines.push_back(std::move(line));
  }
  while (!file.EndOfSection() && file.ReadLine(line)) {
    if (!line.empty()) section.ZoneLines.push_back(std::move(line));
  }
  return FileResult::Ok();
}

// Takes the country and region from the first lines of each section and writes the index in the
// form LoadAtlasIndex reads. It moves the file's reading position, so a caller must open its own
// section again afterwards. A damaged section ends the work before anything is written.
FileResult RebuildAtlasIndex(TMultiFile& file, const std::filesystem::path& indexFileName,
                             const std::function<void(const std::string&)>& onSection) {
  std::vector<TCountry> countries;
  static const CharSet countryDelims = MakeCharSet("=[]");
  for (int i = 0; i < file.SectionCount(); ++i) {
    const std::string name = file.SectionName(i);
    if (UpperCaseAscii(name) == "TOWNS.NDX") continue;
    if (onSection) onSection(name);
    if (FileResult r = file.OpenSection(name); !r) return r;
    if (file.EndOfSection()) continue;
    std::string line1, region;
    file.ReadShortLine(line1, ShortStringMax);
    TCountry* country = nullptr;
    if (line1.find("[$COUNTRY=") != std::string::npos) {
      // With "=", "[" and "]" as delimiters, "[$COUNTRY=Italy]" has "$COUNTRY" as its first word
      // and "Italy" as its second.
      const std::string c = ExtractWord(2, line1, countryDelims);
      for (TCountry& known : countries) {
        if (known.Name == c) {
          country = &known;
          break;
        }
      }
      // Adding a country can move the others in memory, so the pointer is found anew for each
      // section and not kept.
      if (!country) country = &countries.emplace_back(TCountry{WithoutControlMarks(c), {}});
      std::string line2;
      if (!file.EndOfSection()) file.ReadShortLine(line2, ShortStringMax);
      region = WithoutControlMarks(line2);
    } else {
      // Without a country line the first line names the region, which then also becomes a country
      // of its own.
      region = WithoutControlMarks(line1);
      country = &countries.emplace_back(TCountry{region, {}});
    }
    country->Regions.push_back(region + "@" + name);
  }
  std::string text;
  for (const TCountry& c : countries) {
    text += "[" + c.Name + "]\r\n";
    for (const std::string& r : c.Regions) text += r + "\r\n";
  }
  return AtomicWriteFile(indexFileName, text);
}

}  // namespace orva
