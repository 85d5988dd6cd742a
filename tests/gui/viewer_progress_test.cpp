// The progress windows: start, break, the progress message and the link used by a
// calculation running on another thread.
#include <thread>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include "viewer/gui/progresswindow.h"
#include "viewer/gui/progresspicture.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

TEST(ProgressWindowTest, StartShowsTextAndResetsBreakWithOrWithoutTheButton) {
  EnsureGuiApp();
  TTT_Progr w;
  w.Button1Click();
  ASSERT_TRUE(w.ProgressBroken());
  w.StartProgress("Caption", "Calculate ...", false);
  EXPECT_FALSE(w.ProgressBroken());
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.BitBtn1->isVisible());
  EXPECT_EQ(w.windowTitle(), "Caption");
  EXPECT_EQ(w.Label1->text(), "Calculate ...");
  w.StartProgress("", "x", true);
  EXPECT_TRUE(w.BitBtn1->isVisible());
  EXPECT_EQ(w.BitBtn1->text(), QString::fromUtf8("Прервать"));
  w.StopProgress();
  w.StopProgress();  // closing a hidden window is harmless
  EXPECT_FALSE(w.isVisible());
}

// Waits up to 1 s for the window to become the active one.
bool BecomesActive(QWidget& w) {
  for (int i = 0; i < 100 && !w.isActiveWindow(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
  return w.isActiveWindow();
}

TEST(ProgressWindowTest, AStartBringsBackAWindowMinimizedByTheUser) {
  EnsureGuiApp();
  // Minimized during a run, then hidden by its end or still shown when the next run starts.
  for (bool stoppedBetween : {true, false}) {
    SCOPED_TRACE(stoppedBetween ? "stopped between" : "still shown");
    TTT_Progr w;
    QWidget other;  // the main window, active while the progress window is away
    w.StartProgress("", "Calculate ...", true);
    w.showMinimized();
    if (stoppedBetween) w.StopProgress();
    other.show();
    other.activateWindow();
    ASSERT_TRUE(BecomesActive(other));
    w.StartProgress("", "Calculate ...", true);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_EQ(w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen),
              Qt::WindowNoState);
    EXPECT_TRUE(BecomesActive(w)) << "its Break button takes the keyboard at once";
  }
}

TEST(ProgressWindowTest, BreakZeroesTheGaugeUntilTheNextProgress) {
  EnsureGuiApp();
  TTT_Progr w;
  w.StartProgress("", "", true);
  w.SetProgress(40);
  w.BitBtn1->click();
  EXPECT_TRUE(w.ProgressBroken());
  EXPECT_EQ(w.Gauge1->value(), 0);
  EXPECT_TRUE(w.isVisible());  // stays open until its user stops it
  w.SetProgress(45);
  EXPECT_EQ(w.Gauge1->value(), 45);
  EXPECT_TRUE(w.ProgressBroken());
}

TEST(ProgressWindowTest, ProgressMessageSetsEitherGauge) {
  EnsureGuiApp();
  TTT_Progr w;
  TProgressPicture g;
  EXPECT_EQ(g.windowTitle(), "....");
  PostProgressMessage(&w, 57);
  PostProgressMessage(&g, 57);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.Gauge1->value(), 57);
  EXPECT_EQ(g.Gauge1->value(), 57);
  g.show();  // showing the bank's gauge starts it at 0
  EXPECT_EQ(g.Gauge1->value(), 0);
}

TEST(ProgressWindowTest, LinkCarriesProgressFromAWorkerThreadToTheWindow) {
  EnsureGuiApp();
  TTT_Progr w;
  w.Button1Click();  // a Break left over from an earlier run
  ProgressWindowLink link(&w);
  std::thread worker([&] {
    link.Start("", "Calculate ...", true);
    EXPECT_FALSE(link.Broken());
    link.SetProgress(30);
  });
  worker.join();
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.Gauge1->value(), 30);
  EXPECT_FALSE(w.ProgressBroken());
  w.BitBtn1->click();
  bool seen = false;
  std::thread reader([&] { seen = link.Broken(); });
  reader.join();
  EXPECT_TRUE(seen);
  std::thread stopper([&] { link.Stop(); });
  stopper.join();
  QCoreApplication::processEvents();
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace orva
