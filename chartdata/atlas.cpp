// The town atlas of the program folder, its remembered choice and its searches.
#include "chartdata/atlas.h"

#include <filesystem>
#include <system_error>

#include "chartdata/atlasfiles.h"
#include "chartdata/townlines.h"
#include "core/conv.h"
#include "core/settings.h"

namespace orva {

// The error_code overloads make a missing or unreachable file count as absent instead of throwing.
// The names are appended as plain text, so ProgramFolder() has to end in a separator.
bool AtlasAvailable() {
  std::error_code ec;
  return std::filesystem::is_regular_file(ProgramFolder() + AtlasIndexFileName, ec) &&
         std::filesystem::is_regular_file(ProgramFolder() + AtlasTownsFileName, ec);
}

AtlasSelectionValues& AtlasSelection() {
  static AtlasSelectionValues values;
  return values;
}

void ResetAtlasSelection() { AtlasSelection() = AtlasSelectionValues{}; }

namespace {

std::string TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Works block by block, because the capital has the even code in some blocks and the odd one in
// others: oddToEven turns 0x101 into 0x100, evenToOdd turns 0x13A into 0x139, and both leave a
// capital as it is. Codes in the gaps between the ranges come back unchanged.
char32_t UpperOf(char32_t c) {
  auto oddToEven = [](char32_t x) { return (x & 1) ? x - 1 : x; };
  auto evenToOdd = [](char32_t x) { return (x & 1) ? x : x - 1; };
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c < 0xE0) return c;
  // 0xF7 is the division sign, which sits among the letters but has no capital.
  if (c <= 0xFE) return c == 0xF7 ? c : c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x137) return oddToEven(c);
  if (c >= 0x139 && c <= 0x148) return evenToOdd(c);
  if (c >= 0x14A && c <= 0x177) return oddToEven(c);
  if (c >= 0x179 && c <= 0x17E) return evenToOdd(c);
  if (c >= 0x1CD && c <= 0x1DC) return evenToOdd(c);
  if ((c >= 0x1DE && c <= 0x1EF) || (c >= 0x1F8 && c <= 0x21F) || (c >= 0x222 && c <= 0x233))
    return oddToEven(c);
  // The final sigma 0x3C2 shares the capital 0x3A3 with the ordinary sigma 0x3C3, so either form
  // finds the other.
  if (c >= 0x3B1 && c <= 0x3CB) return c == 0x3C2 ? 0x3A3 : c - 0x20;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
    return oddToEven(c);
  if (c >= 0x4C1 && c <= 0x4CE) return evenToOdd(c);
  if (c == 0x4CF) return 0x4C0;
  if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) return oddToEven(c);
  return c;
}

}  // namespace

std::string FoldForSearch(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    char32_t c = 0;
    // The loop relies on DecodeUtf8 moving i forward even when it fails; otherwise it would never
    // end.
    if (!DecodeUtf8(text, i, c)) {  // not UTF-8: kept as it is
      out.append(text.substr(start, i - start));
      continue;
    }
    const char32_t u = UpperOf(c);
    if (u == c)
      out.append(text.substr(start, i - start));
    else
      AppendUtf8(out, u);
  }
  return out;
}

int FindByPrefix(const std::vector<std::string>& keys, std::string_view prefix, int from) {
  if (prefix.empty()) return -1;
  // Only the prefix is folded here; the keys are compared byte by byte, so an unfolded key would
  // be missed.
  const std::string p = FoldForSearch(prefix);
  for (int i = from < 0 ? 0 : from; i < static_cast<int>(keys.size()); ++i) {
    const std::string& k = keys[static_cast<std::size_t>(i)];
    if (k.size() >= p.size() && k.compare(0, p.size(), p) == 0) return i;
  }
  return -1;
}

std::string RememberedTownName(std::string_view remembered) {
  // Only the coordinates matter for this test, so no zone lines are passed. Without a latitude the
  // text is taken as a bare name.
  const TownLineInfo info = ParseTownLine(remembered, {}, 0.0);
  return IsUndefined(info.Latitude) ? TrimRight(remembered) : info.Name;
}

bool TownMatchesSelection(std::string_view townLine, std::string_view remembered) {
  // The line's name is cut and extracted before the comparison, and an empty remembered name
  // matches no town.
  const std::string wanted = RememberedTownName(remembered);
  return !wanted.empty() && ExtractTownName(Utf8Truncate(TownLineField(townLine, 1), 100)) == wanted;
}

}  // namespace orva
