#pragma once
// Conversions and text helpers: numbers and texts (never through the C or C++
// locale), words, packed sexagesimal values (D.MMSS), 12/24-hour clock values,
// the Cyrillic code pages of the files, angle differences and rectangle
// arithmetic for drawing.
//
// Texts inside the program are UTF-8 std::string. Lengths and maxima count
// characters (code points), not bytes. Word and delimiter operations work on
// bytes; delimiters are ASCII in every caller, so they never split a
// multi-byte character.
//
// Every routine is a pure function: no state, no exceptions of its own.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orva {

// Longest text of a length-prefixed field.
inline constexpr std::size_t ShortStringMax = 255;

// ---------------------------------------------------------------- UTF-8 ---

// Number of characters (code points) of a UTF-8 text. Bytes that do not
// form a valid sequence count as one character each.
std::size_t Utf8Length(std::string_view text);

// The first maxChars characters of the text (never cuts inside a character).
std::string Utf8Truncate(std::string_view text, std::size_t maxChars);

// Appends the UTF-8 form of the code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Decodes the character at text[i] into codePoint and advances i past it; false for a byte
// that starts no valid sequence, which is passed over alone.
bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& codePoint);

// ------------------------------------------------------------ code pages ---

enum class CodePage : std::uint8_t { Win1251, Dos866 };

// Windows-1251 bytes to UTF-8. The unassigned byte 0x98 becomes U+0098.
std::string Cp1251ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1251. Characters outside the code page (and invalid UTF-8
// bytes) become `replacement`.
std::string Utf8ToCp1251(std::string_view text, char replacement = '?');

// The program's own DOS <-> Windows tables (byte for byte, 256 entries).
// They are part of the ".DDD" chart-file format: the letters map as in code
// pages 866 and 1251, the row 0xF0..0xF7 (Ё ё Є є Ї ї Ў ў) included; box
// drawing becomes a blank, a few signs survive (see conv.cpp).
std::string DosToWinStr(std::string_view bytes);
std::string WinToDosStr(std::string_view bytes);
unsigned char DosToWinChar(unsigned char c);
unsigned char WinToDosChar(unsigned char c);

// The text as a file of the code page can hold it. A character the page holds stays as it is; one
// it does not hold is folded by the program's own table: a letter with marks becomes its base
// letter (é e, Ş S, ӧ о), a special Latin letter its usual spelling (ß ss, ø o, ł l, æ ae, œ oe,
// đ d, ı i, þ th), a combining mark is dropped (a Cyrillic letter followed by a mark that the page
// holds together, such as и and the breve, becomes that letter, й). `text` holds at most maxChars
// characters of the result. A character that has no place even folded stays in `text` as it is
// (U+FFFD for a byte that starts no UTF-8 character); `ok` is then false and `unstorable` is the
// first such character.
struct CodePageFit {
  std::string text;
  bool ok = true;
  char32_t unstorable = 0;
};
CodePageFit FitToCodePage(std::string_view text, CodePage page, std::size_t maxChars = SIZE_MAX);

// File bytes in the given code page to UTF-8, and back. Encoding folds as FitToCodePage does;
// what has no place even folded becomes `replacement` (a Windows sign that the DOS page lacks,
// the stand-in of the DOS table).
std::string DecodeText(std::string_view bytes, CodePage page);
std::string EncodeText(std::string_view text, CodePage page, char replacement = '?');

// ------------------------------------------------- little-endian fields ---

std::int16_t ReadInt16LE(const unsigned char* p);
std::uint16_t ReadUInt16LE(const unsigned char* p);
std::int32_t ReadInt32LE(const unsigned char* p);
std::uint32_t ReadUInt32LE(const unsigned char* p);
double ReadDoubleLE(const unsigned char* p);
void WriteInt16LE(unsigned char* p, std::int16_t v);
void WriteInt32LE(unsigned char* p, std::int32_t v);
void WriteUInt32LE(unsigned char* p, std::uint32_t v);
void WriteDoubleLE(unsigned char* p, double v);

// A length-prefixed string field of 1 + maxLen bytes at p. A length byte above
// maxLen is clamped to maxLen; the text ends at its first zero byte. Returns UTF-8.
std::string ReadShortString(const unsigned char* p, std::size_t maxLen,
                            CodePage page = CodePage::Win1251);

// Writes the text into a field of 1 + maxLen bytes: length byte, the encoded
// (folded) text cut to maxLen characters and before any zero byte, the rest of
// the field zero.
void WriteShortString(unsigned char* p, std::size_t maxLen, std::string_view text,
                      CodePage page = CodePage::Win1251);

// ---------------------------------------------------- numbers and texts ---

// Integer text: trailing blanks removed, leading blanks, optional sign,
// decimal digits, or hexadecimal after "$" or "0x". On failure `value` gets
// the 1-based position of the first character that is not part of the number
// (length + 1 when the text ends too early) and the result is false.
bool StrToLongCheck(std::string_view text, std::int32_t& value);
bool ValLongStr(std::string_view text, std::int32_t& value);

// Real text: the first "," becomes "." (in `text` itself), trailing blanks
// removed, leading blanks, optional sign, digits with "." as decimal point,
// optional exponent. On failure `value` gets the error position.
bool StrToFloatCheck(std::string& text, double& value);
// The same on a copy of the text.
bool StrToDoubleCheck(std::string_view text, double& value);

std::string LongToStr(std::int32_t value);
// Fixed-point text with `decimals` decimals, left-padded with blanks to
// `width` characters (never cut).
std::string FloatToStrWidth(int width, int decimals, double value);
// `count` copies of the character.
std::string CharString(char c, int count);
// Prefixes (width - length) fill characters when the text is shorter.
std::string PadLeft(std::string_view text, char fill, int width);
// Appends "\" unless the text is empty or ends in "\" or ":".
std::string AddBackslash(std::string_view path);

// ASCII upper case (other bytes unchanged).
std::string UpperCaseAscii(std::string_view text);

// --------------------------------------------------------- text editing ---

using CharSet = std::bitset<256>;
// The set of the bytes of the text, e.g. MakeCharSet(" ,;").
CharSet MakeCharSet(std::string_view chars);

std::string DeleteChar(std::string_view text, char c);
std::string DeleteChars(std::string_view text, const CharSet& set);
// Removes the last character and keeps at most maxLength characters.
void DeleteLastChar(std::string& text, std::size_t maxLength);
// Exchanges the contents of two blocks of `size` bytes.
void SwapMemory(void* a, void* b, std::uint16_t size);

// ---------------------------------------------------------------- words ---
// A word is a maximal run of bytes outside the delimiter set; words are
// numbered from 1. The short forms work on the first 255 characters of the
// text and return words of at most 255 characters.

int WordCount(std::string_view text, const CharSet& delims);
std::string ExtractWord(int n, std::string_view text, const CharSet& delims);
// 1-based byte index of the first byte of the n-th word, 0 when none.
int WordPosition(int n, std::string_view text, const CharSet& delims);
std::size_t WordCountStr(std::string_view text, const CharSet& delims);
std::string ExtractWordStr(std::size_t n, std::string_view text, const CharSet& delims);

// ---------------------------------------------------- sexagesimal values ---
// Packed value: sign x (D + MM/100 + SS/10000), rounded to 1/10000 first.

double SexagesimalToDecimal(double packed);
double DecimalToSexagesimal(double value);
// The sign goes on the degrees only: -0.30 gives (0, 30, 0).
void SexagesimalToDMS(double packed, std::int32_t& d, std::int32_t& m, std::int32_t& s);
double DMSToSexagesimal(std::int32_t d, std::int32_t m, std::int32_t s);

// --------------------------------------------------------- clock values ---
// `clock12` is the Clock12 setting: the hours 0..1 of the 12-hour form show as
// 12..13. The short forms read the current settings.

void HourTo12(double hour, std::uint8_t& afternoon, double& hour12, bool clock12);
void HourTo12(double hour, std::uint8_t& afternoon, double& hour12);
double HourFrom12(std::uint8_t afternoon, double hour12, bool clock12);
double HourFrom12(std::uint8_t afternoon, double hour12);

// ----------------------------------------------------------- dated text ---
// "day.month.year[.time] (lat, long)", e.g. "25.12.1990.14:30 (55.45N, 37.35E)".
// Time, latitude and longitude come back packed; the time is 12.0 when absent.
bool ParseDatePlaceText(std::string_view text, std::int32_t& year, std::int32_t& month,
                        std::int32_t& day, double& time, double& latitude, double& longitude);

// --------------------------------------------------------------- angles ---

// Signed shortest turn from `from` to `to`, in (-180, 180].
double AngleDifference(double from, double to);

// ----------------------------------------------------------- rectangles ---

struct Rect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// lo + Round((x - x0)(hi - lo)/(x1 - x0)), halves to even; lo on any fault.
std::int32_t ScaleToRange(std::int32_t lo, std::int32_t hi, double x0, double x1, double x);
Rect NormalizeRect(const Rect& r);
// Maps rectangle b, given in frame a's coordinates, into frame c.
Rect MapRect(const Rect& a, const Rect& b, const Rect& c);
// Cell (column, row), 1-based, of a grid of equal cells with gaps given as
// fractions of a cell.
Rect GridCellRect(const Rect& area, std::int32_t columns, std::int32_t rows, double gapX,
                  double gapY, std::int32_t column, std::int32_t row);

}  // namespace orva
