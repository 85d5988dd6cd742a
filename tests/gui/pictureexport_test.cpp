// The picture export dialog: targets and the printer options, remembered sizes, the size
// bounds, the BMP file name chosen in the save dialog, and a picture too large for memory.
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "core/gui/platform.h"
#include "core/gui/sexagesimaledits.h"
#include "core/settings.h"
#include "viewer/gui/pictureexport.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

// Each test works on process-wide picture settings, so they are reset on both sides of it;
// otherwise a size or file name confirmed in one test would become the starting value of the next.
// Tests reach the dialog through Ask, which always opens it on the same three output members and
// lets a test compare them afterwards.
class PictureExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ResetPictureSettings();
  }
  void TearDown() override { ResetPictureSettings(); }
  // Runs AskPictureTarget with `answer` handling the dialog.
  bool Ask(PictureTargets allowed, std::function<void(TDD_Picture&)> answer) {
    // The answer has to be registered before AskPictureTarget, which blocks until its dialog
    // closes. An answer that leaves the dialog open gets BitBtn2 clicked for it, so Ask returns
    // false unless the answer itself confirmed with BitBtn1.
    AnswerNextModal([answer](QWidget* m) {
      auto* d = qobject_cast<TDD_Picture*>(m);
      ASSERT_NE(d, nullptr);
      answer(*d);
      if (d->isVisible()) d->BitBtn2->click();
    });
    return AskPictureTarget(allowed, rect_, file_, target_);
  }

  FakePlatform platform_;
  // Declared after platform_, so it is destroyed first and never outlives the fake it refers to.
  ScopedPlatform scoped_{platform_};
  // These start values are ones the dialog does not produce by itself, so an output that was left
  // alone can be told from one that was written.
  QRect rect_{1, 2, 3, 4};
  std::string file_ = "unchanged";
  PictureTarget target_ = ptClipboard;
};

TEST_F(PictureExportTest, NothingAllowedAsksNothing) {
  bool shown = false;
  QTimer guard;  // closes a dialog that should not have come
  guard.setSingleShot(true);
  // A timer fires only inside an event loop. If AskPictureTarget returns at once, the guard never
  // runs and shown stays false; if a dialog does open, its modal loop lets the guard close it
  // after 300 ms instead of hanging the test.
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (QWidget* m = QApplication::activeModalWidget()) {
      shown = true;
      m->close();
    }
  });
  guard.start(300);
  EXPECT_FALSE(AskPictureTarget(0, rect_, file_, target_));
  EXPECT_FALSE(shown);
  EXPECT_EQ(rect_, QRect(1, 2, 3, 4));
  EXPECT_EQ(file_, "unchanged");
  EXPECT_EQ(target_, ptClipboard);
}

TEST_F(PictureExportTest, TheFirstAllowedTargetIsChosenAndOptionsFollowThePrinter) {
  // Only the printer: chosen, with its options.
  EXPECT_FALSE(Ask(TargetBit(ptPrinter), [](TDD_Picture& d) {
    EXPECT_EQ(d.windowTitle(), "BMP Format");
    EXPECT_FALSE(d.RadioButton1->isEnabled());
    EXPECT_FALSE(d.RadioButton2->isEnabled());
    EXPECT_TRUE(d.RadioButton3->isChecked());
    EXPECT_TRUE(d.BitBtn4->isEnabled());
  }));
  EXPECT_EQ(target_, ptPrinter) << "the target is set when cancelled too";
  EXPECT_EQ(rect_, QRect(1, 2, 3, 4));

  // Everything: the file first, the options only once the printer is chosen.
  EXPECT_TRUE(Ask(AllPictureTargets, [](TDD_Picture& d) {
    EXPECT_TRUE(d.RadioButton1->isChecked());
    EXPECT_FALSE(d.BitBtn4->isEnabled());
    EXPECT_EQ(d.BitBtn4->text(), "Options");
    EXPECT_EQ(d.BitBtn3->text(), "Picture.bmp");
    EXPECT_EQ(d.Label1->text(), QString::fromUtf8("Ширина"));
    EXPECT_EQ(d.Label2->text(), QString::fromUtf8("Высота"));
    EXPECT_EQ(d.LongEditMask1->text(), "1000");
    EXPECT_EQ(d.LongEditMask2->text(), "1200");
    // Going from clipboard to printer and back shows that the options button follows the choice in
    // both directions. The last choice is the clipboard, yet the file name is filled in on
    // confirming as well.
    d.RadioButton2->setChecked(true);
    EXPECT_FALSE(d.BitBtn4->isEnabled());
    d.RadioButton3->setChecked(true);
    EXPECT_TRUE(d.BitBtn4->isEnabled());
    d.RadioButton2->setChecked(true);
    d.BitBtn1->click();
  }));
  EXPECT_EQ(target_, ptClipboard);
  // The edits give only width and height; the corner moves from (1, 2) to (0, 0).
  EXPECT_EQ(rect_, QRect(0, 0, 1000, 1200));
  // Without a file chosen the picture goes to the program folder.
  EXPECT_EQ(file_, ProgramFolder() + "Picture.BMP");
}

TEST_F(PictureExportTest, ConfirmedSizesAreRememberedNewestFirstAndOnce) {
  const auto confirm = [this](int w, int h) {
    return Ask(AllPictureTargets, [w, h](TDD_Picture& d) {
      d.LongEditMask1->setText(QString::number(w));
      d.LongEditMask2->setText(QString::number(h));
      d.BitBtn1->click();
    });
  };
  ASSERT_TRUE(confirm(640, 480));
  ASSERT_TRUE(confirm(800, 600));
  ASSERT_TRUE(confirm(640, 480));  // already there: it stays where it is
  // Traced: 640x480 gives one entry, 800x600 goes in front of it, and the repeated 640x480 neither
  // adds an entry nor moves to the front. The rectangle still takes the size just confirmed, so
  // the newest entry and the last used size can differ.
  EXPECT_EQ(CurrentPictureSettings().PictureSizeHistory,
            (std::vector<std::pair<int, int>>{{800, 600}, {640, 480}}));
  EXPECT_EQ(rect_, QRect(0, 0, 640, 480));
  // The list shows them; picking one fills the edits.
  ASSERT_TRUE(Ask(AllPictureTargets, [](TDD_Picture& d) {
    ASSERT_EQ(d.ComboBox1->count(), 2);
    EXPECT_EQ(d.ComboBox1->itemText(0), "W=800  H=600");
    EXPECT_EQ(d.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(d.LongEditMask1->text(), "640") << "the edits start from the last size";
    // The click handler works from the current index, so the index is set first and the handler is
    // then called directly. Entry 1 is 640x480 and entry 0 is 800x600; the height 600 appears only
    // if the second pick really filled the edits.
    d.ComboBox1->setCurrentIndex(1);
    d.ComboBox1Click();
    EXPECT_EQ(d.LongEditMask1->text(), "640");
    d.ComboBox1->setCurrentIndex(0);
    d.ComboBox1Click();
    EXPECT_EQ(d.LongEditMask2->text(), "600");
    d.BitBtn1->click();
  }));
  EXPECT_EQ(rect_, QRect(0, 0, 800, 600));

  // Cancelling remembers nothing; the 26th size pushes the oldest out.
  EXPECT_FALSE(Ask(AllPictureTargets, [](TDD_Picture& d) { d.LongEditMask1->setText("333"); }));
  // The width 800 comes from the last confirmed dialog; the 333 typed before cancelling left no
  // trace.
  EXPECT_EQ(CurrentPictureSettings().PictureWidth, 800);
  // The two sizes already held plus 23 new ones, 100x100 to 122x100, make exactly 25. None of them
  // repeats, so every call adds an entry and 640x480 ends up last.
  for (int i = 0; i < 23; ++i) AddRecentPictureSize(100 + i, 100);
  // A reference and not a copy: the checks after the next AddRecentPictureSize read the same list
  // again and depend on seeing its change.
  const auto& history = CurrentPictureSettings().PictureSizeHistory;
  ASSERT_EQ(history.size(), 25u);
  EXPECT_EQ(history.back(), std::make_pair(640, 480));
  AddRecentPictureSize(10, 10);
  EXPECT_EQ(history.size(), 25u);
  EXPECT_EQ(history.front(), std::make_pair(10, 10));
  EXPECT_EQ(history.back(), std::make_pair(800, 600));
}

TEST_F(PictureExportTest, ASizeOutOfBoundsKeepsTheDialogOpen) {
  EXPECT_TRUE(Ask(AllPictureTargets, [this](TDD_Picture& d) {
    // Width 20000 and height 9 are both refused, while height 10000 is accepted. After the first
    // refusal the width edit is back at 1000, which is why the final rectangle is 1000 x 10000
    // although the width is never typed again.
    d.LongEditMask1->setText("20000");
    d.BitBtn1->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(platform_.beeps, std::vector<unsigned>{1});
    EXPECT_EQ(d.LongEditMask1->text(), "1000") << "the value before comes back";
    d.LongEditMask2->setText("9");
    d.BitBtn1->click();
    EXPECT_TRUE(d.isVisible());
    d.LongEditMask2->setText("10000");
    d.BitBtn1->click();
  }));
  EXPECT_EQ(rect_, QRect(0, 0, 1000, 10000));
}

TEST_F(PictureExportTest, TheChosenFileHasTheBmpExtensionBeforeTheOverwriteQuestion) {
  const std::string folder = "/tmp/pictures/";
  // Only the first save dialog gets an answer here; nothing is queued for the one opened at the
  // end of the test. The .png ending is replaced, not extended, so the name becomes chart.BMP.
  platform_.saveAnswers.push_back(QString::fromStdString(folder + "chart.png"));
  EXPECT_FALSE(Ask(AllPictureTargets, [](TDD_Picture& d) {
    d.BitBtn3->click();
    EXPECT_EQ(d.BitBtn3->text(), "chart.BMP");
  }));
  ASSERT_EQ(platform_.saveRequests.size(), 1u);
  // Refers into the fake's request list, so it is read before a later save dialog adds another
  // request.
  const FileDialogRequest& r = platform_.saveRequests[0];
  EXPECT_EQ(r.folder.toStdString(), ProgramFolder());
  EXPECT_EQ(r.fileName, "Picture.bmp");
  EXPECT_EQ(r.filter, "BMP File (*.BMP)");
  EXPECT_EQ(r.defaultSuffix, "BMP");
  EXPECT_TRUE(r.forceSuffix) << "the dialog asks about the file that will be written";
  // Chosen even though the export was cancelled.
  EXPECT_EQ(CurrentPictureSettings().PictureFileName, folder + "chart.BMP");
  EXPECT_EQ(CurrentPictureSettings().PictureFolder, folder);
  EXPECT_EQ(file_, "unchanged");
  ASSERT_TRUE(Ask(AllPictureTargets, [](TDD_Picture& d) {
    EXPECT_EQ(d.BitBtn3->text(), "chart.BMP");
    d.BitBtn1->click();
  }));
  EXPECT_EQ(file_, folder + "chart.BMP");
  // A cancelled save dialog changes nothing; the next one opens in the last folder.
  EXPECT_FALSE(Ask(AllPictureTargets, [](TDD_Picture& d) { d.BitBtn3->click(); }));
  EXPECT_EQ(platform_.saveRequests.back().folder.toStdString(), folder);
  EXPECT_EQ(CurrentPictureSettings().PictureFileName, folder + "chart.BMP");
}

TEST(PictureMemoryTest, APictureTooLargeForMemoryIsReportedAndNothingDrawn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator does not give a failed allocation back";
#else
  EnsureGuiApp();
  FakePlatform platform;
  ScopedPlatform scoped(platform);
  // The process id keeps test programs running at the same time from using the same file.
  const fs::path file = fs::temp_directory_path() / ("orva_big_" + std::to_string(::getpid()) + ".BMP");
  // Room for 100 MB more than the process holds now: a 10000 x 10000 picture needs 400 MB.
  rlimit saved{};
  // On Linux this limit covers the heap and private writable mappings, so it also stops the large
  // block a picture's pixels need. The old value is kept because the limit applies to the whole
  // process.
  ASSERT_EQ(getrlimit(RLIMIT_DATA, &saved), 0);
  std::size_t dataKb = 0;
  {
    // The line reads "VmData:", blanks, a number and "kB". The prefix is 7 characters long, and
    // stoul skips the blanks and stops at the unit. If no such line is found, dataKb stays 0 and
    // the test ends before any limit is set.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmData:", 0) == 0) dataKb = std::stoul(line.substr(7));
  }
  ASSERT_GT(dataKb, 0u);
  rlimit tight = saved;
  // Only the soft limit is lowered; the hard one stays, so the process may raise the soft limit
  // again. The sum is in kB and is multiplied by 1024 for bytes. At 4 bytes a pixel the picture
  // takes 400,000,000 bytes, against about 105,000,000 left free.
  tight.rlim_cur = (dataKb + 100 * 1024) * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_DATA, &tight), 0);
  bool drawn = false;
  const bool ok = ExportPicture(nullptr, ptFile, QRect(0, 0, 10000, 10000), file.string(),
                                [&](Canvas&, const QRect&) { drawn = true; });
  // Restored before the first expectation, so that neither the checks nor later tests run short of
  // memory.
  setrlimit(RLIMIT_DATA, &saved);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(drawn);
  EXPECT_FALSE(fs::exists(file));
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, "Not enough memory for a picture of 10000 x 10000 pixels.");
  // A size the memory holds is drawn on white.
  std::string error;
  // Pixel (19, 9) is the last one of a 20 x 10 picture, so the white fill must have reached the
  // far corner.
  const QImage small = NewPicture(20, 10, error);
  ASSERT_FALSE(small.isNull());
  EXPECT_EQ(small.pixel(19, 9), qRgb(255, 255, 255));
#endif
}

}  // namespace
}  // namespace orva
