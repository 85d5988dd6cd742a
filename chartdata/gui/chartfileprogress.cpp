// The progress window of long passes over chart files.
#include "chartdata/gui/chartfileprogress.h"

#include <algorithm>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace orva {

namespace {

// How often the windows are let repaint (each time costs a large list a layout of its items).
constexpr qint64 PumpIntervalMs = 50;

struct PassState {
  ChartFileProgressWindow window;
  int delayMs = ChartFileProgressDelayMs;
  int depth = 0;  // operations under way, one inside the other
  bool shown = false;
  int percent = -1;
  QElapsedTimer started;  // the outermost operation's
  QElapsedTimer pumped;
};

PassState& State() {
  static PassState state;
  return state;
}

void ShowWindow() {
  PassState& s = State();
  s.shown = true;
  s.percent = -1;
  if (s.window.Show) s.window.Show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  s.pumped.start();
}

}  // namespace

void SetChartFileProgressWindow(ChartFileProgressWindow window) { State().window = std::move(window); }

void SetChartFileProgressDelay(int ms) { State().delayMs = ms; }

ChartFilePass::ChartFilePass(bool always) {
  PassState& s = State();
  if (s.depth++ == 0) s.started.start();
  if (always && !s.shown) ShowWindow();
}

ChartFilePass::~ChartFilePass() {
  PassState& s = State();
  if (--s.depth > 0 || !s.shown) return;
  s.shown = false;
  if (s.window.Close) s.window.Close();
}

void ChartFilePass::Step(std::size_t done, std::size_t total) {
  PassState& s = State();
  if (!s.shown) {
    if (s.started.elapsed() < s.delayMs) return;
    ShowWindow();
  }
  const int percent = total == 0 ? 0 : static_cast<int>(std::min(done, total) * 100 / total);
  if (percent != s.percent) {
    s.percent = percent;
    if (s.window.Set) s.window.Set(percent);
  }
  if (s.pumped.elapsed() < PumpIntervalMs) return;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  s.pumped.start();
}

}  // namespace orva
