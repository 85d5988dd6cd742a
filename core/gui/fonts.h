#pragma once
// The symbol font and the pointer placement of small windows.

#include <QString>

class QWidget;

namespace orva {

// True when the font table (CurrentPlatform().FontFamilies()) holds the face
// name, compared in upper case. The window is only the context asked from.
bool IsFontInstalled(QWidget* window, const QString& faceName);

// Makes "OrvaFont" available: nothing when it is installed; otherwise
// "OrvaFont.ttf" of the program folder is added for this process; when that
// file is missing (or cannot be used) the message "Вы должны установить
// фонт OrvaFont.ttf, прежде чем начнете работу с программой" is shown and the
// program goes on. True when the font is available afterwards.
bool EnsureSymbolFont(QWidget* window);

// The text of that message.
QString MissingSymbolFontMessage();

// Moves the control beside the mouse pointer (x, y): left edge x - width, or
// x when that is below 10; top y, or y - height when the control would reach
// past the bottom of the screen; a top below 0 becomes 1. A window is placed
// in screen coordinates, a child control in its parent's.
void PlaceNearCursor(QWidget* control);

}  // namespace orva
