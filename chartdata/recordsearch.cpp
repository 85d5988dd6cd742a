/*
 * Lists chart files on disk and tests whether the records in one of them match a search text.
 * Listing a folder reads and sorts its entries once, then uses them for the files and, in a tree
 * scan, for the descent into sub-folders. Matching folds pattern and record name to upper case
 * through a small UTF-8 decoder unless case counts. The stop flag in ScanControl is polled between
 * steps. A stopped scan still reports success with a partial list, so the caller must look at the
 * flag itself.
 */
#include "chartdata/recordsearch.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "chartdata/chartdb.h"
#include "core/conv.h"

namespace orva {

namespace {

namespace fs = std::filesystem;

// upperExt must already be in upper case, since only the file's tail is folded: "Chart.qvm" gives
// ".QVM".
bool HasExtension(const std::string& file, std::string_view upperExt) {
  // Without this test the unsigned subtraction below would wrap for a name shorter than the
  // extension.
  if (file.size() < upperExt.size()) return false;
  std::string tail = UpperCaseAscii(std::string_view(file).substr(file.size() - upperExt.size()));
  return tail == upperExt;
}

// The entries of a folder, sorted by name; false when it cannot be listed.
bool ListFolder(const std::string& dir, std::vector<fs::directory_entry>& entries) {
  entries.clear();
  std::error_code ec;
  fs::directory_iterator it(fs::path(dir), fs::directory_options::none, ec);
  if (ec) return false;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return false;
    entries.push_back(*it);
  }
  // The order in which a directory iterator delivers entries is unspecified, so sorting makes the
  // result repeatable. The comparison is by bytes: "Zeta" comes before "alpha".
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) {
              return a.path().filename().string() < b.path().filename().string();
            });
  return true;
}

FileResult Collect(const std::string& dir, const std::vector<fs::directory_entry>& entries,
                   std::vector<std::string>& list, const ScanControl& control) {
  static constexpr std::array<std::string_view, 4> masks = {".QVM", ".DDD", ".TSJ", ".WDD"};
  control.Pump();
  // The masks form the outer loop, so files are grouped by type first: "b.qvm" is listed before
  // "a.wdd".
  for (std::string_view ext : masks) {
    for (const fs::directory_entry& e : entries) {
      if (control.Stopped()) return FileResult::Ok();
      std::error_code ec;
      if (e.is_directory(ec)) continue;  // a link to a folder as well
      std::string name = e.path().filename().string();
      if (!HasExtension(name, ext)) continue;
      list.push_back(JoinDirectory(dir, name));
      control.Pump();
    }
  }
  return FileResult::Ok();
}

FileResult Walk(const std::string& dir, std::vector<std::string>& list, const ScanControl& control, bool top) {
  if (control.Stopped()) return FileResult::Ok();
  std::vector<fs::directory_entry> entries;
  // Only the top folder reports failure. The recursive call below ignores its result, so one
  // unreadable branch does not end the scan.
  if (!ListFolder(dir, entries)) {
    if (top) return FileResult::Fail("Cannot read the folder \"" + dir + "\"");
    return FileResult::Ok();
  }
  Collect(dir, entries, list, control);
  for (const fs::directory_entry& e : entries) {
    if (control.Stopped()) break;
    std::error_code ec;
    // is_directory follows links, so the link test is needed too; a link back to a parent folder
    // would otherwise make the recursion circle.
    if (e.is_symlink(ec) || !e.is_directory(ec)) continue;
    std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    Walk(JoinDirectory(dir, name), list, control, false);
  }
  return FileResult::Ok();
}

// Upper case of one code point by the Windows Cyrillic code page's letters.
char32_t UpperCodePoint(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - U'a' + U'A';
  if (c >= 0x0430 && c <= 0x044F) return c - 0x20;    // а..я
  if (c >= 0x0450 && c <= 0x045F) return c - 0x50;    // ѐ..џ (ё, є, і, ї, ў, ђ, ...)
  if (c == 0x0491) return 0x0490;                     // ґ
  return c;
}

// Decodes one UTF-8 sequence at i; an invalid byte is passed over with valid false.
char32_t NextCodePoint(std::string_view s, std::size_t& i, bool& valid) {
  auto b = static_cast<unsigned char>(s[i]);
  valid = true;
  int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
    valid = extra == 0;
    ++i;
    return b;
  }
  // The shift leaves just the payload bits of the lead byte. For the bytes D1 91, extra is 1, D1 &
  // 1F is 11, and (11 << 6) | 11 gives 0451 (all hexadecimal).
  char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((n & 0xC0) != 0x80) {
      valid = false;
      // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh on
      // the next call.
      ++i;
      return b;
    }
    c = (c << 6) | (n & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

}  // namespace

std::string JoinDirectory(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

FileResult CollectChartFiles(const std::string& dir, std::vector<std::string>& list, const ScanControl& control) {
  if (control.Stopped()) return FileResult::Ok();
  std::vector<fs::directory_entry> entries;
  if (!ListFolder(dir, entries)) return FileResult::Fail("Cannot read the folder \"" + dir + "\"");
  return Collect(dir, entries, list, control);
}

FileResult ScanDirectoryTree(const std::string& dir, std::vector<std::string>& list, const ScanControl& control) {
  return Walk(dir, list, control, true);
}

std::string UpperCaseWin(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool valid = true;
    std::size_t start = i;
    char32_t c = NextCodePoint(text, i, valid);
    if (!valid) {
      // An invalid byte is copied unchanged, so a damaged name can still be matched against the
      // same bytes.
      out += text[start];
      continue;
    }
    AppendUtf8(out, UpperCodePoint(c));
  }
  return out;
}

bool MatchesSearchText(std::string_view pattern, std::string_view name, int mode, bool caseSensitive) {
  if (pattern.empty()) return false;
  std::string p = caseSensitive ? std::string(pattern) : UpperCaseWin(pattern);
  std::string n = caseSensitive ? std::string(name) : UpperCaseWin(name);
  // A name shorter than the pattern compares as unequal, so no length test is needed.
  if (mode == SearchBeginsWith) return n.compare(0, p.size(), p) == 0;
  if (mode == SearchContains) return n.find(p) != std::string::npos;
  return false;
}

bool FileHoldsMatchingRecord(const std::string& file, std::string_view pattern, int mode, bool caseSensitive,
                             const ChartFileProgress& progress) {
  ChartDbKind kind = ChartDbFileKind(file);
  if (kind == ChartDbKind::None) return false;
  ChartDbFile f;
  if (!f.Open(file, kind)) return false;
  if (f.RecordCount() == 0) return false;
  for (std::size_t done = 1; !f.Eof(); ++done) {
    if (done > f.EntryCount()) return false;  // more than the file held when it was opened
    ChartDbRecord r;
    std::uint8_t result = f.ReadRecord(r);
    if (result == ReadIoError) return false;
    // Entries with a result other than ReadOk or ReadIoError are skipped but still counted in the
    // progress. A match returns before progress hears of its entry.
    if (result == ReadOk && MatchesSearchText(pattern, r.AstName, mode, caseSensitive)) return true;
    if (progress) progress(done, f.EntryCount());
  }
  return false;
}

}  // namespace orva
