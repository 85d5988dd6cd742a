// The atlas files: the sectioned town file, its index, and the index rebuild.
#include "chartdata/atlasfiles.h"

#include <cstring>
#include <unordered_map>

#include "chartdata/townlines.h"
#include "core/conv.h"
#include "core/outsidefile.h"

namespace orva {

namespace {

// Larger files are no atlas of ours (and offsets into the file fit in 32 bits).
constexpr std::size_t MaxAtlasFileSize = 512u * 1024u * 1024u;
static_assert(MaxAtlasFileSize < (std::size_t{1} << 32));

// Lines between two remembered line offsets.
constexpr std::size_t CheckpointEvery = 64;

// `what` is a noun phrase that goes straight into the message, as in "Cannot use the atlas: ...".
// The result itself is passed on, so a caller tests it as it would the read's own.
FileResult ReadWholeFile(const std::filesystem::path& path, const char* what, std::string& out) {
  FileResult r = ReadOutsideFile(path, MaxAtlasFileSize, out);
  if (!r) r.message = std::string("Cannot use ") + what + ": " + r.message;
  return r;
}

// The lines of a text, without their CR LF or LF.
std::vector<std::string> SplitLines(std::string_view text) {
  // Blank lines inside the text are kept, but a final line end adds no empty line after it:
  // "a\r\n\r\nb\r\n" gives "a", "" and "b".
  std::vector<std::string> lines;
  std::size_t start = 0;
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

std::string WithoutControlMarks(std::string_view s) {
  // The length 4 is spelled out because the literal begins with a zero byte; taken as a C string
  // it would be empty and no mark would be deleted.
  static const CharSet marks = MakeCharSet(std::string_view("\x00\x01\x02\x03", 4));
  return DeleteChars(s, marks);
}

// The line transform of one byte at position i of its line.
char Transformed(char c, std::size_t i) {
  const unsigned char b = static_cast<unsigned char>(c);
  // Control bytes and the bytes of multi-byte UTF-8 characters pass through, and a printable byte
  // stays printable. So CR and LF can be looked for in the stored bytes, before anything is
  // decoded.
  if (b < 0x20 || b > 0x7E) return c;
  const unsigned k = static_cast<unsigned>((37 * i + 11) % 95);
  // Adding 95 first keeps the unsigned difference from wrapping below zero. At i = 0, k is 11: "["
  // is 59 above 0x20, and (11 + 95 - 59) % 95 = 47 gives "O"; "O" gives (11 + 95 - 47) % 95 = 59,
  // which is "[" again.
  return static_cast<char>(0x20 + (k + 95 - (b - 0x20u)) % 95);
}

// What a header line is: an index entry (its plain form holds "@" and no "[$"), the end of the
// header (it begins with "[$"), or neither.
enum class HeaderLine { Entry, End, Other };
// Decodes byte by byte and keeps just the previous character, so no string is built for a header
// line. A "[$" further along makes the line Other even when an "@" came before it.
HeaderLine ClassifyHeaderLine(std::string_view stored) {
  bool at = false;
  char before = 0;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const char c = Transformed(stored[i], i);
    if (before == '[' && c == '$') return i == 1 ? HeaderLine::End : HeaderLine::Other;
    at = at || c == '@';
    before = c;
  }
  return at ? HeaderLine::Entry : HeaderLine::Other;
}

std::uint64_t NameHash(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

}  // namespace

// Positions count from the start of `line`, so it must be a whole line or a piece that starts at
// the line's first byte. A piece from the middle would decode to other characters.
std::string TMultiFile::Descramble(std::string_view line) {
  std::string out(line);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = Transformed(out[i], i);
  return out;
}

FileResult TMultiFile::Create(const std::filesystem::path& fileName) {
  fileName_ = fileName;
  data_.clear();
  lineCount_ = 0;
  checkpoints_.clear();
  index_.clear();
  names_.clear();
  // With -1 here and an empty name table, a failed read leaves an object that has no sections,
  // finds no name and reports the end of the section.
  current_ = -1;
  end_ = 0;
  pos_ = 0;
  if (FileResult r = ReadWholeFile(fileName, "the atlas", data_); !r) return r;
  bool header = true;
  const char* const bytes = data_.data();
  for (std::size_t start = 0; start < data_.size(); ++lineCount_) {
    if (lineCount_ % CheckpointEvery == 0) checkpoints_.push_back(static_cast<std::uint32_t>(start));
    const void* nl = std::memchr(bytes + start, '\n', data_.size() - start);
    const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - bytes) : data_.size();
    // A blank line neither ends the header nor becomes an entry, though it still counts as a line.
    // The test also makes line.back() valid below.
    if (header && end > start) {
      std::string_view line(bytes + start, end - start);
      if (line.back() == '\r') line.remove_suffix(1);
      const HeaderLine kind = ClassifyHeaderLine(line);
      if (kind == HeaderLine::Entry) index_.push_back(static_cast<std::uint32_t>(start));
      // Once the header has ended, the remaining lines are merely counted and checkpointed, not
      // decoded.
      header = kind != HeaderLine::End;
    }
    start = end + 1;
  }
  checkpoints_.shrink_to_fit();
  index_.shrink_to_fit();
  // The names, each to its first entry; the table grows with the names, not with the entries.
  names_.assign(16, 0);
  std::size_t named = 0;
  for (std::size_t e = 0; e < index_.size(); ++e) {
    // With duplicate names the first entry wins. Later ones stay in index_, and so in
    // SectionCount, but get no slot.
    if (FindEntry(StoredName(e)) >= 0) continue;
    // The table grows before it is more than two thirds full: with 16 slots, the eleventh name
    // gives 33 > 32 and doubles it to 32. This leaves free slots, without which the probing loops
    // would not end, and the size stays a power of two, as the masks need.
    if (3 * (named + 1) > 2 * names_.size()) {
      std::vector<std::uint32_t> old(names_.size() * 2, 0);
      old.swap(names_);
      // A slot depends on the table size, so every name is placed afresh after the doubling.
      for (std::uint32_t slot : old)
        if (slot != 0) PlaceName(slot - 1);
    }
    PlaceName(e);
    ++named;
  }
  return FileResult::Ok();
}

// The view points into data_ and is valid until the next Create. An offset equal to the file's
// size gives an empty line.
std::string_view TMultiFile::LineFrom(std::size_t offset) const {
  const std::size_t nl = data_.find('\n', offset);
  std::string_view line(data_.data() + offset, (nl == std::string::npos ? data_.size() : nl) - offset);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::size_t TMultiFile::LineOffset(std::size_t n) const {
  if (n >= lineCount_) return data_.size();
  std::size_t offset = checkpoints_[n / CheckpointEvery];
  // At most 63 line ends are skipped. The search cannot fail, because line n exists and so every
  // line before it has an end.
  for (std::size_t skip = n % CheckpointEvery; skip > 0; --skip) offset = data_.find('\n', offset) + 1;
  return offset;
}

// The stored byte for "@" changes with its position, so each byte is decoded until one gives "@";
// a plain search of the stored line would not find it.
std::string_view TMultiFile::StoredName(std::size_t entry) const {
  const std::string_view line = LineFrom(index_[entry]);
  std::size_t i = 0;
  while (i < line.size() && Transformed(line[i], i) != '@') ++i;
  return line.substr(0, i);
}

// Does not look for duplicates: the caller has checked that the name is absent and that a slot is
// free.
void TMultiFile::PlaceName(std::size_t entry) {
  const std::size_t mask = names_.size() - 1;
  std::size_t s = NameHash(StoredName(entry)) & mask;
  while (names_[s] != 0) s = (s + 1) & mask;
  names_[s] = static_cast<std::uint32_t>(entry + 1);
}

int TMultiFile::FindEntry(std::string_view storedName) const {
  // Before a successful Create the table has no slots, and the mask below would be meaningless.
  if (names_.empty()) return -1;
  const std::size_t mask = names_.size() - 1;
  for (std::size_t s = NameHash(storedName) & mask; names_[s] != 0; s = (s + 1) & mask)
    if (StoredName(names_[s] - 1) == storedName) return static_cast<int>(names_[s] - 1);
  return -1;
}

FileResult TMultiFile::OpenSection(std::string_view name) {
  // An unknown name returns Ok with current_ equal to end_, so EndOfSection is true at once.
  // ReadLine does not look at end_ and would still read from the top of the file, so callers must
  // ask EndOfSection first.
  current_ = 0;
  end_ = 0;
  pos_ = 0;
  // The transform of a text depends only on the positions, so a name and its stored form match
  // from the start of a line. A name holding "@" is no entry's.
  const int entry = name.find('@') == std::string_view::npos ? FindEntry(Descramble(name)) : -1;
  if (entry < 0) return FileResult::Ok();
  const std::string plain = Descramble(LineFrom(index_[static_cast<std::size_t>(entry)]));
  std::int32_t first = 0, end = 0;
  if (!StrToLongCheck(TextField(plain, '@', 2), first) || !StrToLongCheck(TextField(plain, '@', 3), end) || first < 0) {
    return FileResult::Fail("The atlas \"" + fileName_.string() + "\" is damaged: the section \"" +
                            std::string(name) + "\" has the header line \"" + plain + "\"");
  }
  current_ = first;
  end_ = end;
  pos_ = LineOffset(static_cast<std::size_t>(first));
  return FileResult::Ok();
}

bool TMultiFile::ReadLine(std::string& s) {
  s.clear();
  if (current_ < 0 || static_cast<std::size_t>(current_) >= lineCount_) return false;
  const std::string_view line = LineFrom(pos_);
  s = Descramble(line);
  const std::size_t nl = data_.find('\n', pos_);
  pos_ = nl == std::string::npos ? data_.size() : nl + 1;
  // pos_ and current_ must advance together, since the end tests use the line number and the
  // reading uses the offset.
  ++current_;
  return true;
}

bool TMultiFile::ReadShortLine(std::string& s, std::size_t maxLen) {
  const bool ok = ReadLine(s);
  // The cut comes after the whole line is consumed, so the rest of a long line is lost and the
  // next read starts on the following line.
  s = Utf8Truncate(s, maxLen);
  return ok;
}

bool TMultiFile::EndOfSection() const {
  return current_ < 0 || current_ >= end_ || static_cast<std::size_t>(current_) >= lineCount_;
}

std::string TMultiFile::SectionName(int i) const {
  if (i < 0 || i >= SectionCount()) return {};
  return Descramble(StoredName(static_cast<std::size_t>(i)));
}

FileResult LoadAtlasIndex(const std::filesystem::path& fileName, std::vector<TCountry>& countries) {
  countries.clear();
  std::string text;
  if (FileResult r = ReadWholeFile(fileName, "the atlas index", text); !r) return r;
  static const CharSet brackets = MakeCharSet("[]");
  for (const std::string& line : SplitLines(text)) {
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
    if (line == "[$TIME]") break;
    // Without the unsigned cast, a town name starting with a non-ASCII UTF-8 byte would be
    // negative where char is signed, and would be skipped as a marked line.
    if (line.empty() || static_cast<unsigned char>(line[0]) <= 3 || line.find("[$COUNTRY=") != std::string::npos)
      continue;
    section.TownLines.push_back(std::move(line));
  }
  // Continues just after "[$TIME]", which the first loop consumed. When the section has no such
  // line, it is already at its end and ZoneLines stays empty.
  while (!file.EndOfSection() && file.ReadLine(line)) {
    if (!line.empty()) section.ZoneLines.push_back(std::move(line));
  }
  return FileResult::Ok();
}

namespace {

// A name as the index shows it, its "@", "[" and "]" in their full-width forms.
std::string IndexName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '@')
      out += "\xEF\xBC\xA0";  // U+FF20
    else if (c == '[')
      out += "\xEF\xBC\xBB";  // U+FF3B
    else if (c == ']')
      out += "\xEF\xBC\xBD";  // U+FF3D
    else
      out += c;
  }
  return out;
}

// The country a "[$COUNTRY=...]" line names: everything up to the line's last "]", brackets
// within the name included.
std::string CountryOfLine(std::string_view line) {
  constexpr std::string_view Key = "[$COUNTRY=";
  // The line must contain Key; callers check this first.
  std::string_view name = line.substr(line.find(Key) + Key.size());
  // "[$COUNTRY=Congo [DRC]]" gives "Congo [DRC]". A line with no "]", such as one cut short, gives
  // all that follows the key.
  if (const std::size_t end = name.rfind(']'); end != std::string_view::npos) name = name.substr(0, end);
  return std::string(name);
}

}  // namespace

FileResult RebuildAtlasIndex(TMultiFile& file, const std::filesystem::path& indexFileName,
                             const std::function<void(const std::string&)>& onSection) {
  std::vector<TCountry> countries;
  std::unordered_map<std::string, std::size_t> countryByName;  // the first country of a name
  for (int i = 0; i < file.SectionCount(); ++i) {
    const std::string name = file.SectionName(i);
    if (UpperCaseAscii(name) == "TOWNS.NDX") continue;
    if (onSection) onSection(name);
    if (FileResult r = file.OpenSection(name); !r) return r;
    if (file.EndOfSection()) continue;
    // LoadAtlasIndex takes any line with "[" for a country, so such a region line would be
    // misread. The name cannot be rewritten as IndexName does, because it must still match the
    // section exactly.
    if (name.find('[') != std::string::npos) {
      return FileResult::Fail("The atlas \"" + file.FileName().string() + "\" has the section \"" + name +
                              "\", whose name cannot stand in the index (it holds \"[\")");
    }
    std::string line1, region;
    file.ReadShortLine(line1, ShortStringMax);
    // The index a new country will get; a country already known replaces it below.
    std::size_t country = countries.size();
    if (line1.find("[$COUNTRY=") != std::string::npos) {
      const std::string c = IndexName(WithoutControlMarks(CountryOfLine(line1)));
      if (auto known = countryByName.find(c); known != countryByName.end()) {
        country = known->second;
      } else {
        countries.push_back(TCountry{c, {}});
        countryByName.emplace(c, country);
      }
      std::string line2;
      // Without the end test, a section of one line would take its region's name from the first
      // line of the next section.
      if (!file.EndOfSection()) file.ReadShortLine(line2, ShortStringMax);
      region = IndexName(WithoutControlMarks(line2));
    } else {
      // A country of its own, even when one of that name is there.
      region = IndexName(WithoutControlMarks(line1));
      countries.push_back(TCountry{region, {}});
      // emplace keeps an existing key, so later "[$COUNTRY=...]" sections go on joining the first
      // country of that name.
      countryByName.emplace(region, country);
    }
    countries[country].Regions.push_back(region + "@" + name);
  }
  // Countries come out in the order they were first met, each with its regions gathered under it
  // even when their sections lie apart in the town file.
  std::string text;
  for (const TCountry& c : countries) {
    text += "[" + c.Name + "]\r\n";
    for (const std::string& r : c.Regions) text += r + "\r\n";
  }
  return AtomicWriteFile(indexFileName, text);
}

}  // namespace orva
