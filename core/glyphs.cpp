/*
 * Builds the default look of the symbol font's glyphs and boils it down to plain code arrays for
 * drawing. Fixed code tables are joined by index with size and colour rules into full style
 * tables, which callers receive by value. BuildGlyphArrays then strips such tables to their glyph
 * codes, and GlyphChar turns a single code into text. Nothing here keeps mutable state, so the
 * functions can be called in any order.
 */
#include "core/glyphs.h"

namespace orva {

namespace {

constexpr std::array<std::uint16_t, 40> kObjectGlyphCodes{
    91,  95,  97,  99,  103, 106, 109, 111, 114, 119, 120, 122, 123, 124,
    125, 248, 248, 250, 131, 235, 236, 237, 238, 138, 140, 147, 149, 155,
    239, 240, 241, 242, 121, 159, 243, 154, 156, 126, 162, 161};

constexpr std::array<std::uint16_t, 13> kSignGlyphCodes{0,   165, 167, 170, 174, 177, 180,
                                                        182, 184, 190, 191, 195, 198};

constexpr std::array<std::uint16_t, 25> kAspectGlyphCodes{
    0,   201, 204, 205, 207, 210, 211, 213, 215, 216, 218, 219, 220,
    223, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 215};

std::uint16_t ObjectSize(int i) {
  if (i == 0) return 34;
  if (i == 3) return 30;
  if (i == 32 || i == 33) return 31;
  if ((i >= 23 && i <= 29) || (i >= 37 && i <= 39)) return 25;
  return 27;
}

std::uint32_t ObjectColour(int i) {
  switch (i) {
    case 0: return 0x0090FF;
    case 1: return 0xA00000;
    case 2:
    case 8: return 0x808000;
    case 3: return 0x008000;
    case 4: return 0x0000FF;
    case 5: case 7: case 9: case 18: case 21: case 24: case 27: case 30: case 32: case 36:
      return 0x800080;
    default: return 0;
  }
}

std::uint32_t SignColour(int sign) {
  // The four colours repeat every four signs: 1, 5 and 9 give 0, while 4, 8 and 12 give 3 and take
  // the default.
  switch ((sign - 1) % 4) {
    case 0: return 0x000091;  // fire
    case 1: return 0;         // earth
    case 2: return 0x800000;  // air
    default: return 0x008000; // water
  }
}

std::uint32_t AspectColour(int a) {
  if (a == 1 || a == 3 || a == 5) return 0x0000FF;
  if (a == 2 || a == 4 || a == 6) return 0x008000;
  if (a >= 7 && a <= 9) return 0x000080;
  if (a >= 10 && a <= 13) return 0x800000;
  if ((a >= 15 && a <= 18) || a == 21) return 0x808000;
  // Aspects 14, 19, 20 and 22 to 24 end up here and are black.
  return 0;
}

}  // namespace

ObjectStyleTable DefaultObjectStyles() {
  ObjectStyleTable t;
  for (int i = 0; i < 40; ++i)
    t[i] = GlyphStyle{kObjectGlyphCodes[i], SymbolFontName, ObjectSize(i), 0, ObjectColour(i)};
  return t;
}

SignStyleTable DefaultSignStyles() {
  SignStyleTable t;
  for (int s = 1; s <= 12; ++s)
    t[s] = GlyphStyle{kSignGlyphCodes[s], SymbolFontName, 20, 0, SignColour(s)};
  return t;
}

AspectStyleTable DefaultAspectStyles() {
  AspectStyleTable t;
  for (int a = 1; a <= 24; ++a)
    t[a] = GlyphStyle{kAspectGlyphCodes[a], SymbolFontName, 20, GlyphBold, AspectColour(a)};
  // Rows 25 to 84 have no code of their own and start as copies of row 1, colour and bold
  // included.
  for (int a = 25; a <= AspectTableSize; ++a) t[a] = t[1];
  return t;
}

std::string GlyphChar(std::uint16_t glyph) {
  // The result lies in U+F000 to U+F0FF, so the three-byte UTF-8 form fits every code. Code 91
  // (0x5B) gives U+F05B, written as the bytes EF 81 9B.
  const unsigned cp = 0xF000u + (glyph & 0xFFu);
  std::string s;
  s += static_cast<char>(0xE0u | (cp >> 12));
  s += static_cast<char>(0x80u | ((cp >> 6) & 0x3Fu));
  s += static_cast<char>(0x80u | (cp & 0x3Fu));
  return s;
}

void BuildGlyphArrays(const ObjectStyleTable& objects, const SignStyleTable& signs,
                      const AspectStyleTable& aspects, int aspectCount,
                      ObjectGlyphTable& objectGlyphs, SignGlyphTable& signGlyphs,
                      SignGlyphTable& houseGlyphs, AspectGlyphTable& aspectGlyphs) {
  for (int i = 0; i < 40; ++i) objectGlyphs[i] = objects[i].Glyph;
  for (int i = 1; i <= 12; ++i) {
    signGlyphs[i] = signs[i].Glyph;
    // Reads the object array filled by the loop above, so that loop must run first. House 1 takes
    // object 18 and house 12 takes object 29.
    houseGlyphs[i] = objectGlyphs[i + 17];
  }
  // Keeps the loop inside both arrays when the count is too large; a count of zero or less copies
  // no aspects.
  if (aspectCount > AspectTableSize) aspectCount = AspectTableSize;
  for (int i = 1; i <= aspectCount; ++i) aspectGlyphs[i] = aspects[i].Glyph;
}

}  // namespace orva
