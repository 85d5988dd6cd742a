// The pointer guide: a glide of the mouse pointer to a control and a note beside it.
#include "core/gui/pointerguide.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>

#include "core/conv.h"
#include "core/gui/platform.h"
#include "core/settings.h"

namespace orva {

namespace {

// Moves the real mouse pointer to a control in small timed steps, and shows a note beside wherever
// the pointer stands while a hold loop pins it there. Both loops block the caller but process Qt
// events as they run, and both poll one shared stop flag. Only the glide clears that flag, so a
// stop that is still set also cuts a later hold to a single pass.
bool Stopped() { return StopKeyFlag.load() != 0; }


}  // namespace

QPoint PointerTarget(QWidget* target) {
  if (!target) return CurrentPlatform().CursorPosition();
  const QPoint local = qobject_cast<QAbstractItemView*>(target) ? QPoint(target->width() / 2, 5)
                                                                 : target->rect().center();
  return target->mapToGlobal(local);
}

void GlidePointerTo(QWidget* source, QWidget* target, int steps) {
  Platform& platform = CurrentPlatform();
  // A stop key pressed for an earlier glide must not stop this one.
  StopKeyFlag = 0;
  const QPoint to = PointerTarget(target);
  const QPoint from = source ? source->mapToGlobal(source->rect().center()) : platform.CursorPosition();
  steps = std::max(1, steps);
  QApplication::setOverrideCursor(Qt::WhatsThisCursor);
  // Both ends are included, so the default 300 steps give 301 positions and take about 1.2 s.
  for (int i = 0; i <= steps; ++i) {
    platform.SetCursorPosition(
        QPoint(ScaleToRange(from.x(), to.x(), 0, steps, i), ScaleToRange(from.y(), to.y(), 0, steps, i)));
    platform.Sleep(4);
    if (i % 10 == 0) QApplication::processEvents();
    // Leaving by break rather than return keeps the override cursor paired with its restore below.
    if (Stopped()) break;
  }
  QApplication::restoreOverrideCursor();
}

void HoldPointer(int ms, const QPoint& p) {
  Platform& platform = CurrentPlatform();
  for (int k = 0; k < ms / 20 + 1; ++k) {
    platform.Sleep(20);
    QApplication::processEvents();
    // Tested before the move, so a stopped hold does not pull the pointer back once more.
    if (Stopped()) break;
    platform.SetCursorPosition(p);
  }
}

void ShowPointerNote(const QString& text) {
  for (int k = 0; k < 3; ++k) QApplication::processEvents();
  Platform& platform = CurrentPlatform();
  const QPoint p = platform.CursorPosition();
  const QRect screen = platform.ScreenGeometry();
  QLabel note(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  note.setText(text);
  note.setFont(QApplication::font());
  note.setStyleSheet("QLabel { background: #FFFF00; color: black; padding: 1px; }");
  const QFontMetrics fm(note.font());
  const QSize size(fm.horizontalAdvance(text) + 4, fm.height() + 4);
  int x = p.x() + 24;
  // Near the right edge the note flips to the left: with the pointer at 1850, a width of 100 and a
  // right edge of 1919, 1874 + 100 is too far, so x becomes 1731.
  if (x + size.width() > screen.right()) x = std::max(1, p.x() - (size.width() + 19));
  note.setGeometry(x, p.y(), size.width(), size.height());
  note.show();
  HoldPointer(text.size() > 14 ? 3000 : 2000, p);
  note.hide();
  for (int k = 0; k < 2; ++k) QApplication::processEvents();
}

}  // namespace orva
