// The time diagram of a year at one minute with every shipped technique in use (several
// hundred lines, tens of millions of in-orb samples): its first drawing (which makes the
// curve summaries), a redraw in either style, a drawing at a new size, the pointer read-out
// with a click that lists the events near it, and the row layout. And the window opening on a
// long history, fifty years at one hour with the techniques in use as shipped (hundreds of
// thousands of events): from the diagram button to the window drawn, within 300 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "core/gui/canvas.h"
#include "core/timescale.h"
#include "viewer/gui/timediagram.h"
#include "viewer/sampling.h"
#include "viewer/techniques.h"
#include "bench_natal.h"

namespace orva {
namespace {

void EnsureApplication() {
  if (qApp) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "orva_bench";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives until the process ends
  QFontDatabase::addApplicationFont(QString(ORVA_PROGRAM_DIR) + "/OrvaFont.ttf");
}

struct DiagramSetup {
  TScanList scans;
  LineList lines;
  MomentRecord start, end;
  std::int64_t samples = 0;
  std::int64_t events = 0;

  // `days` from the benchmarks' span start at the step; every technique in use, or those in
  // use as shipped.
  DiagramSetup(double days, const char* step, bool allTechniques) {
    EnsureApplication();
    const ChartRecord natal = BenchNatal();
    start = BenchSpanStart(natal);
    scans.LoadFromFile(std::string(ORVA_PROGRAM_DIR) + "/OrvaS.scn");
    if (allTechniques)
      for (int i = 0; i < scans.Count(); ++i) scans.Items(i).Use = true;
    const double t1 = MomentToCenturies(start);
    SamplingGrid grid;
    std::string error;
    MakeSamplingGrid(t1, t1 + days * OneDay, TimeStepIndexOf(step), grid, error);
    SamplingOptions options;
    if (const char* jobs = std::getenv("ORVA_JOBS")) options.threads = std::atoi(jobs);
    CalculateAll(scans, natal, start, grid, nullptr, lines, options);
    end = start;
    CenturiesToMoment(end, grid.T2);
    for (const auto& line : lines) {
      for (const auto& run : line->Runs()) samples += static_cast<std::int64_t>(run.values.size());
      events += static_cast<std::int64_t>(line->Events().size());
    }
  }
  std::unique_ptr<TWOrvaS_Diagr> NewWindow() {
    auto w = std::make_unique<TWOrvaS_Diagr>(scans, lines, start, end);
    w->LayoutDiagramRows();
    return w;
  }
};

DiagramSetup& TheSetup() {
  static DiagramSetup* s = new DiagramSetup(365.0, "1min", true);
  return *s;
}

DiagramSetup& LongHistory() {
  static DiagramSetup* s = new DiagramSetup(50 * 365.25, "1h", false);
  return *s;
}

// The paint box's size in the window as it opens.
constexpr int kWidth = 734, kHeight = 480;

void Draw(TWOrvaS_Diagr& w, QImage& image, int style, int width = kWidth) {
  image.fill(Qt::white);
  QPainter painter(&image);
  PainterCanvas canvas(painter);
  w.DrawDiagram(canvas, QRect(0, 0, width, kHeight), true, style);
}

void Counters(benchmark::State& state, const DiagramSetup& s, int rows) {
  state.counters["lines"] = static_cast<double>(s.lines.size());
  state.counters["in_orb_samples"] = static_cast<double>(s.samples);
  state.counters["rows"] = rows;
}

void BM_DiagramFirstDrawing(benchmark::State& state) {
  DiagramSetup& s = TheSetup();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  int rows = 0;
  for (auto _ : state) {
    auto w = s.NewWindow();
    Draw(*w, image, 0);
    rows = w->Lines;
  }
  Counters(state, s, rows);
}
BENCHMARK(BM_DiagramFirstDrawing)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DiagramRedraw(benchmark::State& state) {
  DiagramSetup& s = TheSetup();
  const int style = static_cast<int>(state.range(0));
  auto w = s.NewWindow();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  Draw(*w, image, style);
  w->MarkerTime = (w->T1 + w->T2) / 2;
  for (auto _ : state) Draw(*w, image, style);
  Counters(state, s, w->Lines);
}
BENCHMARK(BM_DiagramRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A drawing at another size each time (as while the window is resized): the curves are laid
// out anew from their summaries.
void BM_DiagramResized(benchmark::State& state) {
  DiagramSetup& s = TheSetup();
  auto w = s.NewWindow();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  Draw(*w, image, 0);
  int width = kWidth;
  for (auto _ : state) {
    width = width == kWidth ? kWidth - 20 : kWidth;
    Draw(*w, image, 0, width);
  }
  Counters(state, s, w->Lines);
}
BENCHMARK(BM_DiagramResized)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DiagramPointer(benchmark::State& state) {
  DiagramSetup& s = TheSetup();
  auto w = s.NewWindow();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  Draw(*w, image, 0);
  int y = w->RowsArea.Top;
  for (auto _ : state) {
    w->PaintBox1MouseMove(kWidth / 2, y);
    w->PaintBox1MouseUp(kWidth / 2, y);
    if (++y > w->RowsArea.Bottom) y = w->RowsArea.Top;
  }
  Counters(state, s, w->Lines);
}
BENCHMARK(BM_DiagramPointer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DiagramLayout(benchmark::State& state) {
  DiagramSetup& s = TheSetup();
  auto w = s.NewWindow();
  for (auto _ : state) w->LayoutDiagramRows();
  Counters(state, s, w->Lines);
}
BENCHMARK(BM_DiagramLayout)->Unit(benchmark::kMillisecond)->UseRealTime();

// The diagram button on a long history: the window made, shown (its rows laid out) and drawn
// whole, as the screen gets it. Goal: 300 ms.
void BM_LongHistoryDiagramOpens(benchmark::State& state) {
  DiagramSetup& s = LongHistory();
  int rows = 0;
  for (auto _ : state) {
    TWOrvaS_Diagr w(s.scans, s.lines, s.start, s.end);
    w.show();
    const QPixmap drawn = w.grab();
    benchmark::DoNotOptimize(drawn.cacheKey());
    rows = w.Lines;
  }
  Counters(state, s, rows);
  state.counters["events"] = static_cast<double>(s.events);
  state.SetLabel("goal 300 ms");
}
BENCHMARK(BM_LongHistoryDiagramOpens)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace orva
