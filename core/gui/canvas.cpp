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
#include <QStaticText>

namespace orva {

// Carries out the canvas primitives with a QPainter, translating the public pen, brush and font
// state into Qt objects when something is drawn. Callers just change the state fields; each
// primitive compares them with the copy used last and rebuilds the Qt pen or font only on a
// difference. Text passes from TextOut through CurrentFont and CurrentMetrics to PreparedText,
// which keeps laid-out texts per font and angle. CurrentFont has to run first on that path,
// because it brings fontKey_ up to date for the others.
QColor ToQColor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

Colour FromQColor(const QColor& c) { return ColourOf(c.red(), c.green(), c.blue()); }

Canvas::~Canvas() = default;

void Canvas::Lines(const std::vector<QLine>& lines) {
  for (const QLine& l : lines) Line(l.x1(), l.y1(), l.x2(), l.y2());
}

// Only MoveTo and LineTo move the pen position; Line leaves it alone. Without a MoveTo the first
// segment starts at (0, 0).
void Canvas::LineTo(int x, int y) {
  Line(penX_, penY_, x, y);
  penX_ = x;
  penY_ = y;
}

// Rounding means that points and pixels need not convert back exactly: at 96 dpi 14 pixels are
// 10.5 points, rounded to 11, and setting 11 points gives 15 pixels.
int Canvas::FontSizePoints() const {
  const int dpi = std::max(1, DpiY());
  return static_cast<int>(std::lround(font.height * 72.0 / dpi));
}

void Canvas::SetFontSizePoints(int points) {
  const int dpi = std::max(1, DpiY());
  // The sign of the size is ignored, and 0 points still yield a height of 1 pixel.
  font.height = std::max(1, static_cast<int>(std::lround(std::abs(points) * dpi / 72.0)));
}

QFont ToQFont(const CanvasFont& f) {
  QFont q(QString::fromStdString(f.name));
  q.setPixelSize(std::max(1, f.height));
  int weight = f.weight;
  // The bold bit only raises the weight: 400 becomes 700, while 900 stays.
  if (f.style & fsBold) weight = std::max(weight, 700);
  // Qt weights run 1..1000 like the device-context weights.
  q.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  q.setItalic(f.style & fsItalic);
  q.setUnderline(f.style & fsUnderline);
  q.setStrikeOut(f.style & fsStrikeOut);
  q.setKerning(false);
  if (f.width > 0) {
    // The natural width is measured before any stretch is set, so the ratio is right: a wanted
    // width of 6 against a natural 8 gives a stretch of 75 percent.
    const int natural = QFontMetrics(q).averageCharWidth();
    if (natural > 0) q.setStretch(std::clamp(100 * f.width / natural, 1, 4000));
  }
  return q;
}

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter) {}

void PainterCanvas::ApplyPen() {
  // An empty pen_ forces the first build, even when the state still equals the default key.
  if (!pen_ || pen.colour != penKey_.colour || pen.width != penKey_.width || pen.style != penKey_.style) {
    penKey_ = pen;
    if (pen.style == PenStyle::Clear) {
      pen_ = QPen(Qt::NoPen);
    } else {
      QPen p(ToQColor(pen.colour));
      // Qt treats width 0 as a cosmetic pen, so the width is kept at 1 or more.
      p.setWidth(std::max(1, pen.width));
      // Qt's default square cap would lengthen a line by half the pen width at both ends.
      p.setCapStyle(Qt::FlatCap);
      switch (pen.style) {
        case PenStyle::Dash: p.setStyle(Qt::DashLine); break;
        case PenStyle::Dot: p.setStyle(Qt::DotLine); break;
        case PenStyle::DashDot: p.setStyle(Qt::DashDotLine); break;
        case PenStyle::DashDotDot: p.setStyle(Qt::DashDotDotLine); break;
        default: p.setStyle(Qt::SolidLine); break;
      }
      pen_ = p;
    }
  }
  // Compares with the painter's real pen, not the key, because TextOut sets the text colour as pen
  // and callers can reach the painter through Painter().
  if (painter_.pen() != *pen_) painter_.setPen(*pen_);
}

const QFont& PainterCanvas::CurrentFont() {
  // Colour and escapement are left out as neither changes the QFont. The escapement in fontKey_
  // can therefore be out of date, and PreparedText reads it from the canvas font instead.
  const bool same = font_ && font.name == fontKey_.name && font.height == fontKey_.height &&
                    font.width == fontKey_.width && font.weight == fontKey_.weight &&
                    font.style == fontKey_.style;
  if (!same) {
    fontKey_ = font;
    // Pixel sizes are device pixels on every device, the printer included.
    font_ = QFont(ToQFont(font), painter_.device());
    metrics_.reset();
  }
  return *font_;
}

const QFontMetrics& PainterCanvas::CurrentMetrics() {
  // Must come before the test of metrics_, since CurrentFont discards the metrics when the font
  // has changed.
  const QFont& f = CurrentFont();
  if (!metrics_) metrics_.emplace(f, painter_.device());
  return *metrics_;
}

void PainterCanvas::Line(int x0, int y0, int x1, int y1) {
  ApplyPen();
  painter_.drawLine(x0, y0, x1, y1);
}

void PainterCanvas::Lines(const std::vector<QLine>& lines) {
  ApplyPen();
  painter_.drawLines(lines.data(), static_cast<int>(lines.size()));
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
  const QFont& f = CurrentFont();
  const QFontMetrics& m = CurrentMetrics();
  const bool rotated = font.escapement != 0;
  if (rotated) {
    painter_.save();
    painter_.translate(x, y);
    // QPainter turns clockwise for positive angles, hence the minus: an escapement of 900 rotates
    // by -90 degrees and the text runs upwards. The origin was moved to the reference point first,
    // so the text is then drawn at (0, 0).
    painter_.rotate(-font.escapement / 10.0);
    x = y = 0;
  }
  if (!transparentText) {
    painter_.fillRect(QRect(x, y, m.horizontalAdvance(s), m.height()), ToQColor(brushColour));
  }
  painter_.setFont(f);
  painter_.setPen(ToQColor(font.colour));  // the next line sets its own pen again
  painter_.drawStaticText(x, y, PreparedText(s));
  if (rotated) painter_.restore();
}

const QStaticText& PainterCanvas::PreparedText(const QString& s) {
  const QFont& f = CurrentFont();
  const bool same = prepared_ && preparedFont_.name == fontKey_.name &&
                    preparedFont_.height == fontKey_.height && preparedFont_.width == fontKey_.width &&
                    preparedFont_.weight == fontKey_.weight && preparedFont_.style == fontKey_.style &&
                    preparedFont_.escapement == font.escapement;
  if (!same) {
    preparedFont_ = fontKey_;
    preparedFont_.escapement = font.escapement;
    // The pointer stays valid as more fonts are added, because a std::map does not move its
    // elements.
    prepared_ = &texts_[{preparedFont_.name, preparedFont_.height, preparedFont_.width,
                         preparedFont_.weight, preparedFont_.style, preparedFont_.escapement}];
  }
  // A full table is emptied before the lookup, so the reference returned below holds until the
  // next call.
  if (prepared_->size() >= kPreparedTextsMax) prepared_->clear();
  auto it = prepared_->find(s);
  if (it == prepared_->end()) {
    QStaticText text(s);
    // Keeps text that looks like markup from being laid out as rich text.
    text.setTextFormat(Qt::PlainText);
    text.setPerformanceHint(QStaticText::AggressiveCaching);
    // The layout is prepared for the transform in force, which TextOut has already rotated; this
    // is why the angle is part of the key.
    text.prepare(painter_.transform(), f);
    it = prepared_->insert(s, text);
  }
  return *it;
}

TextSize PainterCanvas::TextExtent(const std::string& text) {
  const QFontMetrics& m = CurrentMetrics();
  return {m.horizontalAdvance(QString::fromStdString(text)), m.height()};
}

int PainterCanvas::TextHeight(const std::string&) { return CurrentMetrics().height(); }

int PainterCanvas::DpiX() const { return painter_.device() ? painter_.device()->logicalDpiX() : 96; }

int PainterCanvas::DpiY() const { return painter_.device() ? painter_.device()->logicalDpiY() : 96; }

}  // namespace orva
