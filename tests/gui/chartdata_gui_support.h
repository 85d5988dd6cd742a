#pragma once
// Support for the tests of the chart data windows: a temporary program folder with fresh
// settings, chart slots and home values, a fake platform, chart records to work with, and the
// answering of a modal dialog of a given class.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "chartdata/chartdb.h"
#include "chartdata/gui/chartfileprogress.h"
#include "chartdata/homelocation.h"
#include "core/chartrecord.h"
#include "core/gui/platform.h"
#include "core/settings.h"
#include "viewer_gui_support.h"

namespace orva::chartgui {

namespace fs = std::filesystem;

// Runs the event loop for ms milliseconds.
inline void Spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

// Runs the event loop until the condition holds (at most ms milliseconds); true when it holds.
inline bool SpinUntil(const std::function<bool()>& condition, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!condition() && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return condition();
}

// Calls answer with the next modal dialog of class T once it shows. When answer leaves it open,
// it is rejected, so that a failed expectation inside never hangs the test.
template <typename T>
void AnswerModal(std::function<void(T&)> answer) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, answer] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (dialog != nullptr && dialog->isVisible()) {
      timer->stop();
      timer->deleteLater();
      answer(*dialog);
      if (dialog->isVisible()) dialog->reject();
    } else if (++*tries > 1000) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A chart with every field the dialog shows set.
inline ChartRecord SampleChart(const std::string& name = "Анна Петрова") {
  ChartRecord c;
  c.AstName = name;
  c.Moment.IYear = 1975;
  c.Moment.IMonth = 11;
  c.Moment.IDay = 23;
  c.Moment.DHNatal = 15.3012;
  c.Moment.DGreen = 3.0;
  c.Moment.Place = "Казань";
  c.Moment.DLatitude = 55.4722;
  c.Moment.DLongitude = 49.0724;
  c.Moment.DHeight = 120.0;
  c.Address.FirstLine = "ул. Баумана, 1";
  c.Address.MoreLines = "anna@example.org\r";
  c.Sex = 0;
  c.Relation = 2;
  c.T = 0.75;
  c.Mask.fill(1);
  c.GeoLong.fill(12.5);
  return c;
}

inline ChartDbRecord SampleRecord(const std::string& name, std::int16_t day) {
  ChartRecord c = SampleChart(name);
  c.Moment.IDay = day;
  c.Moment.DHeight = 0.0;
  return ChartToDbRecord(c, 0);
}

// The program folder of one test, with the settings, chart slots, home values and stop key as
// the program starts with them, and a fake platform.
class ChartDataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ResetSettings();
    ResetChartSlots();
    ResetHomeLocation();
    folder_ = fs::temp_directory_path() /
              ("orva_chartgui_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    SetProgramFolder(folder_.string() + "/");
    platform_.fontFamilies = {"DejaVu Sans"};
  }
  void TearDown() override {
    OperatingBase.reset();
    SetProgramFolder("");
    ResetSettings();
    ResetChartSlots();
    ResetHomeLocation();
    fs::remove_all(folder_);
  }
  // Texts of the messages shown so far, joined.
  std::string Messages() const {
    std::string all;
    for (const auto& m : platform_.messages) all += m.text.toStdString() + "\n";
    return all;
  }

  fs::path folder_;
  FakePlatform platform_;
  ScopedPlatform scoped_{platform_};
};

// The progress window of chart files, as a test sees it: how often it was shown and closed, the
// percentages it showed and whether the windows got their events while it was shown.
class ProgressWindowWatch {
 public:
  // `delayMs` 0: every pass shows the window.
  explicit ProgressWindowWatch(int delayMs = 0) {
    SetChartFileProgressDelay(delayMs);
    SetChartFileProgressWindow({[this] { ++shows; },
                                [this](int p) {
                                  percents.push_back(p);
                                  if (posted) eventsRan = true;
                                },
                                [this] { ++closes; }});
  }
  ~ProgressWindowWatch() {
    SetChartFileProgressWindow({});
    SetChartFileProgressDelay(ChartFileProgressDelayMs);
  }
  // A posted event that only an event loop run during the pass delivers.
  void PostEvent() {
    posted = false;
    eventsRan = false;
    QTimer::singleShot(0, [this] { posted = true; });
  }
  int shows = 0, closes = 0;
  std::vector<int> percents;
  bool posted = false, eventsRan = false;
};

}  // namespace orva::chartgui
