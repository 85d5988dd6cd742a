// The files the technique dialogs and the main window write: profiles ("*.als"), named object
// masks ("Maska.msk") and rulership files ("*.rlsh").
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/conv.h"
#include "core/ini.h"
#include "core/settings.h"
#include "viewer/objectmaskfile.h"
#include "viewer/rulershipfile.h"
#include "viewer/techniqueprofiles.h"
#include "viewer/techniques.h"
#include "scratch_folder_testing.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

// LoadTwo writes the same OrvaS.scn on each call, so two lists loaded in one test start out equal,
// and a difference between them comes from what the test did afterwards.
class TechniqueFilesTest : public ScratchFolderTest {
 protected:
  // Two techniques: a transit and a moving point.
  void LoadTwo(TScanList& list) {
    const std::string path = Write(
        "OrvaS.scn",
        "[T]\nName=Транзиты\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=1\nAdditionalI=0\n"
        "TransitCoordFrom=1\nCuspFromObj=-1\n"
        "[M]\nName=Точка\nKind=3\nMPKind=0\nMPBeginPoint=0\nMPDegrPerYear=1\n");
    ASSERT_TRUE(list.LoadFromFile(path));
    ASSERT_EQ(list.Count(), 2);
  }
};

// ------------------------------------------------------------------ profiles ---

TEST_F(TechniqueFilesTest, ProfileRoundTripKeepsStepSpanAndEverySetting) {
  TScanList list;
  LoadTwo(list);
  TScan& t = list.Items(0);
  // These values are set on the first list only. The profile is later read into a second, freshly
  // loaded list, so they can get there only through the file.
  t.Use = false;
  t.ScanOrbTable[0][0] = 1.27;
  t.ScanOrbTable[1][3] = -1;
  t.Aspects = ElementSet{1, 2, 9};
  t.Situation = ElementSet{1, 2, 5, 7};
  t.Maska[27] = 9;
  // The profile file exists beforehand with a foreign section, to show that saving updates the
  // file and does not replace it whole.
  const std::string path = Write("week.als", "[Notes]\nText=kept\n");
  std::string error;
  ASSERT_TRUE(SaveTechniqueProfile(path, {3, 730.5}, list, &error)) << error;
  EXPECT_EQ(TSpecIniFile(path).ReadString("Notes", "Text", ""), "kept");

  TScanList other;
  LoadTwo(other);
  TechniqueProfile p;
  ASSERT_TRUE(LoadTechniqueProfile(path, other, p, &error)) << error;
  EXPECT_EQ(p.TmeStep, 3);
  EXPECT_DOUBLE_EQ(p.TimeSpan, 730.5);
  const TScan& r = other.Items(0);
  EXPECT_FALSE(r.Use);
  // Compared exactly: 1.27 has no exact binary form, so its text must read back as the same
  // double.
  EXPECT_EQ(r.ScanOrbTable[0][0], 1.27);
  EXPECT_EQ(r.ScanOrbTable[1][3], -1);
  EXPECT_EQ(r.Aspects, (ElementSet{1, 2, 9}));
  EXPECT_EQ(r.Situation, (ElementSet{1, 2, 5, 7}));
  EXPECT_EQ(r.Maska, t.Maska);
  // The first technique was saved with Use off and the second with Use on, so the flag is kept for
  // each technique and not for the list.
  EXPECT_TRUE(other.Items(1).Use);
}

TEST_F(TechniqueFilesTest, ProfileValuesOutOfRangeAreBroughtIntoRange) {
  // Step indexes run from 0 to 11, and one outside gives the default rather than the nearest end.
  // A span is clamped instead: -30 becomes the minimum and 1e300 the maximum. Text that is no
  // number, "nan" included, and missing keys give 365. "0,001" ends at the minimum and not at 365,
  // so a comma is read as a decimal sign.
  struct Case {
    const char* options;
    int step;
    double span;
  } cases[] = {
      {"TmeStep=12\nTimeSpan=10", DefaultTimeStepIndex, 10.0},  // a step the list has not
      {"TmeStep=-1\nTimeSpan=-30", DefaultTimeStepIndex, ProfileMinSpan},
      {"TmeStep=0\nTimeSpan=0,001", 0, ProfileMinSpan},
      {"TmeStep=11\nTimeSpan=1e300", 11, ProfileMaxSpan},
      {"TmeStep=x\nTimeSpan=nan", DefaultTimeStepIndex, 365.0},
      {"", DefaultTimeStepIndex, 365.0},
  };
  for (const Case& c : cases) {
    TScanList list;
    LoadTwo(list);
    const std::string path = Write("p.als", std::string("[OPTIONS]\n") + c.options + "\n");
    // p starts with valid values, so the empty case shows that missing keys give the defaults and
    // not what the caller had in p.
    TechniqueProfile p{5, 5.0};
    ASSERT_TRUE(LoadTechniqueProfile(path, list, p)) << c.options;
    EXPECT_EQ(p.TmeStep, c.step) << c.options;
    EXPECT_DOUBLE_EQ(p.TimeSpan, c.span) << c.options;
  }
}

TEST_F(TechniqueFilesTest, AMissingProfileChangesNothing) {
  TScanList list;
  LoadTwo(list);
  // A set and a profile unlike the loaded ones, so that a partial load or a reset to defaults
  // would show.
  list.Items(0).Aspects = ElementSet{7};
  TechniqueProfile p{2, 3.0};
  std::string error;
  EXPECT_FALSE(LoadTechniqueProfile(Path("none.als"), list, p, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(p.TmeStep, 2);
  EXPECT_EQ(list.Items(0).Aspects, ElementSet{7});
}

// ---------------------------------------------------------------- mask names ---

TEST(MaskNames, NamesAreCleanedToWhatASectionHeaderHolds) {
  // Blanks have to be trimmed after the brackets are dropped: " [ ] " still has a blank inside
  // them and must end up empty. Control characters vanish without leaving a blank, so "tab\there"
  // becomes one word. A character outside the code page gives one "?", however many UTF-8 bytes it
  // takes.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Мои планеты", "Мои планеты"},
      {"  padded  ", "padded"},
      {"[a]b]", "ab"},
      {"two\r\nlines", "twolines"},
      {"tab\there", "tabhere"},
      {" [ ] ", ""},
      {"漢字x", "??x"},  // what Windows-1251 cannot hold is stored as "?"
      {std::string(200, 'n'), std::string(MaskNameMax, 'n')},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanMaskName(c.in), c.out) << c.in;
}

TEST_F(TechniqueFilesTest, NamedMasksSaveReplaceLoadAndErase) {
  const std::string file = Path(MaskFileName);
  // A file that does not exist yet counts as one without masks, not as an error.
  EXPECT_TRUE(SavedMaskNames(file).empty());
  MaskStates planets{};
  for (int i = 0; i < 10; ++i) planets[i] = 1;
  std::string error;
  ASSERT_TRUE(SaveNamedMask(file, "Planets", planets, &error)) << error;
  ASSERT_TRUE(SaveNamedMask(file, "Houses", MaskStates{}, &error)) << error;
  // The line holds one value for each of the 40 objects, with a comma after the last one too.
  EXPECT_EQ(TSpecIniFile(file).ReadString("Planets", "MASKA", ""),
            "1,1,1,1,1,1,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,");
  // The same name in another letter case replaces the mask in its place.
  MaskStates moon{};
  moon[1] = 9;
  ASSERT_TRUE(SaveNamedMask(file, "PLANETS", moon, &error)) << error;
  // The first spelling and the first position both survive the replacement, so the list does not
  // grow a second "PLANETS".
  EXPECT_EQ(SavedMaskNames(file), (std::vector<std::string>{"Planets", "Houses"}));

  MaskStates read{};
  // Filled with a value that the saved mask does not contain, so the zeros of the mask must really
  // be written over it for the comparison to hold.
  read.fill(5);
  ASSERT_TRUE(LoadNamedMask(file, "planets", read));
  EXPECT_EQ(read, moon);

  // A mask of ten values changes objects 0..9 only.
  Write("short.msk", "[Ten]\nMASKA=9,9,9,9,9,9,9,9,9,9,\n");
  read.fill(5);
  ASSERT_TRUE(LoadNamedMask(Path("short.msk"), "Ten", read));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(read[i], i < 10 ? 9 : 5) << i;

  ASSERT_TRUE(EraseNamedMask(file, "Planets", &error)) << error;
  EXPECT_EQ(SavedMaskNames(file), std::vector<std::string>{"Houses"});
  // Names a header cannot hold are refused, and the file stays as it was.
  const std::string before = ReadBytes(file);
  // Saving refuses such names and does not clean them itself; a caller with typed text passes it
  // through CleanMaskName first, which turns "a]b" into "ab" and " x" into "x". An empty name
  // stays empty there and is still refused.
  for (const char* bad : {"a]b", "", " x", "a\nb"}) {
    EXPECT_FALSE(SaveNamedMask(file, bad, planets, &error)) << bad;
    EXPECT_EQ(ReadBytes(file), before) << bad;
  }
}

// ---------------------------------------------------------------- rulerships ---

TEST_F(TechniqueFilesTest, RulesFileRoundTripAndPresets) {
  // The tables are indexed by sign from 1 to 12, and their entries are object numbers counted from
  // 0, so Dominant[8] is the ruler of the eighth sign.
  RulershipTableSet classical = ClassicalRulershipTables();
  EXPECT_EQ(classical.Dominant[8], 4);  // Scorpio: Mars
  EXPECT_EQ(ModernRulershipTables().Dominant[8], 9);  // Pluto
  EXPECT_EQ(classical.Exalt[4], ElementSet{5});
  EXPECT_EQ(ModernRulershipTables().Exalt[4], (ElementSet{5, 8}));
  EXPECT_EQ(ModernRulershipTables(), DefaultRulershipTables());

  const std::string path = Write("r.txt", "[Other]\nX=1\n");
  std::string error;
  ASSERT_TRUE(WriteRulesFile(path, classical, &error)) << error;
  TSpecIniFile ini(path);
  EXPECT_EQ(ini.ReadString("Other", "X", ""), "1");
  // An empty set is written as "*" and not left out, because a missing key means that the reader
  // keeps the entry it already has.
  EXPECT_EQ(ini.ReadString("RRULERSHIP", "Array_Of_Exalt_Zodiak3", ""), "*");  // Gemini: none
  EXPECT_EQ(ini.ReadString("RRULERSHIP", "Array_Of_Dominant_Zodiak_Single12", ""), "5");
  const auto keys = ini.ReadSectionKeys("RRULERSHIP");
  // Five tables for twelve signs give 60 keys. They are grouped by sign, not by table: keys 0 to 4
  // belong to sign 1, and key 59 is the fifth of sign 12.
  ASSERT_EQ(keys.size(), 60u);
  EXPECT_EQ(keys[0], "Array_Of_Rules_Zodiak1");
  EXPECT_EQ(keys[4], "Array_Of_Dominant_Zodiak_Single1");
  EXPECT_EQ(keys[59], "Array_Of_Dominant_Zodiak_Single12");

  // Reading starts from the other preset, so entries in which the two differ, such as Dominant[8]
  // with 9 against 4, must be replaced by the file for the tables to match.
  RulershipTableSet read = ModernRulershipTables();
  ASSERT_TRUE(ReadRulesFile(path, read, &error)) << error;
  EXPECT_EQ(read, classical);
  EXPECT_TRUE(read.Exalt[3].Empty());
}

TEST_F(TechniqueFilesTest, RulesFileKeepsWhatItLacksAndAcceptsOnlyObjectsZeroToNine) {
  RulershipTableSet t = ModernRulershipTables();
  // The only key present changes one entry; the other 59 keep what the table held before the call.
  ASSERT_TRUE(ReadRulesFile(Write("one.rlsh", "[RRULERSHIP]\nArray_Of_Rules_Zodiak1=2,3,\n"), t));
  RulershipTableSet expected = ModernRulershipTables();
  expected.Rules[1] = ElementSet{2, 3};
  EXPECT_EQ(t, expected);

  t = ModernRulershipTables();
  // Sets and single rulers treat bad values differently. A set drops each unusable number, so
  // "3,18,151," leaves just 3 and "x" leaves an empty set. A single ruler has no empty state here,
  // so 27 and -1 leave the old entry, while 9 is the highest number accepted.
  ASSERT_TRUE(ReadRulesFile(Write("bad.rlsh",
                                  "[RRULERSHIP]\nArray_Of_Rules_Zodiak2=3,18,151,\n"
                                  "Array_Of_Fall_Zodiak2=x\nArray_Of_Depression_Zodiak2=40,\n"
                                  "Array_Of_Dominant_Zodiak_Single2=27\n"
                                  "Array_Of_Dominant_Zodiak_Single3=-1\n"
                                  "Array_Of_Dominant_Zodiak_Single4=9\n"),
                            t));
  EXPECT_EQ(t.Rules[2], ElementSet{3});
  EXPECT_TRUE(t.Fall[2].Empty());
  EXPECT_EQ(t.Dominant[2], 3);  // 27 is no ruler: the entry stays
  EXPECT_EQ(t.Dominant[3], 2);
  EXPECT_EQ(t.Dominant[4], 9);

  std::string error;
  // A file that is not there is a failure with a message, unlike a file that merely lacks keys.
  EXPECT_FALSE(ReadRulesFile(Path("missing.rlsh"), t, &error));
  EXPECT_FALSE(error.empty());
}

// --------------------------------------------------------------- every writer ---

using Writer = std::function<bool(const std::string&, std::string*)>;

// Every rewrite of a techniques, profile, mask or rulership file, on a list of two techniques.
std::vector<std::pair<const char*, Writer>> EveryWriter(const TScanList& list) {
  // The lambdas that use the list hold it by reference, so it must outlive the returned vector.
  // The erasing writer needs an [Old] section in the file it is given, which is why the test files
  // below have one.
  return {
      {"techniques", [&](const std::string& f, std::string* e) { return list.SaveSettings(f, e); }},
      {"profile", [&](const std::string& f, std::string* e) { return SaveTechniqueProfile(f, {}, list, e); }},
      {"mask", [](const std::string& f, std::string* e) { return SaveNamedMask(f, "New", MaskStates{}, e); }},
      {"mask erase", [](const std::string& f, std::string* e) { return EraseNamedMask(f, "Old", e); }},
      {"rules", [](const std::string& f, std::string* e) { return WriteRulesFile(f, ModernRulershipTables(), e); }},
  };
}

TEST_F(TechniqueFilesTest, EveryWriterKeepsTheSectionsItDidNotChange) {
  // A section without lines (a mask saved empty by another program, a technique that takes an
  // index) and a header with text after its "]" stay where they were, byte for byte.
  TScanList list;
  LoadTwo(list);
  // The file below says Use=1 for [T], so the list has a real difference to save.
  list.Items(0).Use = false;
  for (const auto& [what, write] : EveryWriter(list)) {
    // Written anew for each writer, so that the changes of one do not reach the next.
    const std::string path = Write("keep.ini", "[Empty]\n[Name]a=1\n[Old]\nMASKA=1,\n[T]\nUse=1\n[Last]\n");
    std::string error;
    ASSERT_TRUE(write(path, &error)) << what << ": " << error;
    const std::string after = ReadBytes(path);
    EXPECT_NE(after.find("[Empty]\n"), std::string::npos) << what << ":\n" << after;
    EXPECT_NE(after.find("[Name]a=1\n"), std::string::npos) << what << ":\n" << after;
    EXPECT_NE(after.find("[Last]\n"), std::string::npos) << what << ":\n" << after;
    // SavedMaskNames serves here as a plain list of section names, whatever kind of file was
    // written.
    std::vector<std::string> sections = SavedMaskNames(path);
    // The file starts with five sections and the erasing writer takes one away, so four is the
    // least that can remain.
    ASSERT_GE(sections.size(), 4u) << what;
    EXPECT_EQ(std::vector<std::string>(sections.begin(), sections.begin() + 2),
              (std::vector<std::string>{"Empty", "Name"})) << what;
    EXPECT_NE(std::find(sections.begin(), sections.end(), "Last"), sections.end()) << what;
  }
  // Saving a mask lists the empty one still; erasing the empty one removes it from the file.
  const std::string masks = Write(MaskFileName, "[Empty]\n[Old]\nMASKA=1,\n");
  ASSERT_TRUE(SaveNamedMask(masks, "New", MaskStates{}));
  EXPECT_EQ(SavedMaskNames(masks), (std::vector<std::string>{"Empty", "Old", "New"}));
  // The lower-case name must find "Empty", as erasing ignores letter case just as saving does.
  ASSERT_TRUE(EraseNamedMask(masks, "empty"));
  EXPECT_EQ(SavedMaskNames(masks), (std::vector<std::string>{"Old", "New"}));
  // The raw bytes are searched as well, because the header line itself has to go and not only its
  // entry in the list of names.
  EXPECT_EQ(ReadBytes(masks).find("Empty"), std::string::npos);
}

TEST_F(TechniqueFilesTest, EveryWriterReportsAFailedWriteAndLeavesTheFile) {
  TScanList list;
  LoadTwo(list);
  list.Items(0).Use = false;
  const auto writers = EveryWriter(list);
  const std::string path = Write("file.ini", "[Old]\nMASKA=1,\n[T]\nUse=1\n");
  const std::string before = ReadBytes(path);
  for (const auto& [what, write] : writers) {
    for (const char* stage : {"open", "write", "flush", "rename"}) {
      // The hook returns false at one stage and lets the others pass, so each writer fails once at
      // each of the four stages. It is static and stays set until it is replaced or cleared.
      TSpecIniFile::SetSaveFaultHook([stage](std::string_view s) { return s != stage; });
      std::string error;
      EXPECT_FALSE(write(path, &error)) << what << " " << stage;
      EXPECT_FALSE(error.empty()) << what << " " << stage;
      // Even a failure at the last stage, the rename, must leave the old bytes, so the target
      // cannot have been touched before it.
      EXPECT_EQ(ReadBytes(path), before) << what << " " << stage;
    }
  }
  // Cleared before the folder checks, so that the failures expected there come from the folder
  // itself and not from the hook.
  TSpecIniFile::SetSaveFaultHook({});
  // After all those failed saves, a temporary file left behind under a name with a leading dot
  // would show up here.
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_NE(e.path().filename().string().front(), '.');
  // Something that is there but cannot be read as a file is never written over.
  const fs::path folder = dir_ / "folder.ini";
  // The inner folder makes the target non-empty, so its survival shows that nothing was cleared
  // away to make room for a file.
  fs::create_directories(folder / "inside");
  for (const auto& [what, write] : writers) {
    std::string error;
    EXPECT_FALSE(write(folder.string(), &error)) << what;
    // The message has to name the path, so that the user can tell which file was refused.
    EXPECT_NE(error.find("folder.ini"), std::string::npos) << what << ": " << error;
    EXPECT_TRUE(fs::is_directory(folder / "inside")) << what;
  }
}

}  // namespace
}  // namespace orva
