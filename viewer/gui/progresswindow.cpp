// The calculation's progress window with its Break button.
#include "viewer/gui/progresswindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace orva {

// Shows a calculation's progress and carries the user's wish to break it off back to the
// calculation. Progress reaches the window by direct calls on its own thread, by posted progress
// messages, or through ProgressWindowLink, which moves each call to the window's thread. The way
// back is a single atomic flag: Break sets it, the start of a run clears it, and the calculation
// has to poll it, since nothing here stops a run by force.
TTT_Progr* TT_Progr = nullptr;

QEvent::Type ProgressMessageEvent::EventType() {
  // Registered once, on first use. Qt hands out the requested number only if it is free, so events
  // must be compared with EventType() and not with a fixed number.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + ProgressMessage));
  return type;
}

void PostProgressMessage(QWidget* window, int wParam) {
  // postEvent takes ownership, so the event must come from new, and it returns before the window
  // has handled it.
  if (window) QCoreApplication::postEvent(window, new ProgressMessageEvent(wParam));
}

bool IsProgressMessage(const QEvent* e, int& wParam) {
  if (e->type() != ProgressMessageEvent::EventType()) return false;
  // The cast is valid only after the type test above; for other events wParam stays untouched.
  wParam = static_cast<const ProgressMessageEvent*>(e)->wParam;
  return true;
}

void CentreOnScreen(QWidget* w) {
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect g = s->availableGeometry();
    // Uses the size at the time of the call, so resize first. In a free area of 1920 x 1040 at the
    // origin, the centre is (959, 519) and a 370 x 156 window goes to (774, 441).
    w->move(g.center() - QPoint(w->width() / 2, w->height() / 2));
  }
}

TTT_Progr::TTT_Progr(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint) {
  setObjectName("TT_Progr");
  setFixedSize(370, 156);
  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName("Gauge1");
  Gauge1->setGeometry(4, 4, 361, 49);
  Gauge1->setRange(0, 100);
  Gauge1->setValue(0);
  Gauge1->setAlignment(Qt::AlignCenter);
  // Background $80FFFF (light yellow), bar fuchsia.
  Gauge1->setStyleSheet(
      "QProgressBar { background-color: #FFFF80; border: 1px solid gray; color: black; }"
      "QProgressBar::chunk { background-color: #FF00FF; }");
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(4, 56, 361, 58);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setWordWrap(true);
  BitBtn1 = new QPushButton("Break", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
  BitBtn1->setGeometry(135, 120, 100, 30);
  connect(BitBtn1, &QPushButton::clicked, this, &TTT_Progr::Button1Click);
  CentreOnScreen(this);
}

void TTT_Progr::StartProgress(const std::string& caption, const std::string& text, bool showBreak) {
  // Clears any earlier Break, which is why ProgressWindowLink::Start saves the flag before calling
  // this.
  broken_.store(false);
  setWindowTitle(QString::fromStdString(caption));
  Label1->setText(QString::fromStdString(text));
  BitBtn1->setText(QString::fromUtf8("Прервать"));
  BitBtn1->setVisible(showBreak);
  Gauge1->setValue(0);
  // A window minimized during an earlier run would stay an icon: every run shows it as made,
  // on top and with the keyboard on its Break button.
  showNormal();
  raise();
  activateWindow();
}

void TTT_Progr::SetProgress(int percent) {
  // Out-of-range values are pinned to the gauge's ends: 130 shows as 100, -5 as 0.
  Gauge1->setValue(std::clamp(percent, 0, 100));
  Gauge1->update();
}

void TTT_Progr::StopProgress() { hide(); }

void TTT_Progr::Button1Click() {
  Gauge1->setValue(0);
  // Only raises the flag; the window stays open until StopProgress hides it.
  broken_.store(true);
}

void TTT_Progr::WMSetProgress(int wParam) { SetProgress(wParam); }

bool TTT_Progr::event(QEvent* e) {
  int wParam = 0;
  if (!IsProgressMessage(e, wParam)) return QWidget::event(e);
  WMSetProgress(wParam);
  return true;
}

void TTT_Progr::closeEvent(QCloseEvent* e) {
  // The window has no close button; a close request from the window system stays a Break.
  Button1Click();
  e->ignore();
}

void StartProgress(const std::string& caption, const std::string& text, bool showBreak) {
  // Touches the widget directly, without the link's change of thread, so these plain functions
  // belong on the window's thread.
  if (TT_Progr) TT_Progr->StartProgress(caption, text, showBreak);
}
void SetProgress(int percent) {
  if (TT_Progr) TT_Progr->SetProgress(percent);
}
void StopProgress() {
  if (TT_Progr) TT_Progr->StopProgress();
}
bool ProgressBroken() { return TT_Progr && TT_Progr->ProgressBroken(); }

namespace {

template <class F>
void OnWindowThread(TTT_Progr* w, F f) {
  if (!w) return;
  // Runs f at once when the caller is already on the window's thread, otherwise queues it for that
  // thread's event loop. Queued calls outlive the caller, so the lambdas capture their values by
  // copy.
  QMetaObject::invokeMethod(w, std::move(f), Qt::AutoConnection);
}

}  // namespace

void ProgressWindowLink::Start(const std::string& caption, const std::string& text, bool showBreak) {
  if (!window_) return;
  // Done on the caller's thread, because the queued part may run only after the calculation has
  // first polled Broken.
  window_->ResetBreak();
  QPointer<TTT_Progr> w(window_);
  OnWindowThread(window_, [w, caption, text, showBreak] {
    if (!w) return;
    const bool broken = w->ProgressBroken();
    w->StartProgress(caption, text, showBreak);
    // A Break clicked after this run began and before the window showed it still counts.
    if (broken) w->Button1Click();
  });
}

void ProgressWindowLink::SetProgress(int percent) {
  QPointer<TTT_Progr> w(window_);
  OnWindowThread(window_, [w, percent] {
    if (w) w->SetProgress(percent);
  });
}

void ProgressWindowLink::Stop() {
  QPointer<TTT_Progr> w(window_);
  OnWindowThread(window_, [w] {
    if (w) w->StopProgress();
  });
}

// Reads the atomic flag directly, without waiting for the window's thread; with no window a run is
// never broken.
bool ProgressWindowLink::Broken() const { return window_ && window_->ProgressBroken(); }

}  // namespace orva
