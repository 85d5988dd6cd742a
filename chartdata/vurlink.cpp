/*
 * Exchanges data with a separate program and names the notes files of charts. VurArguments builds
 * the command line and StartVurProgram launches it without waiting for its result. Answers are
 * handled by two means: VurPipeLines turns a byte stream into numbers, and ReadVurLinkFile decodes
 * a fixed binary record, whose signed values VurAnswerToFields splits into sizes and directions.
 * Records and lines are checked before anything is handed on, as they come from outside.
 */
#include "chartdata/vurlink.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/conv.h"
#include "core/outsidefile.h"

extern char** environ;

namespace orva {

namespace {

// The "$" is itself replaced, so a "$" in the result always belongs to an escape and two different
// names cannot give the same text: "A/B" becomes "A$RegSl$B", while a literal "$" becomes "$Dol$".
std::string Escape(char c) {
  switch (c) {
    case '"': return "$Rtyh$";
    case '#': return "$Perc$";
    case '$': return "$Dol$";
    case '%': return "$Prc$";
    case '*': return "$TTYY$";
    case '/': return "$RegSl$";
    case ':': return "$DblPt$";
    case '?': return "$Qst$";
    case '\\': return "$BkSl$";
    default: return std::string(1, c);
  }
}

// The 32-bit FNV-1a hash; the multiplication wraps by design. The result goes into file names, so
// a change here would lead long chart names to other files.
std::uint32_t Fnv1a(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

std::string TrimLeft(std::string s) {
  std::size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

}  // namespace

std::string EscapeFileName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) out += Escape(c);
  return out;
}

// Builds the escaped name, "@year_month_day" and the extension. A name too long for one file name
// is cut and given a hash of the whole chart name, so that long names with the same beginning stay
// apart.
std::filesystem::path NotesFileName(const std::filesystem::path& programFolder, std::string_view chartName,
                                    std::int32_t year, std::int32_t month, std::int32_t day) {
  // No file name holds a zero byte, and the system would cut the whole path there.
  chartName = chartName.substr(0, chartName.find('\0'));
  const std::string date = "@" + LongToStr(year) + "_" + LongToStr(month) + "_" + LongToStr(day);
  const std::string ext = ".NTS";
  std::string name = EscapeFileName(chartName);
  if (name.size() + date.size() + ext.size() > FileNameMaxBytes) {
    // The text takes "~", eight hexadecimal digits and the closing zero, 10 bytes in all.
    char hash[16];
    std::snprintf(hash, sizeof hash, "~%08x", static_cast<unsigned>(Fnv1a(chartName)));
    // For the date 1981, 3, 31 the date part has 10 bytes, the extension 4 and the hash 9, which
    // leaves FileNameMaxBytes - 23 for the name.
    const std::size_t room = FileNameMaxBytes - date.size() - ext.size() - std::strlen(hash);
    // Cut whole characters, and whole escapes, of the name.
    std::string cut;
    for (std::size_t i = 0; i < chartName.size();) {
      auto lead = static_cast<unsigned char>(chartName[i]);
      std::size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
      // A lead byte may promise more bytes than the name has left.
      n = std::min(n, chartName.size() - i);
      std::string piece = n == 1 ? Escape(chartName[i]) : std::string(chartName.substr(i, n));
      // The length is tested on the escaped piece, since one character can grow to several bytes.
      // Half an escape would no longer be readable as one.
      if (cut.size() + piece.size() > room) break;
      cut += piece;
      i += n;
    }
    name = cut + hash;
  }
  return programFolder / (name + date + ext);
}

// The layout is a length byte, the place text from offset 1, then three little-endian doubles at
// 101, 109 and 117, which end at byte 125. record is assigned only after every check has passed.
FileResult DecodeVurLinkRecord(const std::vector<std::uint8_t>& bytes, VurLinkRecord& record) {
  if (bytes.size() < VurLinkRecordSize)
    return FileResult::Fail("The answer file \"VUR_Link.$$$\" is too short (" + std::to_string(bytes.size()) +
                            " bytes of 125)");
  const unsigned char* p = bytes.data();
  if (p[0] > VurPlaceMaxLength) return FileResult::Fail("The answer file \"VUR_Link.$$$\" holds a damaged place name");
  VurLinkRecord r;
  const std::size_t length = std::find(p + 1, p + 1 + p[0], 0) - (p + 1);  // the text ends at a zero byte
  r.Place = DecodeText(std::string_view(reinterpret_cast<const char*>(p + 1), length), CodePage::Win1251);
  r.Zone = ReadDoubleLE(p + 101);
  r.Latitude = ReadDoubleLE(p + 109);
  r.Longitude = ReadDoubleLE(p + 117);
  // The finite test is needed beside the limit: a NaN compares false with everything and would
  // slip past the range check.
  if (!std::isfinite(r.Zone) || std::fabs(r.Zone) > 15.0)
    return FileResult::Fail("The answer file \"VUR_Link.$$$\" holds an impossible time zone");
  if (!std::isfinite(r.Latitude) || std::fabs(r.Latitude) > 90.0)
    return FileResult::Fail("The answer file \"VUR_Link.$$$\" holds an impossible latitude");
  if (!std::isfinite(r.Longitude) || std::fabs(r.Longitude) > 180.0)
    return FileResult::Fail("The answer file \"VUR_Link.$$$\" holds an impossible longitude");
  // Zero coordinates are refused only together with a blank name; a named place at 0, 0 is
  // accepted.
  if (r.Place.find_first_not_of(' ') == std::string::npos && r.Latitude == 0 && r.Longitude == 0)
    return FileResult::Fail("The answer file \"VUR_Link.$$$\" holds no place and no coordinates");
  record = std::move(r);
  return FileResult::Ok();
}

FileResult ReadVurLinkFile(const std::filesystem::path& path, VurLinkRecord& record) {
  // The answer is read only from a plain file: a FIFO in its place must not block the dialog.
  std::string read;
  if (FileResult r = ReadOutsideFileStart(path, VurLinkRecordSize, read); !r)
    return FileResult::Fail("Cannot read the answer file: " + r.message);
  return DecodeVurLinkRecord(std::vector<std::uint8_t>(read.begin(), read.end()), record);
}

// An unfinished line stays in line_ until the next call, so "12" followed by "34\n" gives 1234.
// The result holds only the numbers completed by this call.
std::vector<std::int32_t> VurPipeLines::Take(std::string_view bytes) {
  std::vector<std::int32_t> out;
  for (char c : bytes) {
    if (Flooded()) break;
    ++bytes_;
    // Asked again after the count has risen, so the byte that reaches the limit is not processed.
    if (Flooded()) break;
    if (c == '\n') {
      EndLine(out);
    } else if (line_.size() < VurPipeLineMaxLength) {
      line_ += c;
    } else {
      // The rest of the line is dropped but the line is marked, so that EndLine rejects it whole
      // instead of taking a cut number for a complete one.
      overlong_ = true;
    }
  }
  return out;
}

std::vector<std::int32_t> VurPipeLines::End() {
  std::vector<std::int32_t> out;
  // The last line counts even without a line break. The reset that follows also forgets the
  // numbers already announced, so the object can serve another stream.
  if (!Flooded()) EndLine(out);
  *this = VurPipeLines();
  return out;
}

void VurPipeLines::EndLine(std::vector<std::int32_t>& out) {
  // The state is copied and cleared first, so each early return below leaves the object ready for
  // the next line.
  const bool overlong = overlong_;
  std::string text;
  text.swap(line_);
  overlong_ = false;
  if (overlong) return;
  const std::size_t first = text.find_first_not_of(' ');
  // The "\r" is trimmed only at the end, for lines closed by "\r\n": " 42 \r" gives first 1 and
  // last 2, so "42".
  const std::size_t last = text.find_last_not_of(" \r");
  if (first == std::string::npos || last == std::string::npos || last < first) return;
  std::int32_t value = 0;
  if (!StrToLongCheck(std::string_view(text).substr(first, last - first + 1), value)) return;
  // A number is reported once per stream, however often it is repeated.
  if (std::find(announced_.begin(), announced_.end(), value) != announced_.end()) return;
  announced_.push_back(value);
  out.push_back(value);
}

VurAnswerFields VurAnswerToFields(const VurLinkRecord& r) {
  VurAnswerFields f;
  f.Place = r.Place;
  f.Latitude = std::fabs(r.Latitude);
  // Zero counts as north, and likewise as east below. A longitude of -37.35 becomes 37.35 with
  // East false.
  f.North = r.Latitude >= 0;
  f.Longitude = std::fabs(r.Longitude);
  f.East = r.Longitude >= 0;
  f.Zone = std::fabs(r.Zone);
  f.ZoneEast = r.Zone >= 0;
  return f;
}

std::vector<std::string> VurArguments(const std::filesystem::path& programFolder, std::int32_t day,
                                      std::int32_t month, std::int32_t year, std::string_view caption,
                                      double latitude, double longitude) {
  std::string word(caption);
  for (char& c : word)
    if (c == ' ') c = '_';
  // The order is what the program receives: its own path first, then day, month, year, caption,
  // latitude and longitude. An empty caption still holds its place. Coordinates change from packed
  // to decimal degrees, so 55.45 (55 degrees 45 minutes) is passed as 55.7500.
  return {(programFolder / VurProgramName).string(),
          LongToStr(day),
          LongToStr(month),
          LongToStr(year),
          word,
          TrimLeft(FloatToStrWidth(8, 4, SexagesimalToDecimal(latitude))),
          TrimLeft(FloatToStrWidth(8, 4, SexagesimalToDecimal(longitude)))};
}

FileResult StartVurProgram(const std::vector<std::string>& arguments) { return StartVurProgram(arguments, {}); }

FileResult StartVurProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  if (arguments.empty()) return FileResult::Fail("No program to start");
  std::vector<char*> argv;
  // These pointers refer to the caller's strings, which must stay unchanged until posix_spawn
  // returns. The list must end with a null pointer, as must envp.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The program's environment: ours, with the given entries in place of those of the same name.
  auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  std::vector<char*> envp;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    bool replaced = false;
    // Whole names up to "=" are compared, so an entry "LANG=C" replaces LANG but leaves LANGUAGE
    // alone.
    for (const std::string& extra : environment) replaced = replaced || nameOf(extra) == nameOf(*e);
    if (!replaced) envp.push_back(*e);
  }
  for (const std::string& extra : environment) envp.push_back(const_cast<char*>(extra.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so arguments[0] must be a usable path. The error is its
  // return value, not errno.
  int err = ::posix_spawn(&pid, arguments[0].c_str(), nullptr, nullptr, argv.data(), envp.data());
  if (err != 0)
    return FileResult::Fail("Cannot start \"" + arguments[0] + "\": " + std::strerror(err));
  // Nobody waits for the program; collect its exit so that it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return FileResult::Ok();
}

}  // namespace orva
