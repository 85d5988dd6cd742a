// The canvas: one drawing surface over QPainter for a widget, an image and a printer page.
#include "core/gui/canvas.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygon>

namespace orva {

QColor ToQColor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

Colour FromQColor(const QColor& c) { return ColourOf(c.red(), c.green(), c.blue()); }

Canvas::~Canvas() = default;

void Canvas::LineTo(int x, int y) {
  Line(penX_, penY_, x, y);
  penX_ = x;
  penY_ = y;
}

int Canvas::FontSizePoints() const {
  const int dpi = std::max(1, DpiY());
  return static_cast<int>(std::lround(font.height * 72.0 / dpi));
}

void Canvas::SetFontSizePoints(int points) {
  const int dpi = std::max(1, DpiY());
  font.height = std::max(1, static_cast<int>(std::lround(std::abs(points) * dpi / 72.0)));
}

QFont ToQFont(const CanvasFont& f) {
  QFont q(QString::fromStdString(f.name));
  q.setPixelSize(std::max(1, f.height));
  int weight = f.weight;
  if (f.style & fsBold) weight = std::max(weight, 700);
  // Qt weights run 1..1000 like the device-context weights.
  q.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  q.setItalic(f.style & fsItalic);
  q.setUnderline(f.style & fsUnderline);
  q.setStrikeOut(f.style & fsStrikeOut);
  q.setKerning(false);
  if (f.width > 0) {
    const int natural = QFontMetrics(q).averageCharWidth();
    if (natural > 0) q.setStretch(std::clamp(100 * f.width / natural, 1, 4000));
  }
  return q;
}

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter) {}

void PainterCanvas::ApplyPen() {
  if (pen.style == PenStyle::Clear) {
    painter_.setPen(Qt::NoPen);
    return;
  }
  QPen p(ToQColor(pen.colour));
  p.setWidth(std::max(1, pen.width));
  p.setCapStyle(Qt::FlatCap);
  switch (pen.style) {
    case PenStyle::Dash: p.setStyle(Qt::DashLine); break;
    case PenStyle::Dot: p.setStyle(Qt::DotLine); break;
    case PenStyle::DashDot: p.setStyle(Qt::DashDotLine); break;
    case PenStyle::DashDotDot: p.setStyle(Qt::DashDotDotLine); break;
    default: p.setStyle(Qt::SolidLine); break;
  }
  painter_.setPen(p);
}

QFont PainterCanvas::CurrentFont() {
  // Pixel sizes are device pixels on every device, the printer included.
  return QFont(ToQFont(font), painter_.device());
}

void PainterCanvas::Line(int x0, int y0, int x1, int y1) {
  ApplyPen();
  painter_.drawLine(x0, y0, x1, y1);
}

void PainterCanvas::FillRect(const QRect& r) {
  painter_.fillRect(r, ToQColor(brushColour));
}

void PainterCanvas::Polygon(const std::vector<QPoint>& points) {
  if (points.empty()) return;
  ApplyPen();
  painter_.setBrush(ToQColor(brushColour));
  painter_.drawPolygon(QPolygon(QList<QPoint>(points.begin(), points.end())));
  painter_.setBrush(Qt::NoBrush);
}

void PainterCanvas::TextOut(int x, int y, const std::string& text) {
  const QString s = QString::fromStdString(text);
  const QFont f = CurrentFont();
  const QFontMetrics m(f, painter_.device());
  painter_.save();
  painter_.setFont(f);
  painter_.translate(x, y);
  if (font.escapement != 0) painter_.rotate(-font.escapement / 10.0);
  if (!transparentText) {
    painter_.fillRect(QRect(0, 0, m.horizontalAdvance(s), m.height()), ToQColor(brushColour));
  }
  painter_.setPen(ToQColor(font.colour));
  painter_.drawText(0, m.ascent(), s);
  painter_.restore();
}

TextSize PainterCanvas::TextExtent(const std::string& text) {
  const QFontMetrics m(CurrentFont(), painter_.device());
  return {m.horizontalAdvance(QString::fromStdString(text)), m.height()};
}

int PainterCanvas::DpiX() const { return painter_.device() ? painter_.device()->logicalDpiX() : 96; }

int PainterCanvas::DpiY() const { return painter_.device() ? painter_.device()->logicalDpiY() : 96; }

}  // namespace orva
