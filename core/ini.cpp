/*
 * Reads an ini file into sections of lines, answers typed lookups from memory and writes the text
 * back when something changed. The bytes are decoded from code page 1251 to UTF-8 on loading, and
 * names are compared without regard to Latin or Cyrillic case. The typed readers go through
 * FindLine, while the typed writers turn their value into text and end in WriteString, which sets
 * modified_. UpdateFile saves only when that flag is set, and the destructor calls it for changes
 * still pending. Lines that were not changed keep their original bytes, so a save reproduces them
 * exactly.
 */
#include "core/ini.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include "core/atomicfile.h"
#include "core/conv.h"
#include "core/outsidefile.h"

namespace orva {

// An empty raw tells FileText to build the line from key and value. That works as a mark because
// blank lines are dropped on loading, so a line taken from the file never has an empty raw.
struct TSpecIniFile::Line {
  std::string raw;    // the bytes read from the file; empty for a line made or changed here
  bool isKey = false;
  std::string key;    // UTF-8
  std::string value;  // UTF-8 (key lines), or the whole text (other lines)
};

// The first section in sections_ holds the lines before any header. It has no name and is not in
// index_, so lookups by name never reach it and loops over named sections start at 1.
struct TSpecIniFile::Section {
  std::string name;  // UTF-8
  std::string rawHeader;
  std::vector<Line> lines;
};

namespace {

// Mutex and hook are function statics, created on first use, so they are ready even for an ini
// object that is used during static initialisation.
std::mutex& HookMutex() {
  static std::mutex m;
  return m;
}

TSpecIniFile::SaveFaultHook& Hook() {
  static TSpecIniFile::SaveFaultHook hook;
  return hook;
}

// Without a hook every stage passes. The hook runs while the mutex is held, so it must not call
// SetSaveFaultHook itself.
bool StageOk(std::string_view stage) {
  std::lock_guard<std::mutex> lock(HookMutex());
  return !Hook() || Hook()(stage);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Strips blanks and tabs only. The result is a view into the argument, which must outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Decodes one UTF-8 code point (invalid bytes come back as themselves).
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length: 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4. A
  // stray continuation byte gives 0 and is treated as invalid, as is a sequence cut off by the end
  // of the text.
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len <= 1 || i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    // Invalid bytes are moved above 0x10FFFF, the last Unicode code point, so they never compare
    // equal to a real character: byte 0xFF becomes 0x1100FF. Only one byte is consumed, so
    // decoding resumes at the next one.
    return len == 1 ? c : 0x110000u + c;
  }
  // The mask keeps the payload bits of the lead byte. For D0 90, 0xD0 & 0x1F is 0x10, and shifting
  // by 6 and adding 0x10 gives 0x410.
  char32_t cp = c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((d & 0xC0) != 0x80) {
      ++i;
      return 0x110000u + c;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  i += static_cast<std::size_t>(len);
  return cp;
}

// Lowercases A..Z and the Cyrillic capitals: 0x410..0x42F lie 0x20 below their small letters,
// 0x400..0x40F lie 0x50 below, so 0x401 becomes 0x451. Other characters are compared as they are.
char32_t FoldCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

bool HasLineBreak(std::string_view s) {
  return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
}

// Integer text: blanks around, optional sign, decimal digits, or hexadecimal
// after "0x" or "$" (all 32 bits).
bool ParseInt(std::string_view text, std::int64_t& out) {
  std::int32_t v = 0;
  if (!StrToLongCheck(Trim(text), v)) return false;
  out = v;
  return true;
}

// Words of a typed value: separated by commas, blanks and control characters.
std::vector<std::string_view> ValueWords(std::string_view text) {
  // The words are views into text, so the caller keeps the string alive. Runs of separators count
  // as one: "3,,7" gives two words, not an empty one between them.
  std::vector<std::string_view> words;
  std::size_t i = 0;
  auto sep = [](char c) {
    return c == ',' || c == ' ' || static_cast<unsigned char>(c) < 32;
  };
  while (i < text.size()) {
    while (i < text.size() && sep(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !sep(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Stricter than ParseInt: signs and hexadecimal forms are refused, so a word such as "-1" or "$10"
// is not a number in a typed list.
bool WholeNumber(std::string_view word, std::int64_t& v) {
  if (word.empty()) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  if (word.size() > 10) return false;
  return ParseInt(word, v);
}

}  // namespace

// The key of index_. It must fold exactly as IniNamesEqual does, or a section could be found by
// one and missed by the other.
std::u32string FoldedName(std::string_view name) {
  std::u32string folded;
  folded.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) folded += FoldCase(NextCodePoint(name, i));
  return folded;
}

bool IniNamesEqual(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (FoldCase(NextCodePoint(a, i)) != FoldCase(NextCodePoint(b, j))) return false;
  }
  // Both names must be used up, otherwise "Key" would match "Keys".
  return i == a.size() && j == b.size();
}

// ------------------------------------------------------------ reading ---

TSpecIniFile::TSpecIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  // Sections are held by pointer, so the Section* kept in index_ and in current stay valid when
  // the vector grows.
  sections_.push_back(std::make_unique<Section>());  // lines before the first header
  if (fileName_.empty()) return;
  std::string bytes;
  OutsideFileProblem problem = OutsideFileProblem::None;
  FileResult read = ReadOutsideFile(fileName_, IniFileMaxBytes, bytes, &problem);
  if (!read) {
    // A missing file is an empty ini; anything else that cannot be read is reported.
    if (problem != OutsideFileProblem::Missing) loadError_ = read.message;
    return;
  }
  loaded_ = true;
  // A line ends at CR LF, LF or CR alone; the file is written back with the end of its first line.
  auto lineEnd = [&bytes](std::size_t at, std::size_t& next) {
    // Returns the line end found at this position and sets next to the first byte after it; CR LF
    // counts as one end, not two.
    next = at + 1;
    if (bytes[at] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
    return bytes.substr(at, next - at);
  };
  if (const std::size_t first = bytes.find_first_of("\r\n"); first != std::string::npos) {
    std::size_t next = 0;
    eol_ = lineEnd(first, next);
  }
  Section* current = sections_.front().get();
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t end = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
    std::string raw = bytes.substr(pos, end - pos);
    // Set to the end first, so that a last line without a line end finishes the loop.
    pos = bytes.size();
    if (end < bytes.size()) lineEnd(end, pos);
    const std::string text = Cp1251ToUtf8(raw);
    const std::string_view t = Trim(text);
    // Blank lines are not stored; FileText puts one after each section instead.
    if (t.empty()) continue;
    if (t.front() == '[') {
      std::size_t close = t.find(']');
      if (close != std::string_view::npos) {
        std::string name(Trim(t.substr(1, close - 1)));
        // A header that repeats a name, in any case, continues the section already there, and the
        // first header's bytes are the ones kept. A '[' without ']' falls through and is stored as
        // an ordinary line.
        Section* found = FindSection(name);
        if (!found) {
          found = AddSection(name);
          found->rawHeader = raw;
        }
        current = found;
        continue;
      }
    }
    Line line;
    line.raw = raw;
    const std::size_t eq = text.find('=');
    // Only the first '=' splits, so "a=b=c" is key "a" with value "b=c". A line starting with ';'
    // is kept as text even when it contains '='.
    if (eq != std::string::npos && t.front() != ';') {
      line.isKey = true;
      line.key = std::string(Trim(std::string_view(text).substr(0, eq)));
      line.value = std::string(Trim(std::string_view(text).substr(eq + 1)));
    } else {
      line.value = text;
    }
    current->lines.push_back(std::move(line));
  }
}

TSpecIniFile::~TSpecIniFile() {
  // No error can be reported from here; a caller that needs the outcome calls UpdateFile
  // beforehand.
  if (modified_) UpdateFile();
}

TSpecIniFile::Section* TSpecIniFile::FindSection(std::string_view section) {
  auto it = index_.find(FoldedName(section));
  return it == index_.end() ? nullptr : it->second;
}

// Callers look the name up first, so that each folded name has a single section.
TSpecIniFile::Section* TSpecIniFile::AddSection(std::string_view section) {
  sections_.push_back(std::make_unique<Section>());
  Section* s = sections_.back().get();
  s->name = std::string(section);
  index_.emplace(FoldedName(section), s);
  return s;
}

const TSpecIniFile::Section* TSpecIniFile::FindSection(std::string_view section) const {
  // The cast is harmless because the other overload only looks up and changes nothing.
  return const_cast<TSpecIniFile*>(this)->FindSection(section);
}

// When a key occurs twice in a section, the first line wins; WriteString and DeleteKey pick the
// same one.
const TSpecIniFile::Line* TSpecIniFile::FindLine(std::string_view section,
                                                 std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return nullptr;
  for (const Line& l : s->lines)
    if (l.isKey && IniNamesEqual(l.key, key)) return &l;
  return nullptr;
}

std::string TSpecIniFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view def) const {
  const Line* l = FindLine(section, key);
  return l ? l->value : std::string(def);
}

std::int32_t TSpecIniFile::ReadInteger(std::string_view section, std::string_view key,
                                       std::int32_t def) const {
  const Line* l = FindLine(section, key);
  std::int64_t v = 0;
  if (!l || !ParseInt(l->value, v)) return def;
  // Loses nothing, since ParseInt takes its result from a 32-bit value.
  return static_cast<std::int32_t>(v);
}

bool TSpecIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  // Any number other than 0 is true; text that is not a number gives the default.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::string> TSpecIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (std::size_t i = 1; i < sections_.size(); ++i) names.push_back(sections_[i]->name);
  return names;
}

std::vector<std::string> TSpecIniFile::ReadSectionKeys(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section))
    for (const Line& l : s->lines)
      if (l.isKey) keys.push_back(l.key);
  return keys;
}

bool TSpecIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

bool TSpecIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindLine(section, key) != nullptr;
}

// ------------------------------------------------------------ writing ---

bool TSpecIniFile::ValidSectionName(std::string_view name) {
  // A ']' inside the name would end it early on the next load: "a]b" would come back as "a". The
  // empty name is allowed and is written as "[]".
  return !HasLineBreak(name) && name.find(']') == std::string_view::npos &&
         name == Trim(name);
}

bool TSpecIniFile::ValidKeyName(std::string_view name) {
  // Each refused form would be read back as something else: '=' would split the key sooner, '['
  // could start a header and ';' would make the line a comment.
  return !name.empty() && !HasLineBreak(name) && name.find('=') == std::string_view::npos &&
         name == Trim(name) && name.front() != '[' && name.front() != ';';
}

bool TSpecIniFile::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
  // A line break in the value would turn its remainder into a separate line of the file. Nothing
  // is changed when a check fails.
  if (!ValidSectionName(section) || !ValidKeyName(key) || HasLineBreak(value)) return false;
  Section* s = FindSection(section);
  if (!s) s = AddSection(section);
  for (Line& l : s->lines) {
    if (l.isKey && IniNamesEqual(l.key, key)) {
      // Writing the value already there leaves modified_ alone, so it causes no save and the line
      // keeps its bytes.
      if (l.value == value) return true;
      l.value = std::string(value);
      // Makes FileText write the new value instead of the old bytes.
      l.raw.clear();
      modified_ = true;
      return true;
    }
  }
  Line l;
  l.isKey = true;
  l.key = std::string(key);
  l.value = std::string(value);
  s->lines.push_back(std::move(l));
  modified_ = true;
  return true;
}

bool TSpecIniFile::WriteInteger(std::string_view section, std::string_view key,
                                std::int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool TSpecIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

void TSpecIniFile::EraseSection(std::string_view section) {
  for (std::size_t i = 1; i < sections_.size(); ++i) {
    if (IniNamesEqual(sections_[i]->name, section)) {
      modified_ = true;
      // The index entry goes first, because its key is computed from the name that the next step
      // destroys.
      index_.erase(FoldedName(sections_[i]->name));
      sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void TSpecIniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* s = FindSection(section);
  if (!s) return;
  for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
    if (it->isKey && IniNamesEqual(it->key, key)) {
      s->lines.erase(it);
      modified_ = true;
      return;
    }
  }
}

// ------------------------------------------------------- typed values ---

bool TSpecIniFile::WriteWordArray(std::string_view section, std::string_view key,
                                  std::span<const std::uint16_t> values) {
  // Every number is followed by a comma, the last one too: 3, 0, 7 becomes "3,0,7,". ValueWords
  // ignores the trailing one.
  std::string text;
  for (std::uint16_t v : values) {
    text += std::to_string(v);
    text += ',';
  }
  return WriteString(section, key, text);
}

void TSpecIniFile::ReadWordArray(std::string_view section, std::string_view key,
                                 std::span<std::uint16_t> values,
                                 std::span<const std::uint16_t> defaults) const {
  std::vector<std::uint16_t> result(values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    result[i] = i < defaults.size() ? defaults[i] : values[i];
  const Line* l = FindLine(section, key);
  if (l) {
    const auto words = ValueWords(l->value);
    for (std::size_t i = 0; i < words.size() && i < result.size(); ++i) {
      std::int64_t v = 0;
      // A word that is no number or exceeds 65535 still uses up its position: with defaults 1, 2,
      // 3 the text "5,x,70000" gives 5, 2, 3. Surplus words are ignored.
      if (WholeNumber(words[i], v) && v <= 0xFFFF) result[i] = static_cast<std::uint16_t>(v);
    }
  }
  std::copy(result.begin(), result.end(), values.begin());
}

bool TSpecIniFile::WriteWordArray(std::string_view section, std::string_view key,
                                  std::span<const std::int16_t> values) {
  // Negative numbers are stored as their unsigned 16-bit pattern, so -1 is written as 65535 and
  // the signed reader turns it back into -1.
  std::vector<std::uint16_t> words(values.begin(), values.end());
  return WriteWordArray(section, key, std::span<const std::uint16_t>(words));
}

void TSpecIniFile::ReadWordArray(std::string_view section, std::string_view key,
                                 std::span<std::int16_t> values,
                                 std::span<const std::int16_t> defaults) const {
  std::vector<std::uint16_t> words(values.begin(), values.end());
  std::vector<std::uint16_t> defs(defaults.begin(), defaults.end());
  ReadWordArray(section, key, std::span<std::uint16_t>(words), std::span<const std::uint16_t>(defs));
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::int16_t>(words[i]);
}

bool TSpecIniFile::WriteElementSet(std::string_view section, std::string_view key,
                                   const ElementSet& set) {
  std::string text;
  for (int m = 0; m < ElementSet::Size; ++m) {
    if (set.Has(m)) {
      text += std::to_string(m);
      text += ',';
    }
  }
  // An empty set needs a visible mark, because ReadElementSet takes a blank value for a missing
  // one and returns the default. "*" is not a number, so it reads back as a set without members.
  if (text.empty()) text = "*";
  return WriteString(section, key, text);
}

void TSpecIniFile::ReadElementSet(std::string_view section, std::string_view key,
                                  ElementSet& out, const ElementSet& def) const {
  const Line* l = FindLine(section, key);
  if (!l || Trim(l->value).empty()) {
    out = def;
    return;
  }
  // A value that is present replaces the default entirely rather than adding to it; words that are
  // not numbers below Size are skipped.
  ElementSet s;
  for (std::string_view w : ValueWords(l->value)) {
    std::int64_t v = 0;
    if (WholeNumber(w, v) && v < ElementSet::Size) s.Include(static_cast<int>(v));
  }
  out = s;
}

bool TSpecIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  // Room for any finite double in fixed notation: at most 309 digits before the point, plus sign,
  // point and 10 decimals. 1.5 is written as "1.5000000000".
  char buf[400];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 10);
  if (ec != std::errc()) return false;
  return WriteString(section, key, std::string_view(buf, static_cast<std::size_t>(p - buf)));
}

double TSpecIniFile::ReadFloat(std::string_view section, std::string_view key, double& out,
                               double def) const {
  out = def;
  const Line* l = FindLine(section, key);
  if (l) {
    std::string text = l->value;
    double v = 0;
    // Parsed into a separate variable, so text that is not a number leaves the default in out.
    if (StrToFloatCheck(text, v)) out = v;
  }
  return out;
}

// ------------------------------------------------------------- saving ---

std::string TSpecIniFile::FileText() const {
  std::string out;
  auto put = [&](const std::string& raw, const std::string& text) {
    // Original bytes go out without conversion; only text made or changed here is encoded to code
    // page 1251.
    out += raw.empty() ? Utf8ToCp1251(text) : raw;
    out += eol_;
  };
  // Every section is written, one without lines too (a saved name, a technique that takes an
  // index); only the lines before the first header have no header of their own.
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const Section& s = *sections_[i];
    // Without this test a file that begins with a header would gain an empty line at the top.
    if (i == 0 && s.lines.empty()) continue;
    if (i > 0) put(s.rawHeader, "[" + s.name + "]");
    for (const Line& l : s.lines) put(l.raw, l.isKey ? l.key + "=" + l.value : l.value);
    out += eol_;
  }
  return out;
}

void TSpecIniFile::SetSaveFaultHook(SaveFaultHook hook) {
  std::lock_guard<std::mutex> lock(HookMutex());
  Hook() = std::move(hook);
}

bool TSpecIniFile::UpdateFile(std::string* error) {
  if (!modified_) return true;
  if (fileName_.empty()) {
    if (error) *error = "The settings have no file to be written to";
    return false;
  }
  FileResult saved = AtomicWriteFile(fileName_, FileText(), [](std::string_view stage) { return StageOk(stage); });
  if (!saved) {
    // modified_ stays set after a failed save, so a later call, or the destructor, tries again.
    if (error) *error = saved.message;
    return false;
  }
  modified_ = false;
  // The file now exists with this content, even if there was none when the object was created.
  loaded_ = true;
  return true;
}

}  // namespace orva
