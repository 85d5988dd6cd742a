/*
 * Turns codes, longitudes and element sets into names, sign numbers and glyph text, and converts
 * an address between separate lines and one string with carriage returns. Set texts use the glyph
 * tables of the settings, with fixed words for some complete groups.
 */
#include "core/names.h"

#include <cmath>

#include "core/types.h"

namespace orva {

// A code outside 0..4 leaves `name` as the caller had it, whereas CoordinateKindName returns an
// empty string for an unknown kind.
void RelationName(int code, std::string& name) {
  static constexpr std::array<std::string_view, 5> kNames{"Stranger", "Mother", "Father",
                                                          "Doughter", "Sun"};
  if (code >= 0 && code < 5) name = kNames[static_cast<std::size_t>(code)];
}

std::string CoordinateKindName(int kind) {
  static constexpr std::array<std::string_view, 7> kNames{
      "Geo Long", "Geo Lat", "R Vur", "Decl", "Helio", "Sidereal", "Draconic"};
  if (kind < 0 || kind >= 7) return {};
  return std::string(kNames[static_cast<std::size_t>(kind)]);
}

std::uint8_t ZodiacSignOf(double longitude) {
  if (!std::isfinite(longitude) || IsUndefined(longitude) || IsUndefined(-longitude)) return 0;
  double x = std::fmod(longitude, 360.0);
  if (x < 0) x += 360.0;
  int sign = static_cast<int>(x / 30.0) + 1;
  // A tiny negative longitude can round to exactly 360 when 360 is added, which would give sign
  // 13; it belongs to sign 1. An ordinary case: -10 becomes 350, sign 12.
  if (sign >= 13) sign = 1;
  return static_cast<std::uint8_t>(sign);
}

std::string ElementSetText(const ElementSet& set, int kind, const Settings& s, int aspectCount) {
  std::string text;
  switch (kind) {
    case 0: {
      ElementSet rest = set;
      const ElementSet planets = ElementSet::Range(0, 9);
      if ((set & planets) == planets) {
        // Objects 0..9 are taken out so that only the others follow as glyphs: 0..9 with 12 gives
        // "PLANETS AND " and the glyph of 12.
        for (int i = 0; i <= 9; ++i) rest.Exclude(i);
        text = rest.Empty() ? "PLANETS" : "PLANETS AND ";
      }
      for (int i = 0; i < 40; ++i)
        if (rest.Has(i)) text += GlyphChar(s.ObjectGlyphs[i]);
      break;
    }
    case 1:
      if (aspectCount > AspectTableSize) aspectCount = AspectTableSize;
      for (int a = 1; a <= aspectCount; ++a)
        if (set.Has(a)) text += GlyphChar(s.AspectGlyphs[a]);
      break;
    case 2: {
      ElementSet signs = set & ElementSet::Range(1, 12);
      // The words need an exact match of the whole set: {1, 5, 9} gives "FIRE ZOD", {1, 5} two
      // glyphs.
      if (set == ElementSet::Range(1, 12)) return "ALL ZOD";
      if (set == ElementSet{1, 5, 9}) return "FIRE ZOD";
      if (set == ElementSet{2, 6, 10}) return "EARTH ZOD";
      if (set == ElementSet{3, 7, 11}) return "AIR ZOD";
      if (set == ElementSet{4, 8, 12}) return "WATER ZOD";
      for (int i = 1; i <= 12; ++i)
        if (signs.Has(i)) text += GlyphChar(s.SignGlyphs[i]);
      break;
    }
    case 3:
      for (int i = 1; i <= 12; ++i)
        if (set.Has(i)) text += GlyphChar(s.HouseGlyphs[i]);
      break;
    default:
      break;
  }
  return text;
}

// Returns the first line apart from `lines`, which gets the rest up to any zero character. Empty
// lines are dropped: "A\r\rB\r" gives A and B.
std::string AddressToStrings(const AddressBlock& address, std::vector<std::string>& lines,
                             std::size_t maxLength) {
  lines.clear();
  std::string_view more = address.MoreLines;
  if (auto zero = more.find('\0'); zero != std::string_view::npos) more = more.substr(0, zero);
  std::size_t pos = 0;
  while (pos <= more.size()) {
    std::size_t cr = more.find('\r', pos);
    if (cr == std::string_view::npos) cr = more.size();
    if (cr > pos) lines.emplace_back(more.substr(pos, cr - pos));
    pos = cr + 1;
  }
  return Utf8Truncate(address.FirstLine, maxLength);
}

void StringsToAddress(const std::vector<std::string>& lines, std::string_view firstLine,
                      AddressBlock& address) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\r';
    // Cutting after each line keeps the text bounded however many lines come. The cut may take the
    // last carriage return, which AddressToStrings does not need.
    text = Utf8Truncate(text, AddressMoreMaxLength);
  }
  address.MoreLines = text;
  address.FirstLine = Utf8Truncate(firstLine, AddressLineMaxLength);
}

std::string ElementSetText(const ElementSet& set, int kind) {
  return ElementSetText(set, kind, *CurrentSettings());
}

}  // namespace orva
