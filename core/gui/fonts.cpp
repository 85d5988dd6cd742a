// The symbol font and the font table: finding, adding and checking "OrvaFont".
#include "core/gui/fonts.h"

#include <QFileInfo>
#include <QWidget>

#include "core/glyphs.h"
#include "core/gui/platform.h"
#include "core/settings.h"

namespace orva {

// Both font functions work on the platform's font table, so a fake platform can stand in for the
// window system. EnsureSymbolFont looks the face up, adds the font file on a miss and looks again
// before it falls back to a message. PlaceNearCursor is independent of them and just moves a
// widget.
bool IsFontInstalled(QWidget*, const QString& faceName) {
  const QString wanted = faceName.toUpper();
  for (const QString& family : CurrentPlatform().FontFamilies())
    if (family.toUpper() == wanted) return true;
  return false;
}

QString MissingSymbolFontMessage() {
  return QStringLiteral(
      "Вы должны установить фонт OrvaFont.ttf, прежде чем начнете работу с программой");
}

bool EnsureSymbolFont(QWidget* window) {
  const QString face = QString::fromUtf8(SymbolFontName);
  if (IsFontInstalled(window, face)) return true;
  const QString file = QString::fromStdString(ProgramFolder()) + QString::fromUtf8(SymbolFontFile);
  // Adding the file is not enough: the table must then list the expected face name.
  if (QFileInfo(file).isFile() && CurrentPlatform().AddFontFile(file) &&
      IsFontInstalled(window, face))
    return true;
  CurrentPlatform().ShowMessage(window, MissingSymbolFontMessage(), QString(),
                                MessageButtons::Ok, MessageIcon::None);
  return false;
}

void PlaceNearCursor(QWidget* control) {
  if (!control) return;
  const QPoint p = CurrentPlatform().CursorPosition();
  const QRect screen = CurrentPlatform().ScreenGeometry();
  int left = p.x() - control->width();
  if (left < 10) left = p.x();
  int top = p.y();
  // QRect::bottom() is top + height - 1: on a 768-pixel screen it is 767, and a control may end at
  // exactly 768.
  if (top + control->height() > screen.bottom() + 1) top = p.y() - control->height();
  if (top < 0) top = 1;
  QPoint target(left, top);
  if (!control->isWindow() && control->parentWidget())
    target = control->parentWidget()->mapFromGlobal(target);
  control->move(target);
}

}  // namespace orva
