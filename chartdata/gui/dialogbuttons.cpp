// The row of accept and cancel buttons of the small chart data editors.
#include "chartdata/gui/dialogbuttons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

namespace orva {

QHBoxLayout* AcceptCancelRow(QWidget* parent, QPushButton*& ok, const char* okName, QPushButton*& cancel,
                             const char* cancelName) {
  auto* row = new QHBoxLayout;
  ok = new QPushButton(parent->style()->standardIcon(QStyle::SP_DialogOkButton), "OK", parent);
  ok->setObjectName(okName);
  cancel = new QPushButton(parent->style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", parent);
  cancel->setObjectName(cancelName);
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace orva
