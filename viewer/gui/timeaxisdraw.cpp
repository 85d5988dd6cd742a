// Drawing of the time axes and of text fitted into a rectangle.
#include "viewer/gui/timeaxisdraw.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/settings.h"
#include "viewer/timeaxes.h"

namespace orva {

namespace {

// Draws the two time rulers and text fitted into a rectangle on a Canvas. Both rulers work alike:
// they derive a unit from a tenth of their thickness, choose a scale from the span and the
// resolution, let WalkTimeAxis list the ticks, and have PlaceLabels settle the labels before
// anything is drawn at the ticks. Text is sized by trial: a candidate height is set in the canvas
// font and the result measured, so the canvas font is shared working state, and the drawing
// functions put it back before they return.
constexpr Colour Black = 0;
constexpr Colour Red = ColourOf(255, 0, 0);
constexpr Colour Blue = ColourOf(0, 0, 255);

// Read anew for each axis drawn, so a changed date order shows at the next repaint.
int DateOrderSetting() { return CurrentSettings()->DateOrder; }

// A one-character text of a Windows-1251 code, in UTF-8 (heights only; any glyph will do).
std::string CodeChar(int code) {
  // Code 0 is replaced by a space. Codes from 0x80 on become the two-byte UTF-8 form of the same
  // number: 0xE9 gives 0xC3 0xA9. That is a Latin-1 character, not the Windows-1251 one, which is
  // enough for measuring heights.
  if (code < 0x80) return std::string(1, static_cast<char>(code == 0 ? ' ' : code));
  std::string s;
  s += static_cast<char>(0xC0 | (code >> 6));
  s += static_cast<char>(0x80 | (code & 0x3F));
  return s;
}

// Where each long tick's label goes, in the canvas's current font: none for the other ticks, and
// none for a label that would lie on one moved in at an edge. `at` gives a label's own point.
template <class At>
std::vector<std::optional<LabelPoint>> PlaceLabels(const std::vector<AxisTick>& ticks, At at, Canvas& canvas,
                                                   double degrees, int left, int top, int right, int bottom) {
  // placed holds long ticks only, so tickOf remembers which tick each entry came from. With long
  // ticks at 0, 4 and 8, placed[1] belongs to tick 4.
  std::vector<PlacedLabel> placed;
  std::vector<std::size_t> tickOf;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    if (ticks[i].kind != TickKind::Long) continue;
    const TextSize size = canvas.TextExtent(ticks[i].label);
    const LabelPoint wanted = at(ticks[i], size);
    const LabelPoint p = KeepLabelInside(wanted, size.width, size.height, degrees, left, top, right, bottom);
    // The last field tells LabelsToDraw that the label was shifted from its own point.
    placed.push_back({p, size.width, size.height, p.x != wanted.x || p.y != wanted.y});
    tickOf.push_back(i);
  }
  const std::vector<bool> draw = LabelsToDraw(placed, degrees);
  // The result runs parallel to ticks, so callers index it with the tick's own number.
  std::vector<std::optional<LabelPoint>> labels(ticks.size());
  for (std::size_t k = 0; k < placed.size(); ++k)
    if (draw[k]) labels[tickOf[k]] = placed[k].at;
  return labels;
}

}  // namespace

void DrawVerticalTimeAxis(Canvas& canvas, const QRect& rect, const std::string& fontName,
                          double T1, double T2, double zoneHours, int gridFrom, int gridTo) {
  const int W = rect.width(), H = rect.height();
  const int right = rect.left() + W, top = rect.top(), bottom = rect.top() + H;
  if (H <= 0 || W <= 0 || !(T2 > T1)) return;
  // Tick lengths and label distance are multiples of u. An axis narrower than 10 pixels gives u =
  // 0 and draws nothing.
  const int u = W / 10;
  if (u <= 0) return;

  canvas.pen.width = 1;
  canvas.pen.style = PenStyle::Solid;
  const std::uint8_t scale = VerticalAxisScale(T1, T2, H, canvas.DpiY());

  const CanvasFont saved = canvas.font;
  canvas.SelectFont(fontName);
  // The callback changes the canvas font height at each trial, so the chosen height has to be set
  // again afterwards. The sample text stands for a typical label width.
  const int h = VerticalAxisFontHeight(W, [&](int height) {
    canvas.font.height = height;
    return canvas.TextWidth("1996 21");
  });
  if (h <= 0) {
    canvas.font = saved;
    return;
  }
  canvas.font.height = h;
  // A wide axis would otherwise get very large labels. This must come before PlaceLabels, which
  // measures in the current font.
  if (canvas.FontSizePoints() > 14) canvas.SetFontSizePoints(14);

  canvas.Line(right, top, right, bottom);
  AxisCaptionMarks marks;
  const auto ticks = WalkTimeAxis(scale, T1, T2, zoneHours, H, DateOrderSetting(), marks);
  const auto labels = PlaceLabels(
      ticks,
      [&](const AxisTick& t, const TextSize& size) {
        // Labels end 2u left of the ruler, beyond the longest tick. For W = 100, u is 10: ticks
        // reach 6, 13 and 17 pixels, labels end at 20.
        return LabelPoint{right - 2 * u - size.width, top + t.offset - size.height / 2};
      },
      canvas, 0.0, rect.left(), top, right, bottom);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const AxisTick& t = ticks[i];
    const int y = top + t.offset;
    switch (t.kind) {
      case TickKind::Small: canvas.Line(right, y, right - (2 * u) / 3, y); break;
      case TickKind::Medium: canvas.Line(right, y, right - (4 * u) / 3, y); break;
      case TickKind::Long: {
        canvas.Line(right, y, right - (12 * u) / 7, y);
        if (labels[i]) canvas.TextOut(labels[i]->x, labels[i]->y, t.label);
        if (gridFrom != gridTo) {
          canvas.pen.style = PenStyle::Dot;
          canvas.Line(gridFrom, y, gridTo, y);
          // Back to solid at once, or the following ticks would be dotted too.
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
  // In tenths of a degree: 540 is the same slant as the 54.0 degrees given to PlaceLabels. The two
  // must change together, or the overlap test works on another angle than the one drawn.
  labelFont.escapement = 540;
  labelFont.weight = 400;
  labelFont.style = 0;
  labelFont.colour = saved.colour;

  const bool savedTransparent = canvas.transparentText;
  // The slanted labels and the caption are drawn without a background box, which could cover ticks
  // or neighbouring text. The caller's setting is restored at the end.
  canvas.transparentText = true;
  canvas.Line(left, top, right, top);
  canvas.font = labelFont;

  AxisCaptionMarks marks;
  const auto ticks = WalkTimeAxis(scale, T1, T2, zoneHours, W, DateOrderSetting(), marks);
  // A label's width along its slanted baseline; a label that would reach out of the axis moves in.
  const auto labels = PlaceLabels(
      ticks,
      [&](const AxisTick& t, const TextSize& size) {
        return SlantedLabelPoint(left + t.offset, top, u, size.width);
      },
      canvas, 54.0, left, top, right, bottom);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const AxisTick& t = ticks[i];
    const int x = left + t.offset;
    switch (t.kind) {
      case TickKind::Small: canvas.Line(x, top, x, top + (2 * u) / 3); break;
      case TickKind::Medium: canvas.Line(x, top, x, top + (4 * u) / 3); break;
      case TickKind::Long: {
        canvas.pen.colour = Red;
        canvas.Line(x, top, x, top + (12 * u) / 7);
        // Only the long ticks are red; black is restored for the shorter ones that follow.
        canvas.pen.colour = Black;
        if (labels[i]) canvas.TextOut(labels[i]->x, labels[i]->y, t.label);
        break;
      }
    }
  }
  // The caption has to start from the caller's font, not from the slanted and narrowed label font.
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
  // Every line is counted with the tallest line's height: three lines of at most 12 pixels need
  // 36.
  return wmax <= maxWidth && static_cast<int>(lines.size()) * hmax <= maxHeight;
}

int MaxCharHeight(Canvas& canvas) {
  int m = 0;
  // Takes 256 measurements per call, so callers keep the result instead of calling it for each
  // line.
  for (int code = 0; code < 256; ++code) m = std::max(m, canvas.TextHeight(CodeChar(code)));
  return m;
}

int FontHeightForPixels(int h, Canvas& canvas) {
  h = std::abs(h);
  if (h <= 1) return 1;
  canvas.font.height = h;
  const int m = MaxCharHeight(canvas);
  if (m <= 0) return h;
  // Scales by the measured ratio: if height 20 gives a tallest character of 25 pixels, the answer
  // is 20 * 20 / 25 = 16. The product is formed in long long so that it can't overflow int. The
  // canvas font is left at h, not at the answer; the caller has to set that.
  return static_cast<int>(static_cast<long long>(h) * h / m);
}

void DrawFittedText(Canvas& canvas, const QRect& rect, int heightLimit, unsigned style,
                    const std::string& text) {
  if (text.empty()) return;
  const QRect r = rect.normalized();
  const int W = r.width(), H = r.height();
  const auto lines = FittedTextLines(text);
  // The fit below works with W - 3 and H - 2, so both must stay above zero.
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
      // Integer division can give 0 for a tiny limit (2 * 2 / 5), hence the lower bound of 1.
      canvas.font.height = std::max(1, FontHeightForPixels(heightLimit, canvas));
    }
  } else if (canvas.FontSizePoints() > std::abs(heightLimit)) {
    // A limit that is not positive counts in points: -8 allows at most 8 points.
    canvas.SetFontSizePoints(std::abs(heightLimit));
  }
  const int pitch = MaxCharHeight(canvas);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int w = canvas.TextWidth(lines[k]);
    // Each line is centred by its own width, while the block starts 2 pixels below the top and is
    // not centred vertically.
    canvas.TextOut(r.left() + (W - w) / 2, r.top() + 2 + static_cast<int>(k) * pitch, lines[k]);
  }
  canvas.font = saved;
}

}  // namespace orva
