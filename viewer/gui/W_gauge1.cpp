/*
 * Shows a small always-on-top window with a percentage bar. Progress arrives either through a
 * direct call of SetProgress or as a ProgressMessageEvent, whose wParam event() hands to
 * SetProgress; showing the window starts the bar at 0 again.
 */
#include "viewer/gui/W_gauge1.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>

namespace orva {

TProgressPicture* ProgressPicture = nullptr;

TProgressPicture::TProgressPicture(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint) {
  setObjectName("ProgressPicture");
  setWindowTitle("....");
  setFixedSize(284, 47);
  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName("Gauge1");
  Gauge1->setGeometry(17, 11, 249, 25);
  Gauge1->setRange(0, 100);
  Gauge1->setAlignment(Qt::AlignCenter);
  Gauge1->setStyleSheet(
      "QProgressBar { background-color: #00FFFF; border: 1px solid gray; color: black; }"
      "QProgressBar::chunk { background-color: #FF0000; }");
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
}

// QProgressBar ignores a value outside its range, so without the clamp 130 would leave the old
// value standing instead of showing 100.
void TProgressPicture::SetProgress(int percent) { Gauge1->setValue(std::clamp(percent, 0, 100)); }

void TProgressPicture::showEvent(QShowEvent* e) {
  Gauge1->setValue(0);
  QWidget::showEvent(e);
}

bool TProgressPicture::event(QEvent* e) {
  if (e->type() == ProgressMessageEvent::EventType()) {
    SetProgress(static_cast<ProgressMessageEvent*>(e)->wParam);
    return true;
  }
  return QWidget::event(e);
}

}  // namespace orva
