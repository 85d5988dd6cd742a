// Drawing of the time axes and of text fitted into a rectangle.
#include "viewer/gui/timeaxisdraw.h"

#include <algorithm>
#include <cstdlib>

#include "core/settings.h"
#include "viewer/timeaxes.h"

namespace orva {

namespace {

constexpr Colour Black = 0;
constexpr Colour Red = ColourOf(255, 0, 0);
constexpr Colour Blue = ColourOf(0, 0, 255);

int DateOrderSetting() { return CurrentSettings()->DateOrder; }

// A one-character text of a Windows-1251 code, in UTF-8 (heights only; any glyph will do).
std::string CodeChar(int code) {
  if (code < 0x80) return std::string(1, static_cast<char>(code == 0 ? ' ' : code));
  std::string s;
  s += static_cast<char>(0xC0 | (code >> 6));
  s += static_cast<char>(0x80 | (code & 0x3F));
  return s;
}

}  // namespace

void DrawVerticalTimeAxis(Canvas& canvas, const QRect& rect, const std::string& fontName,
                          double T1, double T2, double zoneHours, int gridFrom, int gridTo) {
  const int W = rect.width(), H = rect.height();
  const int right = rect.left() + W, top = rect.top(), bottom = rect.top() + H;
  if (H <= 0 || W <= 0 || !(T2 > T1)) return;
  const int u = W / 10;
  if (u <= 0) return;

  canvas.pen.width = 1;
  canvas.pen.style = PenStyle::Solid;
  const std::uint8_t scale = VerticalAxisScale(T1, T2, H, canvas.DpiY());

  const CanvasFont saved = canvas.font;
  canvas.SelectFont(fontName);
  const int h = VerticalAxisFontHeight(W, [&](int height) {
    canvas.font.height = height;
    return canvas.TextWidth("1996 21");
  });
  if (h <= 0) {
    canvas.font = saved;
    return;
  }
  canvas.font.height = h;
  if (canvas.FontSizePoints() > 14) canvas.SetFontSizePoints(14);

  canvas.Line(right, top, right, bottom);
  AxisCaptionMarks marks;
  const auto ticks = WalkTimeAxis(scale, T1, T2, zoneHours, H, DateOrderSetting(), marks);
  for (const AxisTick& t : ticks) {
    const int y = top + t.offset;
    switch (t.kind) {
      case TickKind::Small: canvas.Line(right, y, right - (2 * u) / 3, y); break;
      case TickKind::Medium: canvas.Line(right, y, right - (4 * u) / 3, y); break;
      case TickKind::Long: {
        canvas.Line(right, y, right - (12 * u) / 7, y);
        const TextSize size = canvas.TextExtent(t.label);
        const LabelPoint p = KeepLabelInside({right - 2 * u - size.width, y - size.height / 2}, size.width,
                                             size.height, 0.0, rect.left(), top, right, bottom);
        canvas.TextOut(p.x, p.y, t.label);
        if (gridFrom != gridTo) {
          canvas.pen.style = PenStyle::Dot;
          canvas.Line(gridFrom, y, gridTo, y);
          canvas.pen.style = PenStyle::Solid;
        }
        break;
      }
    }
  }
  canvas.font = saved;
}

void DrawHorizontalTimeAxis(Canvas& canvas, const QRect& rect, const std::string& fontName,
                            double T1, double T2, double zoneHours) {
  const int W = rect.width(), H = rect.height();
  const int left = rect.left(), right = rect.left() + W, top = rect.top(), bottom = rect.top() + H;
  if (W <= 0 || H <= 0 || !(T2 > T1)) return;
  const int u = H / 10;
  if (u <= 0) return;

  canvas.font.style = 0;
  canvas.pen.colour = Black;
  canvas.pen.width = 1;
  canvas.pen.style = PenStyle::Solid;
  const std::uint8_t scale = HorizontalAxisScale(T1, T2, W, canvas.DpiX());

  const CanvasFont saved = canvas.font;
  CanvasFont labelFont;
  labelFont.name = "Arial";
  labelFont.height = 2 * u;
  labelFont.width = u;
  labelFont.escapement = 540;
  labelFont.weight = 400;
  labelFont.style = 0;
  labelFont.colour = saved.colour;

  const bool savedTransparent = canvas.transparentText;
  canvas.transparentText = true;
  canvas.Line(left, top, right, top);
  canvas.font = labelFont;

  AxisCaptionMarks marks;
  const auto ticks = WalkTimeAxis(scale, T1, T2, zoneHours, W, DateOrderSetting(), marks);
  for (const AxisTick& t : ticks) {
    const int x = left + t.offset;
    switch (t.kind) {
      case TickKind::Small: canvas.Line(x, top, x, top + (2 * u) / 3); break;
      case TickKind::Medium: canvas.Line(x, top, x, top + (4 * u) / 3); break;
      case TickKind::Long: {
        canvas.pen.colour = Red;
        canvas.Line(x, top, x, top + (12 * u) / 7);
        canvas.pen.colour = Black;
        // The label's width along its slanted baseline; a label that would reach out of the
        // axis moves in.
        const TextSize size = canvas.TextExtent(t.label);
        const LabelPoint p = KeepLabelInside(SlantedLabelPoint(x, top, u, size.width), size.width, size.height,
                                             54.0, left, top, right, bottom);
        canvas.TextOut(p.x, p.y, t.label);
        break;
      }
    }
  }
  canvas.font = saved;

  const std::string caption = HorizontalAxisCaption(marks, T1, zoneHours);
  if (!caption.empty()) {
    canvas.SelectFont(fontName);
    canvas.font.height = 3 * u;
    canvas.font.colour = Blue;
    const TextSize size = canvas.TextExtent(caption);
    canvas.TextOut(left + (W - size.width) / 2, bottom - size.height, caption);
  }
  canvas.font = saved;
  canvas.transparentText = savedTransparent;
}

bool TextFitsRect(const std::string& text, Canvas& canvas, int maxWidth, int maxHeight) {
  const auto lines = FittedTextLines(text);
  int wmax = 0, hmax = 0;
  for (const auto& line : lines) {
    const TextSize s = canvas.TextExtent(line);
    wmax = std::max(wmax, s.width);
    hmax = std::max(hmax, s.height);
  }
  return wmax <= maxWidth && static_cast<int>(lines.size()) * hmax <= maxHeight;
}

int MaxCharHeight(Canvas& canvas) {
  int m = 0;
  for (int code = 0; code < 256; ++code) m = std::max(m, canvas.TextHeight(CodeChar(code)));
  return m;
}

int FontHeightForPixels(int h, Canvas& canvas) {
  h = std::abs(h);
  if (h <= 1) return 1;
  canvas.font.height = h;
  const int m = MaxCharHeight(canvas);
  if (m <= 0) return h;
  return static_cast<int>(static_cast<long long>(h) * h / m);
}

void DrawFittedText(Canvas& canvas, const QRect& rect, int heightLimit, unsigned style,
                    const std::string& text) {
  if (text.empty()) return;
  const QRect r = rect.normalized();
  const int W = r.width(), H = r.height();
  const auto lines = FittedTextLines(text);
  if (lines.empty() || W <= 3 || H <= 2) return;

  const CanvasFont saved = canvas.font;
  canvas.SelectFont(DiagramFontName);
  if (style != 0) canvas.font.style = style;
  const int h = FittedTextHeight(H, [&](int height) {
    canvas.font.height = height;
    return TextFitsRect(text, canvas, W - 3, H - 2);
  });
  if (h <= 0) {
    canvas.font = saved;
    return;
  }
  canvas.font.height = h;
  if (heightLimit > 0) {
    if (MaxCharHeight(canvas) > heightLimit) {
      canvas.font.height = std::max(1, FontHeightForPixels(heightLimit, canvas));
    }
  } else if (canvas.FontSizePoints() > std::abs(heightLimit)) {
    canvas.SetFontSizePoints(std::abs(heightLimit));
  }
  const int pitch = MaxCharHeight(canvas);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int w = canvas.TextWidth(lines[k]);
    canvas.TextOut(r.left() + (W - w) / 2, r.top() + 2 + static_cast<int>(k) * pitch, lines[k]);
  }
  canvas.font = saved;
}

}  // namespace orva
