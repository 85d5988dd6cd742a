#pragma once
// Time axes and fitted text drawn on a canvas (window, off-screen image or printer page).
// Rectangles are QRects; their right and bottom edges are left + width and top + height.
// An axis of zero extent along its time direction, a span with T2 not after T1, or a
// rectangle too small for any label font draws nothing.

#include <string>

#include <QRect>

#include "core/gui/canvas.h"

namespace orva {

// Ruler along the right edge of rect, time running downward, labels to the left, dotted grid
// lines from x = gridFrom to x = gridTo at every label (none when they are equal).
void DrawVerticalTimeAxis(Canvas& canvas, const QRect& rect, const std::string& fontName,
                          double T1, double T2, double zoneHours, int gridFrom, int gridTo);

// Ruler along the top edge of rect, time running to the right, slanted labels below, a
// caption at the bottom.
void DrawHorizontalTimeAxis(Canvas& canvas, const QRect& rect, const std::string& fontName,
                            double T1, double T2, double zoneHours);

// The lines of text ("&" separates them), each centred across rect and stacked from its top,
// in the largest font that fits (limited by heightLimit: pixels when positive, points when
// negative or 0).
void DrawFittedText(Canvas& canvas, const QRect& rect, int heightLimit, unsigned style,
                    const std::string& text);

bool TextFitsRect(const std::string& text, Canvas& canvas, int maxWidth, int maxHeight);
// Largest text height of the 256 one-character texts in the canvas's font.
int MaxCharHeight(Canvas& canvas);
// The font height whose tallest character is about h pixels; sets the font height to |h|.
int FontHeightForPixels(int h, Canvas& canvas);

}  // namespace orva
