#pragma once
// Base forms and value lists that many windows and lists are built on.
//
// TOrvaFontForm turns every list box and editable combo box set in the
// symbol font "OrvaFont" into an owner-drawn one with a common drawing
// handler (glyph items, colour markers, selection colour, focus marker).
// TAjustXForm, TAjustYForm and TAjustXYForm enlarge the form by the
// ScalePercent setting. A Qt form builds its controls in its own
// constructor, after the base has been constructed, so every derived form
// calls CompleteDesign() once its controls exist (the end of its constructor):
// that runs the conversion and then the scaling.

#include <QDialog>
#include <QStyledItemDelegate>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/settings.h"

class QComboBox;
class QListWidget;
class QPainter;
class QPushButton;

namespace orva {

// Item states of the draw handler.
enum OwnerDrawState : unsigned { odSelected = 1, odFocused = 2 };

// The colour of a list box item's text: $000000B7 when the text holds the
// symbol-font marker 200, else $008E0000 when it holds 199, else `own`.
QColor MarkedItemColour(const QString& text, const QColor& own);

// Pixel height of a font on its device (its pixel size, or its point size at
// the screen's dpi).
int FontPixelHeight(const QFont& font);

// The width a push button needs to show `text` with its icon (the style may keep text buttons
// wider than that).
int ButtonWidthForText(const QPushButton* button, const QString& text);
// Lets a push button be as narrow as its text and icon need, so that a form of fixed size can
// hold a row of them; call it again when the text changes.
void FitButtonToText(QPushButton* button);

class TOrvaFontForm : public QDialog {
  Q_OBJECT
 public:
  enum class ScaleAxes { None, X, Y, XY };

  explicit TOrvaFontForm(QWidget* owner = nullptr, Qt::WindowFlags flags = {});

  // Converts the boxes in the symbol font, then scales the form by its axes.
  void CompleteDesign();
  // The symbol-font conversion alone, over the form's child controls in order.
  void ConvertSymbolFontBoxes();

  // The owner-draw handler: draws item `index` of a list box or combo box
  // (any other control draws nothing) into `rect` with `painter`.
  static void ListBox1DrawItem(QWidget* control, int index, const QRect& rect, unsigned state,
                               QPainter& painter);

 protected:
  TOrvaFontForm(QWidget* owner, ScaleAxes axes, Qt::WindowFlags flags);

 private:
  void ApplyScale();
  ScaleAxes axes_ = ScaleAxes::None;
};

// Width (X), height (Y) or both (XY) become (ScalePercent + 1) * size div 100
// when ScalePercent is above 100.
class TAjustXForm : public TOrvaFontForm {
  Q_OBJECT
 public:
  explicit TAjustXForm(QWidget* owner = nullptr, Qt::WindowFlags flags = {})
      : TOrvaFontForm(owner, ScaleAxes::X, flags) {}
};

class TAjustYForm : public TOrvaFontForm {
  Q_OBJECT
 public:
  explicit TAjustYForm(QWidget* owner = nullptr, Qt::WindowFlags flags = {})
      : TOrvaFontForm(owner, ScaleAxes::Y, flags) {}
};

class TAjustXYForm : public TOrvaFontForm {
  Q_OBJECT
 public:
  explicit TAjustXYForm(QWidget* owner = nullptr, Qt::WindowFlags flags = {})
      : TOrvaFontForm(owner, ScaleAxes::XY, flags) {}
};

// The delegate that carries the draw handler for a converted box.
class OrvaFontItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  OrvaFontItemDelegate(QWidget* control, int itemHeight);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  int ItemHeight() const { return itemHeight_; }

 private:
  QWidget* control_;
  int itemHeight_;  // 0: the box keeps its own item height
};

// Ordered lists of values; order is insertion order. Items, Delete and
// Insert outside their range throw std::out_of_range.
template <typename T>
class TOrvaValueList {
 public:
  virtual ~TOrvaValueList() = default;
  int Count() const { return static_cast<int>(values_.size()); }
  T Items(int index) const {
    Check(index, Count() - 1);
    return values_[static_cast<std::size_t>(index)];
  }
  void Insert(int index, T value) {
    Check(index, Count());
    values_.insert(values_.begin() + index, value);
  }
  virtual void Add(T value) { Insert(Count(), value); }
  virtual void Clear() { values_.clear(); }
  virtual void Delete(int index) {
    Check(index, Count() - 1);
    values_.erase(values_.begin() + index);
  }

 private:
  static void Check(int index, int high) {
    if (index < 0 || index > high) throw std::out_of_range("list index out of bounds");
  }
  std::vector<T> values_;
};

using TOrvaIntegerList = TOrvaValueList<std::int32_t>;
using TOrvaDoubleList = TOrvaValueList<double>;

}  // namespace orva
