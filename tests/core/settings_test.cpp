/*
 * Checks the shared settings, the folder lookups and the name tables against literal expected
 * values. The settings tests take a snapshot with CurrentSettings, change the state through
 * UpdateSettings or SetProgramFolder, and look at what a later call returns. That state outlives a
 * single test, so they run on a fixture that puts it back. The Names tests need no fixture: they
 * read constant tables or work on local Settings and AddressBlock objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/names.h"
#include "core/settings.h"
#include "core/types.h"

namespace orva {
namespace {

// Settings and program folder are shared by the whole process, so a test that left them changed
// would break CompiledDefaults or DefaultGlyphTables, depending on run order.
class SettingsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetSettings();
    SetProgramFolder("");
  }
};

TEST_F(SettingsTest, CompiledDefaults) {
  auto s = CurrentSettings();
  EXPECT_EQ(s->HouseSystem, 0);
  EXPECT_EQ(s->FortuneNightFlag, 1);
  EXPECT_DOUBLE_EQ(s->DeclinationOrb, 1.0 / 6.0);
  EXPECT_EQ(s->SiderealMode, 1);
  EXPECT_EQ(s->DeltaTMode, 1);
  EXPECT_EQ(s->Clock12, 1);
  EXPECT_EQ(s->ScalePercent, 100);
  EXPECT_DOUBLE_EQ(s->PolarLatitudeLimit, 66.0);
  EXPECT_EQ(s->LibraryPath[0], "c:\\Orvantis\\ephe\\");
  EXPECT_EQ(s->DefaultPlace, "Москва");
  EXPECT_DOUBLE_EQ(s->DefaultLat, 55.45);
  EXPECT_EQ(s->D_Data_SaveDrive, ' ');
  EXPECT_EQ(s->Aspects_Set, ElementSet::Range(1, 5));
  EXPECT_EQ(s->RulershipTables.Rules[1], ElementSet{4});
  EXPECT_EQ(s->RulershipTables.Exalt[3], ElementSet{});
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
  // inside the braces.
  EXPECT_EQ(s->RulershipTables.Exalt[11], (ElementSet{2, 8}));
  EXPECT_EQ(s->RulershipTables.Fall[7], ElementSet{0});
  EXPECT_EQ(s->RulershipTables.Dominant[8], 9);
  EXPECT_EQ(s->Wheel1[4], 750);
  EXPECT_EQ(s->Wheel2[1], 220);
  EXPECT_EQ(s->NatalOrbs[0][0], -1.0);
}

TEST_F(SettingsTest, DefaultGlyphTables) {
  auto s = CurrentSettings();
  struct Case { int object; std::uint16_t glyph, size; std::uint32_t colour; };
  for (const Case& c : {Case{0, 91, 34, 0x0090FF}, Case{1, 95, 27, 0xA00000},
                        Case{3, 99, 30, 0x008000}, Case{18, 131, 27, 0x800080},
                        Case{23, 138, 25, 0}, Case{32, 121, 31, 0x800080},
                        Case{39, 161, 25, 0}}) {
    SCOPED_TRACE(c.object);
    EXPECT_EQ(s->ObjectStyles[c.object].Glyph, c.glyph);
    EXPECT_EQ(s->ObjectStyles[c.object].Size, c.size);
    EXPECT_EQ(s->ObjectStyles[c.object].Colour, c.colour);
    EXPECT_EQ(s->ObjectStyles[c.object].FontName, "OrvaFont");
    // The glyph number is held both in the style and in ObjectGlyphs, and the two must agree.
    EXPECT_EQ(s->ObjectGlyphs[c.object], c.glyph);
  }
  EXPECT_EQ(s->SignGlyphs[1], 165);
  EXPECT_EQ(s->SignGlyphs[12], 198);
  EXPECT_EQ(s->SignStyles[9].Colour, 0x000091u);
  EXPECT_EQ(s->SignStyles[12].Colour, 0x008000u);
  // House n shares its glyph with object 17 + n, so house 1 repeats the 131 expected for object 18
  // above.
  EXPECT_EQ(s->HouseGlyphs[1], 131);   // object 18
  EXPECT_EQ(s->HouseGlyphs[12], 240);  // object 29
  EXPECT_EQ(s->AspectGlyphs[24], 215);
  EXPECT_EQ(s->AspectStyles[5].Style, GlyphBold);
  EXPECT_EQ(s->AspectStyles[21].Colour, 0x808000u);
  EXPECT_EQ(s->AspectStyles[14].Colour, 0u);
  EXPECT_EQ(s->AspectStyles[84], s->AspectStyles[1]);
  // Glyph numbers are shifted into the private use area: 0xF000 + 91 (0x5B) gives U+F05B, three
  // bytes in UTF-8.
  EXPECT_EQ(GlyphChar(91), "\xEF\x81\x9B");  // U+F05B
}

TEST_F(SettingsTest, UpdateAndReset) {
  auto before = CurrentSettings();
  UpdateSettings([](Settings& s) { s.HouseSystem = 4; });
  EXPECT_EQ(CurrentSettings()->HouseSystem, 4);
  EXPECT_EQ(before->HouseSystem, 0);  // a snapshot never changes
  ResetSettings();
  EXPECT_EQ(CurrentSettings()->HouseSystem, 0);
}

TEST_F(SettingsTest, ConcurrentReadersSeeWholeSnapshots) {
  // The defaults differ (HouseSystem 0, SiderealMode 1), so the two fields are made equal before
  // any reader starts; otherwise readers would count torn snapshots at once.
  UpdateSettings([](Settings& s) { s.SiderealMode = 0; });
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!stop) {
        auto s = CurrentSettings();
        // Both fields come from one snapshot, so a difference means the reader saw a half-applied
        // update.
        if (s->HouseSystem != s->SiderealMode) ++torn;
      }
    });
  for (int i = 0; i < 2000; ++i)
    UpdateSettings([i](Settings& s) { s.HouseSystem = i % 11; s.SiderealMode = i % 11; });
  // Must come before the joins, since the readers loop until they see it.
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(torn, 0);
}

TEST_F(SettingsTest, ProgramFolder) {
  SetProgramFolder("/tmp/orva-x");
  EXPECT_EQ(ProgramFolder(), "/tmp/orva-x/");
  EXPECT_EQ(ProgramFolder("X"), "/tmp/orva-x/X/");
  SetProgramFolder("/tmp/orva-x/");
  EXPECT_EQ(ProgramFolder(), "/tmp/orva-x/");
  SetProgramFolder("");
  std::string exe = ProgramFolder();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.back(), '/');
  // Looks at the character before the final slash, so a doubled slash fails.
  EXPECT_NE(exe.substr(0, exe.size() - 1).back(), '/');
}

TEST_F(SettingsTest, WindowsFolder) {
  const char* saved[3] = {std::getenv("ORVA_WINDOWS_DIR"), std::getenv("XDG_CONFIG_HOME"),
                          std::getenv("HOME")};
  // Copies are needed because later setenv and unsetenv calls may invalidate the getenv pointers;
  // afterwards saved only tells whether a variable was set.
  std::string keep[3];
  for (int i = 0; i < 3; ++i) keep[i] = saved[i] ? saved[i] : "";
  setenv("ORVA_WINDOWS_DIR", "/srv/win", 1);
  EXPECT_EQ(GetWindowsFolder(), "/srv/win/");
  // Each variable is cleared once checked, so that the next source decides the folder.
  unsetenv("ORVA_WINDOWS_DIR");
  setenv("XDG_CONFIG_HOME", "/home/u/cfg", 1);
  EXPECT_EQ(GetWindowsFolder(), "/home/u/cfg/OrvaS/");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(GetWindowsFolder(), "/home/u/.config/OrvaS/");
  const char* names[3] = {"ORVA_WINDOWS_DIR", "XDG_CONFIG_HOME", "HOME"};
  for (int i = 0; i < 3; ++i) {
    // A variable that was absent is removed again, not left behind as an empty one.
    if (saved[i]) setenv(names[i], keep[i].c_str(), 1);
    else unsetenv(names[i]);
  }
}

TEST(Names, Tables) {
  EXPECT_EQ(ObjectNames[19], "2-Дом");
  EXPECT_EQ(ObjectNames[32], "Белая Луна ");
  EXPECT_EQ(ObjectNames[39], "Vx");
  EXPECT_EQ(SignNames[8], "Скорпион");
  EXPECT_EQ(HouseSystemNames[9], "1 DAY - 12 EP");
  EXPECT_EQ(MonthNames[9], "Сент");
  EXPECT_EQ(WeekdayShortNames[1], "Вс");
  EXPECT_EQ(SiderealModeNames.size(), 18u);  // one per ayanamsa column
  EXPECT_EQ(SiderealModeNames[1], "Lahiri");
  EXPECT_EQ(SiderealModeNames[13], "Babylonian (eta Piscium star)");
  EXPECT_EQ(SiderealModeNames[17], "Galactic Center 0-Sagitarius");
  std::string name = "keep";
  // An index without a relation leaves the caller's string untouched.
  RelationName(5, name);
  EXPECT_EQ(name, "keep");
  RelationName(3, name);
  EXPECT_EQ(name, "Doughter");
  EXPECT_EQ(CoordinateKindName(6), "Draconic");
  EXPECT_EQ(CoordinateKindName(7), "");
  EXPECT_EQ(AvailableObjects().Count(), 35);
  EXPECT_FALSE(AvailableObjects().Has(10));
}

TEST(Names, ZodiacSignOf) {
  struct Case { double lon; int sign; };
  // Longitudes wrap before the sign is taken: 725 - 720 = 5 gives sign 1, and -10 becomes 350,
  // sign 12. Adding 360 to -1e-15 rounds to exactly 360, which must give sign 1 and not 13.
  // Undefined and NaN give 0.
  for (const Case& c : {Case{0, 1}, Case{29.999, 1}, Case{30, 2}, Case{359.9, 12}, Case{360, 1},
                        Case{365, 1}, Case{-10, 12}, Case{725, 1}, Case{-1e-15, 1},
                        Case{Undefined, 0}, Case{std::nan(""), 0}}) {
    SCOPED_TRACE(c.lon);
    EXPECT_EQ(ZodiacSignOf(c.lon), c.sign);
  }
}

// The second argument picks the glyph table: 0 objects, 1 aspects, 2 signs, 3 houses. A complete
// known group is written as a word, other members as glyphs.
TEST(Names, ElementSetText) {
  Settings s;
  const std::string asc = GlyphChar(s.ObjectGlyphs[18]);
  EXPECT_EQ(ElementSetText(ElementSet::Range(0, 9), 0, s), "PLANETS");
  ElementSet withAsc = ElementSet::Range(0, 9);
  withAsc.Include(18);
  EXPECT_EQ(ElementSetText(withAsc, 0, s), "PLANETS AND " + asc);
  std::string nine;
  for (int i = 0; i <= 8; ++i) nine += GlyphChar(s.ObjectGlyphs[i]);
  // Without object 9 the planet group is incomplete, so each member is written as its own glyph.
  EXPECT_EQ(ElementSetText(ElementSet::Range(0, 8), 0, s), nine);
  EXPECT_EQ(ElementSetText(ElementSet{1, 5, 9}, 2, s), "FIRE ZOD");
  EXPECT_EQ(ElementSetText(ElementSet::Range(1, 12), 2, s), "ALL ZOD");
  EXPECT_EQ(ElementSetText(ElementSet{1, 5}, 2, s),
            GlyphChar(s.SignGlyphs[1]) + GlyphChar(s.SignGlyphs[5]));
  EXPECT_EQ(ElementSetText(ElementSet{1, 30}, 1, s), GlyphChar(s.AspectGlyphs[1]));  // 30 > 24
  EXPECT_EQ(ElementSetText(ElementSet{4}, 3, s), GlyphChar(s.HouseGlyphs[4]));
}

TEST(Names, AddressLines) {
  AddressBlock a;
  StringsToAddress({std::string(40, 'a'), std::string(40, 'b')}, std::string(75, 'f'), a);
  // The text is cut at 40 + 1 + 28 = 69 characters, so the second line loses 12 letters and its
  // closing CR.
  EXPECT_EQ(a.MoreLines, std::string(40, 'a') + "\r" + std::string(28, 'b'));
  EXPECT_EQ(a.FirstLine, std::string(70, 'f'));
  StringsToAddress({"Тверь", "дом 3"}, "Иванов", a);
  EXPECT_EQ(a.MoreLines, "Тверь\rдом 3\r");

  std::vector<std::string> lines{"old"};
  // The explicit length 14 keeps the embedded NUL and the text after it, which a plain literal
  // would lose.
  a.MoreLines = std::string("one\r\rtwo\r\0junk", 14);
  a.FirstLine = "Первая строка";
  // The limit 6 counts characters, not bytes: the six Cyrillic letters take 12 bytes in UTF-8.
  EXPECT_EQ(AddressToStrings(a, lines, 6), "Первая");
  // The old content is replaced, the empty line is skipped, and nothing after the NUL is taken.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace orva
