// "Натал", "TMin" and "TMax" of the main window: the chart data dialog on chart 0 and on the
// scratch chart, chart 0 computed again and used by the next Calculate, the time bounds settled.
#include <filesystem>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "app/start.h"
#include "chartdata/gui/chartdatadialog.h"
#include "chartdata_gui_support.h"
#include "core/chart.h"
#include "core/gui/sexagesimaledits.h"
#include "core/timescale.h"
#include "viewer/gui/mainwindow.h"

namespace orva {
namespace {

using namespace chartgui;

class MainWindowChartDataTest : public ChartDataFixture {
 protected:
  void SetUp() override {
    ChartDataFixture::SetUp();
    // The scene file has to be in the folder before StartOrvaS is given that folder. The base
    // SetUp comes first because it provides `folder_`.
    fs::copy_file(fs::path(ORVA_DATA_DIR) / "OrvaS.scn", folder_ / "OrvaS.scn");
    program_ = StartOrvaS(folder_.string() + "/");
    // A fatal failure in SetUp keeps the test body from running, so Window() never dereferences a
    // null program.
    ASSERT_NE(program_, nullptr);
  }
  void TearDown() override {
    // The program goes before the base fixture clears up what it was running on.
    program_.reset();
    ChartDataFixture::TearDown();
  }
  TForm1& Window() { return *program_->form1; }
  // Starts the calculation and keeps processing until the window reports that it has ended, then
  // copies the rows of the result list as text. A timeout is reported as a failure, but the rows
  // listed so far are still returned.
  std::vector<std::string> Calculate() {
    Window().BitBtn5Click();
    EXPECT_TRUE(SpinUntil([&] { return !Window().Calculating(); }, 120000));
    std::vector<std::string> lines;
    for (int i = 0; i < Window().ListBox1->count(); ++i) lines.push_back(Window().ListBox1->item(i)->text().toStdString());
    return lines;
  }
  std::unique_ptr<OrvaProgram> program_;
};

TEST_F(MainWindowChartDataTest, NatalEditsChartZeroComputesItAgainAndTheNextCalculateUsesIt) {
  const std::vector<std::string> before = Calculate();
  ASSERT_FALSE(before.empty());

  // Cancel changes nothing and keeps the results.
  const MomentRecord start = ChartSlot(0).Moment;
  // Registered before the click: BitBtn4Click opens the dialog and returns only after it has
  // closed.
  AnswerModal<TDATA_DLG>([](TDATA_DLG& d) { d.CancelBtn->click(); });
  Window().BitBtn4Click();
  EXPECT_EQ(ChartSlot(0).Moment, start);
  EXPECT_EQ(Window().ListBox1->count(), static_cast<int>(before.size()));

  AnswerModal<TDATA_DLG>([](TDATA_DLG& d) {
    EXPECT_EQ(d.windowTitle(), "Natal");
    EXPECT_TRUE(d.CheckBox1->isChecked());
    EXPECT_TRUE(d.Panel7->isVisibleTo(&d));
    EXPECT_TRUE(d.SpeedButton1->isVisibleTo(&d));
    EXPECT_FALSE(d.Panel9->isVisibleTo(&d));
    d.NameEdit->setText("Натальная");
    d.YearEdit->SetValue(1961);
    d.MonthEdit->SetValue(4);
    d.DayEdit->SetValue(12);
    d.ComboBox2->setCurrentIndex(1);
    // Packed hours and minutes: 9.07 is 9 h 07 m. The record keeps the same form in DHNatal.
    d.TimeEdit->SetValue(9.07);
    d.OKBtn->click();
  });
  Window().BitBtn4Click();
  const ChartRecord& natal = ChartSlot(0);
  EXPECT_EQ(natal.AstName, "Натальная");
  EXPECT_EQ(natal.Moment.IYear, 1961);
  EXPECT_EQ(natal.Moment.DHNatal, 9.07);
  EXPECT_EQ(Window().ListBox1->count(), 0) << "the results are cleared";
  // Computed again from its moment, with speeds.
  ChartRecord expected = natal;
  // Computes a copy of the slot from the same moment. Equal longitudes show that the slot holds
  // positions for the edited moment and not those from before the dialog.
  ASSERT_TRUE(CalcChartEx(expected, 0, 1, Undefined));
  EXPECT_DOUBLE_EQ(natal.T, MomentToCenturies(natal.Moment));
  EXPECT_EQ(natal.GeoLong, expected.GeoLong);
  EXPECT_FALSE(IsUndefined(natal.DailyMotion[1]));

  const std::vector<std::string> after = Calculate();
  ASSERT_FALSE(after.empty());
  EXPECT_NE(after, before) << "the history is that of the new natal chart";
}

TEST_F(MainWindowChartDataTest, TimeBoundsAreEditedAsTheScratchChartAndSettled) {
  // Times are compared in centuries, with OneDay as the length of a day in that unit. OneDay /
  // 1440 is a minute, OneDay / 48 half an hour, and the tolerance OneDay / 86400 one second.
  TForm1& w = Window();
  // TMax first: after start-up it has zone 0 and no place.
  AnswerModal<TDATA_DLG>([](TDATA_DLG& d) {
    EXPECT_EQ(d.windowTitle(), "TMax");
    EXPECT_EQ(d.NameEdit->text(), "TMax");
    EXPECT_FALSE(d.Panel1->isVisibleTo(&d));
    EXPECT_FALSE(d.SpeedButton1->isVisibleTo(&d));
    EXPECT_EQ(d.GreenEdit->GetValue(), 0.0);
    // Accepted without an edit, so whatever changes in TMin below comes from settling the two
    // bounds.
    d.OKBtn->click();
  });
  // Read before the click, because settling rewrites TMin: zone and place become those of TMax
  // while the instant must stay the same.
  const double tMin = MomentToCenturies(w.TMinMoment);
  w.BitBtn3Click();
  EXPECT_EQ(ChartSlot(5).AstName, "TMax");
  EXPECT_EQ(w.TMinMoment.DGreen, 0.0) << "TMin takes TMax's zone";
  EXPECT_EQ(w.TMinMoment.Place, "");
  EXPECT_NEAR(MomentToCenturies(w.TMinMoment), tMin, OneDay / 86400) << "and keeps its instant";

  // TMin edited to 10 minutes before TMax: TMax goes to TMin + 30 minutes.
  const MomentRecord tmax = w.TMaxMoment;
  AnswerModal<TDATA_DLG>([&](TDATA_DLG& d) {
    EXPECT_EQ(d.windowTitle(), "TMin");
    // Starts from a copy of TMax, so zone and place agree and only the time differs.
    MomentRecord m = tmax;
    CenturiesToMoment(m, MomentToCenturies(tmax) - 10 * OneDay / 1440);
    d.ShowChart(m, "TMin", {});
    d.OKBtn->click();
  });
  w.BitBtn2Click();
  EXPECT_NEAR(MomentToCenturies(w.TMinMoment), MomentToCenturies(tmax) - 10 * OneDay / 1440, OneDay / 86400);
  // Ten minutes is less than the half hour required between the bounds. TMin stays as entered and
  // TMax moves to TMin + 30 minutes, 20 minutes later than it was.
  EXPECT_NEAR(MomentToCenturies(w.TMaxMoment) - MomentToCenturies(w.TMinMoment), OneDay / 48, OneDay / 86400);

  // TMax edited to a day before TMin: the two are exchanged.
  const double newMin = MomentToCenturies(w.TMinMoment);
  AnswerModal<TDATA_DLG>([&](TDATA_DLG& d) {
    MomentRecord m = w.TMinMoment;
    CenturiesToMoment(m, newMin - OneDay);
    d.ShowChart(m, "TMax", {});
    d.OKBtn->click();
  });
  w.BitBtn3Click();
  // The entered time becomes TMin and the old TMin becomes TMax. They are a day apart, so the
  // half-hour minimum does not move either of them.
  EXPECT_NEAR(MomentToCenturies(w.TMinMoment), newMin - OneDay, OneDay / 86400);
  EXPECT_NEAR(MomentToCenturies(w.TMaxMoment), newMin, OneDay / 86400);

  // Cancel leaves both.
  const MomentRecord a = w.TMinMoment, b = w.TMaxMoment;
  AnswerModal<TDATA_DLG>([](TDATA_DLG& d) { d.CancelBtn->click(); });
  w.BitBtn2Click();
  EXPECT_EQ(w.TMinMoment, a);
  EXPECT_EQ(w.TMaxMoment, b);
}

}  // namespace
}  // namespace orva
