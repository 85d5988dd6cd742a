#pragma once
// A paint box that draws through an off-screen picture and never erases its
// background, so that its picture does not flicker.

#include <QWidget>
#include <functional>

#include "core/gui/canvas.h"

namespace orva {

class TFlickerFreePaintBox;
using TFFPaintEvent = std::function<void(TFlickerFreePaintBox* sender, Canvas& canvas)>;

class TFlickerFreePaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit TFlickerFreePaintBox(QWidget* owner = nullptr);

  // Draws the whole picture on every paint; without it nothing is drawn.
  TFFPaintEvent OnPaint;

  Colour GetColor() const { return color_; }
  void SetColor(Colour c) { color_ = c; update(); }

  // One picture as a paint would put it on the screen: filled with Color,
  // the control's font, then OnPaint. A null image without OnPaint.
  QImage RenderPicture();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Colour color_ = 0xFFFFFF;
};

}  // namespace orva
