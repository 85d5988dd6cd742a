#pragma once
// The main window: the time span and step, Calculate, the aspect history list, the events of
// the selected line with its deviation curve and time axis.
//
// Calculate runs the sampling on a thread of its own; the progress window shows it and its
// Break stops it at the next sample.  While it runs the window's commands are disabled.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <QWidget>

#include "core/chartrecord.h"
#include "core/gui/baseforms.h"
#include "core/gui/canvas.h"
#include "viewer/lines.h"
#include "viewer/sampling.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QTimer;

namespace orva {

class TScanList;
class CalculationProgress;

// A paint box: its picture is drawn through OnPaint on a canvas; it reports pointer moves.
class TPaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit TPaintBox(QWidget* parent = nullptr);
  std::function<void(Canvas&, const QRect&)> OnPaint;
  std::function<void(int x, int y)> OnMouseMove;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
};

class TForm1 : public TOrvaFontForm {
  Q_OBJECT
 public:
  // The window works on the program's technique list; the progress of its calculation goes
  // to `progress` (may be null).
  TForm1(TScanList& scans, CalculationProgress* progress, QWidget* parent = nullptr);
  ~TForm1() override;

  // Controls, by their designer names.
  QPushButton* BitBtn4;   // Natal
  QPushButton* BitBtn12;  // natal objects
  QPushButton* BitBtn2;   // TMin
  QPushButton* BitBtn3;   // TMax
  QLabel* Label1;
  QComboBox* ComboBox1;   // time step
  QPushButton* BitBtn1;   // techniques
  QPushButton* BitBtn10;  // load a profile
  QPushButton* BitBtn11;  // save a profile
  QPushButton* BitBtn5;   // Calculate
  QPushButton* BitBtn6;   // options
  QGroupBox* GroupBox4;
  QPushButton* BitBtn7;   // Print
  QPushButton* BitBtn8;   // Diagram
  QPushButton* BitBtn9;   // Wheel (hidden)
  QGroupBox* GroupBox2;
  QListWidget* ListBox1;  // lines
  QGroupBox* GroupBox3;
  QListWidget* ListBox2;  // events of the selected line
  QGroupBox* GroupBox1;
  TPaintBox* PaintBox1;
  QLabel* StaticText1;
  QTimer* Timer1;

  MomentRecord TMinMoment;
  MomentRecord TMaxMoment;
  MomentRecord EndMoment;
  LineList Lines;

  // Handlers.
  void FormCreate();
  void BitBtn5Click();   // Calculate
  void ListBox1Click();
  void PaintBox1Paint(Canvas& canvas, const QRect& client);
  void PaintBox1MouseMove(int x, int y);
  void Timer1Timer();
  void BitBtn2Click();     // TMin
  void BitBtn3Click();     // TMax
  void BitBtn4Click();     // Natal
  void BitBtn12Click();    // natal objects
  void BitBtn1Click();     // techniques
  void BitBtn6Click();     // options
  void BitBtn10Click();    // load a profile
  void BitBtn11Click();    // save a profile
  void BitBtn7Click();     // Print: the history text in the print preview
  void BitBtn8Click();     // Diagram: the time diagram of the lines

  // Clears both lists and the lines and repaints the paint box.
  void ClearResults();
  // On closing: asks "Сохранить установки?" and, on Yes, writes the technique settings into the
  // techniques file. False when that write failed (the window then stays open).
  bool AskToSaveTechniqueSettings();

  bool Calculating() const { return calculating_; }
  // Bytes the lines of a calculation may hold; 0: the default share of physical memory.
  std::int64_t memoryBudget = 0;
  // The selected line (not merely the current row), or null.
  const TOrvaDDyn* SelectedLine() const;

 signals:
  void calculationFinished(bool completed);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;  // Escape does not close the main window

 private:
  void SetCommandsEnabled(bool on);
  // Computes chart 0 again from its moment, with speeds.
  void RecomputeNatalChart();
  void FinishCalculation(std::shared_ptr<LineList> lines, CalculationResult result);
  void StopWorker();

  TScanList& scans_;
  CalculationProgress* progress_;
  bool calculating_ = false;
  std::atomic<bool> stop_{false};  // set when the window closes during a calculation
  std::thread worker_;
};

}  // namespace orva
