// The main window's technique commands: natal objects, the technique list, the options,
// technique profiles and the question on closing; Qt's own windows among them speak Russian.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/start.h"
#include "chartdata/chartdb.h"
#include "core/chart.h"
#include "core/chartrecord.h"
#include "core/gui/platform.h"
#include "core/ini.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "viewer/gui/objectmaskdialog.h"
#include "viewer/gui/optionsdialog.h"
#include "viewer/gui/programstart.h"
#include "viewer/gui/techniquelistdialog.h"
#include "viewer/gui/techniquerows.h"
#include "viewer/techniques.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;


// Clicks through the main window's technique commands and checks what reaches chart slot 0, the
// technique list, the settings and the files. The fixture starts the program in a fresh folder
// holding a copy of OrvaS.scn, and a fake platform answers file dialogs and message boxes from
// queued lists while recording the requests. A test queues the callback for a modal dialog first
// and then clicks the button that opens it. A dummy line in the result list shows whether a
// command cleared the results. The closing tests reload the techniques file or compare its bytes.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class MainWindowCommandsTest : public ::testing::Test {
 protected:
  // The settings are reset and the techniques file is in place before the program starts in that
  // folder. If the start fails, the fatal assertion skips the test body, so Window() and Scans()
  // do not dereference a null program_; TearDown still runs.
  void SetUp() override {
    EnsureGuiApp();
    ResetSettings();
    folder_ = FreshTestFolder("orva_commands");
    platform_.fontFamilies = {"OrvaFont"};
    fs::copy_file(fs::path(ORVA_DATA_DIR) / "OrvaS.scn", Scn());
    program_ = StartOrvaS(folder_.string() + "/");
    ASSERT_NE(program_, nullptr);
  }
  // The program is destroyed first, while the chart database, the program folder and the settings
  // are still there for its destructors.
  void TearDown() override {
    program_.reset();
    OperatingBase.reset();
    SetProgramFolder("");
    ResetSettings();
    fs::remove_all(folder_);
  }
  TForm1& Window() { return *program_->form1; }
  TScanList& Scans() { return program_->scans; }
  fs::path Scn() const { return folder_ / "OrvaS.scn"; }
  // Stands for the results of a calculation.
  void SomeResults() { Window().ListBox1->addItem("line"); }
  // Says something only after SomeResults(), because a list that was empty from the start also
  // counts as cleared.
  bool ResultsCleared() { return Window().ListBox1->count() == 0; }
  // OneDay is the length of a day in centuries, so dividing a difference in centuries by it gives
  // days.
  double SpanDays() {
    return (MomentToCenturies(Window().TMaxMoment) - MomentToCenturies(Window().TMinMoment)) / OneDay;
  }

  fs::path folder_;
  // Must stay declared before scoped_, which is constructed from it and has to be destroyed before
  // it.
  FakePlatform platform_;
  ScopedPlatform scoped_{platform_};
  std::unique_ptr<OrvaProgram> program_;
};

TEST_F(MainWindowCommandsTest, NatalObjectsEditChartZeroAndClearTheResultsEvenOnCancel) {
  ChartSlot(0).AstName = "Anna";
  SomeResults();
  AnswerNextModalAs<TTD_OMaska>([](TTD_OMaska* d) {
    EXPECT_EQ(d->windowTitle(), "Anna objects");
    EXPECT_TRUE(d->BitBtn1->isEnabled()) << "the natal mask may open the formula editor";
    d->ObjStatusButton[9]->NoUseButton->click();
    d->CancelBtn->click();
  });
  // The click runs the dialog modally, so the callback queued above has finished when it returns.
  Window().BitBtn12->click();
  EXPECT_TRUE(ResultsCleared());
  // Still 1 although the row was switched off: the dialog's changes reach the chart only through
  // OK, while the results go either way.
  EXPECT_EQ(ChartSlot(0).Mask[9], 1);

  AnswerNextModalAs<TTD_OMaska>([](TTD_OMaska* d) {
    d->ObjStatusButton[9]->NoUseButton->click();
    d->OKBtn->click();
  });
  Window().BitBtn12->click();
  EXPECT_EQ(ChartSlot(0).Mask[9], 0);
}

// Lines of the calculation that take natal object `object`.
int NatalLinesOf(const LineList& lines, int object) {
  int n = 0;
  for (const auto& line : lines)
    if (line->params.kind == LineKind::lkNatal && line->params.natalObject == object) ++n;
  return n;
}

TEST_F(MainWindowCommandsTest, NatalObjectsSwitchedOnTakePartInTheNextCalculation) {
  TForm1& w = Window();
  ChartRecord& natal = ChartSlot(0);
  ASSERT_EQ(natal.Mask[35], 0);
  ASSERT_EQ(natal.Mask[37], 0);
  ASSERT_EQ(natal.GeoLong[35], Undefined) << "the start-up computes only the wanted objects";
  AnswerNextModalAs<TTD_OMaska>([](TTD_OMaska* d) {
    d->ObjStatusButton[35]->UsedButton->click();  // "Тчк Фортуны"
    d->ObjStatusButton[37]->UsedButton->click();  // "Прозерпина"
    d->OKBtn->click();
  });
  w.BitBtn12->click();
  // Both points at once, as "Натал" would compute them.
  ChartRecord expected = natal;
  CalcChartEx(expected, 0, 1, Undefined);
  EXPECT_NE(natal.GeoLong[35], Undefined);
  EXPECT_EQ(natal.GeoLong[35], expected.GeoLong[35]);
  EXPECT_EQ(natal.GeoLong[37], expected.GeoLong[37]);

  // A year at 12 h with the shipped techniques: both natal points have their lines.
  w.BitBtn5->click();
  QElapsedTimer t;
  t.start();
  while (w.Calculating() && t.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_FALSE(w.Calculating());
  EXPECT_GT(NatalLinesOf(w.Lines, 35), 0);
  EXPECT_GT(NatalLinesOf(w.Lines, 37), 0);
}

TEST_F(MainWindowCommandsTest, TechniquesOpenTheListOnEveryTechniqueAndClearTheResults) {
  SomeResults();
  // The test compares with the opposite of this value, so it does not depend on what the copied
  // file holds for technique 20.
  const bool before = Scans().Items(20).Use;
  AnswerNextModalAs<TScDlg>([](TScDlg* d) {
    EXPECT_EQ(d->Mode, 0);
    EXPECT_EQ(d->Current, nullptr);
    ASSERT_EQ(d->Rows.size(), 21u);
    // Row 20 is the last of the 21, which also shows that the list reaches its end.
    d->Rows[20]->UseBox->click();
    d->BitBtn1->click();
  });
  Window().BitBtn1->click();
  EXPECT_EQ(Scans().Items(20).Use, !before);
  EXPECT_TRUE(ResultsCleared());
}

TEST_F(MainWindowCommandsTest, ConfirmedOptionsRecomputeTheNatalChartAndClearTheResults) {
  // Cusps start at index 18, so 19 is the second one. It moves when the house system changes,
  // which makes it a witness for the recomputation.
  const double cusp2 = ChartSlot(0).GeoLong[19];
  SomeResults();
  AnswerNextModalAs<TDD_Options_Mini>([](TDD_Options_Mini* d) { d->BitBtn2->click(); });
  Window().BitBtn6->click();
  EXPECT_FALSE(ResultsCleared()) << "a cancelled dialog changes nothing";
  EXPECT_EQ(ChartSlot(0).GeoLong[19], cusp2);

  AnswerNextModalAs<TDD_Options_Mini>([](TDD_Options_Mini* d) {
    d->ComboBox1->setCurrentIndex(5);  // "30-VUR": equal houses from the Ascendant
    d->BitBtn1->click();
  });
  Window().BitBtn6->click();
  EXPECT_TRUE(ResultsCleared());
  EXPECT_EQ(CurrentSettings()->HouseSystem, 5);
  EXPECT_NE(ChartSlot(0).GeoLong[19], cusp2);
  // Adding 360 before the remainder handles a wrap past 0 degrees: cusps at 350 and 20 give 20 -
  // 350 + 360 = 30.
  EXPECT_NEAR(std::fmod(ChartSlot(0).GeoLong[19] - ChartSlot(0).GeoLong[18] + 360.0, 360.0), 30.0, 1e-6);
}

TEST_F(MainWindowCommandsTest, AProfileSavedAndLoadedBringsBackStepSpanAndTechniques) {
  TForm1& w = Window();
  w.ComboBox1->setCurrentIndex(9);  // 1d
  CenturiesToMoment(w.TMaxMoment, MomentToCenturies(w.TMinMoment) + 90 * OneDay);
  Scans().Items(3).Use = true;
  Scans().Items(3).Aspects = ElementSet{1, 6};
  // The chosen name ends in .txt on purpose: the forced suffix has to turn it into week.als, and
  // no week.txt may appear.
  platform_.saveAnswers = {QString::fromStdString((folder_ / "week.txt").string())};
  w.BitBtn11->click();
  ASSERT_EQ(platform_.saveRequests.size(), 1u);
  EXPECT_EQ(platform_.saveRequests[0].folder.toStdString(), ProgramFolder());
  EXPECT_EQ(platform_.saveRequests[0].defaultSuffix, "als");
  EXPECT_TRUE(platform_.saveRequests[0].forceSuffix);
  ASSERT_TRUE(fs::exists(folder_ / "week.als"));
  EXPECT_FALSE(fs::exists(folder_ / "week.txt"));
  TSpecIniFile ini((folder_ / "week.als").string());
  EXPECT_EQ(ini.ReadInteger("OPTIONS", "TmeStep", -1), 9);

  // Next week: other settings, then the profile.
  w.ComboBox1->setCurrentIndex(2);
  // Step, span, use flag and aspects all get other values, so the checks after loading can pass
  // only if the profile restores them.
  CenturiesToMoment(w.TMaxMoment, MomentToCenturies(w.TMinMoment) + 5 * OneDay);
  Scans().Items(3).Use = false;
  Scans().Items(3).Aspects = ElementSet{2};
  SomeResults();
  platform_.openAnswers = {QString::fromStdString((folder_ / "week.als").string())};
  w.BitBtn10->click();
  EXPECT_EQ(w.ComboBox1->currentIndex(), 9);
  EXPECT_NEAR(SpanDays(), 90.0, 1e-6);
  EXPECT_TRUE(Scans().Items(3).Use);
  EXPECT_EQ(Scans().Items(3).Aspects, (ElementSet{1, 6}));
  EXPECT_TRUE(ResultsCleared()) << "lines of the old settings go";
  EXPECT_TRUE(platform_.messages.empty());

  // A negative span comes to the 30 minutes the window keeps at least; a step it has not is 12 h.
  std::ofstream(folder_ / "bad.als") << "[OPTIONS]\nTmeStep=12\nTimeSpan=-20\n";
  platform_.openAnswers = {QString::fromStdString((folder_ / "bad.als").string())};
  w.BitBtn10->click();
  EXPECT_EQ(w.ComboBox1->currentText(), "12h");
  // 1/48 of a day is 30 minutes.
  EXPECT_NEAR(SpanDays(), 1.0 / 48.0, 1e-6);
  EXPECT_GE(MomentToCenturies(w.TMaxMoment), MomentToCenturies(w.TMinMoment));

  // A profile that cannot be read is reported and changes nothing; a cancelled dialog neither.
  SomeResults();
  platform_.openAnswers = {QString::fromStdString((folder_ / "gone.als").string())};
  w.BitBtn10->click();
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_FALSE(ResultsCleared());
  // The single queued answers are used up by now, so both file dialogs come back cancelled. The
  // message count therefore stays at 1.
  w.BitBtn10->click();
  w.BitBtn11->click();
  EXPECT_EQ(platform_.messages.size(), 1u);
  EXPECT_FALSE(ResultsCleared());
}

TEST_F(MainWindowCommandsTest, ClosingWithYesSavesTheTechniqueSettings) {
  Scans().Items(4).Use = true;
  Scans().Items(4).ScanOrbTable[0][0] = 2.5;
  platform_.answers = {MessageResult::Yes};
  Window().show();
  Window().close();
  EXPECT_FALSE(Window().isVisible());
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_EQ(platform_.messages[0].text, QString::fromUtf8("Сохранить установки?"));
  EXPECT_EQ(platform_.messages[0].caption, "");
  EXPECT_EQ(platform_.messages[0].buttons, MessageButtons::YesNo);
  // A second list read from the disk shows that the values were written and not merely kept in
  // memory.
  TScanList again;
  ASSERT_TRUE(again.LoadFromFile(Scn().string()));
  EXPECT_TRUE(again.Items(4).Use);
  EXPECT_EQ(again.Items(4).ScanOrbTable[0][0], 2.5);
}

TEST_F(MainWindowCommandsTest, ClosingWithNoLeavesTheTechniquesFileByteForByte) {
  const std::string before = ReadBytes(Scn());
  Scans().Items(4).Use = true;
  platform_.answers = {MessageResult::No};
  Window().show();
  Window().close();
  EXPECT_FALSE(Window().isVisible());
  // Comparing bytes also catches a rewrite that would keep the settings but change the layout of
  // the file.
  EXPECT_EQ(ReadBytes(Scn()), before);
}

TEST_F(MainWindowCommandsTest, AFailedSaveOnClosingIsReportedAndTheWindowStays) {
  const std::string before = ReadBytes(Scn());
  Scans().Items(4).Use = true;
  // Makes the save fail at its "flush" step and lets the other steps pass.
  TSpecIniFile::SetSaveFaultHook([](std::string_view s) { return s != "flush"; });
  // Yes answers the question on closing, Ok the error report that follows.
  platform_.answers = {MessageResult::Yes, MessageResult::Ok};
  Window().show();
  Window().close();
  // The hook is static and would outlive this test, so it is removed before the first assertion
  // that could return early.
  TSpecIniFile::SetSaveFaultHook({});
  EXPECT_TRUE(Window().isVisible());
  ASSERT_EQ(platform_.messages.size(), 2u);
  EXPECT_TRUE(platform_.messages[1].text.contains("not saved"));
  // The failed save must leave the old file whole, not truncated or half written.
  EXPECT_EQ(ReadBytes(Scn()), before);
  // Asked again, the user may leave without saving.
  platform_.answers = {MessageResult::No};
  Window().close();
  EXPECT_FALSE(Window().isVisible());
}

TEST_F(MainWindowCommandsTest, QtsOwnWindowsSpeakRussianAfterTheStart) {
  ASSERT_TRUE(fs::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString() + "/qtbase_ru.qm"))
      << "Debian's qt6-translations-l10n is not installed";
  QtPlatform qt;  // the real windows, as a user meets them

  // "Сохранить установки?" on closing.
  AnswerNextModalAs<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->button(QMessageBox::Yes)->text().toStdString(), "&Да");
    EXPECT_EQ(box->button(QMessageBox::No)->text().toStdString(), "&Нет");
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(qt.ShowMessage(&Window(), QString::fromUtf8("Сохранить установки?"), QString(),
                           MessageButtons::YesNo, MessageIcon::None),
            MessageResult::No);

  // A profile's open dialog.
  AnswerNextModalAs<QFileDialog>([](QFileDialog* d) {
    auto* name = d->findChild<QLabel*>("fileNameLabel");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), "&Имя файла:");
    auto* buttons = d->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().toStdString(), "Отмена");
    d->reject();
  });
  FileDialogRequest request;
  request.folder = QString::fromStdString(folder_.string());
  request.filter = "Techniques Profile (*.als)";
  EXPECT_TRUE(qt.OpenFileName(&Window(), request).isEmpty());

  // The printer setup.
  QPrinter printer;
  QPrintDialog print(&printer, &Window());
  EXPECT_EQ(print.windowTitle().toStdString(), "Печать");
}

TEST_F(MainWindowCommandsTest, MissingOrDamagedTranslationsAreSkippedAndChangeNothing) {
  const QString yes = QString::fromUtf8("&Да");
  ASSERT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes) << "the start loaded them";
  const fs::path damaged = folder_ / "damaged";
  fs::create_directories(damaged);
  std::ofstream(damaged / "qtbase_ru.qm") << "not a catalogue";
  for (const fs::path& folder : {folder_ / "none", damaged}) {
    SCOPED_TRACE(folder.string());
    EXPECT_FALSE(LoadQtTranslations(QString::fromStdString(folder.string())));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes) << "the ones in use stay";
  }
}

}  // namespace
}  // namespace orva
