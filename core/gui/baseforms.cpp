// Base forms (symbol-font lists, forms scaled by the global percentage) and the value lists.
#include "core/gui/baseforms.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>
#include <cstdlib>

#include "core/glyphs.h"

namespace orva {

namespace {

// Draws list and combo box items in the symbol font and enlarges dialogs by a percentage.
// CompleteDesign walks the form's child controls, gives each matching box an OrvaFontItemDelegate,
// then resizes the form. From then on the view calls the delegate's paint, which turns Qt's item
// state into od flags and hands over to the static ListBox1DrawItem. The delegate's item height
// links the two sides: sizeHint reports it and the draw handler derives the font size from it.
const QChar kMarkerRed(0xF000 + 200);
const QChar kMarkerBlue(0xF000 + 199);

// The low byte is red, the reverse of the usual web order: 0xFFA128 gives red 0x28, green 0xA1,
// blue 0xFF.
QColor Rgb(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

// Compares the exact class, since a cast would also accept subclasses. A list that already has a
// delegate of its own, an OrvaFontItemDelegate included, is therefore left alone by a repeated
// conversion.
bool IsStandardDelegate(QAbstractItemView* view) {
  QAbstractItemDelegate* d = view->itemDelegate();
  return d && d->metaObject() == &QStyledItemDelegate::staticMetaObject;
}

QString ItemText(QWidget* control, int index) {
  if (auto* list = qobject_cast<QListWidget*>(control)) {
    QListWidgetItem* item = list->item(index);
    return item ? item->text() : QString();
  }
  if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->itemText(index);
  return {};
}

}  // namespace

QColor MarkedItemColour(const QString& text, const QColor& own) {
  // The red marker is tested first, so a text holding both markers comes out red.
  if (text.contains(kMarkerRed)) return Rgb(0x0000B7);
  if (text.contains(kMarkerBlue)) return Rgb(0x8E0000);
  return own;
}

int FontPixelHeight(const QFont& font) {
  // pixelSize() is -1 for a font set in points; then 10 points at 96 dpi give 13.33, rounded to
  // 13.
  if (font.pixelSize() > 0) return font.pixelSize();
  double dpi = 96.0;
  if (QScreen* s = QGuiApplication::primaryScreen()) dpi = s->logicalDotsPerInchY();
  return static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0));
}

int ButtonWidthForText(const QPushButton* button, const QString& text) {
  QStyleOptionButton option;
  option.initFrom(button);
  // TextShowMnemonic keeps the ampersand of a shortcut out of the measured width.
  int w = button->fontMetrics().size(Qt::TextShowMnemonic, text).width();
  if (!button->icon().isNull()) w += button->iconSize().width() + 4;
  const QStyle* style = button->style();
  w += style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
       2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
  if (button->autoDefault()) w += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, button);
  return w;
}

// An explicit minimum width takes precedence over the style's minimum size hint in a layout, which
// is what lets the button shrink.
void FitButtonToText(QPushButton* button) { button->setMinimumWidth(ButtonWidthForText(button, button->text())); }

// ---------------------------------------------------------------- form ---

TOrvaFontForm::TOrvaFontForm(QWidget* owner, Qt::WindowFlags flags)
    : TOrvaFontForm(owner, ScaleAxes::None, flags) {}

TOrvaFontForm::TOrvaFontForm(QWidget* owner, ScaleAxes axes, Qt::WindowFlags flags)
    : QDialog(owner, flags), axes_(axes) {}

// Call it once per form: ApplyScale works from the current size, so a second call would enlarge
// the form again.
void TOrvaFontForm::CompleteDesign() {
  ConvertSymbolFontBoxes();
  ApplyScale();
}

void TOrvaFontForm::ConvertSymbolFontBoxes() {
  const QString face = QString::fromUtf8(SymbolFontName);
  for (QWidget* w : findChildren<QWidget*>()) {
    if (auto* list = qobject_cast<QListWidget*>(w)) {
      if (list->font().family() != face || !IsStandardDelegate(list)) continue;
      const int height = std::abs(FontPixelHeight(list->font())) + 2;
      // The box is the delegate's parent and deletes it; setItemDelegate itself takes no
      // ownership.
      list->setItemDelegate(new OrvaFontItemDelegate(list, height));
      list->setUniformItemSizes(true);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // Being editable is the sign that a combo box still needs converting; the next step clears
      // it, so a second pass skips the box.
      if (combo->font().family() != face || !combo->isEditable()) continue;
      combo->setEditable(false);
      combo->setItemDelegate(new OrvaFontItemDelegate(combo, 0));
    }
  }
}

void TOrvaFontForm::ApplyScale() {
  const int percent = CurrentSettings()->ScalePercent;
  if (percent <= 100 || axes_ == ScaleAxes::None) return;
  int w = width(), h = height();
  // Multiplies before the integer division, which drops the fraction: at 110 percent a width of
  // 640 becomes 111 * 640 / 100 = 710.
  if (axes_ == ScaleAxes::X || axes_ == ScaleAxes::XY) w = (percent + 1) * w / 100;
  if (axes_ == ScaleAxes::Y || axes_ == ScaleAxes::XY) h = (percent + 1) * h / 100;
  resize(w, h);
}

void TOrvaFontForm::ListBox1DrawItem(QWidget* control, int index, const QRect& rect,
                                     unsigned state, QPainter& painter) {
  auto* list = qobject_cast<QListWidget*>(control);
  auto* combo = qobject_cast<QComboBox*>(control);
  if (!list && !combo) return;
  const QString text = ItemText(control, index);
  // Focus alone is enough to give an item the selection colours.
  const bool selected = (state & (odSelected | odFocused)) != 0;
  const QPalette pal = control->palette();

  // What the window system sets before the handler runs.
  QColor textColour = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
  QColor brush = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
  // With the setting on, an unmarked item takes the plain text colour even when selected,
  // replacing the highlighted text colour chosen above.
  if (list && CurrentSettings()->ColourMarkedItems != 0)
    textColour = MarkedItemColour(text, pal.color(QPalette::Text));
  if (selected) brush = Rgb(0xFFA128);
  if (combo) textColour = Qt::black;

  // A list uses the fixed height of its delegate; a combo box was given 0 and so falls back to the
  // height of the rectangle.
  int itemHeight = rect.height();
  if (auto* d = qobject_cast<OrvaFontItemDelegate*>(
          list ? list->itemDelegate() : combo->itemDelegate());
      d && d->ItemHeight() > 0)
    itemHeight = d->ItemHeight();

  painter.save();
  painter.fillRect(rect, brush);
  QFont font = control->font();
  // A list font of 16 pixels gives items 18 high and is drawn at 17. The lower bound of 1 keeps
  // the pixel size valid for a very low rectangle.
  font.setPixelSize(std::max(1, itemHeight - 1));
  painter.setFont(font);
  painter.setPen(textColour);
  const QFontMetrics fm(font);
  // drawText takes the baseline, so the ascent is added to put the top of the text at the top of
  // the item. The indent of 5 leaves room for the focus triangle, which reaches 4 pixels in.
  painter.drawText(QPoint(rect.left() + 5, rect.top() + fm.ascent()), text);
  if (state & odFocused) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Rgb(0x0000FF));
    const int bottom = rect.top() + rect.height();  // exclusive bottom
    const QPoint tri[3] = {QPoint(rect.left(), rect.top()),
                           QPoint(rect.left() + 4, (rect.top() + bottom) / 2),
                           QPoint(rect.left(), bottom - 1)};
    painter.drawPolygon(tri, 3);
  }
  painter.restore();
}

// ------------------------------------------------------------ delegate ---

OrvaFontItemDelegate::OrvaFontItemDelegate(QWidget* control, int itemHeight)
    : QStyledItemDelegate(control), control_(control), itemHeight_(itemHeight) {}

// Does not call the base paint, so the style's own selection and focus frame are not drawn. Only
// the row is passed on, which suits flat lists.
void OrvaFontItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  unsigned state = 0;
  if (option.state & QStyle::State_Selected) state |= odSelected;
  if (option.state & QStyle::State_HasFocus) state |= odFocused;
  TOrvaFontForm::ListBox1DrawItem(control_, index.row(), option.rect, state, *painter);
}

QSize OrvaFontItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  if (itemHeight_ > 0) s.setHeight(itemHeight_);
  return s;
}

}  // namespace orva
