// The chart data dialog: a chart through OK and Cancel, its optional parts and sizes, the zone
// table and hemispheres, the refused dates, the date helpers, now and here, the stop key, the
// notes marker and the external atlas program with its answer channel.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "chartdata/atlas.h"
#include "chartdata/atlasfiles.h"
#include "chartdata/gui/addressdialog.h"
#include "chartdata/gui/chartdatadialog.h"
#include "chartdata/gui/homelocationdialog.h"
#include "chartdata/gui/notesdialog.h"
#include "chartdata/gui/towndialog.h"
#include "chartdata/gui/vuranswer.h"
#include "chartdata/vurlink.h"
#include "chartdata_gui_support.h"
#include "core/conv.h"
#include "core/gui/sexagesimaledits.h"
#include "core/timescale.h"

namespace orva {
namespace {

using namespace chartgui;

// Every byte of a chart that the dialog could change.
std::string ChartBytes(const ChartRecord& c) {
  // Fields are appended one at a time because the memory of the struct itself would include
  // pointers inside the strings and undefined padding, which can differ between equal charts.
  std::string b;
  auto raw = [&b](const void* p, std::size_t n) { b.append(static_cast<const char*>(p), n); };
  // The length in front keeps neighbouring texts apart: "ab" and "c" give 2:ab1:c, while "a" and
  // "bc" give 1:a2:bc.
  auto text = [&b](const std::string& s) { b += std::to_string(s.size()) + ":" + s; };
  raw(&c.T, sizeof c.T);
  const MomentRecord& m = c.Moment;
  for (const double* d : {&m.DHNatal, &m.DGreen, &m.DLatitude, &m.DLongitude, &m.DHeight}) raw(d, sizeof *d);
  for (const std::int32_t* i : {&m.IYear, &m.IMonth, &m.IDay}) raw(i, sizeof *i);
  text(m.Place);
  text(c.AstName);
  text(c.Address.FirstLine);
  text(c.Address.MoreLines);
  raw(c.Mask.data(), sizeof c.Mask);
  raw(&c.Sex, sizeof c.Sex);
  raw(&c.Relation, sizeof c.Relation);
  raw(c.GeoLong.data(), sizeof c.GeoLong);
  return b;
}

class ChartDataDialogTest : public ChartDataFixture {};

TEST_F(ChartDataDialogTest, OkWritesTheChartBackAsItWasShownAndCancelLeavesItByteForByte) {
  // With 24-hour entry the time edit shows 15.3012 as it is stored, without an am or pm part.
  UpdateSettings([](Settings& s) { s.Det_0_12_or_0_24 = 1; });
  ChartSlot(0) = SampleChart();
  const std::string before = ChartBytes(ChartSlot(0));
  CreateOperatingBase();

  // Cancel after changing every kind of field, the address copy included.
  AnswerModal<TDATA_DLG>([](TDATA_DLG& d) {
    d.NameEdit->setText("Другое имя");
    d.YearEdit->SetValue(2001);
    d.LatEdit->SetValue(10.1);
    d.RadioS->setChecked(true);
    d.Address.FirstLine = "другой адрес";
    // The address was changed on the dialog's own copy, so the cancel has to discard that as well
    // as the edits.
    d.CancelBtn->click();
  });
  // Charts are numbered from 1 here and slots from 0, so chart 1 is ChartSlot(0).
  EXPECT_FALSE(EditChartData(1, QFont(), "Natal", true, true, true, false));
  EXPECT_EQ(ChartBytes(ChartSlot(0)), before);

  // OK without a change: the chart as it was, with the fields shown as stored.
  bool shown = false;
  AnswerModal<TDATA_DLG>([&](TDATA_DLG& d) {
    shown = true;
    EXPECT_EQ(d.windowTitle(), "Natal");
    EXPECT_EQ(d.NameEdit->text().toStdString(), "Анна Петрова");
    EXPECT_EQ(d.YearEdit->GetValue(), 1975);
    EXPECT_EQ(d.ComboBox3->currentText().toStdString(), "Нояб");
    // Times and degrees are written as digits and not as fractions: 15.3012 is 15 h 30 m 12 s.
    EXPECT_EQ(d.TimeEdit->GetValue(), 15.3012);
    EXPECT_TRUE(d.RadioButton1->isChecked());
    EXPECT_EQ(d.ComboBox1->currentText().toStdString(), "Зимнее Московское");
    EXPECT_TRUE(d.RadioN->isChecked());
    EXPECT_TRUE(d.RadioE->isChecked());
    EXPECT_EQ(d.PlaceEdit->text().toStdString(), "Казань");
    d.OKBtn->click();
  });
  EXPECT_TRUE(EditChartData(1, QFont(), "Natal", true, true, true, false));
  EXPECT_TRUE(shown);
  EXPECT_EQ(ChartBytes(ChartSlot(0)), before);

  // Changed fields go back with their signs; the working set follows the chart.
  AnswerModal<TDATA_DLG>([](TDATA_DLG& d) {
    d.NameEdit->setText("Ирина");
    d.DayEdit->SetValue(30);
    // The edits hold sizes without a sign and the radio buttons give the direction: 5.3 with
    // RadioButton2 is stored as -5.3, and 70.15 with RadioW as -70.15.
    d.GreenEdit->SetValue(5.3);
    d.RadioButton2->setChecked(true);
    d.LongEdit->SetValue(70.15);
    d.RadioW->setChecked(true);
    d.OKBtn->click();
  });
  ASSERT_TRUE(EditChartData(1, QFont(), "Natal", true, true, true, false));
  const ChartRecord& c = ChartSlot(0);
  EXPECT_EQ(c.AstName, "Ирина");
  EXPECT_EQ(c.Moment.IDay, 30);
  EXPECT_EQ(c.Moment.DGreen, -5.3);
  EXPECT_EQ(c.Moment.DLongitude, -70.15);
  EXPECT_EQ(c.Moment.DLatitude, 55.4722);
  EXPECT_EQ(c.Moment.DHeight, 120.0) << "the height is not the dialog's";
  EXPECT_EQ(c.GeoLong[3], 12.5) << "the computed tables are left to the caller";
  ChartDbRecord working;
  // The working set holds a copy of its own, so it is read separately to see that OK has updated
  // it.
  OperatingBase->GetRecord(0, working);
  EXPECT_EQ(working.AstName, "Ирина");
  EXPECT_EQ(working.DGreen, -5.3);
}

TEST_F(ChartDataDialogTest, TwelveHourEntryConvertsByTheFormChosenAtOk) {
  struct Case {
    bool switchTo24;
    double stored;
    int entryAfter;
  };
  // 15.30 is shown as 3.30 pm. Left in 12-hour form, it goes back as 15.30. After a switch to 24
  // hours the 3.30 in the edit counts as it stands and the pm no longer does, so 3.30 is stored.
  for (const Case& k : {Case{false, 15.30, 0}, Case{true, 3.30, 1}}) {
    // Set again in each round, because OK saves the chosen entry form in the settings.
    UpdateSettings([](Settings& s) { s.Det_0_12_or_0_24 = 0; });
    ChartSlot(0) = SampleChart();
    ChartSlot(0).Moment.DHNatal = 15.30;
    AnswerModal<TDATA_DLG>([&](TDATA_DLG& d) {
      EXPECT_EQ(d.ComboBox2->currentText(), "0..12");
      EXPECT_DOUBLE_EQ(d.TimeEdit->GetValue(), 3.30);
      EXPECT_TRUE(d.RadioButton_pm->isChecked());
      if (k.switchTo24) d.ComboBox2->setCurrentIndex(1);
      d.OKBtn->click();
    });
    ASSERT_TRUE(EditChartData(1, QFont(), "Natal", false, false, false, false));
    EXPECT_DOUBLE_EQ(ChartSlot(0).Moment.DHNatal, k.stored) << k.switchTo24;
    EXPECT_EQ(CurrentSettings()->Det_0_12_or_0_24, k.entryAfter);
  }
}

TEST_F(ChartDataDialogTest, ValuesTheEditsWouldNotTakeAsTypedComeBackUntouchedInBothEntryForms) {
  // What a link file or a chart file may hold: minutes of 75, the pole, the date line, seconds of
  // 60; and 24 h, shown and kept as 0 h of the next day, the same moment.
  struct Case {
    double time, zone, lat, lon;
    std::int32_t year, month, day;
    double storedTime;
  };
  // Digits past their usual range carry over: 10.75 is 75 minutes past 10, 12.3060 is 30 minutes
  // and 60 seconds past 12, and -89.5960 is the pole itself. Both 24.0 and 23.5960 on 31 December
  // 1990 mean 0 h on 1 January 1991, so those two rows expect another date.
  const Case cases[] = {
      {10.75, 10.75, 90.0, -180.0, 1990, 12, 31, 10.75},
      {12.3060, -3.3, -89.5960, 179.5960, 1990, 12, 31, 12.3060},
      {24.0, 3.0, 55.45, 37.35, 1991, 1, 1, 0.0},
      {23.5960, 3.0, 55.45, 37.35, 1991, 1, 1, 0.0},
  };
  for (int form : {0, 1}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(k.time) + (form == 0 ? " in 12-hour entry" : " in 24-hour entry"));
      UpdateSettings([form](Settings& s) { s.Det_0_12_or_0_24 = static_cast<std::uint8_t>(form); });
      ChartSlot(0) = SampleChart();
      MomentRecord& m = ChartSlot(0).Moment;
      m.IYear = 1990;
      m.IMonth = 12;
      m.IDay = 31;
      m.DHNatal = k.time;
      m.DGreen = k.zone;
      m.DLatitude = k.lat;
      m.DLongitude = k.lon;
      // Copied after the inputs are set, so that only the date and the time can differ from what
      // went in.
      MomentRecord expected = m;
      expected.IYear = k.year;
      expected.IMonth = k.month;
      expected.IDay = k.day;
      expected.DHNatal = k.storedTime;
      AnswerModal<TDATA_DLG>([](TDATA_DLG& d) {
        // Passing through every field changes nothing either.
        for (THEditMask* e : {d.TimeEdit, d.GreenEdit, d.LatEdit, d.LongEdit}) e->WMKillFocus();
        d.NameEdit->setText("Другое имя");
        d.OKBtn->click();
      });
      ASSERT_TRUE(EditChartData(1, QFont(), "Natal", false, false, false, false)) << Messages();
      EXPECT_EQ(ChartSlot(0).Moment, expected);
      // Stored and original fields may differ, but the moment may not: 1e-12 of a century is about
      // 3 milliseconds.
      EXPECT_NEAR(MomentToCenturies(ChartSlot(0).Moment), MomentToCenturies(m), 1e-12);
      EXPECT_EQ(ChartSlot(0).AstName, "Другое имя");
    }
  }
  // Covers all eight rounds together, four cases in two entry forms.
  EXPECT_TRUE(platform_.messages.empty()) << Messages();
  EXPECT_TRUE(platform_.beeps.empty());

  // Edited, a field is checked as typed: 90 degrees is past the latitude edit's limit.
  ChartSlot(0).Moment.DLatitude = 90.0;
  AnswerModal<TDATA_DLG>([](TDATA_DLG& d) {
    EXPECT_EQ(d.LatEdit->text(), QString::fromUtf8("90  ° 00 '  00 \" "));
    // One second past the pole. As the text has now been edited, the value is checked on OK, where
    // the same field loaded from a chart went through.
    d.LatEdit->setText(QString::fromUtf8("90  ° 00 '  01 \""));
    d.OKBtn->click();
    EXPECT_TRUE(d.isVisible());
    // The refused OK leaves the dialog open, so it has to be closed here for EditChartData to
    // return.
    d.CancelBtn->click();
  });
  EXPECT_FALSE(EditChartData(1, QFont(), "Natal", false, false, false, false));
  EXPECT_NE(Messages().find("«Широта»"), std::string::npos) << Messages();
}

TEST_F(ChartDataDialogTest, CaptionOptionalPartsAndHeights) {
  struct Case {
    const char* caption;
    bool showDb, allowWrite, showAddress, person;
    int scale;
    const char* title;
    int height;
  };
  // Blanks in a caption become underscores and an empty caption becomes "Data". The height depends
  // on whether the database part is shown and on the scale, 514 or 320 at 100 percent, and 621 or
  // 387 at 120.
  const Case cases[] = {
      {"Natal", true, true, true, false, 100, "Natal", 514},
      {"TMin", false, false, false, false, 100, "TMin", 320},
      {"two words", true, false, false, true, 100, "two_words", 514},
      {"", true, true, false, false, 120, "Data", 621},
      {"", false, true, false, false, 120, "Data", 387},
  };
  for (const Case& k : cases) {
    UpdateSettings([&](Settings& s) { s.ScalePercent = static_cast<std::uint8_t>(k.scale); });
    TDATA_DLG d;
    d.Prepare(SampleChart(), QFont(), k.caption, k.showDb, k.allowWrite, k.showAddress, k.person);
    SCOPED_TRACE(k.title);
    EXPECT_EQ(d.windowTitle(), k.title);
    EXPECT_EQ(d.height(), k.height);
    EXPECT_EQ(d.CheckBox1->isChecked(), k.showDb);
    EXPECT_EQ(d.CheckBox1->isEnabled(), k.showDb);
    // The dialog is never shown in this test, so isVisible() would be false for every part.
    // isVisibleTo tells whether a part would appear with the dialog.
    EXPECT_EQ(d.Panel1->isVisibleTo(&d), k.showDb);
    // Needs both flags: permission to write has no effect while the database part is hidden.
    EXPECT_EQ(d.Panel7->isVisibleTo(&d), k.showDb && k.allowWrite);
    EXPECT_EQ(d.SpeedButton1->isVisibleTo(&d), k.showAddress);
    EXPECT_EQ(d.Panel9->isVisibleTo(&d), k.person);
  }
}

TEST_F(ChartDataDialogTest, WithoutPersonFieldsOkLeavesSexAndRelation) {
  ChartSlot(5) = SampleChart();
  ChartSlot(5).Sex = 1;
  ChartSlot(5).Relation = 3;
  AnswerModal<TDATA_DLG>([](TDATA_DLG& d) { d.OKBtn->click(); });
  // Chart 6 is ChartSlot(5). The last argument is false, so the dialog has no person fields and
  // must not put empty choices over the stored 1 and 3.
  ASSERT_TRUE(EditChartData(6, QFont(), "TMax", false, false, false, false));
  EXPECT_EQ(ChartSlot(5).Sex, 1);
  EXPECT_EQ(ChartSlot(5).Relation, 3);
  // With them: what is chosen, and nothing chosen as 255 and -1.
  ChartSlot(5).Relation = -7;
  AnswerModal<TDATA_DLG>([](TDATA_DLG& d) {
    EXPECT_EQ(d.ComboBox4->currentText(), "Male");
    // A relation outside the list selects nothing. OK then stores -1, so with the person fields
    // shown a value such as -7 is not kept.
    EXPECT_EQ(d.ComboBox5->currentIndex(), -1);
    d.ComboBox4->setCurrentIndex(-1);
    d.OKBtn->click();
  });
  ASSERT_TRUE(EditChartData(6, QFont(), "TMax", false, false, false, true));
  EXPECT_EQ(ChartSlot(5).Sex, 255);
  EXPECT_EQ(ChartSlot(5).Relation, -1);
}

TEST_F(ChartDataDialogTest, ZoneRowAndHemispheresShown) {
  struct Case {
    double zone, lat, lon;
    int row;
    bool east, north, longEast;
  };
  // Row 0 is the user's own and stands for a zone without a row in the table. A zone of zero
  // counts as east, while zero latitude and longitude fall to the south and west.
  const Case cases[] = {
      {-5.0, 40.43, -73.59, 15, false, true, false},  // "EST", never "CDT or CWT"
      {3.30, -33.52, 151.13, 0, true, false, true},   // no row of that value
      {5.45, 27.42, 85.19, 0, true, true, true},
      {0.0, 0.0, 0.0, 8, true, false, false},         // zero latitude "S", zero longitude "W"
  };
  // One dialog serves all the cases, so ShowChart has to set each choice anew and not lean on what
  // the chart before it left.
  TDATA_DLG d;
  for (const Case& k : cases) {
    MomentRecord m = SampleChart().Moment;
    m.DGreen = k.zone;
    m.DLatitude = k.lat;
    m.DLongitude = k.lon;
    d.ShowChart(m, "x", {});
    SCOPED_TRACE(k.zone);
    EXPECT_EQ(d.ComboBox1->currentIndex(), k.row);
    EXPECT_EQ(d.RadioButton1->isChecked(), k.east);
    EXPECT_EQ(d.RadioN->isChecked(), k.north);
    EXPECT_EQ(d.RadioE->isChecked(), k.longEast);
    EXPECT_EQ(d.GreenEdit->GetValue(), std::fabs(k.zone));
  }
  // A row of the table gives its zone; the user's row changes nothing.
  d.ComboBox1->setCurrentIndex(13);
  // Changing the index from code does not count as a user's choice in Qt, so the handler is called
  // directly.
  d.ComboBox1Click();
  EXPECT_EQ(d.GreenEdit->GetValue(), 3.3);
  // Row 13 stands for -3.30: the edit gets 3.3 and the sign goes to the radio button.
  EXPECT_TRUE(d.RadioButton2->isChecked());
  d.ComboBox1->setCurrentIndex(0);
  d.ComboBox1Click();
  EXPECT_EQ(d.GreenEdit->GetValue(), 3.3);
  // And the zone edits find their row.
  d.GreenEdit->SetValue(2.0);
  d.RadioButton1->setChecked(true);
  d.SelectZoneItem();
  EXPECT_EQ(d.ComboBox1->currentIndex(), 10);
}

TEST_F(ChartDataDialogTest, OkRefusesAnImpossibleDateOrAnUncheckedEntryNamingTheField) {
  struct Case {
    int year, month, day;
    const char* time;  // typed into the time edit, or null
    const char* field;
  };
  // April has 30 days, 1900 is no Gregorian leap year as it does not divide by 400, and there is
  // no year 0. In the last row the date is good and only the hour, 25, is wrong, so the message
  // must name the time.
  const Case refused[] = {
      {1990, 4, 31, nullptr, "«День»"},
      {1900, 2, 29, nullptr, "«День»"},
      {0, 6, 1, nullptr, "«Год»"},
      {1990, 4, 30, "25  h 00 m  00 s", "«Время»"},
  };
  for (const Case& k : refused) {
    platform_.messages.clear();
    TDATA_DLG d;
    d.Prepare(SampleChart(), QFont(), "Natal", false, false, false, false);
    d.show();
    d.YearEdit->SetValue(k.year);
    d.MonthEdit->SetValue(k.month);
    d.DayEdit->SetValue(k.day);
    if (k.time != nullptr) d.TimeEdit->setText(k.time);
    d.OKBtnClick();
    SCOPED_TRACE(k.field);
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
    EXPECT_NE(d.result(), QDialog::Accepted);
    // Exactly one message, even if other fields could be questioned too.
    ASSERT_EQ(platform_.messages.size(), 1u);
    EXPECT_NE(platform_.messages[0].text.toStdString().find(k.field), std::string::npos)
        << platform_.messages[0].text.toStdString();
    d.reject();
  }
  // A date that exists in the calendar of its time goes through: 29 February 1500 is Julian.
  TDATA_DLG d;
  d.Prepare(SampleChart(), QFont(), "Natal", false, false, false, false);
  d.show();
  // The last refused case has left its message behind, so the list is emptied before an empty one
  // is expected.
  platform_.messages.clear();
  d.YearEdit->SetValue(1500);
  d.MonthEdit->SetValue(2);
  d.DayEdit->SetValue(29);
  d.OKBtnClick();
  EXPECT_TRUE(platform_.messages.empty());
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(ChartDataDialogTest, MonthListCalendarAndYearButtonsFollowTheDateEdits) {
  TDATA_DLG d;
  d.Prepare(SampleChart(), QFont(), "Natal", false, false, false, false);
  d.show();
  // List rows count from 0 and months from 1, so row 2 is March.
  d.ComboBox3->setCurrentIndex(2);
  d.ComboBox3Click();
  EXPECT_EQ(d.MonthEdit->GetValue(), 3);
  // Changing the text is enough to move the list and the calendar. The calendar takes the year
  // 1975 and the day 23 from the other edits.
  d.MonthEdit->setText("7");
  EXPECT_EQ(d.ComboBox3->currentIndex(), 6);
  EXPECT_EQ(d.Calendar1->selectedDate(), QDate(1975, 7, 23));
  EXPECT_TRUE(d.CalendarFlag);
  // A day picked in the calendar goes to the day edit.
  d.Calendar1->setSelectedDate(QDate(1975, 7, 9));
  EXPECT_EQ(d.DayEdit->text(), "9");
  // An impossible day leaves the calendar on the 1st and stops it copying.
  d.DayEdit->setText("31");
  d.MonthEdit->setText("6");
  EXPECT_EQ(d.Calendar1->selectedDate(), QDate(1975, 6, 1));
  EXPECT_FALSE(d.CalendarFlag);
  // No calendar for years before the common era.
  d.YearEdit->setText("-44");
  EXPECT_FALSE(d.Calendar1->isVisible());
  d.YearEdit->SetValue(3498);
  // The first click goes from 3498 to 3499 and the second is ignored. The lower end works alike,
  // from -2498 to -2499.
  d.SpinButton1UpClick();
  d.SpinButton1UpClick();
  EXPECT_EQ(d.YearEdit->GetValue(), 3499) << "the bound itself is not reached";
  d.YearEdit->SetValue(-2498);
  d.SpinButton1DownClick();
  d.SpinButton1DownClick();
  EXPECT_EQ(d.YearEdit->GetValue(), -2499);
}

TEST_F(ChartDataDialogTest, NowAndHereTakeTheClockAndTheHomeLocation) {
  UpdateSettings([](Settings& s) { s.Det_0_12_or_0_24 = 1; });
  // In this order: zone, latitude, longitude and place. The negative values must come out as
  // positive edits with the S, W and RadioButton2 choices.
  HomeLocation() = {-4.0, -23.33, -46.38, "São Paulo"};
  TDATA_DLG d;
  d.Prepare(SampleChart(), QFont(), "Natal", false, false, false, false);
  const QDate today = QDate::currentDate();

  d.NowOnly1Click();
  EXPECT_EQ(d.NameEdit->text().toStdString(), "C\xD0\xB5\xD0\xB9\xD1\x87\xD0\xB0\xD1\x81...");  // Latin C
  EXPECT_EQ(d.YearEdit->GetValue(), today.year());
  EXPECT_EQ(d.DayEdit->GetValue(), today.day());
  EXPECT_EQ(d.PlaceEdit->text().toStdString(), "Казань") << "the place stays";

  d.HereOnly1Click();
  EXPECT_EQ(d.PlaceEdit->text().toStdString(), "São Paulo");
  EXPECT_EQ(d.LatEdit->GetValue(), 23.33);
  EXPECT_TRUE(d.RadioS->isChecked());
  EXPECT_TRUE(d.RadioW->isChecked());
  // The chart has zone +3 and the home -4, so a zone taken over by mistake would have changed the
  // button.
  EXPECT_TRUE(d.RadioButton1->isChecked()) << "the zone is not taken";

  d.HereandNow1Click();
  EXPECT_EQ(d.NameEdit->text().toStdString(), "Здесь и сейчас...");
  // Now the zone is taken as well, because the clock time belongs to the home location.
  EXPECT_EQ(d.GreenEdit->GetValue(), 4.0);
  EXPECT_TRUE(d.RadioButton2->isChecked());
  EXPECT_EQ(d.ComboBox1->currentIndex(), 14);  // -4: "EDT or EWT"
}

TEST_F(ChartDataDialogTest, TheStopKeyIsSeenInEveryControlAndStillTyped) {
  TDATA_DLG d;
  d.Prepare(SampleChart(), QFont(), "Natal", false, false, false, false);
  d.show();
  d.NameEdit->clear();
  auto type = [](QWidget* w, const QString& text) {
    // The key code is 0, so the stop key can be recognised only by the text it carries.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
  };
  type(d.NameEdit, "a");
  EXPECT_EQ(StopKeyFlag.load(), 0);
  type(d.NameEdit, QString::fromUtf8("ч"));
  EXPECT_EQ(StopKeyFlag.load(), 1);
  // Raising the flag does not swallow the letter, otherwise it could not be typed in a name.
  EXPECT_EQ(d.NameEdit->text().toStdString(), "aч");
}

TEST_F(ChartDataDialogTest, NotesMarkerFollowsNameAndDate) {
  TDATA_DLG d;
  ChartRecord c = SampleChart("Тест");
  c.Moment.IYear = 1990;
  c.Moment.IMonth = 3;
  c.Moment.IDay = 5;
  d.Prepare(c, QFont(), "Natal", false, false, false, false);
  // The name, "@", then year, month and day without leading zeros. A chart whose name or date
  // changes therefore points to another notes file.
  EXPECT_EQ(d.NotesFile(), (folder_ / "Тест@1990_3_5.NTS").string());
  WriteFile(folder_ / "Тест@1990_3_5.NTS", "заметка\n");
  // The marker follows the file only when the timer handler runs, so it is called after each
  // change.
  d.Timer1Timer();
  EXPECT_TRUE(d.Shape1->isVisibleTo(&d));
  d.NameEdit->setText("Тест2");
  d.Timer1Timer();
  EXPECT_FALSE(d.Shape1->isVisibleTo(&d));
}

// ---- the town atlas, the home location, the address and the notes

class PlaceDialogsTest : public ChartDataFixture {
 protected:
  void SetUp() override {
    ChartDataFixture::SetUp();
    // The atlas remembers the last town between dialogs. Resetting it makes the tests independent
    // of the order in which they run.
    ResetAtlasSelection();
    // The dialog looks for the atlas in the program folder, so links there lead to the real data
    // without copying it.
    for (const char* name : {AtlasTownsFileName, AtlasIndexFileName, AtlasMapFileName})
      fs::create_symlink(fs::path(ORVA_DATA_DIR) / name, folder_ / name);
  }
  void TearDown() override {
    ResetAtlasSelection();
    // The base fixture goes last, as it removes the folder.
    ChartDataFixture::TearDown();
  }
};

TEST_F(PlaceDialogsTest, TheAtlasGivesPlaceCoordinatesAndTheZoneOfTheChartsDate) {
  struct Case {
    int year, month;
    double zone;
    int row;
  };
  // Moscow kept standard time in 1975 and summer time in 1990.
  for (const Case& k : {Case{1975, 11, 3.0, 11}, Case{1990, 7, 4.0, 12}}) {
    TDATA_DLG d;
    ChartRecord c = SampleChart();
    c.Moment.IYear = k.year;
    c.Moment.IMonth = k.month;
    // A zone that fits neither case, so that the expected one must have come from the atlas.
    c.Moment.DGreen = -7.0;
    d.Prepare(c, QFont(), "Natal", true, true, true, false);
    d.show();
    EXPECT_TRUE(d.BitBtn5->isEnabled());
    AnswerModal<TDD_Towns>([](TDD_Towns& atlas) {
      // A click on the town that is already selected must still count as choosing it.
      atlas.ListBox1Click();  // the remembered Moscow, clicked
      atlas.BitBtn2->click();
    });
    d.ButtonChooseTownClick();
    SCOPED_TRACE(k.year);
    EXPECT_EQ(d.PlaceEdit->text().toStdString(), "Moscow");
    // Within 0.01, which is one minute of arc in this notation.
    EXPECT_NEAR(d.LatEdit->GetValue(), 55.45, 0.01);
    EXPECT_TRUE(d.RadioN->isChecked());
    EXPECT_NEAR(d.LongEdit->GetValue(), 37.37, 0.01);
    EXPECT_TRUE(d.RadioE->isChecked());
    EXPECT_EQ(d.GreenEdit->GetValue(), k.zone);
    EXPECT_TRUE(d.RadioButton1->isChecked());
    EXPECT_EQ(d.ComboBox1->currentIndex(), k.row);
  }
  // Cancel in the atlas changes nothing.
  TDATA_DLG d;
  d.Prepare(SampleChart(), QFont(), "Natal", true, true, true, false);
  d.show();
  AnswerModal<TDD_Towns>([](TDD_Towns& atlas) { atlas.BitBtn4->click(); });
  d.ButtonChooseTownClick();
  EXPECT_EQ(d.PlaceEdit->text().toStdString(), "Казань");
}

TEST_F(PlaceDialogsTest, HomeAddressAndNotesAreEditedFromTheDialog) {
  TDATA_DLG d;
  d.Prepare(SampleChart("Тест"), QFont(), "Natal", true, true, true, false);
  d.show();
  AnswerModal<TD_Computer_Location>([](TD_Computer_Location& home) {
    home.PlaceEdit->setText("Дом");
    home.BitBtn1->click();
  });
  d.BitBtn10Click();
  EXPECT_EQ(HomeLocation().Place, "Дом");
  // Takes the place just saved, which shows that the home dialog wrote to the location shared by
  // the program and not to a copy of its own.
  d.HereOnly1Click();
  EXPECT_EQ(d.PlaceEdit->text().toStdString(), "Дом");

  AnswerModal<TD_DataMemo>([](TD_DataMemo& address) {
    EXPECT_EQ(address.Edit1->text().toStdString(), "ул. Баумана, 1");
    address.Edit1->setText("пр. Мира, 5");
    address.BitBtn1->click();
  });
  d.SpeedButton1Click();
  EXPECT_EQ(d.Address.FirstLine, "пр. Мира, 5");

  d.Timer1Timer();
  // No notes have been saved for this chart yet, so the marker appearing below comes from the file
  // the notes dialog writes.
  EXPECT_FALSE(d.Shape1->isVisibleTo(&d));
  AnswerModal<TDD_Data2>([](TDD_Data2& notes) {
    notes.Memo1->setPlainText("Первая заметка");
    notes.BitBtn1->click();
  });
  d.BitBtn7Click();
  EXPECT_TRUE(fs::exists(d.NotesFile()));
  d.Timer1Timer();
  EXPECT_TRUE(d.Shape1->isVisibleTo(&d));
}

// ---- the external atlas program

std::string AnswerBytes(const std::string& place, double zone, double lat, double lon) {
  // Starts with zeros, so whatever the place does not fill stays zero. The three numbers take 8
  // bytes each from offsets 101, 109 and 117, the last ending at 125.
  std::string b(VurLinkRecordSize, '\0');
  auto* p = reinterpret_cast<unsigned char*>(b.data());
  WriteShortString(p, VurPlaceMaxLength, place);
  WriteDoubleLE(p + 101, zone);
  WriteDoubleLE(p + 109, lat);
  WriteDoubleLE(p + 117, lon);
  return b;
}

class ExternalAtlasTest : public ChartDataFixture {
 protected:
  // A stand-in "Vur.exe": it keeps its arguments, answers with answer.bin and announces it.
  void InstallProgram(bool executable = true) {
    // The order matters: the answer file is complete before 1000 announces it, so the dialog never
    // reads half a file. The backslashes reach the shell, where they keep "$$" in the file name
    // from turning into a process number.
    InstallScript("printf '%s\\n' \"$@\" > \"$here/args.txt\"\n"
                  "cp \"$here/answer.bin\" \"$here/VUR_Link.\\$\\$\\$\"\n"
                  "echo 1000 > \"$ORVA_VUR_ANSWER\"\n",
                  executable);
  }
  // A "Vur.exe" of these lines, with $here its folder.
  void InstallScript(const std::string& lines, bool executable = true) {
    // Each call replaces the program, so a test can give it different lines in every round.
    const fs::path program = folder_ / VurProgramName;
    WriteFile(program, "#!/bin/sh\nhere=$(dirname \"$0\")\n" + lines);
    ::chmod(program.c_str(), executable ? 0755 : 0644);
  }
};

// Message boxes that, as real ones do, run an event loop of their own while they are shown; the
// depth of boxes shown inside one another is kept (a box nested deeper than 3 returns at once).
class BoxLoopPlatform : public FakePlatform {
 public:
  MessageResult ShowMessage(QWidget* parent, const QString& text, const QString& caption, MessageButtons buttons,
                            MessageIcon icon) override {
    // The message is recorded before the loop starts, so a test waiting for it sees it while the
    // box is still open.
    const MessageResult r = FakePlatform::ShowMessage(parent, text, caption, buttons, icon);
    ++depth;
    deepest = std::max(deepest, depth);
    // Events handled in this loop may call ShowMessage again. Without the limit, a message that
    // kept causing another would nest without end.
    if (depth <= 3) Spin(150);
    --depth;
    return r;
  }
  int depth = 0;
  int deepest = 0;
};

TEST_F(ExternalAtlasTest, TheProgramGetsDateCaptionAndDegreesAndItsAnswerFillsThePlace) {
  InstallProgram();
  WriteFile(folder_ / "answer.bin", AnswerBytes("Самара", 4.0, 53.12, 50.06));
  TDATA_DLG d;
  ChartRecord c = SampleChart();
  c.Moment.IYear = 1990;
  c.Moment.IMonth = 3;
  c.Moment.IDay = 5;
  c.Moment.DLatitude = 55.45;
  c.Moment.DLongitude = -37.3;
  d.Prepare(c, QFont(), "two words", false, false, false, false);
  d.show();
  EXPECT_TRUE(d.BitBtn8->isEnabled());
  d.BitBtn8Click();
  // The program runs as a separate process, so the answer arrives some time after the click and
  // the event loop must run until then.
  ASSERT_TRUE(SpinUntil([&] { return d.PlaceEdit->text().toStdString() == "Самара"; })) << Messages();
  EXPECT_EQ(d.LatEdit->GetValue(), 53.12);
  EXPECT_TRUE(d.RadioN->isChecked());
  EXPECT_EQ(d.LongEdit->GetValue(), 50.06);
  EXPECT_TRUE(d.RadioE->isChecked());
  EXPECT_EQ(d.GreenEdit->GetValue(), 4.0);
  EXPECT_EQ(d.ComboBox1->currentIndex(), 12);
  // One argument to a line: day, month, year, caption, latitude, longitude. The degrees go out as
  // decimals, so 55.45 becomes 55.7500 and -37.3 becomes -37.5000. Unlike the edits, they keep
  // their sign.
  EXPECT_EQ(ReadFile(folder_ / "args.txt"), "5\n3\n1990\ntwo_words\n55.7500\n-37.5000\n");

  // Another announcement than 1000 is not the answer; a damaged answer changes nothing.
  WriteFile(folder_ / VurLinkFileName, AnswerBytes("Омск", 6.0, 54.59, 73.22).substr(0, 60));
  // The damaged file is already in place, so the silence shows that another number does not even
  // cause it to be read.
  d.WMVurLink(999);
  EXPECT_TRUE(platform_.messages.empty());
  // Sixty bytes end before the first number at offset 101, so the record is refused whole and the
  // place from the good answer stays.
  d.WMVurLink(VurAnswerReady);
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_NE(Messages().find("too short"), std::string::npos) << Messages();
  EXPECT_EQ(d.PlaceEdit->text().toStdString(), "Самара");
}

TEST_F(ExternalAtlasTest, AProgramThatCannotBeStartedIsReported) {
  // The program file exists but has no execute permission, so the button works and the start
  // itself fails.
  InstallProgram(false);
  TDATA_DLG d;
  d.Prepare(SampleChart(), QFont(), "Natal", false, false, false, false);
  d.show();
  d.BitBtn8Click();
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_NE(Messages().find("Cannot start"), std::string::npos) << Messages();
  fs::remove(folder_ / VurProgramName);
  TDATA_DLG without;
  without.show();
  EXPECT_FALSE(without.BitBtn8->isEnabled());
}

TEST_F(ExternalAtlasTest, AnAnswerThatCannotBeTakenGivesOneMessageAndNothingChanges) {
  BoxLoopPlatform boxes;
  // Replaces the fixture's platform for this test. It is declared after boxes, so it is destroyed
  // first and never refers to a platform that is gone.
  ScopedPlatform scoped(boxes);
  // Announces an answer without writing one. The test puts the file, or whatever stands in its
  // place, there itself.
  InstallScript("echo 1000 > \"$ORVA_VUR_ANSWER\"\n");
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* message;
  };
  // Each row fails at a different point. A FIFO without a writer would block a plain open for
  // reading, a directory can be opened but not read as a file, and the zeros have the full length
  // but hold no place and no coordinates.
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, "Cannot read"},
      {"short", [](const fs::path& f) { WriteFile(f, AnswerBytes("Омск", 6.0, 54.59, 73.22).substr(0, 60)); },
       "too short"},
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "not a plain file"},
      {"unreadable", [](const fs::path& f) { fs::create_directory(f); }, "Cannot read"},
      {"zeros", [](const fs::path& f) { WriteFile(f, std::string(VurLinkRecordSize, '\0')); },
       "no place and no coordinates"},
  };
  // One dialog takes all the answers in turn, so a failure must leave it ready for the next one.
  TDATA_DLG d;
  d.Prepare(SampleChart(), QFont(), "Natal", false, false, false, false);
  d.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path answer = folder_ / VurLinkFileName;
    // remove_all, since the round before may have left a FIFO or a directory under this name.
    fs::remove_all(answer);
    c.make(answer);
    boxes.messages.clear();
    boxes.deepest = 0;
    d.BitBtn8Click();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.messages.empty(); }));
    // Longer than the 150 ms of the box, so a second message caused by the same answer would be
    // recorded too.
    Spin(250);  // the box's own loop, and after it
    ASSERT_EQ(boxes.messages.size(), 1u) << boxes.messages.back().text.toStdString();
    // A depth of 1 shows that no box was opened from within another one's event loop.
    EXPECT_EQ(boxes.deepest, 1);
    EXPECT_NE(boxes.messages[0].text.indexOf(c.message), -1) << boxes.messages[0].text.toStdString();
    EXPECT_EQ(d.PlaceEdit->text().toStdString(), "Казань");
    EXPECT_DOUBLE_EQ(d.LatEdit->GetValue(), 55.4722);
    EXPECT_DOUBLE_EQ(d.GreenEdit->GetValue(), 3.0);
  }
  fs::remove_all(folder_ / VurLinkFileName);
}

TEST_F(ExternalAtlasTest, AWriterThatKeepsWritingIsCutOffAndTheWindowGoesOn) {
  BoxLoopPlatform boxes;
  ScopedPlatform scoped(boxes);
  // "yes 1000" sends valid announcements without end, and "cat /dev/zero" sends bytes that never
  // end a line.
  for (const char* writer : {"yes 1000", "cat /dev/zero"}) {
    SCOPED_TRACE(writer);
    const fs::path pidFile = folder_ / "writer.pid";
    fs::remove(pidFile);
    // The number is written under another name and then moved, so writer.pid is complete as soon
    // as it exists. With exec the writer takes the place of the shell and keeps that process
    // number.
    InstallScript(std::string("echo $$ > \"$here/writer.pid.tmp\"; mv \"$here/writer.pid.tmp\" \"$here/writer.pid\"\n"
                              "exec ") +
                  writer + " > \"$ORVA_VUR_ANSWER\"\n");
    boxes.messages.clear();
    TDATA_DLG d;
    d.Prepare(SampleChart(), QFont(), "Natal", false, false, false, false);
    d.show();
    int ticks = 0;
    // Ticks only while the event loop runs, so the count measures how free the window thread is.
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(10);
    d.BitBtn8Click();
    ASSERT_TRUE(SpinUntil([&] { return fs::exists(pidFile); }));
    const pid_t pid = static_cast<pid_t>(std::stol(ReadFile(pidFile)));
    // Should the window thread be held, the writer is stopped after 4 s so that the test ends.
    std::thread watchdog([pid] {
      // Signal 0 sends nothing and only asks whether the process exists. 400 rounds of 10 ms make
      // the 4 seconds.
      for (int i = 0; i < 400 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ::kill(pid, SIGKILL);
    });
    QElapsedTimer elapsed;
    elapsed.start();
    Spin(1000);
    // Taken at once, as the timer goes on during the wait that follows.
    const int ticksInASecond = ticks;
    const bool cutOff = SpinUntil([&] { return ::kill(pid, 0) != 0; }, 3000);
    const qint64 took = elapsed.elapsed();
    // Joined before any expectation. A std::thread destroyed while still joinable ends the whole
    // program, so no ASSERT may return between its start and this line.
    watchdog.join();
    // About 100 ticks would be ideal; 40 leaves room for a busy machine and still shows that the
    // writer does not hold the window.
    EXPECT_GE(ticksInASecond, 40) << "a 10 ms timer ticked " << ticksInASecond << " times in a second";
    EXPECT_TRUE(cutOff) << "the writer was still writing after " << took << " ms";
    EXPECT_LE(boxes.messages.size(), 1u);  // the missing answer file, once
    d.reject();
  }
}

TEST(VurAnswerChannelTest, EveryLineIsAMessageAndTheChannelServesOneAnswerAfterAnother) {
  EnsureGuiApp();
  VurAnswerChannel channel;
  ASSERT_TRUE(channel.IsOpen()) << channel.Error();
  EXPECT_EQ(channel.EnvironmentEntry(), "ORVA_VUR_ANSWER=" + channel.Path());
  std::vector<int> got;
  QObject::connect(&channel, &VurAnswerChannel::message, [&](int w) { got.push_back(w); });
  // Each call opens the channel and closes it again, as a new run of the external program would.
  auto write = [&](const std::string& text) {
    std::ofstream out(channel.Path(), std::ios::binary);
    out << text;
  };
  // Two lines in one write must give two messages, in their order.
  write("7\n1000\n");
  ASSERT_TRUE(SpinUntil([&] { return got.size() == 2; }));
  write("1000");  // no line end: the writer's close ends the line
  ASSERT_TRUE(SpinUntil([&] { return got.size() == 3; }));
  // The text and the number of 200 digits, far too large for an int, are dropped without a
  // message, and the line after them is still read.
  write("not a number\n" + std::string(200, '1') + "\n1000\n");
  ASSERT_TRUE(SpinUntil([&] { return got.size() == 4; }));
  EXPECT_EQ(got, (std::vector<int>{7, 1000, 1000, 1000}));
  const std::string folder = fs::path(channel.Path()).parent_path().string();
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask leaves the permission bits alone, without the file type that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "no other user can answer";
}

}  // namespace
}  // namespace orva
