// The bare progress gauge window of the chart bank.
#include "viewer/gui/progresspicture.h"

#include <algorithm>

namespace orva {

// Shows a small window with a percentage bar. Progress arrives by a direct SetProgress call or as
// a posted message, which event unpacks and passes to the same method, so both ways are limited to
// 0 to 100.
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
  CentreOnScreen(this);
}

void TProgressPicture::SetProgress(int percent) { Gauge1->setValue(std::clamp(percent, 0, 100)); }

void TProgressPicture::FormShow() { Gauge1->setValue(0); }

void TProgressPicture::WMSetProgress(int wParam) { SetProgress(wParam); }

// Resets the bar before the window appears, so a second use does not start with the last run's
// value.
void TProgressPicture::showEvent(QShowEvent* e) {
  FormShow();
  QWidget::showEvent(e);
}

// Returning true marks the message as handled; other events must reach QWidget or the window would
// stop painting and reacting.
bool TProgressPicture::event(QEvent* e) {
  int wParam = 0;
  if (!IsProgressMessage(e, wParam)) return QWidget::event(e);
  WMSetProgress(wParam);
  return true;
}

}  // namespace orva
