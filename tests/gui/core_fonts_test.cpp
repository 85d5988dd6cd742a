/*
 * Checks the lookup and loading of the symbol font, the placing of a window near the cursor, the
 * fake platform itself and the file name a save dialog returns. A ScopedPlatform makes a
 * FakePlatform the current one until its block ends; the code under test then reads the fake's
 * fonts, screen and cursor and leaves its messages and requests there. The program folder is
 * shared by the whole process, so the fixture sets it again after each test.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QTemporaryDir>
#include <QWidget>

#include "core/gui/fonts.h"
#include "core/gui/platform.h"
#include "core/settings.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

class CoreFontsTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }
  // EnsureSymbolFont points the program folder at a temporary directory that is deleted when the
  // test body ends, so the setting must not outlive the test.
  void TearDown() override { SetProgramFolder(""); }
};

TEST_F(CoreFontsTest, FontInstalledComparesInUpperCase) {
  FakePlatform fake;
  ScopedPlatform scope(fake);
  // Case differs on either side: the second family is listed in lower case and asked for in mixed
  // case, the first the other way round. The whole name has to match, so "OrvaFon" is not found.
  fake.fontFamilies = {"DejaVu Sans", "orvafont"};
  EXPECT_TRUE(IsFontInstalled(nullptr, "OrvaFont"));
  EXPECT_TRUE(IsFontInstalled(nullptr, "DEJAVU SANS"));
  EXPECT_FALSE(IsFontInstalled(nullptr, "OrvaFon"));
}

TEST_F(CoreFontsTest, EnsureSymbolFont) {
  // The blocks depend on their order. The font file must be absent for the second and present from
  // the third on, which is why it is copied between them. Each block has its own fake, so messages
  // and added fonts are counted from zero.
  QTemporaryDir dir;
  SetProgramFolder(dir.path().toStdString());
  {
    FakePlatform fake;  // installed: nothing happens
    ScopedPlatform scope(fake);
    fake.fontFamilies = {"OrvaFont"};
    EXPECT_TRUE(EnsureSymbolFont(nullptr));
    EXPECT_TRUE(fake.addedFonts.isEmpty());
    EXPECT_TRUE(fake.messages.empty());
  }
  {
    FakePlatform fake;  // neither the font nor the file: the message, and on
    ScopedPlatform scope(fake);
    EXPECT_FALSE(EnsureSymbolFont(nullptr));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, MissingSymbolFontMessage());
    EXPECT_TRUE(fake.messages[0].caption.isEmpty());
    EXPECT_EQ(fake.messages[0].buttons, MessageButtons::Ok);
  }
  QFile::copy(QString(ORVA_DATA_DIR) + "/OrvaFont.ttf", dir.path() + "/OrvaFont.ttf");
  {
    FakePlatform fake;  // the file of the program folder is added
    ScopedPlatform scope(fake);
    EXPECT_TRUE(EnsureSymbolFont(nullptr));
    EXPECT_EQ(fake.addedFonts, QStringList{dir.path() + "/OrvaFont.ttf"});
    EXPECT_TRUE(fake.messages.empty());
  }
  {
    FakePlatform fake;  // a file that cannot be used is reported as missing
    ScopedPlatform scope(fake);
    fake.addFontSucceeds = false;
    EXPECT_FALSE(EnsureSymbolFont(nullptr));
    EXPECT_EQ(fake.messages.size(), 1u);
  }
  // The real font table: the shipped file gives the family "OrvaFont".
  EXPECT_TRUE(EnsureSymbolFont(nullptr));
  // No ScopedPlatform is alive any more, so the call above went to the platform in force before
  // the test, and the family must now be in Qt's own font database.
  EXPECT_TRUE(QFontDatabase::families().contains("OrvaFont"));
}

TEST_F(CoreFontsTest, PlaceNearCursor) {
  FakePlatform fake;
  ScopedPlatform scope(fake);
  fake.screen = QRect(0, 0, 1000, 800);
  QWidget w;
  w.resize(200, 100);
  // The window is 200 by 100 and goes left of the cursor: 500 - 200 = 300. If that leaves too
  // little room it starts at the cursor instead: 205 would give 5 and stays at 205, while 210
  // gives 10. Its top is at the cursor as long as it fits: 700 + 100 = 800 just does, 750 does
  // not, so it moves up to 650.
  struct Case { QPoint cursor, expected; };
  for (const Case& c : {Case{{500, 300}, {300, 300}}, Case{{5, 300}, {5, 300}},
                        Case{{205, 300}, {205, 300}}, Case{{210, 300}, {10, 300}},
                        Case{{500, 750}, {300, 650}}, Case{{500, 700}, {300, 700}},
                        Case{{500, 50}, {300, 50}}}) {
    fake.cursor = c.cursor;
    PlaceNearCursor(&w);
    EXPECT_EQ(w.pos(), c.expected) << c.cursor.x() << "," << c.cursor.y();
  }
  // From 50 the window would end at 150, below the screen, and moved up it would start at -50, so
  // the top is held at 1.
  fake.screen = QRect(0, 0, 1000, 80);  // taller than the room above and below
  fake.cursor = {500, 50};
  PlaceNearCursor(&w);
  EXPECT_EQ(w.pos(), QPoint(300, 1));
}

TEST_F(CoreFontsTest, FakeAnswersInOrderAndScopesRestore) {
  Platform* before = &CurrentPlatform();
  // Declared outside the block, so its records can still be read once the scope has put the
  // earlier platform back.
  FakePlatform fake;
  {
    ScopedPlatform scope(fake);
    // Scripted answers are used up in order; the third message finds none left and gets
    // `defaultAnswer`.
    fake.answers = {MessageResult::Yes, MessageResult::No};
    fake.defaultAnswer = MessageResult::Cancel;
    EXPECT_EQ(ShowMessage(nullptr, "a", "", MessageButtons::YesNo), MessageResult::Yes);
    EXPECT_EQ(ShowMessage(nullptr, "b", "", MessageButtons::YesNo), MessageResult::No);
    EXPECT_EQ(ShowMessage(nullptr, "c"), MessageResult::Cancel);
    MessageBeep(1);
    fake.saveAnswers = {"/tmp/x.als"};
    FileDialogRequest r;
    r.caption = "Save";
    EXPECT_EQ(CurrentPlatform().SaveFileName(nullptr, r), "/tmp/x.als");
    EXPECT_EQ(CurrentPlatform().SaveFileName(nullptr, r), "");  // cancelled
    EXPECT_EQ(CurrentPlatform().OpenFileName(nullptr, r), "");
  }
  EXPECT_EQ(&CurrentPlatform(), before);
  EXPECT_EQ(fake.messages.size(), 3u);
  EXPECT_EQ(fake.beeps, std::vector<unsigned>{1});
  // A request is recorded even when it ends as cancelled, so both save calls count.
  EXPECT_EQ(fake.saveRequests.size(), 2u);
  EXPECT_EQ(fake.openRequests.size(), 1u);
}

TEST(SaveDialogNameTest, ForcedSuffixReplacesAnyExtension) {
  FileDialogRequest forced;
  forced.defaultSuffix = "als";
  forced.forceSuffix = true;
  FileDialogRequest plain;
  plain.defaultSuffix = "als";
  struct Case {
    const char* typed;
    const FileDialogRequest* request;
    const char* expected;
  };
  // Only the last extension is replaced, so "a.b.c" becomes "a.b.als", and a name without one gets
  // the suffix added. Without `forceSuffix` the typed ".txt" stays despite the default suffix. An
  // empty name stays empty, so a cancelled dialog does not turn into a file called ".als".
  const Case cases[] = {
      {"/tmp/p.txt", &forced, "/tmp/p.als"},   {"/tmp/p", &forced, "/tmp/p.als"},
      {"/tmp/p.ALS", &forced, "/tmp/p.als"},   {"/tmp/a.b.c", &forced, "/tmp/a.b.als"},
      {"p.txt", &forced, "p.als"},             {"/tmp/p.txt", &plain, "/tmp/p.txt"},
      {"", &forced, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SaveDialogName(c.typed, *c.request), QString(c.expected)) << c.typed;
}

}  // namespace
}  // namespace orva
