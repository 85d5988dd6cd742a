#pragma once
// The bare progress gauge TProgressPicture of the chart bank; created once at start-up,
// shown and hidden by its user.

#include <QProgressBar>
#include <QWidget>

#include "viewer/gui/progresswindow.h"

namespace orva {

class TProgressPicture : public QWidget {
  Q_OBJECT
 public:
  explicit TProgressPicture(QWidget* parent = nullptr);
  QProgressBar* Gauge1;
  void SetProgress(int percent);
  void FormShow();                 // gauge 0
  void WMSetProgress(int wParam);  // the progress message

 protected:
  void showEvent(QShowEvent* e) override;
  bool event(QEvent* e) override;
};

// The one instance, created at start-up (nullptr before).
extern TProgressPicture* ProgressPicture;

}  // namespace orva
