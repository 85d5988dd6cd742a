/*
 * Checks the functions that carry values from settings files into Settings, chart slots, wheel
 * layouts and the phase table. A test writes its text to a file, calls a reader, often with an
 * ElementSet naming the groups wanted, and looks at the target. Readers that are given no Settings
 * fill the shared ones behind CurrentSettings, so the fixture resets these before and after each
 * test. Much of the checking is about what must not change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "core/chartrecord.h"
#include "core/ini.h"
#include "outside_files_testing.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

class IniReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    dir_ = fs::temp_directory_path() /
           ("orva-readers-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    ResetSettings();
    // PhaseFile points the program folder into dir_, which is deleted next, so later tests must
    // not find it still set.
    SetProgramFolder("");
    fs::remove_all(dir_);
  }
  // Takes UTF-8 and stores Windows-1251. The stream is closed by the time the caller gets the
  // path, so the call can stand inside a reader's argument list.
  std::string Write(const std::string& name, const std::string& utf8Text) {
    const fs::path p = dir_ / name;
    std::ofstream out(p, std::ios::binary);
    out << Utf8ToCp1251(utf8Text);
    return p.string();
  }
  static std::string Slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST(GlyphStyleText, Parse) {
  const GlyphStyle cur{91, "OrvaFont", 34, GlyphBold | GlyphItalic, 0x0090FF};
  EXPECT_EQ(ParseGlyphStyle("", cur), cur);
  // Fields the text does not name come from cur, but the style does not: "F_Size:20" clears bold
  // and italic, since the fs words in the text are taken as the complete style. An empty text,
  // above, returns cur whole.
  GlyphStyle sized = ParseGlyphStyle("F_Size:20", cur);
  EXPECT_EQ(sized, (GlyphStyle{91, "OrvaFont", 20, 0, 0x0090FF}));
  EXPECT_EQ(ParseGlyphStyle("F_Ch:0", cur).Glyph, 91);
  // 37119 is 0x90FF, the colour of cur written in decimal; "$" starts a hexadecimal number, so $41
  // below is 65.
  EXPECT_EQ(ParseGlyphStyle("F_Ch:91,F_Size:34,F_Color:37119,fsBold", GlyphStyle{}),
            (GlyphStyle{91, "", 34, GlyphBold, 37119}));
  EXPECT_EQ(ParseGlyphStyle("fsItalic,F_Color:$FF0000,F_Ch:$41", cur),
            (GlyphStyle{0x41, "OrvaFont", 34, GlyphItalic, 0xFF0000}));
  EXPECT_EQ(ParseGlyphStyle("F_Color:$FFFFFFFF", cur).Colour, 0xFFFFFFFFu);
  // Numbers that are not whole numbers or do not fit keep the current field.
  EXPECT_EQ(ParseGlyphStyle("F_Ch:70000,F_Size:x,F_Color:1.5,fsBold", cur),
            (GlyphStyle{91, "OrvaFont", 34, GlyphBold, 0x0090FF}));
}

TEST_F(IniReadersTest, GroupsThatAreNotAskedForChangeNothing) {
  const std::string file = Write("s.ini",
                                 "[CALCULATION]\nHouse_System=4\n[OPTIONS]\nTimeStyle=1\n");
  const Settings before = *CurrentSettings();
  // Group 4 covers neither of the two sections in the file, so House_System and TimeStyle must not
  // be taken over.
  ReadSettingsIni(file, ElementSet{4});
  EXPECT_EQ(CurrentSettings()->HouseSystem, before.HouseSystem);
  EXPECT_EQ(CurrentSettings()->DateOrder, before.DateOrder);

  const std::string empty = Write("e.ini", "[CALCULATION]\nOther=1\n");
  // Now the groups are asked for but their keys are missing, which must leave tables, styles and
  // orbs as they were and not empty them.
  ReadSettingsIni(empty, ElementSet{0, 1});
  const Settings& after = *CurrentSettings();
  EXPECT_EQ(after.HouseSystem, before.HouseSystem);
  EXPECT_EQ(after.ObjectStyles, before.ObjectStyles);
  EXPECT_EQ(after.AspectGlyphs, before.AspectGlyphs);
  EXPECT_EQ(after.RulershipTables, before.RulershipTables);
  EXPECT_EQ(after.Aspects_Set, before.Aspects_Set);
  EXPECT_EQ(after.LibraryPath, before.LibraryPath);
  EXPECT_EQ(after.NatalOrbs, before.NatalOrbs);
}

TEST_F(IniReadersTest, ReadsDisplayAndCalculationGroups) {
  const std::string file = Write(
      "OrvaInterLinkIni.$$$",
      "[ZODIAC]\r\nDet_0_12_or_0_24=1\r\nColorsColor_SkyColor=255\r\n"
      "ObjectFonts0=F_Ch:65,F_Size:40\r\nObjectFonts18=F_Ch:200\r\nZodiacFonts3=F_Ch:66\r\n"
      "AspectFonts2=F_Ch:67,fsItalic\r\nAspectFonts30=F_Ch:68\r\n"
      "[ASPECTS]\r\nNatal_OrbV_0_0=3,5\r\n"
      "[OPTIONS]\r\nTimeStyle=1\r\nDraw_Info_In_Screen=0\r\n"
      "[CALCULATION]\r\nHouse_System=4\r\nHelio_Cusps=1\r\nPars_UseDayNight=0\r\n"
      "DeclinationOrbis=0,25\r\nParalaks_Detect=1\r\nMean_Moon_Node=1\r\n"
      "CurrentSiderialMode=0\r\nSwess_Path=/opt/ephe/\r\nUse_Swiss_Ephem_Status=2\r\n"
      "Aspects_Set=1,2,3,\r\nArray_Of_Rules_Zodiak1=4,9,\r\nArray_Of_Dominant_Zodiak_Single12=5\r\n");
  const std::string bytes = Slurp(file);
  ReadSettingsIni(file, ElementSet{0, 1, 4});
  auto s = CurrentSettings();
  EXPECT_EQ(s->Det_0_12_or_0_24, 1);
  EXPECT_EQ(s->ColorsColor_SkyColor, 255u);
  EXPECT_EQ(s->ObjectStyles[0].Glyph, 65);
  EXPECT_EQ(s->ObjectStyles[0].Size, 40);
  EXPECT_EQ(s->ObjectGlyphs[0], 65);
  EXPECT_EQ(s->HouseGlyphs[1], 200);  // houses follow objects 18..29
  EXPECT_EQ(s->SignGlyphs[3], 66);
  EXPECT_EQ(s->AspectGlyphs[2], 67);
  EXPECT_EQ(s->AspectStyles[2].Style, GlyphItalic);
  EXPECT_EQ(s->AspectStyles[30].Glyph, 201);  // beyond the aspects in use
  EXPECT_DOUBLE_EQ(s->NatalOrbs[0][0], 3.5);
  // Keys and fields often bear different names, and these lines fix the pairs: TimeStyle sets
  // DateOrder, Paralaks_Detect sets TopocentricFlag, Use_Swiss_Ephem_Status sets LibraryMode.
  EXPECT_EQ(s->DateOrder, 1);
  EXPECT_FALSE(s->Draw_Info_In_Screen);
  EXPECT_EQ(s->HouseSystem, 4);
  EXPECT_EQ(s->CuspHelioMode, 1);
  EXPECT_EQ(s->FortuneNightFlag, 0);
  EXPECT_DOUBLE_EQ(s->DeclinationOrb, 0.25);
  EXPECT_EQ(s->TopocentricFlag, 1);
  EXPECT_EQ(s->MeanNodeFlag, 1);
  EXPECT_EQ(s->SiderealMode, 0);
  EXPECT_EQ(s->LibraryPath[0], "/opt/ephe/");
  EXPECT_EQ(s->LibraryMode, 2);
  EXPECT_EQ(s->Aspects_Set, (ElementSet{1, 2, 3}));
  EXPECT_EQ(s->RulershipTables.Rules[1], (ElementSet{4, 9}));
  EXPECT_EQ(s->RulershipTables.Dominant[12], 5);
  EXPECT_EQ(Slurp(file), bytes);  // read only
}

TEST_F(IniReadersTest, OutOfRangeValuesKeepTheDefault) {
  struct Case { const char* section; const char* key; const char* value; };
  // 260 less 256 is 4, a value the test above accepts, so a check made after cutting to 8 bits
  // would let it through. "nan" and "inf" can be parsed as numbers, and as comparisons with nan
  // are false, a test for x < 0 would not stop it.
  for (const Case& c : {Case{"CALCULATION", "House_System", "11"},
                        Case{"CALCULATION", "House_System", "-1"},
                        Case{"CALCULATION", "House_System", "260"},  // not its low 8 bits
                        Case{"CALCULATION", "CurrentSiderialMode", "18"},
                        Case{"CALCULATION", "CurrentSiderialMode", "-3"},
                        Case{"CALCULATION", "Helio_Cusps", "3"},
                        Case{"CALCULATION", "Use_Swiss_Ephem_Status", "7"},
                        Case{"CALCULATION", "DeclinationOrbis", "-1"},
                        Case{"CALCULATION", "DeclinationOrbis", "nan"},
                        Case{"CALCULATION", "DeclinationOrbis", "inf"},
                        Case{"CALCULATION", "Array_Of_Dominant_Zodiak_Single1", "40"},
                        Case{"OPTIONS", "TimeStyle", "2"},
                        Case{"ZODIAC", "Det_0_12_or_0_24", "5"}}) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    ResetSettings();
    const std::string file =
        Write("s.ini", std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
    ReadSettingsIni(file, ElementSet{0, 1});
    const Settings defaults;
    auto s = CurrentSettings();
    // The same list is compared in each pass, so a value that lands in another of these fields is
    // seen too.
    EXPECT_EQ(s->HouseSystem, defaults.HouseSystem);
    EXPECT_EQ(s->SiderealMode, defaults.SiderealMode);
    EXPECT_EQ(s->CuspHelioMode, defaults.CuspHelioMode);
    EXPECT_EQ(s->LibraryMode, defaults.LibraryMode);
    EXPECT_EQ(s->DeclinationOrb, defaults.DeclinationOrb);
    EXPECT_EQ(s->RulershipTables.Dominant, defaults.RulershipTables.Dominant);
    EXPECT_EQ(s->DateOrder, defaults.DateOrder);
    EXPECT_EQ(s->Det_0_12_or_0_24, defaults.Det_0_12_or_0_24);
  }
}

TEST_F(IniReadersTest, ChartGroups) {
  const std::string file = Write(
      "s.ini",
      "[TIME_ZONE]\nDefaultDGreen=2\nDefaultLat=99\nDefaultPlace=Киев\n"
      "[AST1]\nAST1_MASKA=1,1,9,\nAstName=Иван\nIYear=1990\nIMonth=13\nIDay=5\nDHNatal=14,3\n"
      "Place=Тверь\n[AST2]\nAST2_MASKA=0,\n[AST3]\nDLatitude=10.3\nPlace=Омск\n");
  ChartSlotArray charts{};
  // 5 marks the elements the file does not give: AST1_MASKA has three numbers, so Mask[3] must
  // still be 5.
  charts[0].Mask.fill(5);
  charts[0].Moment.IMonth = 6;
  charts[1].Mask.fill(5);
  charts[1].AstName = "keep";
  // Group 2 stands for [TIME_ZONE] and group 3 for the AST sections, where AST1 goes to charts[0].
  // A value refused or missing leaves the slot's field as it was: month 13 leaves 6, and [AST2]
  // without a name leaves "keep".
  ReadSettingsIni(file, ElementSet{2, 3}, &charts);
  auto s = CurrentSettings();
  EXPECT_DOUBLE_EQ(s->DefaultDGreen, 2.0);
  EXPECT_DOUBLE_EQ(s->DefaultLat, 55.45);  // out of range
  EXPECT_EQ(s->DefaultPlace, "Киев");
  EXPECT_TRUE(s->FirstChartNamed);
  EXPECT_EQ(charts[0].Mask[0], 1);
  EXPECT_EQ(charts[0].Mask[2], 9);
  EXPECT_EQ(charts[0].Mask[3], 5);
  EXPECT_EQ(charts[1].Mask[0], 0);
  EXPECT_EQ(charts[0].AstName, "Иван");
  EXPECT_EQ(charts[0].Moment.IYear, 1990);
  EXPECT_EQ(charts[0].Moment.IMonth, 6);  // 13 refused
  EXPECT_EQ(charts[0].Moment.IDay, 5);
  EXPECT_DOUBLE_EQ(charts[0].Moment.DHNatal, 14.3);
  EXPECT_EQ(charts[0].Moment.Place, "Тверь");
  EXPECT_EQ(charts[1].AstName, "keep");
  EXPECT_DOUBLE_EQ(charts[2].Moment.DLatitude, 10.3);
  EXPECT_EQ(charts[2].Moment.Place, "Омск");

  // Without "AutoSave_Natal_Chart" group 3 is not read.
  const std::string off = Write("off.ini",
                                "[CALCULATION]\nAutoSave_Natal_Chart=0\n[AST1]\nAstName=Пётр\n");
  // Group 1 brings in the switch AutoSave_Natal_Chart from the same file, so it has to be handled
  // before group 3 is decided on. The slot keeps its old name, while FirstChartNamed goes back to
  // false.
  ReadSettingsIni(off, ElementSet{1, 3}, &charts);
  EXPECT_EQ(charts[0].AstName, "Иван");
  EXPECT_FALSE(CurrentSettings()->FirstChartNamed);
}

TEST_F(IniReadersTest, SystemIni) {
  Settings s;
  ReadSystemIni(s, Write("Orva_System.ini",
                         "[OPTIONS]\nScale_Font_To=120\nD_Data_SaveDrive=D:\n"
                         "D_Data_SaveDirectory=/home/карты\nD_Data_ListBox1ItemIndex=3\n"));
  EXPECT_EQ(s.ScalePercent, 120);
  EXPECT_EQ(s.D_Data_SaveDrive, ' ');  // two characters
  EXPECT_EQ(s.D_Data_SaveDirectory, "/home/карты");
  EXPECT_EQ(s.D_Data_ListBox1ItemIndex, 3);
  ReadSystemIni(s, Write("b.ini", "[OPTIONS]\nD_Data_SaveDrive=E\nScale_Font_To=999\n"));
  EXPECT_EQ(s.D_Data_SaveDrive, 'E');
  EXPECT_EQ(s.ScalePercent, 120);
  ReadSystemIni(s, (dir_ / "missing.ini").string());
  EXPECT_EQ(s.D_Data_SaveDrive, 'E');

  // Called without arguments, ReadSystemIni looks for Orva_System.ini in the folder named by this
  // variable and fills the shared settings. The variable belongs to the process, so it is removed
  // right after the call.
  setenv("ORVA_WINDOWS_DIR", dir_.c_str(), 1);
  Write("Orva_System.ini", "[OPTIONS]\nScale_Font_To=130\n");
  ReadSystemIni();
  unsetenv("ORVA_WINDOWS_DIR");
  EXPECT_EQ(CurrentSettings()->ScalePercent, 130);
}

TEST_F(IniReadersTest, WheelLayout) {
  WheelLayout w = DefaultWheelLayout(1);
  w[56] = 4;
  ReadWheelLayout(w, (dir_ / "ORVANTIS.ZDI").string(), "ZOD_1");
  EXPECT_EQ(w[56], 4);  // no file: nothing happens
  const std::string file = Write("ORVANTIS.ZDI", "[ZOD_1]\nR1=300\nPoint_Asp=7\n[ZOD_2]\nR1=1\n");
  // Once the file is there, keys missing from [ZOD_1] get the reader's defaults and do not keep
  // what w held, so w[56] goes from 4 to 0. R1 of [ZOD_2] must not leak in.
  ReadWheelLayout(w, file, "ZOD_1");
  EXPECT_EQ(w[1], 300);
  EXPECT_EQ(w[2], 496);
  EXPECT_EQ(w[54], 7);
  EXPECT_EQ(w[56], 0);  // "Fill_House" defaults to 0
}

TEST_F(IniReadersTest, FifosAndDevicesInPlaceOfSettingsFilesChangeNothing) {
  // A FIFO would block the start for ever; a link to /dev/zero would be read without end.
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero");
  for (const fs::path& p : {fifo, dir_ / "zero"}) {
    SCOPED_TRACE(p.string());
    outsidetest::ReturnsPromptly(fifo, [&] {
      Settings s;
      const Settings before = s;
      ReadSystemIni(s, p.string());
      OpenPhaseFile(s, p.string());
      WheelLayout layout = s.Wheel1;
      ReadWheelLayout(layout, p.string(), "ZOD_1");
      EXPECT_EQ(layout, before.Wheel1);
      EXPECT_FALSE(s.PhaseFileOpen);
      EXPECT_EQ(s.ScalePercent, before.ScalePercent);
      EXPECT_EQ(s.D_Data_SaveDrive, before.D_Data_SaveDrive);
      // Works on the shared settings and not on s, so its result is checked after the loop.
      ReadSettingsIni(p.string(), ElementSet{0, 1, 4});
    });
  }
  EXPECT_EQ(CurrentSettings()->DateOrder, Settings().DateOrder);
}

TEST_F(IniReadersTest, PhaseFile) {
  Settings s;
  OpenPhaseFile(s, (dir_ / "Phase.dat").string());
  EXPECT_FALSE(s.PhaseFileOpen);
  // Two records of 17 bytes; the value read from each is the double at offset 1, so the second
  // stands at 17 + 1 = 18.
  std::string bytes(17 * 2, '\0');
  const double a = 1.5, b = -2.25;
  std::memcpy(&bytes[1], &a, 8);
  std::memcpy(&bytes[18], &b, 8);
  { std::ofstream(dir_ / "short.dat", std::ios::binary) << bytes.substr(0, 20); }
  // 20 bytes hold the first value but cut the second, which needs bytes 18 to 25, and the file
  // does not count as open.
  OpenPhaseFile(s, (dir_ / "short.dat").string());
  EXPECT_FALSE(s.PhaseFileOpen);
  { std::ofstream(dir_ / "Phase.dat", std::ios::binary) << bytes; }
  SetProgramFolder(dir_.string());
  // Without arguments the function takes Phase.dat from the program folder and fills the shared
  // settings.
  OpenPhaseFile();
  EXPECT_TRUE(CurrentSettings()->PhaseFileOpen);
  EXPECT_DOUBLE_EQ(CurrentSettings()->PhaseValues[0], 1.5);
  EXPECT_DOUBLE_EQ(CurrentSettings()->PhaseValues[1], -2.25);
  ClosePhaseFile();
  EXPECT_FALSE(CurrentSettings()->PhaseFileOpen);
}

}  // namespace
}  // namespace orva
