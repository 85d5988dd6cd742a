#pragma once
// The address editor of a chart: the address line and a few further lines.

#include <QDialog>

#include "core/chartrecord.h"

class QFont;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orva {

class TD_DataMemo : public QDialog {
  Q_OBJECT
 public:
  explicit TD_DataMemo(QWidget* parent = nullptr);
  QLabel* Label1;  // "Адрес"
  QLineEdit* Edit1;  // the address line
  QLabel* Label2;  // "E-Mail "
  QPlainTextEdit* Memo1;  // the further lines
  QPushButton* BitBtn1;  // accept
  QPushButton* BitBtn2;  // cancel

 protected:
  void showEvent(QShowEvent* e) override;
};

// The lines of a memo text (a last line end opens no line of its own; no text, no lines).
std::vector<std::string> MemoLines(const QString& text);

// The block changes only when the user accepts; true then.
bool EditAddress(const QFont& font, AddressBlock& block);

}  // namespace orva
