#pragma once
// The OK and Cancel buttons that close most dialogs, at the right end of a row of their own.

class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;

namespace orva {

struct OkCancelButtons {
  QPushButton* ok;
  QPushButton* cancel;
};

// Adds the row to `layout`: OK (the default button) and Cancel, children of `parent`, named as
// given. Cancel rejects `dialog`; what OK does is the caller's.
OkCancelButtons AddOkCancelRow(QWidget* parent, QBoxLayout* layout, QDialog* dialog,
                               const char* okName = "BitBtn1", const char* cancelName = "BitBtn2");

}  // namespace orva
