#pragma once
// The pointer guide: leads the mouse pointer to a control and shows a short note beside it. The
// stop key of some dialogs (StopKeyFlag) ends a glide or a hold at once; a new glide clears it.
// Moves, waits and the pointer position go through the platform.

#include <QPoint>
#include <QString>

class QWidget;

namespace orva {

// The point a glide ends at: for a list, half its width and 5 pixels below its top; otherwise its
// centre; in screen coordinates.
QPoint PointerTarget(QWidget* target);

// Moves the pointer in `steps` even steps (4 ms apart) from the source's centre, or from where it
// is when there is no source, to the target's point, with the help cursor shown meanwhile.
void GlidePointerTo(QWidget* source, QWidget* target, int steps = 300);

// Shows the text in a yellow note beside the pointer for 3 s (2 s when it has 14 characters or
// fewer), keeping the pointer in place.
void ShowPointerNote(const QString& text);

// Keeps the pointer at p for about ms milliseconds, in 20 ms steps.
void HoldPointer(int ms, const QPoint& p);

}  // namespace orva
