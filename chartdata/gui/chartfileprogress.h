#pragma once
// The progress window of long passes over chart files: the chart bank's passes, and a large file
// read or rewritten by the chart-file panel or the record search. The program's start installs
// the window; while a pass runs, the windows are repainted and timers run now and then, but no
// user input is taken until the operation ends.

#include <cstddef>
#include <functional>

#include "chartdata/chartdb.h"

namespace orva {

// The window: shown, given the share done, closed. Nothing is shown while none is installed.
struct ChartFileProgressWindow {
  std::function<void()> Show;
  std::function<void(int percent)> Set;
  std::function<void()> Close;
};
void SetChartFileProgressWindow(ChartFileProgressWindow window);

// An operation that has run this long shows the window (tests may shorten it; 0 shows it at
// once).
inline constexpr int ChartFileProgressDelayMs = 300;
void SetChartFileProgressDelay(int ms);

// One operation of one or more passes, on the window thread. The window shows at once when
// `always` (the chart bank shows it for every pass), else when the operation has run for the
// delay; the gauge follows the pass under way. An operation started inside another one is part
// of it. The window closes when the outermost operation ends.
class ChartFilePass {
 public:
  explicit ChartFilePass(bool always = false);
  ~ChartFilePass();
  ChartFilePass(const ChartFilePass&) = delete;
  ChartFilePass& operator=(const ChartFilePass&) = delete;

  // `done` of `total` steps of the pass under way.
  void Step(std::size_t done, std::size_t total);
  // Step, for the readers and writers of chart files.
  ChartFileProgress Report() {
    return [this](std::size_t done, std::size_t total) { Step(done, total); };
  }
};

}  // namespace orva
