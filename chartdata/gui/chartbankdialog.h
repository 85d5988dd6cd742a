#pragma once
// The chart bank "Kel_db.qvm" of the program folder: every chart with a tick box, ticked and
// unticked by hand, all at once or by the categories behind the "@" of their names; the ticked
// charts go to the caller. Every pass over the bank shows the progress window of chart files
// (chartfileprogress.h).

#include <vector>

#include "chartdata/chartdb.h"
#include "core/gui/baseforms.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace orva {

// A scaled form: ScalePercent enlarges it in both directions.
class TWW_Standard_DB : public TAjustXYForm {
  Q_OBJECT
 public:
  // `result` receives the ticked records on accept.
  explicit TWW_Standard_DB(std::vector<ChartDbRecord>& result, QWidget* parent = nullptr);

  QListWidget* CheckListBox1;  // the bank's charts
  QListWidget* CheckListBox2;  // the categories
  QLabel* StatusBar1Panel0;    // number of charts
  QLabel* StatusBar1Panel1;    // number ticked
  QLabel* StatusBar1Panel2;    // result of the last pass by criteria
  QPushButton* BitBtn1;  // tick by criteria
  QPushButton* BitBtn2;  // untick by criteria
  QPushButton* BitBtn3;  // tick all
  QPushButton* BitBtn4;  // untick all
  QPushButton* BitBtn5;  // invert
  QPushButton* BitBtn6;  // take the ticked charts
  QPushButton* BitBtn7;  // cancel
  QTimer* Timer1;

  int SelectedCount = 0;  // ticked charts, as counted last

  void FormShow();
  void UpdateBankStatus();
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn4Click();
  void BitBtn5Click();
  void BitBtn6Click();
  void CheckListBox1ClickCheck();
  void Timer1Timer();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void ByCriteria(bool tick);
  // Ticks (1), unticks (0) or toggles (-1) every chart.
  void SetAll(int how);
  std::vector<ChartDbRecord>& result_;
  std::vector<ChartDbRecord> bank_;  // the bank's records as listed
  bool shown_ = false;
};

// Shows the bank (when it exists) and appends copies of the ticked records, in file order, to
// the list on accept; the list stays as it was on cancel. True on accept.
bool SelectFromChartBank(std::vector<ChartDbRecord>& list, const QFont& font, QWidget* parent = nullptr);

}  // namespace orva
