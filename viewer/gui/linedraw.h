#pragma once
// The drawings of one line: the deviation curve of the main window and the row of the time
// diagram.  Rectangles are QRects with right = left + width and bottom = top + height.

#include <QRect>

#include "core/gui/canvas.h"
#include "core/settings.h"
#include "viewer/lines.h"

namespace orva {

// The curve of |deviation| of an aspect line (the exact aspect at the top edge, the orb at
// the bottom edge) in red, and a dash-dot teal line at every event.
void DrawLineDeviation(const TOrvaDDyn& line, Canvas& canvas, const QRect& rect);

// One row of the time diagram: style 0 vertical (time runs down), 1 horizontal (time runs
// right); options element 1 draws the deviation curve (in the colour of the line's harmony),
// element 2 the event marks with their glyph texts in the symbol font.
void DrawLineEvents(const TOrvaDDyn& line, Canvas& canvas, const QRect& rect, int style,
                    const ElementSet& options);

}  // namespace orva
