// The program started from a temporary program folder: refusal without the techniques file,
// the main window after start-up with and without the link file, Calculate, the details of a
// line, Break during a long run, closing during a run and the enabling of "Print" and
// "Diagram".
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "chartdata/chartdb.h"
#include "app/start.h"
#include "core/chart.h"
#include "core/chartrecord.h"
#include "core/gui/highlatitudedialog.h"
#include "core/gui/platform.h"
#include "core/houses.h"
#include "core/settings.h"
#include "core/swehook.h"
#include "core/timescale.h"
#include "viewer/gui/programstart.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

// Runs the event loop for ms milliseconds.
void Wait(int ms) {
  // Timers and signals queued from a calculation thread are delivered inside this loop, so waiting
  // here also lets the window react. The sleep leaves processor time to that thread, and the wait
  // may run a little past ms.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

// Records the results of the calculations of a window.
struct Finished {
  explicit Finished(TForm1& w) {
    // The lambda keeps the address of this object, so a recorder must stay where it was made for
    // as long as the window can still emit. The argument is true for a run that reached its end
    // and false for one broken off.
    QObject::connect(&w, &TForm1::calculationFinished, [this](bool c) { results.push_back(c); });
  }
  std::vector<bool> results;
};

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ResetSettings();
    folder_ = FreshTestFolder("orva_gui");
    platform_.fontFamilies = {"DejaVu Sans"};
  }
  void TearDown() override {
    program_.reset();
    OperatingBase.reset();
    SetProgramFolder("");
    ResetSettings();
    fs::remove_all(folder_);
  }
  void CopyData(const char* name) {
    fs::copy_file(fs::path(ORVA_DATA_DIR) / name, folder_ / name, fs::copy_options::overwrite_existing);
  }
  void Start() {
    program_ = StartOrvaS(folder_.string() + "/");
  }
  // Runs the event loop until the calculation has finished.
  bool WaitForCalculation(int ms = 120000) {
    QElapsedTimer t;
    t.start();
    while (program_->form1->Calculating() && t.elapsed() < ms) Wait(5);
    return !program_->form1->Calculating();
  }
  // "OrvaInterLink.$$$" of the three records.
  void WriteLinkFile(const std::array<ChartLinkRecord, 3>& records) {
    std::vector<unsigned char> bytes(3 * ChartLinkRecordSize);
    for (std::size_t k = 0; k < records.size(); ++k)
      WriteChartLinkRecord(records[k], std::span<unsigned char, ChartLinkRecordSize>(
                                           bytes.data() + k * ChartLinkRecordSize, ChartLinkRecordSize));
    std::ofstream(folder_ / "OrvaInterLink.$$$", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Lets the 300 ms timer run once.
  void LetTimerRun() { Wait(350); }

  fs::path folder_;
  FakePlatform platform_;
  // Holds a reference to platform_ and so must be declared after it. Members are destroyed in
  // reverse order: program_ first, then this scope, then the fake platform.
  ScopedPlatform scoped_{platform_};
  std::unique_ptr<OrvaProgram> program_;
};

TEST_F(ProgramFolderTest, WithoutTheTechniquesFileTheProgramRefusesToStart) {
  Start();
  EXPECT_EQ(program_, nullptr);
  // A refusal gives exactly one message and a null program, and it leaves no progress window
  // behind.
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_EQ(platform_.messages[0].text, "Can't find the file OrvaS.scn!");
  EXPECT_EQ(platform_.messages[0].caption, "");
  EXPECT_EQ(platform_.messages[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(TT_Progr, nullptr);
}

TEST_F(ProgramFolderTest, WithoutTheLinkFileTheWindowOpensOnTheCurrentMoment) {
  CopyData("OrvaS.scn");
  CopyData("OrvaFont.ttf");
  Start();
  ASSERT_NE(program_, nullptr);
  EXPECT_TRUE(platform_.messages.empty());
  EXPECT_TRUE(platform_.addedFonts.contains(QString::fromStdString((folder_ / "OrvaFont.ttf").string())))
      << "the symbol font is added from the program folder";
  TForm1& w = *program_->form1;
  EXPECT_EQ(w.windowTitle(), "OrvaS");
  // Every control by its designer name, with the caption set at creation.
  struct Caption { const char* name; const char* text; };
  const Caption captions[] = {
      {"BitBtn4", "Натал"},        {"BitBtn12", ""},           {"BitBtn2", "TMin"},
      {"BitBtn3", "TMax"},         {"Label1", "Шаг"},          {"BitBtn1", "Техники"},
      {"BitBtn10", ""},            {"BitBtn11", ""},           {"BitBtn5", "Вычислить"},
      {"BitBtn6", "Установки"},    {"GroupBox4", ""},          {"BitBtn7", "Печать"},
      {"BitBtn8", "Диаграмма"},    {"BitBtn9", "Круги"},       {"GroupBox2", "Список Аспектов"},
      {"GroupBox3", "В Деталях"},  {"GroupBox1", "Диаграмма"}, {"StaticText1", "...."},
  };
  for (const Caption& c : captions) {
    const QWidget* control = w.findChild<QWidget*>(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    // Buttons, labels and group boxes keep their captions under different accessors, hence the
    // casts. A control of another kind would leave the text empty and pass just where an empty
    // caption is expected.
    QString text;
    if (auto* b = qobject_cast<const QPushButton*>(control)) text = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(control)) text = l->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(control)) text = g->title();
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.name;
  }
  for (const char* name : {"ListBox1", "ListBox2", "PaintBox1", "ComboBox1"})
    EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name;
  EXPECT_NE(w.findChild<QTimer*>("Timer1"), nullptr);
  EXPECT_EQ(w.Timer1->interval(), 300);
  QStringList steps;
  for (int i = 0; i < w.ComboBox1->count(); ++i) steps << w.ComboBox1->itemText(i);
  // The order matters beyond the captions: the other tests choose a step by its index here, 0 for
  // 10s, 6 for 1h and 8 for 12h.
  EXPECT_EQ(steps, QStringList({"10s", "30s", "1min", "4min", "10min", "30min", "1h", "6h", "12h",
                                "1d", "3d", "7d"}));
  EXPECT_EQ(w.ComboBox1->currentText(), "12h");
  // The window has not been shown, so isVisible would be false for every control. isVisibleTo
  // tells whether the button would appear together with the window.
  EXPECT_FALSE(w.BitBtn9->isVisibleTo(&w));
  // TMin is the transit chart, the current moment; TMax a year later.
  const double tMin = MomentToCenturies(w.TMinMoment);
  const double now = MomentToCenturies(ChartSlot(0).Moment);
  // Times are in centuries and OneDay is one day in that unit, so the tolerance is five seconds,
  // enough for the clock to move on between the two readings.
  EXPECT_NEAR(tMin, now, 5.0 / 86400 * OneDay);
  EXPECT_EQ(ChartSlot(2).AstName, "Transit");
  EXPECT_NEAR(MomentToCenturies(w.TMaxMoment) - tMin, 365 * OneDay, 1e-9);
  EXPECT_EQ(w.TMaxMoment.DGreen, 0.0);
  // The state of the two buttons is checked after a turn of the 300 ms timer; without lines both
  // must be disabled.
  LetTimerRun();
  EXPECT_FALSE(w.BitBtn7->isEnabled());
  EXPECT_FALSE(w.BitBtn8->isEnabled());
  EXPECT_NE(TT_Progr, nullptr);
  EXPECT_NE(ProgressPicture, nullptr);
}

// The start binds Swiss Ephemeris when its runtime is installed (test.sh installs it): a wanted
// Pluto of 1650 then comes from the library, not from the program's series.
TEST_F(ProgramFolderTest, TheStartBindsTheOutsideLibrary) {
  UnbindExternalEphemeris();
  CopyData("OrvaS.scn");
  Start();
  ASSERT_NE(program_, nullptr);
  ASSERT_TRUE(ExternalEphemerisAvailable()) << "the runtime of Debian's libswe2.0 is not installed";
  auto pluto = [] {
    ChartRecord c;
    c.T = DateToCenturies(1650, 6, 1, 0.0);
    c.Mask.fill(0);
    c.Mask[9] = 1;
    CalcChart(c, 1, Undefined);
    return c.GeoLong[9];
  };
  const double fromLibrary = pluto();
  UpdateSettings([](Settings& s) { s.LibraryMode = 0; });
  EXPECT_GT(std::abs(AngleDifference(fromLibrary, pluto())), 0.1);
  UnbindExternalEphemeris();
}

TEST_F(ProgramFolderTest, TheHighLatitudeQuestionIsAskedOnTheWindowThreadOnly) {
  CopyData("OrvaS.scn");
  Start();
  ASSERT_NE(program_, nullptr);
  EXPECT_EQ(CurrentSettings()->PolarHouseMode, 1) << "the start-up never lets it ask";
  // Asked for all the same, the dialog comes up over the main window.
  bool asked = false;
  // The answer has to be arranged before the call below, which does not return until the dialog is
  // closed. For the same reason the lambda may refer to the local flag.
  AnswerNextModal([&](QWidget* w) {
    auto* d = qobject_cast<TDD_AfterPolar*>(w);
    ASSERT_NE(d, nullptr);
    asked = true;
    d->ListBox1->setCurrentRow(2);  // "SOLAR"
    d->BitBtn1->click();
  });
  ChooseHighLatitudeHouseSystem();
  EXPECT_TRUE(asked);
  // The row in the list is not the number of the house system: row 2 stands for system 7.
  EXPECT_EQ(CurrentSettings()->HouseSystem, 7);
  // A calculation thread cannot open a window: nothing is asked and nothing changes.
  std::thread([] { ChooseHighLatitudeHouseSystem(); }).join();
  // The thread has been joined, so its call is over. The value is still the 7 chosen in the
  // dialog.
  EXPECT_EQ(CurrentSettings()->HouseSystem, 7);
  // Once the windows are gone, the question goes with them.
  program_.reset();
  bool askedAfter = false;
  // Should a dialog come up after all, this closes it, so the test fails on askedAfter instead of
  // hanging in the modal loop.
  QTimer::singleShot(200, [&] {
    if (QWidget* m = QApplication::activeModalWidget()) {
      askedAfter = true;
      m->close();
    }
  });
  ChooseHighLatitudeHouseSystem();
  // When no dialog opens, the call above returns before the 200 ms are over. This wait lets the
  // timer fire while askedAfter still exists.
  Wait(250);
  EXPECT_FALSE(askedAfter);
  EXPECT_EQ(CurrentSettings()->HouseSystem, 7);
}

TEST_F(ProgramFolderTest, TheLinkFileGivesTheStartMoment) {
  CopyData("OrvaS.scn");
  std::array<ChartLinkRecord, 3> records;
  const char* names[] = {"Anna", "Boris", "Transit now"};
  for (int k = 0; k < 3; ++k) {
    ChartLinkRecord r;
    r.Moment.IYear = 2020 + k;
    r.Moment.IMonth = 5;
    r.Moment.IDay = 17;
    r.Moment.DHNatal = 10.3;
    r.Moment.DGreen = 3.0;
    r.Moment.Place = "Moscow";
    r.Moment.DLatitude = 55.45;
    r.Moment.DLongitude = 37.35;
    r.AstName = names[k];
    records[k] = r;
  }
  WriteLinkFile(records);
  Start();
  ASSERT_NE(program_, nullptr);
  // The working set mirrors the three charts of the link file.
  ASSERT_NE(OperatingBase, nullptr);
  ASSERT_EQ(OperatingBase->Count(), 3);
  for (int k = 0; k < 3; ++k) {
    ChartDbRecord r;
    OperatingBase->GetRecord(k, r);
    EXPECT_EQ(r.AstName, names[k]);
    EXPECT_EQ(r.IYear, 2020 + k);
  }
  const TForm1& w = *program_->form1;
  EXPECT_EQ(w.TMinMoment.IYear, 2022);
  EXPECT_EQ(w.TMinMoment.DHNatal, 10.3);
  EXPECT_EQ(w.TMinMoment.DGreen, 3.0);
  EXPECT_EQ(ChartSlot(0).AstName, "Anna");
  EXPECT_NEAR(MomentToCenturies(w.TMaxMoment),
              DateToCenturies(2022, 5, 17, 7.5) + 365 * OneDay, 1e-9);
}

TEST_F(ProgramFolderTest, ALinkRecordNoChartHoldsIsRefusedWithOneMessage) {
  CopyData("OrvaS.scn");
  CopyData("OrvaFont.ttf");
  // Chart 0 at 23 h 75 m and chart 1 beyond the pole are refused; chart 2 is taken.
  std::array<ChartLinkRecord, 3> records;
  for (int k = 0; k < 3; ++k) {
    ChartLinkRecord r;
    r.Moment = {2020, 5, 17, k == 0 ? 23.75 : 10.3, 3.0, "Moscow", k == 1 ? 90.3 : 55.45, 37.35, 0.0};
    r.AstName = "Link " + std::to_string(k + 1);
    records[k] = r;
  }
  WriteLinkFile(records);
  Start();
  ASSERT_NE(program_, nullptr);
  EXPECT_EQ(ChartSlot(0).AstName, "NonName1");
  EXPECT_EQ(ChartSlot(1).AstName, "NonName2");
  EXPECT_EQ(ChartSlot(2).AstName, "Link 3");
  ASSERT_EQ(platform_.messages.size(), 1u);
  const std::string text = platform_.messages[0].text.toStdString();
  EXPECT_NE(text.find("record 1 "), std::string::npos) << text;
  EXPECT_NE(text.find("record 2 "), std::string::npos) << text;
  EXPECT_EQ(text.find("record 3 "), std::string::npos) << text;
}

TEST_F(ProgramFolderTest, CalculateListsLinesInTechniqueOrderAndALineShowsItsEvents) {
  CopyData("OrvaS.scn");
  Start();
  ASSERT_NE(program_, nullptr);
  TForm1& w = *program_->form1;
  // Three months at 12 hours.
  CenturiesToMoment(w.TMaxMoment, MomentToCenturies(w.TMinMoment) + 90 * OneDay);
  // Connected before the click, so that even a very short run is recorded.
  Finished finished(w);
  w.BitBtn5->click();
  // No events have been processed since the click, so the commands must be disabled within the
  // click itself and not by a later timer turn.
  EXPECT_FALSE(w.BitBtn5->isEnabled()) << "commands are disabled while it runs";
  EXPECT_FALSE(w.BitBtn1->isEnabled());
  EXPECT_FALSE(w.ComboBox1->isEnabled());
  ASSERT_TRUE(WaitForCalculation());
  ASSERT_EQ(finished.results.size(), 1u);
  EXPECT_TRUE(finished.results[0]);
  EXPECT_TRUE(w.BitBtn5->isEnabled());
  ASSERT_GT(w.ListBox1->count(), 0);
  // Row i of the list belongs to Lines[i]; the selection further down relies on this.
  ASSERT_EQ(static_cast<std::size_t>(w.ListBox1->count()), w.Lines.size());

  // Technique order: the techniques in use, in list order, each named in its lines' texts.
  std::vector<std::string> used;
  for (int i = 0; i < program_->scans.Count(); ++i)
    if (program_->scans.Items(i).Use) used.push_back(program_->scans.Items(i).Params.Name);
  // This index moves forward only. A technique without lines is passed over, but a row that
  // belongs to an earlier technique finds no match ahead, runs the index to the end and fails the
  // check.
  std::size_t current = 0;
  for (int row = 0; row < w.ListBox1->count(); ++row) {
    const std::string text = w.ListBox1->item(row)->text().toStdString();
    while (current < used.size() && text.find("(p=" + used[current] + ")") == std::string::npos) ++current;
    ASSERT_LT(current, used.size()) << "row " << row << " out of technique order: " << text;
  }
  // End: TMin + (n - 1) steps, n = 180.
  EXPECT_NEAR(MomentToCenturies(w.EndMoment) - MomentToCenturies(w.TMinMoment), 179 * 0.5 * OneDay, 1e-9);

  LetTimerRun();
  EXPECT_TRUE(w.BitBtn7->isEnabled());
  EXPECT_TRUE(w.BitBtn8->isEnabled());

  // A line with events: its events are listed and its curve drawn.
  int row = -1;
  // Takes the first line that has events and is not an ingress; row stays -1 when there is none,
  // which the assertion below reports.
  for (std::size_t i = 0; i < w.Lines.size() && row < 0; ++i)
    if (w.Lines[i]->params.kind != LineKind::lkIngress && !w.Lines[i]->Events().empty()) row = static_cast<int>(i);
  ASSERT_GE(row, 0);
  w.resize(741, 572);
  w.show();
  w.ListBox1->setCurrentRow(row);
  EXPECT_EQ(static_cast<std::size_t>(w.ListBox2->count()), w.Lines[static_cast<std::size_t>(row)]->Events().size());
  const QString first = w.ListBox2->item(0)->text();
  EXPECT_TRUE(first.startsWith("BEGIN ") || first.startsWith("END ") || first.startsWith("CULMINATION "))
      << first.toStdString();
  const QImage picture = w.PaintBox1->grab().toImage();
  int red = 0, blue = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      // Accepts shades near pure red, so the test does not depend on the exact pixel values of the
      // drawing.
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
      if (c.blue() > 200 && c.red() < 60 && c.green() < 60) ++blue;
    }
  EXPECT_GT(red, 10) << "the deviation curve and the axis ticks";
  // The pointer read-out gives a date with its weekday.
  w.PaintBox1MouseMove(w.PaintBox1->width() / 2, 5);
  // The dots are the caption set at creation, so any other text shows that the pointer move was
  // handled.
  EXPECT_NE(w.StaticText1->text(), "....");

  // Selecting nothing clears the details.
  w.ListBox1->setCurrentRow(-1);
  EXPECT_EQ(w.ListBox2->count(), 0);
}

TEST_F(ProgramFolderTest, CalculateFillsTheListAndSelectsNoLine) {
  CopyData("OrvaS.scn");
  Start();
  ASSERT_NE(program_, nullptr);
  TForm1& w = *program_->form1;
  CenturiesToMoment(w.TMaxMoment, MomentToCenturies(w.TMinMoment) + 90 * OneDay);
  w.show();
  w.activateWindow();
  for (int i = 0; i < 100 && !w.isActiveWindow(); ++i) Wait(10);
  ASSERT_TRUE(w.isActiveWindow());
  // Clicked with the mouse, the button has the focus when it is disabled for the run.
  w.BitBtn5->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(w.BitBtn5->hasFocus());
  w.BitBtn5->click();
  ASSERT_TRUE(w.Calculating());
  ASSERT_TRUE(WaitForCalculation());
  // The progress window has gone: the window manager activates the main window again.
  w.activateWindow();
  for (int i = 0; i < 100 && !w.isActiveWindow(); ++i) Wait(10);
  ASSERT_TRUE(w.isActiveWindow());
  Wait(50);
  ASSERT_GT(w.ListBox1->count(), 0);
  EXPECT_TRUE(w.BitBtn5->hasFocus()) << "the button has its focus back";
  EXPECT_EQ(w.ListBox1->currentRow(), -1);
  EXPECT_TRUE(w.ListBox1->selectedItems().isEmpty());
  EXPECT_EQ(w.SelectedLine(), nullptr);
  EXPECT_EQ(w.ListBox2->count(), 0) << "no details unasked";
  // Tabbed into, the list marks its first line as current, and still shows nothing unasked.
  w.ListBox1->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(w.ListBox1->currentRow(), 0);
  EXPECT_EQ(w.SelectedLine(), nullptr);
  EXPECT_EQ(w.ListBox2->count(), 0);
  // A click on the first line, current or not, shows its events.
  const QPoint at = w.ListBox1->visualItemRect(w.ListBox1->item(0)).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, at, w.ListBox1->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.ListBox1->viewport(), &click);
  }
  EXPECT_EQ(w.SelectedLine(), w.Lines[0].get());
  EXPECT_EQ(static_cast<std::size_t>(w.ListBox2->count()), w.Lines[0]->Events().size());
}

TEST_F(ProgramFolderTest, BreakStopsALongRunWithoutFalseEvents) {
  CopyData("OrvaS.scn");
  Start();
  ASSERT_NE(program_, nullptr);
  TForm1& w = *program_->form1;
  // A year at 10 s: millions of samples per technique.
  w.ComboBox1->setCurrentIndex(0);
  Finished finished(w);
  w.BitBtn5->click();
  ASSERT_TRUE(w.Calculating());
  Wait(300);
  // Had the run already ended, the click on Break would prove nothing, so the test stops here in
  // that case.
  ASSERT_TRUE(w.Calculating()) << "a year at 10 s takes longer than that";
  EXPECT_TRUE(TT_Progr->isVisible());
  EXPECT_TRUE(TT_Progr->BitBtn1->isVisible());
  QElapsedTimer t;
  t.start();
  TT_Progr->BitBtn1->click();
  // The 20 s keep a run that ignores Break from blocking the test for long; the check on the
  // elapsed time is the real demand, 5 s.
  ASSERT_TRUE(WaitForCalculation(20000));
  EXPECT_LT(t.elapsed(), 5000) << "the run stops at the next sample";
  ASSERT_EQ(finished.results.size(), 1u);
  EXPECT_FALSE(finished.results[0]);
  // Gives the events still pending after the end of the run time to hide the progress window.
  Wait(50);
  EXPECT_FALSE(TT_Progr->isVisible());
  // The technique broken off gives no lines: whatever is listed was sampled to the end.
  const double T2 = MomentToCenturies(w.EndMoment);
  // Lines of techniques completed before the break may be listed. Each must reach the common end
  // moment and have no event after it; with an empty list this holds trivially.
  for (const auto& line : w.Lines) {
    EXPECT_EQ(line->T2, T2);
    for (const auto& e : line->Events()) EXPECT_LE(e.T, T2);
  }
  EXPECT_TRUE(w.BitBtn5->isEnabled());
  // The list says that the history is incomplete, until the next Calculate.
  EXPECT_EQ(w.GroupBox2->title(), QString::fromUtf8("Список Аспектов (неполный: расчёт прерван)"));
  // A new run after the break is not broken by it.
  CenturiesToMoment(w.TMaxMoment, MomentToCenturies(w.TMinMoment) + 20 * OneDay);
  // Index 8 is 12h, so 20 days give 40 samples and the second run is short.
  w.ComboBox1->setCurrentIndex(8);
  w.BitBtn5->click();
  // The title is restored by the click itself, before the new run has finished.
  EXPECT_EQ(w.GroupBox2->title(), QString::fromUtf8("Список Аспектов"));
  ASSERT_TRUE(WaitForCalculation());
  ASSERT_EQ(finished.results.size(), 2u);
  EXPECT_TRUE(finished.results[1]);
  EXPECT_EQ(w.GroupBox2->title(), QString::fromUtf8("Список Аспектов"));
}

TEST_F(ProgramFolderTest, LinesBeyondTheMemoryBudgetStopTheRunWithAMessage) {
  CopyData("OrvaS.scn");
  CopyData("OrvaFont.ttf");
  Start();
  ASSERT_NE(program_, nullptr);
  TForm1& w = *program_->form1;
  // One mebibyte, set before the click. Together with 3000 days at one hour, 72,000 samples, it
  // makes the lines outgrow the budget during the run.
  w.memoryBudget = 1 << 20;
  CenturiesToMoment(w.TMaxMoment, MomentToCenturies(w.TMinMoment) + 3000 * OneDay);
  w.ComboBox1->setCurrentIndex(6);  // 1h
  Finished finished(w);
  w.BitBtn5->click();
  ASSERT_TRUE(WaitForCalculation());
  ASSERT_EQ(finished.results.size(), 1u);
  // The run did start, so it reports its end, with the same false and the same list title as a run
  // stopped by Break.
  EXPECT_FALSE(finished.results[0]);
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_TRUE(platform_.messages[0].text.contains("too long for the time step"))
      << platform_.messages[0].text.toStdString();
  EXPECT_EQ(w.GroupBox2->title(), QString::fromUtf8("Список Аспектов (неполный: расчёт прерван)"));
  EXPECT_TRUE(w.BitBtn5->isEnabled());
}

TEST_F(ProgramFolderTest, WithNoTechniqueInUseCalculateListsNothing) {
  CopyData("OrvaS.scn");
  Start();
  ASSERT_NE(program_, nullptr);
  // The flags are cleared after the start, in the list the program itself works with.
  for (int i = 0; i < program_->scans.Count(); ++i) program_->scans.Items(i).Use = false;
  TForm1& w = *program_->form1;
  Finished finished(w);
  w.BitBtn5->click();
  ASSERT_TRUE(WaitForCalculation());
  ASSERT_EQ(finished.results.size(), 1u);
  // A run with nothing to do counts as completed, not as broken off.
  EXPECT_TRUE(finished.results[0]);
  EXPECT_EQ(w.ListBox1->count(), 0);
  LetTimerRun();
  // Both buttons stay disabled after a completed run too when it has listed no lines.
  EXPECT_FALSE(w.BitBtn7->isEnabled());
  EXPECT_FALSE(w.BitBtn8->isEnabled());
}

TEST_F(ProgramFolderTest, ASamplingThatCannotBeHeldIsRefusedWithAMessage) {
  CopyData("OrvaS.scn");
  CopyData("OrvaFont.ttf");
  Start();
  ASSERT_NE(program_, nullptr);
  TForm1& w = *program_->form1;
  // Ten thousand years at 10 s.
  CenturiesToMoment(w.TMaxMoment, MomentToCenturies(w.TMinMoment) + 100.0);
  w.ComboBox1->setCurrentIndex(0);
  w.BitBtn5->click();
  // Checked straight after the click without waiting: the refusal comes before any calculation
  // starts, unlike the memory budget, which ends a run already under way.
  EXPECT_FALSE(w.Calculating());
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_TRUE(platform_.messages[0].text.contains("10s")) << platform_.messages[0].text.toStdString();
  EXPECT_EQ(w.ListBox1->count(), 0);
  EXPECT_TRUE(w.BitBtn5->isEnabled());
}

TEST_F(ProgramFolderTest, ClosingTheWindowDuringARunEndsTheProgram) {
  CopyData("OrvaS.scn");
  Start();
  ASSERT_NE(program_, nullptr);
  TForm1& w = *program_->form1;
  w.ComboBox1->setCurrentIndex(0);  // a year at 10 s
  w.show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key before it returns, so the window's visibility can be checked at
  // once.
  QCoreApplication::sendEvent(&w, &escape);
  EXPECT_TRUE(w.isVisible()) << "Escape does not close the main window";
  w.BitBtn5->click();
  Wait(300);
  ASSERT_TRUE(w.Calculating());
  bool timedOut = false;
  // Runs as soon as exec below has started, so the window is closed from inside the event loop, as
  // a user would close it, with the calculation still going.
  QTimer::singleShot(0, &w, [&w] { w.close(); });
  // Ends the loop after 8 s if closing the window does not, so a failure shows as timedOut and not
  // as a test that hangs.
  QTimer::singleShot(8000, [&timedOut] {
    timedOut = true;
    QCoreApplication::exit(1);  // quit() would first ask the windows to close
  });
  QApplication::exec();
  EXPECT_FALSE(timedOut) << "the program goes on without a window";
  EXPECT_FALSE(w.isVisible());
  // By the time the event loop has ended the calculation must have stopped as well, and the
  // progress window must be gone.
  EXPECT_FALSE(w.Calculating());
  EXPECT_FALSE(TT_Progr->isVisible());
}

}  // namespace
}  // namespace orva
