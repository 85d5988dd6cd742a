#pragma once
// A canvas that records its drawing calls, with simple text metrics: every character is
// half the font height wide, a text is as high as its font.
#include <string>
#include <vector>

#include "core/gui/canvas.h"

namespace orva {

class RecordingCanvas : public Canvas {
 public:
  struct LineCall { int x0, y0, x1, y1; CanvasPen pen; };
  struct TextCall { int x, y; std::string text; CanvasFont font; };
  struct PolygonCall { std::vector<QPoint> points; Colour brush; };

  explicit RecordingCanvas(int dpi = 96) : dpi_(dpi) {}

  void Line(int x0, int y0, int x1, int y1) override { lines.push_back({x0, y0, x1, y1, pen}); }
  void FillRect(const QRect& r) override { fills.push_back(r); }
  void Polygon(const std::vector<QPoint>& points) override { polygons.push_back({points, brushColour}); }
  void TextOut(int x, int y, const std::string& text) override { texts.push_back({x, y, text, font}); }
  TextSize TextExtent(const std::string& text) override {
    int chars = 0;
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    return {chars * font.height / 2, font.height};
  }
  int DpiX() const override { return dpi_; }
  int DpiY() const override { return dpi_; }

  std::size_t Calls() const { return lines.size() + fills.size() + polygons.size() + texts.size(); }

  std::vector<LineCall> lines;
  std::vector<QRect> fills;
  std::vector<PolygonCall> polygons;
  std::vector<TextCall> texts;

 private:
  int dpi_;
};

}  // namespace orva
