// The flicker-free paint box: draws through an off-screen picture.
#include "core/gui/paintbox.h"

#include <QImage>
#include <QPainter>

#include "core/gui/baseforms.h"

namespace orva {

// Each paint draws the whole widget into an image and then copies that image to the screen in one
// step, so a half-drawn state is not seen. RenderPicture does the drawing through OnPaint. Qt is
// told here not to erase the background, which is why the image is filled first and covers the
// full widget.
TFlickerFreePaintBox::TFlickerFreePaintBox(QWidget* owner) : QWidget(owner) {
  setFocusPolicy(Qt::NoFocus);
  // The background is never painted on its own.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  resize(100, 100);
}

QImage TFlickerFreePaintBox::RenderPicture() {
  if (!OnPaint || width() <= 0 || height() <= 0) return {};
  QImage picture(size(), QImage::Format_RGB32);
  picture.fill(ToQColor(color_));
  QPainter painter(&picture);
  PainterCanvas canvas(painter);
  canvas.brushColour = color_;
  const QFont f = font();
  canvas.font.name = f.family().toStdString();
  canvas.font.height = std::max(1, FontPixelHeight(f));
  canvas.font.style = (f.bold() ? fsBold : 0u) | (f.italic() ? fsItalic : 0u) |
                      (f.underline() ? fsUnderline : 0u) | (f.strikeOut() ? fsStrikeOut : 0u);
  canvas.font.weight = f.bold() ? 700 : 400;
  canvas.font.colour = FromQColor(palette().color(QPalette::WindowText));
  OnPaint(this, canvas);
  // Drawing must be finished before the image is handed out.
  painter.end();
  return picture;
}

void TFlickerFreePaintBox::paintEvent(QPaintEvent*) {
  const QImage picture = RenderPicture();
  // Null without OnPaint or with an empty size.
  if (picture.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, picture);
}

}  // namespace orva
