#pragma once
// The drawing surface of the program's pictures.
//
// Drawing code takes a Canvas and a rectangle in device pixels and works alike on a
// window, an off-screen image and the printer page.  The canvas keeps a pen, a brush
// and a font as state (as a device context does) and offers a few primitives; the
// painter canvas carries them out with a QPainter on any paint device.
//
// Colours are 32-bit values $00BBGGRR (red in the low byte).  Font heights are pixels of
// the device; a font with an escapement (tenths of a degree, counter-clockwise) is drawn
// rotated about the text's reference point, the top-left corner of its cell.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QLine>
#include <QPen>
#include <QRect>
#include <QStaticText>

class QColor;
class QPainter;
class QPaintDevice;

namespace orva {

using Colour = std::uint32_t;

inline constexpr Colour ColourOf(int r, int g, int b) {
  return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
QColor ToQColor(Colour c);
Colour FromQColor(const QColor& c);

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };

// Font style bits (bit 0 bold, bit 1 italic as in the glyph styles).
enum FontStyleBits : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct CanvasFont {
  std::string name = "Arial";
  int height = 13;         // pixels of the device, > 0
  int width = 0;           // average character width in pixels, 0 for the natural width
  int escapement = 0;      // tenths of a degree, counter-clockwise
  int weight = 400;        // 100..1000, 700 and more is bold
  unsigned style = 0;      // FontStyleBits; fsBold sets the weight to 700
  Colour colour = 0;
};

struct CanvasPen {
  Colour colour = 0;
  int width = 1;
  PenStyle style = PenStyle::Solid;
};

struct TextSize {
  int width = 0;
  int height = 0;
};

class Canvas {
 public:
  virtual ~Canvas();

  // State.
  CanvasPen pen;
  Colour brushColour = 0xFFFFFF;
  CanvasFont font;
  bool transparentText = true;

  // Primitives.
  virtual void Line(int x0, int y0, int x1, int y1) = 0;
  // Many lines in the same pen (by default one Line each).
  virtual void Lines(const std::vector<QLine>& lines);
  virtual void FillRect(const QRect& r) = 0;                 // with the brush, no outline
  virtual void Polygon(const std::vector<QPoint>& points) = 0;  // brush filled, pen outlined
  virtual void TextOut(int x, int y, const std::string& text) = 0;  // UTF-8
  virtual TextSize TextExtent(const std::string& text) = 0;  // in the current font, unrotated
  virtual int DpiX() const = 0;
  virtual int DpiY() const = 0;

  // Helpers on top of the primitives.
  void MoveTo(int x, int y) { penX_ = x; penY_ = y; }
  void LineTo(int x, int y);
  int TextWidth(const std::string& text) { return TextExtent(text).width; }
  virtual int TextHeight(const std::string& text) { return TextExtent(text).height; }
  // The font of that name, upright and at its natural width; height, weight, style and colour
  // stay.
  void SelectFont(const std::string& name) {
    font.name = name;
    font.escapement = 0;
    font.width = 0;
  }
  // The font's size in points on this device (rounded), and its setter.
  int FontSizePoints() const;
  void SetFontSizePoints(int points);

 private:
  int penX_ = 0, penY_ = 0;
};

// QFont of a canvas font (escapement not included), for a device of the given dpi.
QFont ToQFont(const CanvasFont& f);

// A canvas over a painter that is already active on a widget, an image or a printer.
class PainterCanvas : public Canvas {
 public:
  explicit PainterCanvas(QPainter& painter);

  void Line(int x0, int y0, int x1, int y1) override;
  void Lines(const std::vector<QLine>& lines) override;
  void FillRect(const QRect& r) override;
  void Polygon(const std::vector<QPoint>& points) override;
  void TextOut(int x, int y, const std::string& text) override;
  TextSize TextExtent(const std::string& text) override;
  int TextHeight(const std::string& text) override;  // the font's height, whatever the text
  int DpiX() const override;
  int DpiY() const override;

  QPainter& Painter() { return painter_; }

 private:
  void ApplyPen();
  // The font and its metrics, made again only when the canvas font changes: a drawing of
  // thousands of texts in a few fonts does not look the font up for each.
  const QFont& CurrentFont();
  const QFontMetrics& CurrentMetrics();
  QPainter& painter_;
  CanvasFont fontKey_;
  std::optional<QFont> font_;
  std::optional<QFontMetrics> metrics_;
  CanvasPen penKey_;
  std::optional<QPen> pen_;
  // Texts laid out once per font and angle and drawn as often as they come (a diagram writes
  // the same few glyph texts thousands of times); at most kPreparedTextsMax per font.
  const QStaticText& PreparedText(const QString& s);
  using PreparedKey = std::tuple<std::string, int, int, int, unsigned, int>;
  static constexpr qsizetype kPreparedTextsMax = 4096;
  std::map<PreparedKey, QHash<QString, QStaticText>> texts_;
  QHash<QString, QStaticText>* prepared_ = nullptr;  // those of preparedFont_
  CanvasFont preparedFont_;
};

}  // namespace orva
