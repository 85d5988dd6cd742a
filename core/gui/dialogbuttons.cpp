// The OK and Cancel row of a dialog.
#include "core/gui/dialogbuttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace orva {

OkCancelButtons AddOkCancelRow(QWidget* parent, QBoxLayout* layout, QDialog* dialog,
                               const char* okName, const char* cancelName) {
  auto* row = new QHBoxLayout;
  // Both buttons belong to the parent widget, which deletes them; the returned pointers are for
  // access only.
  OkCancelButtons b{new QPushButton(parent->style()->standardIcon(QStyle::SP_DialogOkButton), "OK", parent),
                    new QPushButton(parent->style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", parent)};
  b.ok->setObjectName(okName);
  b.ok->setDefault(true);
  b.cancel->setObjectName(cancelName);
  // The stretch takes up the spare width and pushes the buttons to the right.
  row->addStretch(1);
  row->addWidget(b.ok);
  row->addWidget(b.cancel);
  layout->addLayout(row);
  // Without a dialog Cancel is left unconnected, and the caller has to handle it.
  if (dialog) QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return b;
}

}  // namespace orva
