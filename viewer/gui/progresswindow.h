#pragma once
// The progress window TTT_Progr: a text, a gauge and a Break button, for the calculation.
// Created once at start-up, shown without modality and hidden again.
//
// The calculation runs on a thread of its own: ProgressWindowLink hands its progress to the
// window on the window's thread and answers Broken from any thread.

#include <atomic>
#include <string>

#include <QEvent>
#include <QProgressBar>
#include <QWidget>

#include "viewer/sampling.h"

class QLabel;
class QPushButton;

namespace orva {

// The progress message (0x705): its value is the gauge position.  Post it with
// PostProgressMessage to either window.
inline constexpr int ProgressMessage = 0x705;
class ProgressMessageEvent : public QEvent {
 public:
  static QEvent::Type EventType();
  explicit ProgressMessageEvent(int wParam) : QEvent(EventType()), wParam(wParam) {}
  int wParam;
};
void PostProgressMessage(QWidget* window, int wParam);
// True when e is a progress message; its value goes to wParam.
bool IsProgressMessage(const QEvent* e, int& wParam);

// Places a window in the middle of the screen's free area.
void CentreOnScreen(QWidget* w);

class TTT_Progr : public QWidget {
  Q_OBJECT
 public:
  explicit TTT_Progr(QWidget* parent = nullptr);

  QProgressBar* Gauge1;
  QLabel* Label1;
  QPushButton* BitBtn1;

  void StartProgress(const std::string& caption, const std::string& text, bool showBreak);
  void SetProgress(int percent);
  void StopProgress();
  void WMSetProgress(int wParam);  // the progress message
  bool ProgressBroken() const { return broken_.load(); }
  // Clears the break flag without touching the window (any thread).
  void ResetBreak() { broken_.store(false); }

 public slots:
  void Button1Click();  // Break

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  std::atomic<bool> broken_{false};
};

// The one instance, created at start-up (nullptr before).
extern TTT_Progr* TT_Progr;

// The plain functions on the one TTT_Progr (nothing happens while it does not exist).
void StartProgress(const std::string& caption, const std::string& text, bool showBreak);
void SetProgress(int percent);
void StopProgress();
bool ProgressBroken();

// The calculation's progress interface over a TTT_Progr.  Start, SetProgress and Stop may
// come from any thread and are carried out on the window's thread; Start clears the break
// flag at once so that a Break of an earlier run never stops this one.
class ProgressWindowLink : public CalculationProgress {
 public:
  explicit ProgressWindowLink(TTT_Progr* window = nullptr) : window_(window) {}
  // The window may come after the link (the start-up creates it last).
  void SetWindow(TTT_Progr* window) { window_ = window; }
  void Start(const std::string& caption, const std::string& text, bool showBreak) override;
  void SetProgress(int percent) override;
  void Stop() override;
  bool Broken() const override;

 private:
  TTT_Progr* window_;
};

}  // namespace orva
