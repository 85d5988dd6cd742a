#pragma once
// The row of accept and cancel buttons at the foot of the small chart data editors.

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace orva {

// Makes "OK" and "Cancel" (with their standard icons and the object names given) right-aligned
// in a new row; the caller adds the row and connects the buttons.
QHBoxLayout* AcceptCancelRow(QWidget* parent, QPushButton*& ok, const char* okName, QPushButton*& cancel,
                             const char* cancelName);

}  // namespace orva
