#pragma once
// For the tests of a form at its created size: which of its controls do not show their text
// whole, or lie (in part) outside the form.
#include <algorithm>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QWidget>

namespace orva {

// The width a control needs to show its text whole; 0 for controls without text.
inline int TextRoom(QWidget* w) {
  const QFontMetrics fm = w->fontMetrics();
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->text().isEmpty() || l->wordWrap()) return 0;
    const int indent = l->indent() >= 0 ? l->indent() : (l->frameWidth() > 0 ? fm.horizontalAdvance('x') / 2 : 0);
    return fm.horizontalAdvance(l->text()) + 2 * (l->frameWidth() + l->margin() + indent);
  }
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    if (b->text().isEmpty()) return 0;
    QStyleOptionButton o;
    o.initFrom(b);
    int text = fm.size(Qt::TextShowMnemonic, b->text()).width();
    if (!b->icon().isNull()) text += b->iconSize().width() + 4;
    return text + b->style()->pixelMetric(QStyle::PM_ButtonMargin, &o, b) +
           2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, b);
  }
  if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) return w->sizeHint().width();
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->currentText().isEmpty()) return 0;
    QStyleOptionComboBox o;
    o.initFrom(c);
    return c->style()->sizeFromContents(QStyle::CT_ComboBox, &o, QSize(fm.horizontalAdvance(c->currentText()), fm.height()), c).width();
  }
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().isEmpty() ? 0 : fm.horizontalAdvance(g->title()) + 16;
  return 0;
}

// The visible controls of `form` whose text is cut (narrower than it needs, or a wrapped label
// lower than its lines) or that reach out of their parent, by name.
inline QStringList CutOrOutside(QWidget* form) {
  QStringList bad;
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(form) || w->isWindow() || w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
    const QString name = w->objectName() + " (" + w->metaObject()->className() + ")";
    if (w->width() < TextRoom(w)) bad << name + " cut: " + QString::number(w->width()) + " < " + QString::number(TextRoom(w));
    if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap() && l->heightForWidth(l->width()) > l->height())
      bad << name + " lines cut";
    const QRect in = w->parentWidget()->rect();
    if (!in.contains(w->geometry())) bad << name + " outside its parent";
  }
  return bad;
}

}  // namespace orva
