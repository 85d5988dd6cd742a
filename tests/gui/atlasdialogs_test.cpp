// The atlas dialog, the home-location dialog and the address and notes editors, driven through
// their show functions.

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "chartdata/atlas.h"
#include "chartdata/atlas_testing.h"
#include "core/atomicfile.h"
#include "chartdata/gui/addressdialog.h"
#include "chartdata/gui/chartdatadialog.h"
#include "chartdata/gui/homelocationdialog.h"
#include "chartdata/gui/notesdialog.h"
#include "chartdata/gui/towndialog.h"
#include "chartdata/homelocation.h"
#include "core/conv.h"
#include "core/gui/paintbox.h"
#include "core/gui/platform.h"
#include "core/gui/sexagesimaledits.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using atlastest::AtlasLines;
using atlastest::Section;
using atlastest::WriteAtlas;
using filetest::ReadBytes;
using filetest::WriteBytes;

// Atlas data shared by the tests, and its order matters: the rebuild test takes entries 0 and 2 as
// the sound sections, and SetUp overwrites the entry of the fifth. A town line holds degrees,
// hemisphere and minutes with seconds, so 55N4508 comes back as 55.4508. Its "@TIME" names the
// zone table below, where an entry holds from its date on. "Нигде" has neither coordinates nor
// zone, and Moscow Mills stands before Moscow so that a prefix match and a whole-name match give
// different towns.
std::vector<Section> Sections() {
  return {
      {"Russia.tww",
       {"[$COUNTRY=Russia]", "\x01Russia", "Moscow 55N4508 37E3656@TIME", "Tula 54N1214 37E3651@TIME",
        "Москва 55N4500 37E3500@TIME", "Нигде", "[$TIME]", "TIME=3E00ST,3/31/1981 3E00SZ,9/30/1981 3E00ST"}},
      {"Russia-2.tww",
       {"[$COUNTRY=Russia]", "\x01Kaliningrad", "Kaliningrad 54N4235 20E3039@TIME", "[$TIME]", "TIME=2E00ST"}},
      {"United Kingdom.tww",
       {"[$COUNTRY=United Kingdom]", "\x01United Kingdom", "London 51N3030 0W0732@TIME", "[$TIME]", "TIME=0E00ST"}},
      {"United States.tww",
       {"[$COUNTRY=United States]", "\x01United States", "Moscow Mills 38N5652 90W5505@TIME",
        "Moscow 46N4357 117W0001@TIME", "[$TIME]", "TIME=5W00ST"}},
      {"Broken.tww", {"[$COUNTRY=Broken]", "\x01Broken"}},
  };
}

// Gives each test its own program folder with an atlas, an index and a map. The selected town and
// the home location are global and outlive a test, so they are reset on both sides of it;
// otherwise a test would open on the town the previous one left.
class AtlasDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before any widget exists, so this comes first.
    EnsureGuiApp();
    ResetAtlasSelection();
    ResetHomeLocation();
    // The process id and the test name together keep tests that run side by side out of each
    // other's folder.
    folder_ = fs::temp_directory_path() / ("orva_atlas_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::vector<std::string> lines = AtlasLines(Sections());
    // Broken stands at index 4 in Sections(), and its line gets "x" and "y" where numbers belong.
    // A section added before it would shift the lines, and this would then damage a different one.
    lines[4] = "Broken.tww@x@y";
    WriteAtlas(folder_ / "TOWNS.ND", lines);
    // The index is written by hand rather than rebuilt, because it has to list Broken, and a
    // rebuild stops at that section. Russia has two regions here, each pointing to its own
    // section.
    WriteBytes(folder_ / "TOWNS.NDX",
               "[Broken]\r\nBroken@Broken.tww\r\n[Russia]\r\nRussia@Russia.tww\r\nKaliningrad@Russia-2.tww\r\n"
               "[United Kingdom]\r\nUnited Kingdom@United Kingdom.tww\r\n"
               "[United States]\r\nUnited States@United States.tww\r\n");
    fs::copy_file(fs::path(ORVA_DATA_DIR) / "Atlas.atl", folder_ / "Atlas.atl");
    SetProgramFolder(folder_.string());
  }
  void TearDown() override {
    SetProgramFolder("");
    ResetAtlasSelection();
    ResetHomeLocation();
    fs::remove_all(folder_);
  }

  // The starting values are ones no town of the test atlas has, so a cancelled dialog that still
  // wrote something would show.
  struct Choice {
    bool ok = false;
    std::string name = "untouched";
    double latitude = 1.0, longitude = 2.0, zone = 3.0;
  };
  // Opens the atlas (for a chart on 1981 June 1) and lets `answer` work it.
  Choice Choose(std::function<void(TDD_Towns*)> answer) {
    Choice c;
    // The answer has to be registered before ChooseTown, which does not return until the dialog is
    // closed.
    AnswerNextModal([answer](QWidget* w) {
      auto* d = qobject_cast<TDD_Towns*>(w);
      ASSERT_NE(d, nullptr);
      answer(d);
      // Cancels a dialog the answer left open, for instance after an OK that was refused; without
      // it ChooseTown would never return.
      if (d->isVisible()) d->BitBtn4->click();
    });
    // June 1981 lies between the 3/31/1981 and 9/30/1981 entries of the Russian table, so its
    // towns get 3E00 plus the summer hour, 4.0.
    c.ok = ChooseTown(QFont(), "ignored", c.name, 90, c.latitude, c.longitude, c.zone,
                      DateToCenturies(1981, 6, 1, 12.0));
    return c;
  }

  static QStringList Items(QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
  }
  static QString Current(QListWidget* list) {
    // currentItem() is null when no row is current; the empty string then fails a comparison
    // instead of crashing the test.
    return list->currentItem() ? list->currentItem()->text() : QString();
  }

  fs::path folder_;
  // Must stay ahead of scoped_: members are built in this order and destroyed in reverse, so the
  // platform exists as long as scoped_ refers to it.
  FakePlatform platform_;
  ScopedPlatform scoped_{platform_};
};

// Relies on the reset selection being Moscow in Russia. The row is current but was never clicked,
// so panel and marker are still empty, yet OK has to deliver coordinates and zone.
TEST_F(AtlasDialogTest, OpensOnTheRememberedMoscowWithoutClickingItAndItsZoneComesWithIt) {
  const Choice c = Choose([](TDD_Towns* d) {
    EXPECT_EQ(d->windowTitle(), "Atlas");
    EXPECT_EQ(Items(d->ListBox2), QStringList({"Broken", "Russia", "United Kingdom", "United States"}));
    EXPECT_EQ(Current(d->ListBox2), "Russia");
    EXPECT_EQ(Items(d->ListBox3), QStringList({"Russia", "Kaliningrad"}));
    EXPECT_EQ(Current(d->ListBox3), "Russia");
    EXPECT_EQ(Items(d->ListBox1), QStringList({"Moscow", "Tula", "Москва", "Нигде"}));
    EXPECT_EQ(Current(d->ListBox1), "Moscow");
    EXPECT_TRUE(d->Panel2->text().isEmpty());
    EXPECT_EQ(d->MarkerLatitude(), Undefined);
    EXPECT_EQ(d->CheckBox1->text(), QString::fromUtf8("Читаем часовой пояс"));
    EXPECT_TRUE(d->CheckBox1->isChecked());
    EXPECT_TRUE(d->CheckBox1->isEnabled()) << "the town has a zone, clicked or not";
    EXPECT_TRUE(d->MapLoaded());
    EXPECT_FALSE(d->GroupBox3->isHidden());
    EXPECT_TRUE(d->BitBtn2->isEnabled());
    d->BitBtn2->click();
  });
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.name, "Moscow");
  // Coordinates are degrees with minutes and seconds as decimals, not decimal degrees: 55.4508
  // stands for 55°45'08".
  EXPECT_DOUBLE_EQ(c.latitude, 55.4508);
  EXPECT_DOUBLE_EQ(c.longitude, 37.3656);
  EXPECT_DOUBLE_EQ(c.zone, 4.0);  // summer time of 1981
  EXPECT_EQ(AtlasSelection().Town, "Moscow");

  // Unticked, the box keeps the zone out; a remembered town without a zone leaves it disabled.
  const Choice unticked = Choose([](TDD_Towns* d) {
    d->CheckBox1->setChecked(false);
    d->BitBtn2->click();
  });
  ASSERT_TRUE(unticked.ok);
  EXPECT_EQ(unticked.zone, Undefined);
  // The selection is read when the dialog opens, so changing it here decides the row the next
  // opening starts on.
  AtlasSelection().Town = "Нигде";
  const Choice nowhere = Choose([](TDD_Towns* d) {
    EXPECT_EQ(Current(d->ListBox1), QString::fromUtf8("Нигде"));
    EXPECT_FALSE(d->CheckBox1->isEnabled());
    d->BitBtn2->click();
  });
  ASSERT_TRUE(nowhere.ok);
  EXPECT_EQ(nowhere.zone, Undefined);
}

TEST_F(AtlasDialogTest, ATownClickShowsItsPlaceAndZoneAndOkHandsThemBack) {
  const Choice c = Choose([](TDD_Towns* d) {
    // A search hit counts as a click: typing "tu" makes Tula current and also fills the panel and
    // sets the marker.
    d->Edit1->setText("tu");
    EXPECT_EQ(Current(d->ListBox1), "Tula");
    EXPECT_EQ(d->Panel2->text(), QString::fromUtf8("Tula  Lat= 54.1214N, Long= 37.3651E DT=  4.0000E Летнее"));
    EXPECT_TRUE(d->CheckBox1->isEnabled());
    EXPECT_DOUBLE_EQ(d->MarkerLatitude(), 54.1214);
    EXPECT_DOUBLE_EQ(d->MarkerLongitude(), 37.3651);
    // The marker lands on the map where the town lies.
    const QImage picture = d->PaintBox1->RenderPicture();
    ASSERT_FALSE(picture.isNull());
    // Longitude runs from -180 at the left edge to 180 at the right, and latitude from 90 at the
    // top down to -90. On a picture 361 pixels wide, 37.3651 lies 217.3651 steps from the left, so
    // x is about 217. The values go in as the dialog holds them, with minutes as decimals;
    // converting them first would look for the marker in another place.
    const int x = ScaleToRange(0, picture.width() - 1, -180, 180, 37.3651);
    const int y = ScaleToRange(0, picture.height() - 1, 90, -90, 54.1214);
    // The marker is a red cross with a yellow centre. Sampling 10 pixels up and 10 to the right
    // checks both arms, and Tula lies far enough from the edges for these points to be on the map.
    EXPECT_EQ(picture.pixelColor(x, y - 10), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(x + 10, y), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(x, y), QColor(Qt::yellow));
    d->BitBtn2->click();
  });
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.name, "Tula");
  EXPECT_DOUBLE_EQ(c.latitude, 54.1214);
  EXPECT_DOUBLE_EQ(c.longitude, 37.3651);
  EXPECT_DOUBLE_EQ(c.zone, 4.0);
  // OK also stores the selection. The region is kept as its whole index line, name and section
  // file joined by "@", which tells apart regions of the same name.
  EXPECT_EQ(AtlasSelection().Country, "Russia");
  EXPECT_EQ(AtlasSelection().Region, "Russia@Russia.tww");
  EXPECT_EQ(AtlasSelection().Town, "Tula");

  // The next opening starts on Tula; unchecking "Read Time Zone" gives no zone.
  const Choice again = Choose([](TDD_Towns* d) {
    EXPECT_EQ(Current(d->ListBox1), "Tula");
    // Row 0 is Moscow, so this also shows that a click replaces the remembered town in the result.
    d->ListBox1->setCurrentRow(0);
    d->CheckBox1->setChecked(false);
    d->BitBtn2->click();
  });
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.name, "Moscow");
  EXPECT_EQ(again.zone, Undefined);
}

TEST_F(AtlasDialogTest, SearchesIgnoreLetterCaseInCyrillicToo) {
  Choose([](TDD_Towns* d) {
    // The Latin "Moscow" stands above "Москва" in the list, so the hit proves that the Cyrillic
    // letters were compared.
    d->Edit1->setText(QString::fromUtf8("моск"));
    EXPECT_EQ(Current(d->ListBox1), QString::fromUtf8("Москва"));
    d->Edit1->setText(QString::fromUtf8("нИг"));
    EXPECT_EQ(Current(d->ListBox1), QString::fromUtf8("Нигде"));
    // A line without coordinates: nothing is defined, and the panel says so.
    EXPECT_EQ(d->Panel2->text(),
              QString::fromUtf8("Нигде  Lat=не определено, Long=не определено DT=не определено"));
    EXPECT_FALSE(d->CheckBox1->isEnabled());
    d->Edit1->setText("xyz");  // nothing begins so: the selection stays
    EXPECT_EQ(Current(d->ListBox1), QString::fromUtf8("Нигде"));

    // Countries and regions, with "Find Next".
    d->Edit2->setText("united");
    EXPECT_EQ(Current(d->ListBox2), "United Kingdom");
    EXPECT_EQ(Items(d->ListBox3), QStringList({"United Kingdom"}));
    EXPECT_EQ(Items(d->ListBox1).size(), 4);  // a country click leaves the towns alone
    // Continues from the row below the current one with the same search text, which leads on to
    // United States.
    d->SpeedButton1->click();
    EXPECT_EQ(Current(d->ListBox2), "United States");
    d->Edit3->setText("UNI");
    EXPECT_EQ(Current(d->ListBox3), "United States");
    EXPECT_EQ(Items(d->ListBox1), QStringList({"Moscow Mills", "Moscow"}));
    // Moscow Mills comes first in the list and begins with the text, so typing stops there and
    // "Find Next" is needed to reach Moscow.
    d->Edit1->setText("moscow");
    EXPECT_EQ(Current(d->ListBox1), "Moscow Mills");
    d->SpeedButton2->click();
    EXPECT_EQ(Current(d->ListBox1), "Moscow");
    d->SpeedButton2->click();  // the last item: nothing further
    EXPECT_EQ(Current(d->ListBox1), "Moscow");
  });
}

TEST_F(AtlasDialogTest, TheRememberedMoscowIsNotMoscowMills) {
  // Set directly, as if an earlier OK had stored it. A prefix search would stop at Moscow Mills in
  // the row above, so the remembered name has to match in full.
  AtlasSelection().Country = "United States";
  AtlasSelection().Region = "United States@United States.tww";
  AtlasSelection().Town = "Moscow";
  Choose([](TDD_Towns* d) { EXPECT_EQ(Current(d->ListBox1), "Moscow"); });
}

TEST_F(AtlasDialogTest, CancelWritesNothingAndADamagedSectionIsReported) {
  const Choice c = Choose([this](TDD_Towns* d) {
    // Row 0 is Broken in both lists; choosing its region is what makes the dialog read the damaged
    // section. The message is checked while the dialog is still open.
    d->ListBox2->setCurrentRow(0);
    d->ListBox3->setCurrentRow(0);
    EXPECT_EQ(d->ListBox1->count(), 0);
    ASSERT_EQ(platform_.messages.size(), 1u);
    EXPECT_NE(platform_.messages[0].text.indexOf("damaged"), -1);
    d->BitBtn4->click();
  });
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.name, "untouched");
  EXPECT_EQ(c.latitude, 1.0);
  EXPECT_EQ(c.zone, 3.0);
  // A fresh AtlasSelectionValues holds the defaults SetUp restored, so equality shows that Cancel
  // did not store the rows clicked above.
  EXPECT_EQ(AtlasSelection().Town, AtlasSelectionValues{}.Town);
}

TEST_F(AtlasDialogTest, TheRebuildButtonWritesTheIndexAndAMissingAtlasIsReported) {
  Choose([](TDD_Towns* d) { d->BitBtn1->click(); });
  // The damaged section stops the rebuild: the index stays.
  EXPECT_NE(ReadBytes(folder_ / "TOWNS.NDX").find("[Broken]"), std::string::npos);
  ASSERT_EQ(platform_.messages.size(), 1u);

  // Leaves just two sound sections, while the index still names four countries. The rebuild has to
  // drop the countries that are gone, not merely add new ones.
  WriteAtlas(folder_ / "TOWNS.ND", AtlasLines({Sections()[0], Sections()[2]}));
  Choose([](TDD_Towns* d) {
    d->BitBtn1->click();
    EXPECT_TRUE(d->Panel2->text().isEmpty());
  });
  EXPECT_EQ(ReadBytes(folder_ / "TOWNS.NDX"),
            "[Russia]\r\nRussia@Russia.tww\r\n[United Kingdom]\r\nUnited Kingdom@United Kingdom.tww\r\n");

  // The map is optional: without its picture the dialog still opens and merely hides the map
  // group.
  fs::remove(folder_ / "Atlas.atl");
  Choose([](TDD_Towns* d) { EXPECT_TRUE(d->GroupBox3->isHidden()); });

  fs::remove(folder_ / "TOWNS.NDX");
  platform_.messages.clear();
  std::string name;
  double lat = 0, lon = 0, zone = 0;
  // No answer is registered, because ChooseTown has to report the absent index and return false
  // before any dialog opens. The messages were cleared first, since the fake platform goes on
  // collecting them.
  EXPECT_FALSE(ChooseTown(QFont(), "", name, 90, lat, lon, zone, 0.0));
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_NE(platform_.messages[0].text.indexOf("TOWNS.NDX"), -1);

  // An index that is a FIFO is reported, not waited for.
  ASSERT_EQ(::mkfifo((folder_ / "TOWNS.NDX").c_str(), 0600), 0);
  platform_.messages.clear();
  EXPECT_FALSE(ChooseTown(QFont(), "", name, 90, lat, lon, zone, 0.0));
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_NE(platform_.messages[0].text.indexOf("TOWNS.NDX"), -1);
}

// ------------------------------------------------------------------------- home ---

TEST_F(AtlasDialogTest, HomeLocationOpensWithItsValuesAndStoresThemOnOk) {
  HomeLocation() = {0.0, 0.0, 0.0, "Null Island"};
  // The dialog opens with its top right corner at the cursor, so its left edge is expected at 500
  // minus its width.
  platform_.cursor = QPoint(500, 300);
  AnswerNextModal([](QWidget* w) {
    auto* d = qobject_cast<TD_Computer_Location*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Месторасположение компьютера"));
    EXPECT_EQ(d->LabelLat->text(), QString::fromUtf8("Широта"));
    EXPECT_EQ(d->Label1->text(), QString::fromUtf8("Временная зона"));
    // Zero latitude opens as south, zero longitude as west, a zero zone as east.
    EXPECT_TRUE(d->RadioS->isChecked());
    EXPECT_TRUE(d->RadioW->isChecked());
    EXPECT_TRUE(d->RadioButton1->isChecked());
    EXPECT_TRUE(d->BitBtn3->isEnabled());
    EXPECT_EQ(d->pos(), QPoint(500 - d->width(), 300));
    // The edits hold magnitudes and the radio buttons the sign. South is still checked from the
    // opening, so 33.5204 is stored as -33.5204, while RadioE turns the longitude to plus.
    d->LatEdit->SetValue(33.5204);
    d->LongEdit->SetValue(151.1226);
    d->RadioE->setChecked(true);
    d->GreenEdit->SetValue(10);
    d->PlaceEdit->setText("Sydney");
    d->BitBtn1->click();
  });
  EditHomeLocation(0.0);
  EXPECT_DOUBLE_EQ(HomeLocation().Latitude, -33.5204);
  EXPECT_DOUBLE_EQ(HomeLocation().Longitude, 151.1226);
  EXPECT_DOUBLE_EQ(HomeLocation().Zone, 10.0);
  EXPECT_EQ(HomeLocation().Place, "Sydney");

  AnswerNextModal([](QWidget* w) {
    auto* d = static_cast<TD_Computer_Location*>(w);
    EXPECT_TRUE(d->RadioS->isChecked());
    // The text is changed before Cancel, so the unchanged "Sydney" below shows that edits stay
    // inside the dialog until OK.
    d->PlaceEdit->setText("elsewhere");
    d->BitBtn2->click();
  });
  EditHomeLocation(0.0);
  EXPECT_EQ(HomeLocation().Place, "Sydney");
}

TEST_F(AtlasDialogTest, HomeLocationTakesATownFromTheAtlas) {
  // A town with its zone: every field follows; then OK stores them.
  AnswerNextModal([](QWidget* w) {
    auto* d = qobject_cast<TD_Computer_Location*>(w);
    ASSERT_NE(d, nullptr);
    // The inner answer is registered from within the outer one, just before the click on BitBtn3,
    // because that click opens the atlas and does not return until it is closed.
    AnswerNextModal([](QWidget* a) {
      auto* atlas = qobject_cast<TDD_Towns*>(a);
      ASSERT_NE(atlas, nullptr);
      // "United S" is long enough to pass over United Kingdom, and "Moscow M" finds Moscow Mills
      // in the region chosen in between.
      atlas->Edit2->setText("United S");
      atlas->ListBox3->setCurrentRow(0);
      atlas->Edit1->setText("Moscow M");
      atlas->BitBtn2->click();
      if (atlas->isVisible()) atlas->BitBtn4->click();
    });
    d->BitBtn3->click();
    EXPECT_EQ(d->PlaceEdit->text(), "Moscow Mills");
    // The atlas hands back signed values and the dialog splits them: longitude -90.5505 becomes
    // 90.5505 with RadioW, and zone -5 becomes 5.0 with RadioButton2. OK joins them again, as the
    // stored values show.
    EXPECT_DOUBLE_EQ(d->LatEdit->GetValue(), 38.5652);
    EXPECT_TRUE(d->RadioN->isChecked());
    EXPECT_DOUBLE_EQ(d->LongEdit->GetValue(), 90.5505);
    EXPECT_TRUE(d->RadioW->isChecked());
    EXPECT_DOUBLE_EQ(d->GreenEdit->GetValue(), 5.0);
    EXPECT_TRUE(d->RadioButton2->isChecked());
    d->BitBtn1->click();
  });
  EditHomeLocation(DateToCenturies(2000, 1, 1, 12.0));
  EXPECT_EQ(HomeLocation().Place, "Moscow Mills");
  EXPECT_DOUBLE_EQ(HomeLocation().Zone, -5.0);
  EXPECT_DOUBLE_EQ(HomeLocation().Longitude, -90.5505);

  // A town without its zone keeps the zone fields; Cancel afterwards changes nothing.
  AnswerNextModal([](QWidget* w) {
    auto* d = static_cast<TD_Computer_Location*>(w);
    AnswerNextModal([](QWidget* a) {
      auto* atlas = static_cast<TDD_Towns*>(a);
      atlas->Edit2->setText("Russia");
      atlas->ListBox3->setCurrentRow(0);
      atlas->Edit1->setText("Tula");
      // The atlas then returns Undefined as the zone, and the dialog must not write that into its
      // fields. The 5 hours west left from Moscow Mills stay, although Tula lies east.
      atlas->CheckBox1->setChecked(false);
      atlas->BitBtn2->click();
      if (atlas->isVisible()) atlas->BitBtn4->click();
    });
    d->BitBtn3->click();
    EXPECT_EQ(d->PlaceEdit->text(), "Tula");
    EXPECT_DOUBLE_EQ(d->GreenEdit->GetValue(), 5.0);
    EXPECT_TRUE(d->RadioButton2->isChecked());
    d->BitBtn2->click();
  });
  EditHomeLocation(0.0);
  EXPECT_EQ(HomeLocation().Place, "Moscow Mills");
}

TEST_F(AtlasDialogTest, ATownRememberedFromTheHomeLocationBringsItsZoneToTheChartDataDialog) {
  // Home location by the atlas: Moscow, Idaho (zone 5 h W).
  AnswerNextModalAs<TD_Computer_Location>([](TD_Computer_Location* d) {
    AnswerNextModalAs<TDD_Towns>([](TDD_Towns* atlas) {
      atlas->Edit2->setText("United S");
      atlas->ListBox3->setCurrentRow(0);
      // Row 1 is Moscow, below Moscow Mills.
      atlas->ListBox1->setCurrentRow(1);
      atlas->BitBtn2->click();
    });
    d->BitBtn3->click();
    d->BitBtn1->click();
  });
  EditHomeLocation(DateToCenturies(2000, 1, 1, 12.0));
  ASSERT_EQ(HomeLocation().Place, "Moscow");

  // Then "Города" on a London chart of zone +1: OK on the remembered town, untouched.
  TDATA_DLG dialog;
  ChartRecord london;
  // The chart's zone of +1 differs from Moscow's 5 hours west, so a zone left unread would be
  // visible in the fields afterwards.
  london.Moment = {1990, 6, 15, 12.0, 1.0, "London", 51.3030, -0.0732, 0.0};
  dialog.Prepare(london, QFont(), "Natal", false, false, false, false);
  AnswerNextModalAs<TDD_Towns>([](TDD_Towns* atlas) {
    EXPECT_EQ(Current(atlas->ListBox1), "Moscow");
    // OK without touching a row: the zone has to come from the remembered town itself, since no
    // click has loaded it.
    atlas->BitBtn2->click();
  });
  dialog.ButtonChooseTownClick();
  EXPECT_EQ(dialog.PlaceEdit->text(), "Moscow");
  EXPECT_DOUBLE_EQ(dialog.LongEdit->GetValue(), 117.0001);
  EXPECT_TRUE(dialog.RadioW->isChecked());
  EXPECT_DOUBLE_EQ(dialog.GreenEdit->GetValue(), 5.0);
  EXPECT_TRUE(dialog.RadioButton2->isChecked());
  EXPECT_EQ(dialog.ComboBox1->currentText(), "EST");
}

TEST_F(AtlasDialogTest, HomeLocationWithoutAnAtlasHasNoAtlasButton) {
  // The index TOWNS.NDX is still there; the absence of the atlas data alone disables the button.
  fs::remove(folder_ / "TOWNS.ND");
  AnswerNextModal([](QWidget* w) {
    auto* d = static_cast<TD_Computer_Location*>(w);
    EXPECT_FALSE(d->BitBtn3->isEnabled());
    EXPECT_TRUE(d->RadioN->isChecked());  // the default home, Moscow
    EXPECT_DOUBLE_EQ(d->LatEdit->GetValue(), 55.45);
    EXPECT_EQ(d->PlaceEdit->text(), QString::fromUtf8("Москва"));
    d->BitBtn2->click();
  });
  EditHomeLocation(0.0);
}

// ----------------------------------------------------------------- address, notes ---

TEST(AddressEditorTest, ShowsAndStoresTheLinesAndCancelChangesNothing) {
  EnsureGuiApp();
  // The further lines are one string in which each line, the last included, ends in a carriage
  // return. The editor shows them without an extra empty line at the end.
  AddressBlock block{"Tverskaya 1", "a\rb\rc\r"};
  AnswerNextModal([](QWidget* w) {
    auto* d = qobject_cast<TD_DataMemo*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Координаты"));
    EXPECT_EQ(d->Label1->text(), QString::fromUtf8("Адрес"));
    EXPECT_EQ(d->Label2->text(), "E-Mail ");
    EXPECT_EQ(d->Edit1->text(), "Tverskaya 1");
    EXPECT_EQ(d->Memo1->toPlainText(), "a\nb\nc");
    // The empty line in the middle is kept, while the final line end closes "y" and adds no fourth
    // line: the result is "x\r\ry\r".
    d->Memo1->setPlainText("x\n\ny\n");
    // Each of these 80 letters takes two bytes in UTF-8. The limit of 70 counts characters, so a
    // cut by bytes would leave 35.
    d->Edit1->setText(QString(80, QChar(0x0416)));
    d->BitBtn1->click();
  });
  EXPECT_TRUE(EditAddress(QFont(), block));
  // Lines are stored each with its carriage return; the address line is cut to 70 characters.
  EXPECT_EQ(block.MoreLines, "x\r\ry\r");
  EXPECT_EQ(Utf8Length(block.FirstLine), 70u);

  AddressBlock same{"a", "b\rc\r"};
  AnswerNextModal([](QWidget* w) {
    auto* d = static_cast<TD_DataMemo*>(w);
    EXPECT_EQ(d->Memo1->toPlainText(), "b\nc");
    d->Memo1->clear();
    d->BitBtn2->click();
  });
  EXPECT_FALSE(EditAddress(QFont(), same));
  EXPECT_EQ(same, (AddressBlock{"a", "b\rc\r"}));
}

// Works on real notes files in a folder of this process. SetUp empties it first, because the tests
// share one folder name when they run in the same process.
class NotesEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    dir_ = fs::temp_directory_path() / ("orva_notes_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Opens the editor on a file, lets the answer work it, and cancels if it is still open, so that
  // EditNotesFile returns. The result is true after an accepted OK, even when nothing had to be
  // written, and false after Cancel or a refused save.
  bool Edit(const fs::path& file, std::function<void(TDD_Data2*)> answer) {
    AnswerNextModal([answer](QWidget* w) {
      auto* d = qobject_cast<TDD_Data2*>(w);
      ASSERT_NE(d, nullptr);
      answer(d);
      if (d->isVisible()) d->BitBtn2->click();
    });
    return EditNotesFile(file.string());
  }
  fs::path dir_;
  FakePlatform platform_;
  ScopedPlatform scoped_{platform_};
};

TEST_F(NotesEditorTest, WritesReadsAndClearsTheNotesFile) {
  const fs::path file = dir_ / "Тест@1990_3_5.NTS";
  EXPECT_TRUE(Edit(file, [](TDD_Data2* d) {
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Координаты"));
    EXPECT_TRUE(d->Memo1->toPlainText().isEmpty());
    d->Memo1->setPlainText(QString::fromUtf8("Родился в Туле\nLine 2"));
    d->BitBtn1->click();
  }));
  // On disk the text is Windows-1251, with CR LF after each line, the last one too.
  EXPECT_EQ(ReadBytes(file), Utf8ToCp1251("Родился в Туле\r\nLine 2\r\n"));

  // Cancel keeps the file; an empty text accepted removes it.
  EXPECT_FALSE(Edit(file, [](TDD_Data2* d) {
    EXPECT_EQ(d->Memo1->toPlainText(), QString::fromUtf8("Родился в Туле\nLine 2"));
    // No button is clicked here; Edit cancels the open dialog, which is the case under test.
    d->Memo1->setPlainText("other");
  }));
  EXPECT_EQ(ReadBytes(file), Utf8ToCp1251("Родился в Туле\r\nLine 2\r\n"));
  EXPECT_TRUE(Edit(file, [](TDD_Data2* d) {
    d->Memo1->clear();
    d->BitBtn1->click();
  }));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(platform_.messages.empty());
}

TEST_F(NotesEditorTest, AnUntouchedTextWritesNothingAndAnEditedOneKeepsEveryCharacter) {
  // A no-break space became a blank, one trailing empty line went on every OK, and a file of one
  // empty line was removed.
  std::string everyByte;
  // Gives 254 bytes, the zero byte among them. CR and LF are left out because they would split the
  // text into several lines.
  for (int c = 0; c < 256; ++c)
    if (c != '\r' && c != '\n') everyByte += static_cast<char>(c);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> edited;  // the file's lines after "+new", a Shift line break and "line"
  };
  // Text typed at the end joins the file's last line, even an empty one: "a", "", "" becomes "a",
  // "", "+new", "line". In the first case the literal is split after \xA0, because "b" is a hex
  // digit and would otherwise be read as part of the escape.
  const Case cases[] = {
      {"no-break space", "a\xA0" "b\r\n", {"a\u00A0b+new", "line"}},
      {"trailing empty lines", "a\r\n\r\n\r\n", {"a", "", "+new", "line"}},
      {"one empty line", "\r\n", {"+new", "line"}},
      {"other line ends", "x\ny\rz", {"x", "y", "z+new", "line"}},
      {"every byte", everyByte + "\r\n", {Cp1251ToUtf8(everyByte) + "+new", "line"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir_ / "N@2000_1_1.NTS";
    WriteBytes(file, c.bytes);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    EXPECT_TRUE(Edit(file, [](TDD_Data2* d) { d->BitBtn1->click(); }));
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // Equal bytes would not reveal a rewrite with the same content, but a save that puts a new
    // file in place of the old one changes the inode number.
    EXPECT_EQ(after.st_ino, before.st_ino);  // not even written again
    EXPECT_EQ(ReadBytes(file), c.bytes);

    EXPECT_TRUE(Edit(file, [](TDD_Data2* d) {
      QTextCursor cursor = d->Memo1->textCursor();
      cursor.movePosition(QTextCursor::End);
      // Qt keeps a Shift+Enter break as U+2028 inside one paragraph. The code page has no such
      // character, so it has to be saved as an ordinary line end.
      cursor.insertText(QString("+new") + QChar(QChar::LineSeparator) + "line");
      d->BitBtn1->click();
    }));
    // Once a text is edited the whole file takes the written form, so the mixed ends of "x\ny\rz"
    // all become CR LF.
    std::string expected;
    for (const std::string& l : c.edited) expected += Utf8ToCp1251(l) + "\r\n";
    EXPECT_EQ(ReadBytes(file), expected);
  }
  EXPECT_TRUE(platform_.messages.empty());

  // A character the code page has no place for is named, and nothing is written.
  const fs::path file = dir_ / "Z@2000_1_1.NTS";
  WriteBytes(file, "old\r\n");
  EXPECT_FALSE(Edit(file, [this](TDD_Data2* d) {
    d->Memo1->setPlainText(QString::fromUtf8("Zoë Müller 😀 Ёлка"));
    d->BitBtn1->click();
    // The refused OK leaves the editor open, so the typed text is not lost. Edit then cancels it,
    // hence the false result.
    EXPECT_TRUE(d->isVisible());
    ASSERT_EQ(platform_.messages.size(), 1u);
    const QString text = platform_.messages[0].text;
    for (const char* c : {"ë", "ü", "😀"}) EXPECT_NE(text.indexOf(QString::fromUtf8(c)), -1) << c;
    // Ё exists in Windows-1251 and must not be listed among the characters that cannot be stored.
    EXPECT_EQ(text.indexOf(QString::fromUtf8("Ё")), -1);
  }));
  EXPECT_EQ(ReadBytes(file), "old\r\n");
}

TEST_F(NotesEditorTest, AFailedSaveIsReportedAndKeepsTheText) {
  // The parent folder does not exist, so the file cannot be created, whatever rights the test runs
  // with.
  const fs::path file = dir_ / "no such folder" / "A@2000_1_1.NTS";
  EXPECT_FALSE(Edit(file, [this](TDD_Data2* d) {
    d->Memo1->setPlainText("typed");
    d->BitBtn1->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->Memo1->toPlainText(), "typed");
    ASSERT_EQ(platform_.messages.size(), 1u);
    EXPECT_NE(platform_.messages[0].text.indexOf("A@2000_1_1.NTS"), -1);
  }));

  // A save that fails half-way leaves the old notes as they were.
  const fs::path notes = dir_ / "C@2000_1_1.NTS";
  WriteBytes(notes, "old\r\n");
  platform_.messages.clear();
  // Returning false from the hook makes the rewrite fail part-way. The hook is global, so it is
  // cleared right after the edit; left in place it would break later saves in this process.
  SetRewriteFaultHook([](const fs::path&) { return false; });
  EXPECT_FALSE(Edit(notes, [](TDD_Data2* d) {
    d->Memo1->setPlainText("new text");
    d->BitBtn1->click();
    EXPECT_TRUE(d->isVisible());
  }));
  SetRewriteFaultHook(nullptr);
  EXPECT_EQ(ReadBytes(notes), "old\r\n");
  EXPECT_EQ(platform_.messages.size(), 1u);

  // A folder where the notes file should be is not read as notes.
  fs::create_directories(dir_ / "B@2000_1_1.NTS");
  platform_.messages.clear();
  // Called directly with no answer registered: the editor must not open at all. An editor opened
  // empty here would invite typing that cannot be saved under this name.
  EXPECT_FALSE(EditNotesFile((dir_ / "B@2000_1_1.NTS").string()));
  EXPECT_EQ(platform_.messages.size(), 1u);

  // Nor is a FIFO, which would block the open for ever.
  ASSERT_EQ(::mkfifo((dir_ / "D@2000_1_1.NTS").c_str(), 0600), 0);
  platform_.messages.clear();
  EXPECT_FALSE(EditNotesFile((dir_ / "D@2000_1_1.NTS").string()));
  EXPECT_EQ(platform_.messages.size(), 1u);
}

}  // namespace
}  // namespace orva
