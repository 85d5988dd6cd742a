#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <optional>
#include <string>

#include <unistd.h>

#include "core/conv.h"

using namespace orva;

TEST(FoundationNumbers, IntegerTexts) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;  // the number, or the error position
  };
  // Error positions count from 1. "4 2" fails at the blank, "-" at 2, one past its end, and
  // 2147483648 at its tenth digit, where the value leaves 32 bits. Hexadecimal digits may fill all
  // 32 bits, so $FFFFFFFF is -1. A text of blanks reports 1 like an empty one, while blanks around
  // a number are accepted.
  const Case cases[] = {
      {" 42  ", true, 42},      {"4 2", false, 2},          {"", false, 1},
      {"   ", false, 1},        {"-17", true, -17},         {"+5", true, 5},
      {"$FF", true, 255},       {"0x1a", true, 26},         {"-$10", true, -16},
      {"12a", false, 3},        {"-", false, 2},            {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},               {"2147483648", false, 10},
      {"$FFFFFFFF", true, -1},  {"1.5", false, 2},
  };
  for (const auto& c : cases) {
    // No row expects 999, so an output that was never written shows up. The functions write it on
    // failure as well, as the error position.
    std::int32_t v = 999;
    EXPECT_EQ(StrToLongCheck(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    std::int32_t w = 999;
    // Both functions have to agree on every row, on the error position as well as the number.
    EXPECT_EQ(ValLongStr(c.text, w), c.ok);
    EXPECT_EQ(w, c.value);
  }
}

TEST(FoundationNumbers, RealTexts) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // One comma may serve as the decimal point; in "1,2,3" the second one is the error, at position
  // 4. "1e" fails at 3, after its end, because the exponent has no digits. The overflowing "1e999"
  // reports 1, not the place of a digit.
  const Case cases[] = {
      {"12,5  ", true, 12.5}, {"1,2,3", false, 4},  {"", false, 1},      {" -0.25", true, -0.25},
      {"1e3", true, 1000},    {"2.5E-2", true, 0.025}, {"+7", true, 7},  {".5", true, 0.5},
      {"5.", true, 5},        {"1e", false, 3},     {"abc", false, 1},   {"1.2.3", false, 4},
      {"55.45N", false, 6},   {"1e999", false, 1},  {"-1e+2", true, -100},
  };
  for (const auto& c : cases) {
    double v = 999;
    EXPECT_EQ(StrToDoubleCheck(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
  }
  // StrToFloatCheck works on the caller's text: the decimal comma is replaced there.
  std::string text = "3,75";
  double v = 0;
  EXPECT_TRUE(StrToFloatCheck(text, v));
  EXPECT_EQ(text, "3.75");
  EXPECT_DOUBLE_EQ(v, 3.75);
}

TEST(FoundationNumbers, FormattingAndPadding) {
  EXPECT_EQ(LongToStr(0), "0");
  EXPECT_EQ(LongToStr(-2147483647 - 1), "-2147483648");
  // The arguments are width, decimals and value: "3.142" has five characters and gets three blanks
  // in front.
  EXPECT_EQ(FloatToStrWidth(8, 3, 3.14159), "   3.142");
  EXPECT_EQ(FloatToStrWidth(2, 2, -12.345), "-12.35");  // not cut
  EXPECT_EQ(FloatToStrWidth(0, 0, 2.5), "2");           // halves to even
  // Not a tie like 2.5 above: the double nearest to 0.05 lies slightly above it, so it rounds up.
  EXPECT_EQ(FloatToStrWidth(6, 1, 0.05), "   0.1");
  EXPECT_EQ(CharString('-', 3), "---");
  EXPECT_EQ(CharString('-', 0), "");
  EXPECT_EQ(PadLeft("7", '0', 2), "07");
  EXPECT_EQ(PadLeft("123", '0', 2), "123");
  EXPECT_EQ(PadLeft("ж", ' ', 3), "  ж");  // width counts characters
  // A bare drive stays as it is: "C:" means the current folder of that drive, while "C:\" would
  // mean its root.
  EXPECT_EQ(AddBackslash("C:"), "C:");
  EXPECT_EQ(AddBackslash(""), "");
  EXPECT_EQ(AddBackslash("C:\\dir"), "C:\\dir\\");
  EXPECT_EQ(AddBackslash("C:\\dir\\"), "C:\\dir\\");
}

#if defined(__SANITIZE_ADDRESS__)
// glibc's setlocale keeps the search path built from LOCPATH (39 bytes, once).
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }
#endif

namespace {

// The std::locale constructor throws for a name the system does not know; here that becomes an
// empty result, so callers can try and go on.
std::optional<std::locale> TryLocale(const char* name) {
  try {
    return std::locale(name);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The Russian locale (decimal comma); when the system has not generated it,
// it is built once into a temporary folder, provided the locale sources are
// there.
std::optional<std::locale> RussianLocale() {
  if (auto loc = TryLocale("ru_RU.UTF-8")) return loc;
  if (!std::filesystem::exists("/usr/share/i18n/locales/ru_RU")) return std::nullopt;
  const auto dir = std::filesystem::temp_directory_path() / "orva_test_locales";
  std::error_code ec;
  // The error code keeps this from throwing; if the folder cannot be made, localedef fails below
  // and the test is skipped.
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::exists(dir / "ru_RU.UTF-8")) {
    // Built beside its place and renamed, so that a parallel run never sees half of it.
    const auto part = dir / ("ru_RU.UTF-8." + std::to_string(::getpid()));
    const std::string cmd = "localedef -i ru_RU -f UTF-8 '" + part.string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return std::nullopt;
    // If another process has put its result there first, the rename fails into ec and the finished
    // folder stays in use. The line after it then clears this process's own copy; after a
    // successful rename it finds nothing to remove.
    std::filesystem::rename(part, dir / "ru_RU.UTF-8", ec);
    std::filesystem::remove_all(part, ec);
  }
  ::setenv("LOCPATH", dir.c_str(), 1);
  // A second attempt, now that LOCPATH leads glibc to the folder. The variable stays set for the
  // rest of the process.
  return TryLocale("ru_RU.UTF-8");
}

}  // namespace

TEST(FoundationNumbers, LocaleDoesNotChangeNumberTexts) {
  const std::optional<std::locale> loc = RussianLocale();
  if (!loc) GTEST_SKIP() << "locale ru_RU.UTF-8 is not available";
  const std::locale russian = *loc;
  const std::locale previousGlobal = std::locale::global(russian);
  // Copied into a string because the buffer setlocale returns may be overwritten by the next call
  // to it.
  const std::string previousC = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
  ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));  // the trap is armed

  double v = 0;
  // With a comma as the locale's decimal sign, strtod would stop at the point and read 12. Both
  // spellings must give 12.5 whatever the locale.
  EXPECT_TRUE(StrToDoubleCheck("12.5", v));
  EXPECT_DOUBLE_EQ(v, 12.5);
  EXPECT_TRUE(StrToDoubleCheck("12,5", v));
  EXPECT_DOUBLE_EQ(v, 12.5);
  EXPECT_EQ(FloatToStrWidth(0, 4, 55.45), "55.4500");
  // A stream created under this global locale could insert group separators into the number.
  EXPECT_EQ(LongToStr(1234567), "1234567");
  std::int32_t n = 0;
  EXPECT_TRUE(StrToLongCheck("1234567", n));
  EXPECT_EQ(n, 1234567);
  std::int32_t y, m, d;
  double t, lat, lon;
  EXPECT_TRUE(ParseDatePlaceText("25.12.1990.14:30 (55.45N, 37.35E)", y, m, d, t, lat, lon));
  EXPECT_DOUBLE_EQ(t, 14.30);
  EXPECT_DOUBLE_EQ(lat, 55.45);

  std::setlocale(LC_ALL, previousC.c_str());
  // Comes last: installing a named C++ locale sets the C locale too, so this call decides which
  // one later tests run under.
  std::locale::global(previousGlobal);
}

TEST(FoundationTexts, WordsAndDeletions) {
  const CharSet comma = MakeCharSet(",");
  const std::string text = ",,a,,b,";
  // A run of separators counts as one, and separators at either end produce no empty words.
  EXPECT_EQ(WordCount(text, comma), 2);
  EXPECT_EQ(ExtractWord(1, text, comma), "a");
  EXPECT_EQ(ExtractWord(2, text, comma), "b");
  EXPECT_EQ(ExtractWord(3, text, comma), "");
  EXPECT_EQ(ExtractWord(0, text, comma), "");
  // Positions count from 1: in ",,a,,b," the b is the sixth character. 0 means there is no such
  // word.
  EXPECT_EQ(WordPosition(2, text, comma), 6);
  EXPECT_EQ(WordPosition(3, text, comma), 0);
  EXPECT_EQ(WordCount("", comma), 0);
  EXPECT_EQ(WordCount(",,,", comma), 0);
  const CharSet blanks = MakeCharSet(" ;");
  EXPECT_EQ(WordCountStr("Луна ; Солнце  Марс", blanks), 3u);
  EXPECT_EQ(ExtractWordStr(2, "Луна ; Солнце  Марс", blanks), "Солнце");

  // The short forms see the first 255 characters only; the Str forms all.
  const std::string longText = std::string(300, 'x') + ",y";
  // The comma is character 301, beyond the 255 that the short form looks at, so it sees one
  // unbroken word.
  EXPECT_EQ(WordCount(longText, comma), 1);
  EXPECT_EQ(ExtractWord(1, longText, comma).size(), 255u);
  EXPECT_EQ(WordCountStr(longText, comma), 2u);
  EXPECT_EQ(ExtractWordStr(1, longText, comma).size(), 300u);

  EXPECT_EQ(DeleteChar("a-b-c", '-'), "abc");
  EXPECT_EQ(DeleteChars("55.45N, 37.35E", MakeCharSet("ENSW ")), "55.45,37.35");
  std::string s = "Луна";
  // Removes a character, not a byte: the last letter here takes two bytes in UTF-8.
  DeleteLastChar(s, 255);
  EXPECT_EQ(s, "Лун");
  s = "x";
  DeleteLastChar(s, 255);
  EXPECT_EQ(s, "");
  DeleteLastChar(s, 255);
  EXPECT_EQ(s, "");
  s = "abcdef";
  // The second argument also caps the length of the result, so six characters shrink to three here
  // and not to five.
  DeleteLastChar(s, 3);
  EXPECT_EQ(s, "abc");

  char a[4] = {'1', '2', '3', '4'};
  char b[4] = {'w', 'x', 'y', 'z'};
  SwapMemory(a, b, 4);
  // The arrays have no terminating zero, so the length must be given.
  EXPECT_EQ(std::string(a, 4), "wxyz");
  EXPECT_EQ(std::string(b, 4), "1234");
}

TEST(FoundationTexts, Utf8Lengths) {
  EXPECT_EQ(Utf8Length("Москва"), 6u);
  EXPECT_EQ(Utf8Length("a\xD0"), 2u);        // a truncated sequence counts as one
  // Neither byte can occur in UTF-8, and each counts as one character.
  EXPECT_EQ(Utf8Length("\xFF\xFE"), 2u);
  EXPECT_EQ(Utf8Truncate("Москва", 3), "Мос");
  EXPECT_EQ(Utf8Truncate("abc", 10), "abc");
  std::string glyph;
  // 0xF000 + 91 is 0xF05B, which needs the three-byte form EF 81 9B.
  AppendUtf8(glyph, 0xF000 + 91);
  EXPECT_EQ(glyph, "\xEF\x81\x9B");
  EXPECT_EQ(Utf8Length(glyph), 1u);
}

TEST(FoundationSexagesimal, PackedValues) {
  struct ToDecimal {
    double packed, decimal;
  };
  // Two digits of minutes and two of seconds follow the point, and 60 is accepted in either place:
  // 12.5960 is 12 + 59/60 + 60/3600 = 13. The sign covers the whole value, so -0.0030 is minus 30
  // seconds.
  const ToDecimal toDecimal[] = {
      {12.5960, 13.0}, {-0.0030, -0.0083333333}, {0.0, 0.0}, {9.30, 9.5}, {55.45, 55.75},
      {0.60, 1.0},     {-37.3530, -37.5916666667}, {1e10, 1e10},
  };
  for (const auto& c : toDecimal)
    EXPECT_NEAR(SexagesimalToDecimal(c.packed), c.decimal, 1e-9) << c.packed;

  struct ToPacked {
    double decimal, packed;
  };
  // Seconds are rounded, and a value just below the full hour may keep 60 there: 12.9999166 is
  // 12:59:59.7 and becomes 12.5960. Only nearer to the full hour does it carry: 23.99999 is
  // 23:59:59.964 and becomes 24.0.
  const ToPacked toPacked[] = {
      {9.5, 9.30},   {55.45, 55.27}, {12.9999166, 12.5960}, {23.99999, 24.0},
      {-0.5, -0.30}, {0.0, 0.0},     {-12.9999166, -12.5960}, {1.0 / 3600, 0.0001},
  };
  for (const auto& c : toPacked)
    EXPECT_DOUBLE_EQ(DecimalToSexagesimal(c.decimal), c.packed) << c.decimal;

  // Round trip over whole seconds.
  for (int s = -7200; s <= 7200; s += 7) {
    const double packed = DecimalToSexagesimal(s / 3600.0);
    EXPECT_NEAR(SexagesimalToDecimal(packed), s / 3600.0, 1e-12) << s;
  }

  std::int32_t d, m, s;
  // The sign is returned on the degrees alone. For -0.30 these are 0, so the three parts put
  // together again give +0.30, as the DMSToSexagesimal call below shows.
  SexagesimalToDMS(-0.30, d, m, s);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(m, 30);
  EXPECT_EQ(s, 0);
  SexagesimalToDMS(-37.3512, d, m, s);
  EXPECT_EQ(d, -37);
  EXPECT_EQ(m, 35);
  EXPECT_EQ(s, 12);
  EXPECT_DOUBLE_EQ(DMSToSexagesimal(0, 30, 0), 0.30);
  EXPECT_DOUBLE_EQ(DMSToSexagesimal(-37, 35, 12), -37.3512);
}

TEST(FoundationClock, TwelveHourForm) {
  struct Case {
    double hour;
    int pm;
    double h12;
  };
  // The hours after midnight and after noon both read as 12, with pm telling them apart. Moving by
  // twelve whole hours leaves packed minutes intact: 23.5960 becomes 11.5960.
  const Case cases[] = {{0.5, 0, 12.5}, {0.0, 0, 12.0}, {12.5, 1, 12.5}, {12.0, 1, 12.0},
                        {11.75, 0, 11.75}, {13.25, 1, 1.25}, {23.5960, 1, 11.5960}};
  for (const auto& c : cases) {
    std::uint8_t pm = 9;
    double h12 = 0;
    HourTo12(c.hour, pm, h12);
    EXPECT_EQ(pm, c.pm) << c.hour;
    EXPECT_NEAR(h12, c.h12, 1e-12) << c.hour;
    EXPECT_NEAR(HourFrom12(pm, h12), c.hour, 1e-12) << c.hour;
  }
  EXPECT_DOUBLE_EQ(HourFrom12(0, 12.5), 0.5);
  EXPECT_DOUBLE_EQ(HourFrom12(1, 12.5), 12.5);
  std::uint8_t pm;
  double h12;
  HourTo12(0.5, pm, h12, false);
  EXPECT_DOUBLE_EQ(h12, 0.5);
  // With the 12-hour form off, the value 12 has no special meaning and pm simply adds twelve: 12.5
  // + 12 = 24.5.
  EXPECT_DOUBLE_EQ(HourFrom12(1, 12.5, false), 24.5);
}

TEST(FoundationDatedText, ParseDatePlaceText) {
  struct Case {
    const char* text;
    bool ok;
    int y, m, d;
    double time, lat, lon;
  };
  // The text has the day first, the outputs the year first. A missing time reads as noon, and s or
  // w in either case makes a coordinate negative.
  const Case cases[] = {
      {"25.12.1990.14:30 (55.45N, 37.35E)", true, 1990, 12, 25, 14.30, 55.45, 37.35},
      {"1.2.2003", true, 2003, 2, 1, 12.0, 0, 0},
      {"1.2.2003 (40.43s, 74.00w)", true, 2003, 2, 1, 12.0, -40.43, -74.0},
      {"1.2.2003.6 ()", true, 2003, 2, 1, 6.0, 0, 0},
      {"x.2.2003", false, 0, 0, 0, 0, 0, 0},
      {"1.2", false, 0, 0, 0, 0, 0, 0},
      {"1.2.2003.1x", false, 0, 0, 0, 0, 0, 0},
      {"1.2.2003 (55.45N)", false, 0, 0, 0, 0, 55.45, 0},
  };
  for (const auto& c : cases) {
    std::int32_t y = 0, m = 0, d = 0;
    // Coordinates start at 7 so that the zeros expected below prove they were cleared. They are
    // checked on failure too: the row with a lone latitude is refused but still returns 55.45.
    double t = 0, lat = 7, lon = 7;
    const bool ok = ParseDatePlaceText(c.text, y, m, d, t, lat, lon);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(y, c.y) << c.text;
      EXPECT_EQ(m, c.m) << c.text;
      EXPECT_EQ(d, c.d) << c.text;
      EXPECT_DOUBLE_EQ(t, c.time) << c.text;
    }
    EXPECT_DOUBLE_EQ(lat, c.lat) << c.text;
    EXPECT_DOUBLE_EQ(lon, c.lon) << c.text;
  }
}

TEST(FoundationCodePages, DosAndWindowsTables) {
  // Letters map both ways.
  for (int c = 0xC0; c <= 0xFF; ++c) {
    const auto dos = WinToDosChar(static_cast<unsigned char>(c));
    // Code page 866 splits the alphabet: 0xC0 to 0xEF move down to 0x80 to 0xAF, while the last
    // sixteen letters go to 0xE0 to 0xEF.
    EXPECT_EQ(dos, c < 0xF0 ? c - 0x40 : c - 0x10) << c;
    EXPECT_EQ(DosToWinChar(dos), c) << c;
  }
  EXPECT_EQ(WinToDosStr("\xA8\xB8"), "\xF0\xF1");
  EXPECT_EQ(DosToWinStr("\xF0\xF1"), "\xA8\xB8");
  EXPECT_EQ(DecodeText(EncodeText("Ёжик и ёлка", CodePage::Dos866), CodePage::Dos866),
            "Ёжик и ёлка");
  for (int c = 0; c < 0x80; ++c) {
    EXPECT_EQ(DosToWinChar(static_cast<unsigned char>(c)), c);
    EXPECT_EQ(WinToDosChar(static_cast<unsigned char>(c)), c);
  }
  // Box drawing becomes a blank; the row 0xF0..0xF7 holds the letters of code page 866, the rest
  // of the last row the signs of the file format.
  for (int c = 0xB0; c <= 0xDF; ++c) EXPECT_EQ(DosToWinChar(static_cast<unsigned char>(c)), 0x20);
  EXPECT_EQ(DecodeText("\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7", CodePage::Dos866), "ЁёЄєЇїЎў");
  EXPECT_EQ(EncodeText("ЁёЄєЇїЎў", CodePage::Dos866), "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7");
  // Three of these bytes give 0xB7, so the way back can reach just one of them; the table below
  // expects 0xF9.
  const unsigned char dosSigns[8] = {0xB0, 0xB7, 0xB7, 0x20, 0x20, 0xA4, 0xB7, 0x20};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(DosToWinChar(static_cast<unsigned char>(0xF8 + k)), dosSigns[k]);
  struct Sign {
    unsigned char win, dos;
  };
  const Sign signs[] = {{0xA4, 0xFD}, {0xB0, 0xF8}, {0xB7, 0xF9}, {0xAB, 0x22},
                        {0xBB, 0x22}, {0x80, 0x20}, {0x96, 0x20}, {0xB9, 0x20}};
  for (const auto& s : signs) EXPECT_EQ(WinToDosChar(s.win), s.dos) << int(s.win);
}

TEST(FoundationCodePages, EveryCharacterEitherTableHoldsRoundTrips) {
  // A character a table holds is one it maps to something other than the stand-ins (the blank,
  // and the quotation mark that stands for « and »). Such a character comes back unchanged
  // through the other table, in either direction.
  auto standIn = [](unsigned char c) { return c == 0x20 || c == 0x22; };
  for (int c = 0; c < 256; ++c) {
    const auto win = static_cast<unsigned char>(c);
    const unsigned char dos = WinToDosChar(win);
    if (!standIn(dos) || standIn(win)) {
      EXPECT_EQ(DosToWinChar(dos), win) << "Windows byte " << c;
    }
    const unsigned char asWin = DosToWinChar(win);  // the same byte read as DOS
    if (!standIn(asWin) || standIn(win)) {
      // Compares characters, not DOS bytes, because several bytes may share one character: 0xFA
      // gives 0xB7, which goes back as 0xF9 and reads as 0xB7 again.
      EXPECT_EQ(DosToWinChar(WinToDosChar(asWin)), asWin) << "DOS byte " << c;
    }
  }
}

TEST(FoundationCodePages, Windows1251AndUtf8) {
  EXPECT_EQ(Cp1251ToUtf8("\xCC\xEE\xF1\xEA\xE2\xE0"), "Москва");
  EXPECT_EQ(Utf8ToCp1251("Москва"), "\xCC\xEE\xF1\xEA\xE2\xE0");
  EXPECT_EQ(Cp1251ToUtf8("\xA8\xB8\xB9\x96"), "Ёё№–");
  // Every byte survives a round trip.
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  // The text includes a zero byte and 0x98, which Windows-1251 leaves unassigned; both have to
  // survive.
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
  // Characters outside the code page and broken UTF-8 become the replacement.
  EXPECT_EQ(Utf8ToCp1251("a\xE2\x82\xBF" "b\xD0"), "a?b?");
  EXPECT_EQ(Utf8ToCp1251("\xC3\xA9", '_'), "_");
}

TEST(FoundationCodePages, LettersThePageLacksFoldToTheirBaseLettersOrAreNamed) {
  constexpr CodePage W = CodePage::Win1251, D = CodePage::Dos866;
  struct Case {
    const char* text;
    CodePage page;
    const char* folded;       // what the file holds, as far as it goes
    char32_t unstorable = 0;  // the first character with no place even folded
  } cases[] = {
      {"São Paulo, Kraków, Zürich, Tromsø", W, "Sao Paulo, Krakow, Zurich, Tromso"},
      {"Zoë Müller", D, "Zoe Muller"},
      {"ß ø ł æ œ đ ı þ Æ Œ Ø Ł Đ Þ", W, "ss o l ae oe d i th AE OE O L D TH"},
      {"Ngô Đình Diệm, Şəki, Ærøskøbing, ÆRØ, Þórshöfn", W, "Ngo Dinh Diem, Seki, Aeroskobing, AERO, Thorshofn"},
      // Decomposed marks are dropped; a Cyrillic letter and its mark that the page holds become
      // that letter.
      {"Jose\xCC\x81, \xD0\xB8\xCC\x86, \xD0\x95\xCC\x88", W, "Jose, й, Ё"},
      // What the page holds stays: Cyrillic, and in Windows-1251 the signs and Macedonian letters
      // that the DOS table has no place for.
      {"Москва, Ёлкино, «Ѓорѓе» №1 — 5°", W, "Москва, Ёлкино, «Ѓорѓе» №1 — 5°"},
      {"Ёлкино, Ѓорѓе, Ӧмӧ, 5°", D, "Ёлкино, Горге, Омо, 5°"},
      {"Tab\tand\rcontrol", D, "Tab\tand\rcontrol"},
      // What has no place even folded stays as it is, and the first such character is named.
      {"Αθήνα", W, "Αθήνα", U'Α'},
      {"Zoë ǂxoo", W, "Zoe ǂxoo", U'ǂ'},
      {"«Дом» №1", D, "«Дом» №1", U'«'},
      {"bad \xD0 byte", W, "bad \xEF\xBF\xBD byte", 0xFFFD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CodePageFit fit = FitToCodePage(c.text, c.page);
    EXPECT_EQ(fit.text, c.folded);
    EXPECT_EQ(fit.ok, c.unstorable == 0);
    EXPECT_EQ(static_cast<std::uint32_t>(fit.unstorable), static_cast<std::uint32_t>(c.unstorable));
    if (fit.ok) {
      EXPECT_EQ(DecodeText(EncodeText(c.text, c.page), c.page), c.folded) << "encoding folds alike";
    }
  }
  // The result stops at the field's maximum, counted after folding.
  EXPECT_EQ(FitToCodePage("Straße", W, 5).text, "Stras");
  EXPECT_TRUE(FitToCodePage("abǂ", W, 2).ok) << "a character beyond the maximum is not stored";
  EXPECT_EQ(FitToCodePage("ǂǂǂ", W, 2).text, "ǂǂ");
  // What has no place even folded: the replacement, or the DOS table's stand-in for a Windows sign.
  EXPECT_EQ(EncodeText("aǂ«", W), "a?\xAB");
  EXPECT_EQ(EncodeText("aǂ«—", D), "a?\x22 ");
}

TEST(FoundationCodePages, LengthPrefixedFields) {
  unsigned char field[1 + 10];
  WriteShortString(field, 10, "Ёлка-палка, ёж");  // cut to 10 characters
  EXPECT_EQ(field[0], 10);
  EXPECT_EQ(field[1], 0xA8);
  EXPECT_EQ(ReadShortString(field, 10), "Ёлка-палка");
  field[0] = 250;  // length byte beyond the field
  EXPECT_EQ(ReadShortString(field, 10), "Ёлка-палка");
  // A length byte beyond the text: the text ends at its first zero byte, the padding is no text.
  WriteShortString(field, 10, "P");
  field[0] = 255;
  EXPECT_EQ(ReadShortString(field, 10), "P");
  WriteShortString(field, 10, std::string("a\0b", 3));
  EXPECT_EQ(field[0], 1) << "a zero byte ends the text written";
  WriteShortString(field, 10, "Straßenbahn");  // folded, then cut to the field
  EXPECT_EQ(ReadShortString(field, 10), "Strassenba");
  WriteShortString(field, 10, "ёж", CodePage::Dos866);
  EXPECT_EQ(field[1], 0xF1);
  EXPECT_EQ(field[3], 0);
  EXPECT_EQ(ReadShortString(field, 10, CodePage::Dos866), "ёж");
  unsigned char num[8];
  WriteDoubleLE(num, -37.35);
  EXPECT_DOUBLE_EQ(ReadDoubleLE(num), -37.35);
  WriteInt32LE(num, -2);
  EXPECT_EQ(num[0], 0xFE);
  EXPECT_EQ(num[3], 0xFF);
  EXPECT_EQ(ReadInt32LE(num), -2);
  WriteInt16LE(num, 9);
  EXPECT_EQ(ReadInt16LE(num), 9);
}

TEST(FoundationAnglesAndRects, DifferencesAndScaling) {
  // The signed shorter way from the first angle to the second, so 350 to 10 is +20. Opposite
  // angles give +180 in both orders.
  EXPECT_DOUBLE_EQ(AngleDifference(350, 10), 20);
  EXPECT_DOUBLE_EQ(AngleDifference(10, 350), -20);
  EXPECT_DOUBLE_EQ(AngleDifference(0, 180), 180);
  EXPECT_DOUBLE_EQ(AngleDifference(180, 0), 180);
  EXPECT_DOUBLE_EQ(AngleDifference(-720, 1), 1);

  EXPECT_EQ(ScaleToRange(0, 100, 0, 10, 2.5), 25);
  // 0 + 3 * 1/2 = 1.5 becomes 2, while the 0.5 of the next line becomes 0: halves go to the even
  // number.
  EXPECT_EQ(ScaleToRange(0, 3, 0, 2, 1), 2);
  EXPECT_EQ(ScaleToRange(0, 1, 0, 2, 1), 0);
  // An empty source range, like a result too large for an integer on the next line, gives the
  // first end of the target.
  EXPECT_EQ(ScaleToRange(7, 100, 5, 5, 3), 7);
  EXPECT_EQ(ScaleToRange(7, 100, 0, 1, 1e300), 7);
  EXPECT_EQ(ScaleToRange(100, 0, 0, 10, 2.5), 75);

  EXPECT_EQ(NormalizeRect({10, 20, 0, 5}), (Rect{0, 5, 10, 20}));
  const Rect c{0, 0, 200, 100};
  EXPECT_EQ(MapRect(c, c, {5, 6, 1, 2}), (Rect{1, 2, 5, 6}));
  // The part is 69 of 99 units high, so its bottom lands at 496 * 69 / 99 = 345.7, rounded to 346.
  EXPECT_EQ(MapRect({1, 1, 100, 100}, {1, 1, 100, 70}, {0, 0, 991, 496}),
            (Rect{0, 0, 991, 346}));
  // Ten columns share 110, a pitch of 11, and a gap of a tenth of the cell leaves it 10 wide.
  // Columns count from 1, so the third starts at 2 * 11 = 22 and ends at 32.
  EXPECT_EQ(GridCellRect({0, 0, 110, 50}, 10, 1, 0.1, 0, 3, 1), (Rect{22, 0, 32, 50}));
  EXPECT_EQ(GridCellRect({10, 10, 110, 50}, 2, 2, 0, 0, 2, 2), (Rect{60, 30, 110, 50}));
  // A grid without columns or rows must give an empty cell rather than divide by zero.
  const Rect none = GridCellRect({0, 0, 110, 50}, 0, 0, 1, 1, 1, 1);
  EXPECT_EQ(none.Right - none.Left, 0);
}
