#pragma once
// Glyph styles of the symbol font: one style per object, sign and aspect, the
// compiled default tables and the glyph arrays built from them.
//
// A glyph code c of the symbol font is drawn as the character U+F000 + c.

#include <array>
#include <cstdint>
#include <string>

namespace orva {

inline constexpr const char* SymbolFontName = "OrvaFont";
inline constexpr const char* SymbolFontFile = "OrvaFont.ttf";

// Number of rows of the aspect table (numbered 1..84).
inline constexpr int AspectTableSize = 84;

// One glyph of the symbol font.
struct GlyphStyle {
  std::uint16_t Glyph = 0;         // glyph code; the low byte is the character drawn
  std::string FontName;            // up to 39 characters
  std::uint16_t Size = 0;          // points
  std::uint8_t Style = 0;          // bit 0 bold, bit 1 italic
  std::uint32_t Colour = 0;        // $00BBGGRR
  friend bool operator==(const GlyphStyle&, const GlyphStyle&) = default;
};

inline constexpr std::uint8_t GlyphBold = 1;
inline constexpr std::uint8_t GlyphItalic = 2;

// Tables indexed as the program numbers them: objects 0..39, signs 1..12 and
// houses 1..12 (entry 0 unused), aspects 1..84 (entry 0 unused).
using ObjectStyleTable = std::array<GlyphStyle, 40>;
using SignStyleTable = std::array<GlyphStyle, 13>;
using AspectStyleTable = std::array<GlyphStyle, AspectTableSize + 1>;

using ObjectGlyphTable = std::array<std::uint16_t, 40>;
using SignGlyphTable = std::array<std::uint16_t, 13>;
using AspectGlyphTable = std::array<std::uint16_t, AspectTableSize + 1>;

// The compiled default styles.
ObjectStyleTable DefaultObjectStyles();
SignStyleTable DefaultSignStyles();
AspectStyleTable DefaultAspectStyles();

// The character of a glyph code in the symbol font (U+F000 + low byte), UTF-8.
std::string GlyphChar(std::uint16_t glyph);

// Glyph arrays built from styles. Houses 1..12 take the glyphs of objects 18..29.
// Aspects are taken for 1..aspectCount; the other entries are left as they are.
void BuildGlyphArrays(const ObjectStyleTable& objects, const SignStyleTable& signs,
                      const AspectStyleTable& aspects, int aspectCount,
                      ObjectGlyphTable& objectGlyphs, SignGlyphTable& signGlyphs,
                      SignGlyphTable& houseGlyphs, AspectGlyphTable& aspectGlyphs);

}  // namespace orva
