/*
 * Converts between the program's in-memory values and their outside forms: UTF-8 text and code
 * page bytes, numbers and little-endian fields or typed text, packed D.MMSS values and decimals,
 * and rectangles between coordinate frames. Text reading goes through DecodeOne, and storing text
 * in a code page goes through WalkInPage, which composes, folds or reports each character. DOS
 * text takes the way over Windows-1251 in both directions. Packed values are first scaled to whole
 * numbers by ScalePacked, so the arithmetic on them is exact. The tables are compile-time
 * constants; the short clock overloads alone depend on the current settings.
 */
#include "core/conv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/settings.h"

namespace orva {

namespace {

// ------------------------------------------------------------- UTF-8 ---

constexpr char32_t InvalidCodePoint = 0xFFFFFFFF;

// Decodes the character at text[i] and advances i. An invalid or truncated
// sequence consumes one byte and gives InvalidCodePoint.
char32_t DecodeOne(std::string_view text, std::size_t& i) {
  // Precondition: i lies before the end of the text; nothing here checks it.
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  // The smallest code point that needs this many bytes; anything below it was encoded too long and
  // is refused at the end.
  char32_t min = 0;
  // 0xC0 and 0xC1 are left out because they could only start an overlong form of an ASCII
  // character.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    ++i;
    return InvalidCodePoint;
  }
  // For a two-byte character at the last position, i + 1 equals the size and the sequence counts
  // as truncated.
  if (i + static_cast<std::size_t>(extra) >= text.size()) {
    ++i;
    return InvalidCodePoint;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      // Steps over the lead byte alone, so the byte that broke the sequence is decoded afresh: C3
      // 41 gives one invalid character and then "A".
      ++i;
      return InvalidCodePoint;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses overlong forms such as E0 80 80, values above the Unicode range and the surrogates,
  // which UTF-8 may not carry.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return InvalidCodePoint;
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// ----------------------------------------------------------- Cp1251 ---

// Unicode of the Windows-1251 bytes 0x80..0xBF (0x98 is unassigned and kept
// as U+0098 so that it survives a round trip).
constexpr std::array<char16_t, 64> Cp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// The bytes 0xC0..0xFF are the letters А..я in Unicode order, so an offset is enough: 0xE0 gives
// 0x0430. Only the middle block needs the table.
char32_t Cp1251ToUnicode(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  return Cp1251High[b - 0x80];
}

// -1 when the character has no byte in the code page.
int UnicodeToCp1251(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(0xC0 + (cp - 0x0410));
  // The middle block is not sorted by code point, hence the linear search.
  for (std::size_t k = 0; k < Cp1251High.size(); ++k)
    if (Cp1251High[k] == cp) return static_cast<int>(0x80 + k);
  return -1;
}

// ------------------------------------------------------ DOS <-> Windows ---

constexpr std::array<unsigned char, 256> MakeDosToWin() {
  std::array<unsigned char, 256> t{};
  // Leaves the row 0xF0..0xFF at zero; the tail below fills it.
  for (int c = 0; c < 256; ++c) {
    if (c < 0x80) t[c] = static_cast<unsigned char>(c);
    else if (c <= 0xAF) t[c] = static_cast<unsigned char>(c + 0x40);  // А..п
    else if (c <= 0xDF) t[c] = 0x20;                                  // box drawing
    else if (c <= 0xEF) t[c] = static_cast<unsigned char>(c + 0x10);  // р..я
  }
  // Ё ё Є є Ї ї Ў ў as in code page 866, then the signs ° ∙ · √ № ¤ ■ and the fixed blank.
  constexpr unsigned char tail[16] = {0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2,
                                      0xB0, 0xB7, 0xB7, 0x20, 0x20, 0xA4, 0xB7, 0x20};
  // Several DOS signs share 0xB7 or the blank, so this direction loses information and the two
  // tables are no full inverses. PageByte relies on comparing them.
  for (int k = 0; k < 16; ++k) t[0xF0 + k] = tail[k];
  return t;
}

constexpr std::array<unsigned char, 256> MakeWinToDos() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) {
    // The range 0x80..0xBF is blanked as a whole first. The single assignments that follow replace
    // some of those blanks and therefore have to come after the loop.
    if (c < 0x80) t[c] = static_cast<unsigned char>(c);
    else if (c <= 0xBF) t[c] = 0x20;
    else if (c <= 0xEF) t[c] = static_cast<unsigned char>(c - 0x40);
    else t[c] = static_cast<unsigned char>(c - 0x10);
  }
  // The letters of the row 0xF0..0xF7 of code page 866.
  t[0xA8] = 0xF0;  // Ё
  t[0xB8] = 0xF1;  // ё
  t[0xAA] = 0xF2;  // Є
  t[0xBA] = 0xF3;  // є
  t[0xAF] = 0xF4;  // Ї
  t[0xBF] = 0xF5;  // ї
  t[0xA1] = 0xF6;  // Ў
  t[0xA2] = 0xF7;  // ў
  // Signs: °, the middle dot, ¤; the quotation marks « » have no place there and become ".
  t[0xB0] = 0xF8;
  t[0xB7] = 0xF9;
  t[0xA4] = 0xFD;
  // One way only: 0x22 read back stays a plain quotation mark, so PageByte reports no place for «
  // and ».
  t[0xAB] = 0x22;
  t[0xBB] = 0x22;
  return t;
}

constexpr auto DosToWinTable = MakeDosToWin();
constexpr auto WinToDosTable = MakeWinToDos();

// ------------------------------------------------------------ folding ---

// The spellings letters take where a code page has no place for them, by rows of 16 code points
// ("." where a character has none): a letter with marks is its base letter (the canonical
// decomposition without its marks: é e, Ş S, ǘ u, ӧ о), a special Latin letter its usual
// spelling (ß ss, ø o, ł l, æ ae, œ oe, đ d, ı i, þ th; ə e, ĳ ij, ǆ dz and the letters with a
// stroke or a hook their base letter).
struct FoldRow {
  char32_t first;
  const char* spellings;  // blank-separated, one per code point from `first` on
};
// Keep the rows ascending, with a first code point that is a multiple of 16: FoldedSpelling finds
// them by binary search. A row may stop early; the code points after its last entry then have no
// spelling.
constexpr FoldRow FoldRows[] = {
    {0x00C0, "A A A A A A AE C E E E E I I I I"},
    {0x00D0, "D N O O O O O . O U U U U Y TH ss"},
    {0x00E0, "a a a a a a ae c e e e e i i i i"},
    {0x00F0, "d n o o o o o . o u u u u y th y"},
    {0x0100, "A a A a A a C c C c C c C c D d"},
    {0x0110, "D d E e E e E e E e E e G g G g"},
    {0x0120, "G g G g H h H h I i I i I i I i"},
    {0x0130, "I i IJ ij J j K k k L l L l L l L"},
    {0x0140, "l L l N n N n N n 'n N n O o O o"},
    {0x0150, "O o OE oe R r R r R r S s S s S s"},
    {0x0160, "S s T t T t T t U u U u U u U u"},
    {0x0170, "U u U u W w Y y Y Z z Z z Z z s"},
    {0x0180, "b B . . . . O C c D D D d . E E"},
    {0x0190, "E F f G . . . I K k l . . N n"},
    {0x01A0, "O o . . P p . . . . . t T t T U"},
    {0x01B0, "u . V Y y Z z"},
    {0x01C0, ". . . . DZ Dz dz LJ Lj lj NJ Nj nj A a I"},
    {0x01D0, "i O o U u U u U u U u U u e A a"},
    {0x01E0, "A a . . G g G g K k O o O o"},
    {0x01F0, "j DZ Dz dz G g . . N n A a"},
    {0x0200, "A a A a E e E e I i I i O o O o"},
    {0x0210, "R r R r U u U u S s T t . . H h"},
    {0x0220, ". d . . Z z A a E e O o O o O o"},
    {0x0230, "O o Y y l n t . . . . C c L . s"},
    {0x0240, "z . . B U . E e J j . . R r Y y"},
    {0x0250, ". . . b o . . d . e . e"},
    {0x0260, "g . . . . . . . i"},
    {0x0270, ". . n"},
    {0x0280, ". . . . . . . . . u"},
    {0x0400, "Е Е . Г . . . І . . . . К И У"},
    {0x0410, ". . . . . . . . . И"},
    {0x0430, ". . . . . . . . . и"},
    {0x0450, "е е . г . . . і . . . . к и у"},
    {0x04C0, ". Ж ж"},
    {0x04D0, "А а А а . . Е е . . . . Ж ж З з"},
    {0x04E0, ". . И и И и О о . . . . Э э У у"},
    {0x04F0, "У у У у Ч ч . . Ы ы"},
    {0x1E00, "A a B b B b B b C c D d D d D d"},
    {0x1E10, "D d D d E e E e E e E e E e F f"},
    {0x1E20, "G g H h H h H h H h H h I i I i"},
    {0x1E30, "K k K k K k L l L l L l L l M m"},
    {0x1E40, "M m M m N n N n N n N n O o O o"},
    {0x1E50, "O o O o P p P p R r R r R r R r"},
    {0x1E60, "S s S s S s S s S s T t T t T t"},
    {0x1E70, "T t U u U u U u U u U u V v V v"},
    {0x1E80, "W w W w W w W w W w X x X x Y y"},
    {0x1E90, "Z z Z z Z z h t w y . . . . SS"},
    {0x1EA0, "A a A a A a A a A a A a A a A a"},
    {0x1EB0, "A a A a A a A a E e E e E e E e"},
    {0x1EC0, "E e E e E e E e I i I i O o O o"},
    {0x1ED0, "O o O o O o O o O o O o O o O o"},
    {0x1EE0, "O o O o U u U u U u U u U u U u"},
    {0x1EF0, "U u Y y Y y Y y Y y"},
};

// The spelling of the character, empty when the table has none.
std::string_view FoldedSpelling(char32_t cp) {
  const char32_t row = cp & ~char32_t{0xF};
  const auto it = std::lower_bound(std::begin(FoldRows), std::end(FoldRows), row,
                                   [](const FoldRow& r, char32_t first) { return r.first < first; });
  if (it == std::end(FoldRows) || it->first != row) return {};
  std::string_view s = it->spellings;
  // Skips one entry for each code point after the row's start. For ß (0x00DF) the row is 0x00D0
  // and fifteen entries are passed, which leaves "ss".
  for (char32_t k = row; k < cp; ++k) {
    const std::size_t blank = s.find(' ');
    if (blank == std::string_view::npos) return {};
    s.remove_prefix(blank + 1);
  }
  s = s.substr(0, s.find(' '));
  return s == "." ? std::string_view() : s;
}

bool IsCombiningMark(char32_t cp) { return cp >= 0x0300 && cp <= 0x036F; }

// A Cyrillic letter followed by a combining mark that the code pages hold as one letter.
struct Composition {
  char32_t base, mark, letter;
};
// Each result is a letter that Windows-1251 holds; whether the DOS page holds it too is asked when
// the pair is met.
constexpr Composition Compositions[] = {
    {0x0418, 0x0306, 0x0419}, {0x0438, 0x0306, 0x0439},  // Й й
    {0x0415, 0x0308, 0x0401}, {0x0435, 0x0308, 0x0451},  // Ё ё
    {0x0406, 0x0308, 0x0407}, {0x0456, 0x0308, 0x0457},  // Ї ї
    {0x0423, 0x0306, 0x040E}, {0x0443, 0x0306, 0x045E},  // Ў ў
    {0x0413, 0x0301, 0x0403}, {0x0433, 0x0301, 0x0453},  // Ѓ ѓ
    {0x041A, 0x0301, 0x040C}, {0x043A, 0x0301, 0x045C},  // Ќ ќ
};

// The byte of the character in the page; -1 when the page has no place for it (a character the
// page's table turns into a stand-in, read back as another one, has none).
int PageByte(char32_t cp, CodePage page) {
  const int b = UnicodeToCp1251(cp);
  if (b < 0 || page == CodePage::Win1251) return b;
  const unsigned char dos = WinToDosTable[static_cast<unsigned char>(b)];
  // The round trip decides. « is 0xAB, becomes 0x22 and comes back as 0x22, so it has no place; Ё
  // is 0xA8, becomes 0xF0 and returns as 0xA8, so it has one.
  return DosToWinTable[dos] == b ? dos : -1;
}

// Walks the text as a file of the page holds it: store(cp, byte) for every character stored,
// folded where the page has no place for it; noPlace(cp) for a character that has none even
// folded (InvalidCodePoint for a byte that starts no UTF-8 character). Either returns false to
// stop the walk.
template <typename Store, typename NoPlace>
void WalkInPage(std::string_view text, CodePage page, Store store, NoPlace noPlace) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = DecodeOne(text, i);
    if (cp == InvalidCodePoint) {
      if (!noPlace(cp)) return;
      continue;
    }
    if (i < text.size()) {
      // A separate index looks ahead; i moves past the mark only when the pair is composed. и
      // followed by U+0306 is thus stored as the single letter й. Г followed by U+0301 is not
      // composed for the DOS page, which lacks Ѓ, so Г is stored and the mark dropped in the next
      // round.
      std::size_t next = i;
      const char32_t mark = DecodeOne(text, next);
      for (const Composition& c : Compositions)
        if (c.base == cp && c.mark == mark && PageByte(c.letter, page) >= 0) {
          cp = c.letter;
          i = next;
          break;
        }
    }
    // Comes before folding, so a character the page holds is kept as it is and not reduced to its
    // base letter.
    if (const int b = PageByte(cp, page); b >= 0) {
      if (!store(cp, static_cast<unsigned char>(b))) return;
      continue;
    }
    // A leftover mark vanishes without a call to either function, so it neither counts as a
    // character nor makes the text unstorable.
    if (IsCombiningMark(cp)) continue;
    std::string_view spelling = FoldedSpelling(cp);
    // All or nothing: the whole spelling must have a place before its first letter is stored, so
    // no half-written spelling can result. It also means the PageByte call in the storing loop
    // below cannot give -1.
    bool held = !spelling.empty();
    for (std::size_t k = 0; held && k < spelling.size();) {
      const char32_t f = DecodeOne(spelling, k);
      held = PageByte(f, page) >= 0;
    }
    if (!held) {
      if (!noPlace(cp)) return;
      continue;
    }
    // A capital spelled with several letters is written as a word's first letter before a
    // small one: Ærø Aero, Þórr Thorr, but ÆRØ AERO.
    bool titleCase = false;
    if (spelling.size() > 1 && i < text.size()) {
      std::size_t next = i;
      const char32_t after = DecodeOne(text, next);
      const std::string_view afterSpelling = after < 0x80 ? std::string_view() : FoldedSpelling(after);
      // Judges the following character by its own spelling when it is not ASCII, so the ó after Þ
      // counts as a small letter. A character without a spelling counts as a blank and leaves the
      // capitals alone.
      const char first = after < 0x80 ? static_cast<char>(after) : afterSpelling.empty() ? ' ' : afterSpelling[0];
      titleCase = first >= 'a' && first <= 'z';
    }
    for (std::size_t k = 0; k < spelling.size();) {
      char32_t f = DecodeOne(spelling, k);
      // k has already moved past f, so k > 1 exempts the first letter. Before a small letter TH is
      // stored as Th.
      if (titleCase && k > 1 && f >= 'A' && f <= 'Z') f += 'a' - 'A';
      if (!store(f, static_cast<unsigned char>(PageByte(f, page)))) return;
    }
  }
}

// ----------------------------------------------------------- numbers ---

std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Result in 0 <= r < 360. Adding 360 to a tiny negative remainder such as -1e-20 rounds to exactly
// 360, which the last test turns into 0.
double Reduce360(double x) {
  double r = std::fmod(x, 360.0);
  if (r < 0) r += 360.0;
  if (r >= 360.0) r = 0.0;
  return r;
}

// Round halves to even on a non-negative integer quotient num / den.
std::int64_t RoundDivEven(std::int64_t num, std::int64_t den) {
  // 5 / 2 gives 2 and 7 / 2 gives 4: an exact half moves up only from an odd quotient.
  std::int64_t q = num / den;
  const std::int64_t r = num % den;
  if (2 * r > den || (2 * r == den && (q % 2) != 0)) ++q;
  return q;
}

// Largest packed value (times 10000) handled in whole numbers.
constexpr double PackedLimit = 9.0e15;

// A packed value rounded to 1/10000 (halves to even) as a whole number:
// its magnitude and sign. False when it is not finite or too large.
bool ScalePacked(double value, std::int64_t& magnitude, bool& negative) {
  // Scaling before splitting avoids digit errors: a value such as 10.3 lies slightly off in
  // binary, yet gives 103000 exactly. A negative value that rounds to zero loses its sign. The
  // limit above stays below 2^53, where a double still holds each whole number.
  const double scaled = std::nearbyint(value * 10000.0);
  if (!std::isfinite(scaled) || std::fabs(scaled) > PackedLimit) return false;
  const auto n = static_cast<std::int64_t>(scaled);
  negative = n < 0;
  magnitude = negative ? -n : n;
  return true;
}

std::int32_t ClampInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// ---------------------------------------------------------------- UTF-8 ---

std::size_t Utf8Length(std::string_view text) {
  std::size_t n = 0;
  // An invalid byte counts as one character, the same measure that Utf8Truncate uses.
  for (std::size_t i = 0; i < text.size(); ++n) DecodeOne(text, i);
  return n;
}

// Cuts between characters, so a multi-byte character is kept or dropped whole; invalid bytes
// within the limit are copied unchanged.
std::string Utf8Truncate(std::string_view text, std::size_t maxChars) {
  std::size_t i = 0;
  std::size_t n = 0;
  while (i < text.size() && n < maxChars) {
    DecodeOne(text, i);
    ++n;
  }
  return std::string(text.substr(0, i));
}

bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& codePoint) {
  codePoint = DecodeOne(text, i);
  return codePoint != InvalidCodePoint;
}

// Picks the length by range and does not test the code point, so surrogates or values above
// 0x10FFFF must be kept out by the caller.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// ------------------------------------------------------------ code pages ---

std::string Cp1251ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) AppendUtf8(out, Cp1251ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

// Replaces without folding, so é becomes the replacement here while EncodeText writes e. The
// output has one byte for each decoded character or invalid byte.
std::string Utf8ToCp1251(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = DecodeOne(text, i);
    const int b = cp == InvalidCodePoint ? -1 : UnicodeToCp1251(cp);
    out += b < 0 ? replacement : static_cast<char>(b);
  }
  return out;
}

unsigned char DosToWinChar(unsigned char c) { return DosToWinTable[c]; }
unsigned char WinToDosChar(unsigned char c) { return WinToDosTable[c]; }

std::string DosToWinStr(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>(DosToWinTable[static_cast<unsigned char>(c)]);
  return out;
}

std::string WinToDosStr(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>(WinToDosTable[static_cast<unsigned char>(c)]);
  return out;
}

// The DOS bytes are first mapped to Windows bytes, so one Unicode table serves both pages.
std::string DecodeText(std::string_view bytes, CodePage page) {
  return page == CodePage::Dos866 ? Cp1251ToUtf8(DosToWinStr(bytes)) : Cp1251ToUtf8(bytes);
}

// The result may be longer than the text has characters, because folding can give several letters;
// callers with a fixed field cut it again.
std::string EncodeText(std::string_view text, CodePage page, char replacement) {
  std::string out;
  out.reserve(text.size());
  WalkInPage(
      text, page,
      [&out](char32_t, unsigned char b) {
        out += static_cast<char>(b);
        return true;
      },
      [&](char32_t cp) {
        // What has no place even folded: the stand-in of the DOS table for a Windows sign, else
        // the replacement.
        const int b = cp == InvalidCodePoint ? -1 : UnicodeToCp1251(cp);
        // Under Windows-1251 a character that arrives here has no byte, so it becomes the
        // replacement. Under the DOS page « still gets its plain quotation mark from the table.
        out += b < 0 ? replacement
                     : static_cast<char>(page == CodePage::Dos866 ? WinToDosTable[static_cast<unsigned char>(b)] : b);
        return true;
      });
  return out;
}

CodePageFit FitToCodePage(std::string_view text, CodePage page, std::size_t maxChars) {
  CodePageFit fit;
  std::size_t count = 0;
  // The callbacks append first and count afterwards, so a limit of 0 would otherwise let one
  // character in.
  if (maxChars == 0) return fit;
  WalkInPage(
      text, page,
      [&](char32_t cp, unsigned char) {
        AppendUtf8(fit.text, cp);
        // Counts what is stored, not what was read: ß uses up two of the allowed characters.
        return ++count < maxChars;
      },
      [&](char32_t cp) {
        // The internal marker is no code point and could not be encoded, so U+FFFD stands for a
        // broken byte.
        if (cp == InvalidCodePoint) cp = 0xFFFD;
        // Only the first character without a place is reported; later ones are still copied into
        // the text, up to the limit.
        if (fit.ok) fit.unstorable = cp;
        fit.ok = false;
        AppendUtf8(fit.text, cp);
        return ++count < maxChars;
      });
  return fit;
}

// ------------------------------------------------- little-endian fields ---

std::uint16_t ReadUInt16LE(const unsigned char* p) {
  // These readers build a value from single bytes, so neither the alignment of p nor the byte
  // order of the machine matters. The caller makes sure that enough bytes follow p.
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::int16_t ReadInt16LE(const unsigned char* p) {
  return static_cast<std::int16_t>(ReadUInt16LE(p));
}
std::uint32_t ReadUInt32LE(const unsigned char* p) {
  // Widened to unsigned before shifting: a top byte of 0x80 or more shifted as int would run into
  // the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t ReadInt32LE(const unsigned char* p) {
  return static_cast<std::int32_t>(ReadUInt32LE(p));
}
double ReadDoubleLE(const unsigned char* p) {
  std::uint64_t bits = 0;
  for (int k = 7; k >= 0; --k) bits = (bits << 8) | p[k];
  double v;
  // Copies the bit pattern, which keeps NaN and infinities as stored; a pointer cast would break
  // the aliasing rules.
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
void WriteInt16LE(unsigned char* p, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<unsigned char>(u);
  p[1] = static_cast<unsigned char>(u >> 8);
}
void WriteUInt32LE(unsigned char* p, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(v >> (8 * k));
}
void WriteInt32LE(unsigned char* p, std::int32_t v) {
  WriteUInt32LE(p, static_cast<std::uint32_t>(v));
}
void WriteDoubleLE(unsigned char* p, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int k = 0; k < 8; ++k) p[k] = static_cast<unsigned char>(bits >> (8 * k));
}

std::string ReadShortString(const unsigned char* p, std::size_t maxLen, CodePage page) {
  // The length byte comes from the file and may exceed the field, so it is capped before a view is
  // made.
  const std::size_t len = std::min<std::size_t>(p[0], maxLen);
  std::string_view bytes(reinterpret_cast<const char*>(p + 1), len);
  // The text ends at its first zero byte: a length byte beyond the text counts the padding.
  bytes = bytes.substr(0, bytes.find('\0'));
  return DecodeText(bytes, page);
}

void WriteShortString(unsigned char* p, std::size_t maxLen, std::string_view text,
                      CodePage page) {
  // Clears the length byte and the full field, so bytes of an earlier, longer text do not stay
  // behind the new one.
  std::memset(p, 0, maxLen + 1);
  std::string bytes = EncodeText(Utf8Truncate(text, maxLen), page);
  // Folding may lengthen the text; a zero byte would end it when it is read.
  bytes.resize(std::min({bytes.size(), maxLen, bytes.find('\0')}));
  // Needs maxLen <= 255, the most that a length byte can express.
  p[0] = static_cast<unsigned char>(bytes.size());
  std::memcpy(p + 1, bytes.data(), bytes.size());
}

// ---------------------------------------------------- numbers and texts ---

bool StrToLongCheck(std::string_view text, std::int32_t& value) {
  const std::string_view s = TrimTrailingBlanks(text);
  const std::size_t n = s.size();
  std::size_t i = 0;
  // On failure value holds the 1-based position of the fault instead of a number: "12a" gives 3,
  // and a blank text gives 1.
  auto fail = [&](std::size_t pos) {
    value = static_cast<std::int32_t>(std::min<std::size_t>(pos + 1, 0x7FFFFFFF));
    return false;
  };
  while (i < n && s[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < n && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= n) return fail(i);
  std::uint64_t acc = 0;
  const std::size_t first = i;
  if (hex) {
    for (; i < n && HexValue(s[i]) >= 0; ++i) {
      acc = acc * 16 + static_cast<std::uint64_t>(HexValue(s[i]));
      // Checked after each digit, so the 64-bit sum cannot overflow however long the text is.
      if (acc > 0xFFFFFFFFull) return fail(i);
    }
  } else {
    // The negative side reaches one further, which lets -2147483648 through while 2147483648 is
    // refused.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    for (; i < n && IsDigit(s[i]); ++i) {
      acc = acc * 10 + static_cast<std::uint64_t>(s[i] - '0');
      if (acc > limit) return fail(i);
    }
  }
  // Refuses a text without digits as well as one with something left after them.
  if (i == first || i < n) return fail(i);
  std::uint32_t u = static_cast<std::uint32_t>(acc);
  // Negated as unsigned, where wrapping is defined. Hexadecimal input uses all 32 bits, so
  // $FFFFFFFF gives -1.
  if (negative) u = 0u - u;
  value = static_cast<std::int32_t>(u);
  return true;
}

bool ValLongStr(std::string_view text, std::int32_t& value) {
  return StrToLongCheck(std::string(text), value);
}

bool StrToFloatCheck(std::string& text, double& value) {
  // Edits the caller's text: the first comma becomes a point and trailing blanks go. With "1,2,3"
  // the second comma stays and is reported at position 4. StrToDoubleCheck works on a copy for
  // callers that must keep theirs.
  const std::size_t comma = text.find(',');
  if (comma != std::string::npos) text[comma] = '.';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const std::string_view s = text;
  const std::size_t n = s.size();
  std::size_t i = 0;
  auto fail = [&](std::size_t pos) {
    value = static_cast<double>(pos + 1);
    return false;
  };
  while (i < n && s[i] == ' ') ++i;
  const std::size_t start = i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const std::size_t numberStart = i;
  std::size_t digits = 0;
  while (i < n && IsDigit(s[i])) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && IsDigit(s[i])) ++i, ++digits;
  }
  // Digits on either side of the point are enough: ".5" and "5." pass, a lone "." does not.
  if (digits == 0) return fail(i);
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < n && IsDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return fail(i);
  }
  if (i < n) return fail(i);
  // from_chars takes no leading "+" and no "+" in the exponent.
  std::string number;
  for (std::size_t k = numberStart; k < n; ++k)
    if (!(s[k] == '+' && k > numberStart)) number += s[k];
  double v = 0;
  const auto res = std::from_chars(number.data(), number.data() + number.size(), v,
                                   std::chars_format::general);
  // The syntax is already checked here, so this mainly catches values outside the range of a
  // double, such as 1e999; the reported position is the start of the number.
  if (res.ec != std::errc() || res.ptr != number.data() + number.size()) return fail(start);
  value = negative ? -v : v;
  return true;
}

bool StrToDoubleCheck(std::string_view text, double& value) {
  std::string copy(text);
  return StrToFloatCheck(copy, value);
}

std::string LongToStr(std::int32_t value) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string FloatToStrWidth(int width, int decimals, double value) {
  decimals = std::clamp(decimals, 0, 255);
  // The largest double has 309 digits before the point; 400 leaves room for the sign and the point
  // as well.
  std::vector<char> buf(400 + static_cast<std::size_t>(decimals));
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                 std::chars_format::fixed, decimals);
  std::string s = res.ec == std::errc() ? std::string(buf.data(), res.ptr) : std::string();
  // The width is a minimum: a longer number is returned whole, not cut.
  if (width > 0 && s.size() < static_cast<std::size_t>(width))
    s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

std::string CharString(char c, int count) {
  return count > 0 ? std::string(static_cast<std::size_t>(count), c) : std::string();
}

std::string PadLeft(std::string_view text, char fill, int width) {
  // Measured in characters, not bytes, so Cyrillic text, with two bytes a letter, lines up with
  // ASCII.
  const std::size_t len = Utf8Length(text);
  std::string out;
  if (width > 0 && len < static_cast<std::size_t>(width))
    out.assign(static_cast<std::size_t>(width) - len, fill);
  out += text;
  return out;
}

std::string AddBackslash(std::string_view path) {
  std::string out(path);
  // An empty path stays empty; a backslash alone would point to the root directory.
  if (out.empty()) return out;
  const char last = out.back();
  if (last != '\\' && last != ':' && last != '/') out += '\\';
  return out;
}

std::string UpperCaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// --------------------------------------------------------- text editing ---

CharSet MakeCharSet(std::string_view chars) {
  // The set works on single bytes, so the characters should be ASCII: the bytes of a longer UTF-8
  // character would enter separately and match parts of other letters.
  CharSet set;
  for (char c : chars) set.set(static_cast<unsigned char>(c));
  return set;
}

std::string DeleteChar(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char x : text)
    if (x != c) out += x;
  return out;
}

std::string DeleteChars(std::string_view text, const CharSet& set) {
  std::string out;
  out.reserve(text.size());
  for (char x : text)
    if (!set.test(static_cast<unsigned char>(x))) out += x;
  return out;
}

void DeleteLastChar(std::string& text, std::size_t maxLength) {
  const std::size_t len = Utf8Length(text);
  // Drops one character and then applies the limit: ten characters with a limit of 5 leave five,
  // not four. An empty text stays empty.
  text = Utf8Truncate(text, len == 0 ? 0 : std::min(len - 1, maxLength));
}

void SwapMemory(void* a, void* b, std::uint16_t size) {
  if (a == b || size == 0) return;
  std::vector<unsigned char> tmp(size);
  std::memcpy(tmp.data(), a, size);
  std::memmove(a, b, size);
  std::memcpy(b, tmp.data(), size);
}

// ---------------------------------------------------------------- words ---

namespace {

// Byte range [begin, end) of the n-th word (1-based); false when none.
bool FindWord(std::size_t n, std::string_view text, const CharSet& delims, std::size_t& begin,
              std::size_t& end) {
  if (n == 0) return false;
  std::size_t count = 0;
  std::size_t i = 0;
  const std::size_t len = text.size();
  auto isDelim = [&](std::size_t k) { return delims.test(static_cast<unsigned char>(text[k])); };
  // Runs of delimiters count as one, so in "a,,b" the second word is "b" and no word is empty.
  // WordCountStr follows the same rule; change both together. begin and end are left untouched
  // when there is no such word.
  while (i < len) {
    while (i < len && isDelim(i)) ++i;
    if (i >= len) break;
    const std::size_t b = i;
    while (i < len && !isDelim(i)) ++i;
    if (++count == n) {
      begin = b;
      end = i;
      return true;
    }
  }
  return false;
}

}  // namespace

std::size_t WordCountStr(std::string_view text, const CharSet& delims) {
  std::size_t count = 0;
  std::size_t i = 0;
  const std::size_t len = text.size();
  while (i < len) {
    while (i < len && delims.test(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= len) break;
    ++count;
    while (i < len && !delims.test(static_cast<unsigned char>(text[i]))) ++i;
  }
  return count;
}

std::string ExtractWordStr(std::size_t n, std::string_view text, const CharSet& delims) {
  std::size_t b = 0;
  std::size_t e = 0;
  // Since words are never empty, an empty result means that there is no n-th word.
  if (!FindWord(n, text, delims, b, e)) return std::string();
  return std::string(text.substr(b, e - b));
}

int WordCount(std::string_view text, const CharSet& delims) {
  return static_cast<int>(WordCountStr(Utf8Truncate(text, ShortStringMax), delims));
}

std::string ExtractWord(int n, std::string_view text, const CharSet& delims) {
  if (n <= 0) return std::string();
  return Utf8Truncate(ExtractWordStr(static_cast<std::size_t>(n),
                                     Utf8Truncate(text, ShortStringMax), delims),
                      ShortStringMax);
}

int WordPosition(int n, std::string_view text, const CharSet& delims) {
  if (n <= 0) return 0;
  std::size_t b = 0;
  std::size_t e = 0;
  const std::string limited = Utf8Truncate(text, ShortStringMax);
  if (!FindWord(static_cast<std::size_t>(n), limited, delims, b, e)) return 0;
  // A 1-based byte position, not a character position; 0 is free to mean that the word does not
  // exist.
  return static_cast<int>(b) + 1;
}

// ---------------------------------------------------- sexagesimal values ---

double SexagesimalToDecimal(double packed) {
  std::int64_t a = 0;
  bool negative = false;
  // A value that is not finite or too large comes back unchanged, so callers that care test for
  // finiteness themselves.
  if (!ScalePacked(packed, a, negative)) return packed;
  const std::int64_t d = a / 10000;
  const std::int64_t mm = (a % 10000) / 100;
  const std::int64_t ss = a % 100;
  // 10.75 is scaled to 107500 and splits into 10, 75 and 0: 40500 s / 3600 = 11.25. Minutes of 60
  // and more are simply added, not refused.
  const double r = static_cast<double>(d * 3600 + mm * 60 + ss) / 3600.0;
  return negative ? -r : r;
}

double DecimalToSexagesimal(double value) {
  std::int64_t a = 0;
  bool negative = false;
  if (!ScalePacked(value, a, negative)) return value;
  const std::int64_t d = a / 10000;
  const std::int64_t rem = a % 10000;
  const std::int64_t mm = rem * 60 / 10000;
  // Remaining seconds, rounded: 59.5 s and more give 60, not carried.
  const std::int64_t ss = RoundDivEven(rem * 3600 - mm * 600000, 10000);
  const double r = static_cast<double>(d * 10000 + mm * 100 + ss) / 10000.0;
  return negative ? -r : r;
}

void SexagesimalToDMS(double packed, std::int32_t& d, std::int32_t& m, std::int32_t& s) {
  std::int64_t a = 0;
  bool negative = false;
  if (!ScalePacked(packed, a, negative)) {
    // A value that cannot be scaled gives the extreme of its sign; NaN compares false and takes
    // the upper one.
    d = packed < 0 ? std::numeric_limits<std::int32_t>::min()
                   : std::numeric_limits<std::int32_t>::max();
    m = 0;
    s = 0;
    return;
  }
  // The sign goes to d, while m and s stay magnitudes: -12.3045 gives -12, 30 and 45.
  d = ClampInt32(negative ? -(a / 10000) : a / 10000);
  m = static_cast<std::int32_t>((a % 10000) / 100);
  s = static_cast<std::int32_t>(a % 100);
}

double DMSToSexagesimal(std::int32_t d, std::int32_t m, std::int32_t s) {
  // Made positive as a double, because the smallest int32 has no positive counterpart. Minutes and
  // seconds are then added to the magnitude and the sign of d goes on last.
  const double ad = std::fabs(static_cast<double>(d));
  const double r = (ad * 10000.0 + static_cast<double>(m) * 100.0 + static_cast<double>(s)) / 10000.0;
  return d < 0 ? -r : r;
}

// --------------------------------------------------------- clock values ---

void HourTo12(double hour, std::uint8_t& afternoon, double& hour12, bool clock12) {
  afternoon = 0;
  double h = hour;
  if (h >= 12.0) {
    afternoon = 1;
    h -= 12.0;
  }
  // Works on packed hours, since whole hours leave the minutes alone: 0.15 becomes 12.15 before
  // noon, and 12.30 becomes 0.30 and then 12.30 after noon. Without clock12 the hour stays in
  // 0..11.
  if (clock12 && h < 1.0) h += 12.0;
  hour12 = h;
}

double HourFrom12(std::uint8_t afternoon, double hour12, bool clock12) {
  double h = hour12;
  // Undoes the 12 for the first hour before the afternoon is added: 12.30 after noon goes to 0.30
  // and back to 12.30, not to 24.30.
  if (clock12 && h >= 12.0) h -= 12.0;
  if (afternoon == 1) h += 12.0;
  return h;
}

// Reads the setting at the time of the call. A value split under one setting must be joined under
// the same one, or the hour of 12 comes out wrong.
void HourTo12(double hour, std::uint8_t& afternoon, double& hour12) {
  HourTo12(hour, afternoon, hour12, CurrentSettings()->Clock12 != 0);
}

double HourFrom12(std::uint8_t afternoon, double hour12) {
  return HourFrom12(afternoon, hour12, CurrentSettings()->Clock12 != 0);
}

// ----------------------------------------------------------- dated text ---

bool ParseDatePlaceText(std::string_view text, std::int32_t& year, std::int32_t& month,
                        std::int32_t& day, double& time, double& latitude, double& longitude) {
  // A field whose conversion fails keeps its value (no error position in it).
  auto toLong = [](const std::string& word, std::int32_t& out) {
    std::int32_t v = 0;
    if (!ValLongStr(word, v)) return false;
    out = v;
    return true;
  };
  auto toDouble = [](const std::string& word, double& out) {
    double v = 0;
    if (!StrToDoubleCheck(word, v)) return false;
    out = v;
    return true;
  };
  // Set before parsing, so a text without a place yields 0, 0. Outputs are written one by one:
  // after a failure the earlier fields already hold new values.
  latitude = 0.0;
  longitude = 0.0;
  const std::size_t open = text.find('(');
  const std::string_view datePart = text.substr(0, open);
  const CharSet dot = MakeCharSet(".");
  if (!toLong(ExtractWordStr(1, datePart, dot), day)) return false;
  if (!toLong(ExtractWordStr(2, datePart, dot), month)) return false;
  if (!toLong(ExtractWordStr(3, datePart, dot), year)) return false;
  // Noon when the text has no fourth part. "15.3.1990.14:30(55.45N,37.37E)" gives the words 15, 3,
  // 1990 and 14:30, and the colon turned into a point makes the packed time 14.30.
  time = 12.0;
  if (WordCountStr(datePart, dot) >= 4) {
    std::string word = ExtractWordStr(4, datePart, dot);
    const std::size_t colon = word.find(':');
    if (colon != std::string::npos) word[colon] = '.';
    if (!toDouble(word, time)) return false;
  }
  if (open == std::string_view::npos) return true;
  std::string_view inner = text.substr(open + 1);
  const std::size_t close = inner.find(')');
  // A missing closing bracket is tolerated; the rest of the text is then the place.
  if (close != std::string_view::npos) inner = inner.substr(0, close);
  const std::string place = UpperCaseAscii(inner);
  if (place.empty()) return true;
  const CharSet comma = MakeCharSet(",");
  // The compass letters are removed before the conversion and looked for in the untouched word
  // afterwards, where S and W turn the sign. The comma separates the two values, so fractions need
  // a point here.
  const CharSet compass = MakeCharSet("ENSW");
  const std::string latWord = ExtractWordStr(1, place, comma);
  if (!toDouble(DeleteChars(latWord, compass), latitude)) return false;
  if (latWord.find('S') != std::string::npos) latitude = -latitude;
  const std::string lonWord = ExtractWordStr(2, place, comma);
  if (!toDouble(DeleteChars(lonWord, compass), longitude)) return false;
  if (lonWord.find('W') != std::string::npos) longitude = -longitude;
  return true;
}

// --------------------------------------------------------------- angles ---

double AngleDifference(double from, double to) {
  // The signed shorter way, above -180 and up to 180: from 350 to 10 gives 20, from 10 to 350
  // gives -20. Opposite points give 180 in both directions.
  const double r = Reduce360(to - from);
  return r <= 180.0 ? r : r - 360.0;
}

// ----------------------------------------------------------- rectangles ---

std::int32_t ScaleToRange(std::int32_t lo, std::int32_t hi, double x0, double x1, double x) {
  const double span = x1 - x0;
  if (span == 0 || !std::isfinite(span)) return lo;
  // The range is subtracted as doubles, since hi - lo may exceed int32. With lo 100, hi 200, x0 0
  // and x1 10, x = 2.5 gives 125. An x outside x0..x1 is extrapolated; a result that is not finite
  // or does not fit gives lo.
  const double v = (x - x0) * (static_cast<double>(hi) - static_cast<double>(lo)) / span;
  if (!std::isfinite(v)) return lo;
  const double r = static_cast<double>(lo) + std::nearbyint(v);
  if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
    return lo;
  return static_cast<std::int32_t>(r);
}

Rect NormalizeRect(const Rect& r) {
  Rect out = r;
  if (out.Left > out.Right) std::swap(out.Left, out.Right);
  if (out.Top > out.Bottom) std::swap(out.Top, out.Bottom);
  return out;
}

// Places b in c as it lies in a: with a from 0 to 100, b from 25 to 50 and c from 0 to 200, the
// result runs from 50 to 100. A reversed a or c mirrors the edges, which the final NormalizeRect
// sorts again.
Rect MapRect(const Rect& a, const Rect& b, const Rect& c) {
  Rect r;
  r.Left = ScaleToRange(c.Left, c.Right, a.Left, a.Right, b.Left);
  r.Right = ScaleToRange(c.Left, c.Right, a.Left, a.Right, b.Right);
  r.Top = ScaleToRange(c.Top, c.Bottom, a.Top, a.Bottom, b.Top);
  r.Bottom = ScaleToRange(c.Top, c.Bottom, a.Top, a.Bottom, b.Bottom);
  return NormalizeRect(r);
}

Rect GridCellRect(const Rect& area, std::int32_t columns, std::int32_t rows, double gapX,
                  double gapY, std::int32_t column, std::int32_t row) {
  auto cellSize = [](double extent, std::int32_t count, double gap) {
    // The extent holds count cells and count - 1 gaps, each gap a fraction of a cell. For 100
    // units, 4 columns and a gap of 0.25 this is 4.75, so a cell is 21 and a gap 5; 4 * 21 + 3 * 5
    // = 99 stays within the area.
    const double denom = (static_cast<double>(count) - 1.0) * gap + static_cast<double>(count);
    if (denom <= 0 || !std::isfinite(denom)) return 0.0;
    const double v = std::trunc(extent / denom);
    return std::isfinite(v) ? v : 0.0;
  };
  const double w = cellSize(static_cast<double>(area.Right) - area.Left, columns, gapX);
  const double gw = std::trunc(w * gapX);
  const double h = cellSize(static_cast<double>(area.Bottom) - area.Top, rows, gapY);
  const double gh = std::trunc(h * gapY);
  auto toInt = [](double v) {
    return static_cast<std::int32_t>(std::clamp<double>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  };
  Rect r;
  // Columns and rows count from 1, so column 1 starts at the edge of the area.
  r.Left = toInt(area.Left + (w + gw) * (static_cast<double>(column) - 1));
  r.Top = toInt(area.Top + (h + gh) * (static_cast<double>(row) - 1));
  // Taken from the finished left edge, so cells keep the same width wherever they lie, as long as
  // nothing is clamped.
  r.Right = toInt(static_cast<double>(r.Left) + w);
  r.Bottom = toInt(static_cast<double>(r.Top) + h);
  return r;
}

}  // namespace orva
