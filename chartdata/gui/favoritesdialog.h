#pragma once
// The favourite charts "Favirite.qvm" of the program folder: the chart of the chart data dialog
// is added, an entry deleted, and a chosen entry goes back into the dialog's fields.

#include <vector>

#include <QDialog>

#include "chartdata/chartdb.h"
#include "core/chartrecord.h"

class QListWidget;
class QPushButton;
class QTimer;
class QToolButton;

namespace orva {

class TDD_Favorite : public QDialog {
  Q_OBJECT
 public:
  explicit TDD_Favorite(QWidget* parent = nullptr);
  ~TDD_Favorite() override;

  QListWidget* ListBox1;
  QToolButton* SpeedButton1;  // add
  QToolButton* SpeedButton2;  // delete
  QPushButton* BitBtn1;       // accept
  QPushButton* BitBtn2;       // cancel
  QTimer* Timer1;

  ChartRecord InputChart;   // filled by the caller before showing
  ChartRecord OutputChart;  // the chosen entry's moment, name and address on OK
  std::vector<ChartDbRecord> Entries;

  void FormShow();
  void LoadFavoritesList();
  void SpeedButton1Click();  // add the input chart
  void SpeedButton2Click();  // delete the current entry
  void BitBtn1Click();       // take the current entry
  void Timer1Timer();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void ShowEntries();
  void Report(const FileResult& result);
};

}  // namespace orva
