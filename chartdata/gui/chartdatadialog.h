#pragma once
// The chart data dialog: name, date, time, zone, place and coordinates of one working chart, with
// the zone table, 12- or 24-hour entry, a calendar, the present moment and the home place, the
// town atlas, the home location, favourites, the address and notes editors and the external atlas
// program. Its lower half is the chart-file panel (chartfilepanel.cpp): a chart file chosen by
// place, folder and name, its records, export into the fields, add, delete, a new file, the chart
// bank and the record search.

#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "chartdata/chartdb.h"
#include "core/chartrecord.h"
#include "core/gui/baseforms.h"

class QAction;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace orva {

class THEditMask;
class TLongEditMask;
class TDriveComboBox;
class TDirectoryListBox;
class TFileListBox;
class VurAnswerChannel;

// Opens the dialog on chart chartNo - 1 of the chart slots (chartNo 1..6) and, on OK, writes the
// entered fields back into it (and refreshes the working-set list); true then. Cancel leaves the
// chart as it was. The caption (blanks shown as "_", "Data" when empty) also goes to the external
// atlas program. showDb offers the chart-file panel, allowDbWrite with it the new-file and add
// buttons, showAddress the address button, showPersonFields sex and relation.
bool EditChartData(int chartNo, const QFont& font, const std::string& caption, bool showDb,
                   bool allowDbWrite, bool showAddress, bool showPersonFields);

// A small red circle (the notes marker).
class TShape : public QWidget {
  Q_OBJECT
 public:
  explicit TShape(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {14, 14}; }

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class TDATA_DLG : public TAjustXForm {
  Q_OBJECT
 public:
  explicit TDATA_DLG(QWidget* parent = nullptr);
  ~TDATA_DLG() override;

  // ---- the dialog part
  QLineEdit* NameEdit;
  TLongEditMask* YearEdit;
  QWidget* SpinButton1;  // holds the two buttons below
  QToolButton* SpinButton1Up;
  QToolButton* SpinButton1Down;
  TLongEditMask* MonthEdit;
  QComboBox* ComboBox3;  // month names
  TLongEditMask* DayEdit;
  QCalendarWidget* Calendar1;
  THEditMask* TimeEdit;
  QComboBox* ComboBox2;  // "0..12", "0..24"
  QRadioButton* RadioButton_am;
  QRadioButton* RadioButton_pm;
  QComboBox* ComboBox1;  // zones
  THEditMask* GreenEdit;
  QRadioButton* RadioButton1;  // zone E
  QRadioButton* RadioButton2;  // zone W
  QLineEdit* PlaceEdit;
  THEditMask* LatEdit;
  QRadioButton* RadioN;
  QRadioButton* RadioS;
  THEditMask* LongEdit;
  QRadioButton* RadioE;
  QRadioButton* RadioW;
  QWidget* Panel9;
  QComboBox* ComboBox4;  // sex
  QComboBox* ComboBox5;  // relation
  QPushButton* BitBtn4;  // now and here
  QMenu* PopupMenu1;
  QAction* HereandNow1;
  QAction* NowOnly1;
  QAction* HereOnly1;
  QPushButton* BitBtn5;       // town atlas
  QToolButton* BitBtn10;      // home location
  QToolButton* SpeedButton1;  // address
  QToolButton* SpeedButton34;  // favourites
  QPushButton* BitBtn7;       // notes
  TShape* Shape1;
  QPushButton* BitBtn8;  // external atlas program
  QCheckBox* CheckBox1;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  // ---- the chart-file panel
  QWidget* Panel1;
  TDriveComboBox* DriveComboBox1;
  TDirectoryListBox* DirectoryListBox1;
  TFileListBox* FileListBox1;
  QListWidget* ListBox1;  // names of the record list
  QLabel* StaticText1;    // number of records
  QProgressBar* Animate1;
  QPushButton* BitBtn1;   // export
  QPushButton* BitBtn6;   // search
  QPushButton* BitBtn9;   // chart bank
  QPushButton* BitBtn11;  // delete
  QWidget* Panel7;
  QPushButton* BitBtn3;  // new file
  QPushButton* BitBtn2;  // add
  QTimer* Timer1;

  // ---- state
  // The records of the panel; an entry that does not read keeps its place so that list positions
  // stay file positions.
  std::vector<ChartDbEntry> RecordList;
  // The file the record list holds whole, as read last; empty after "Банк Данных" or a load cut
  // short by an error. Records are deleted by position only while it is the chosen file.
  std::string MirroredFile;
  bool ListMirrorsChosenFile() const;
  AddressBlock Address;  // the edited chart's address, changed by the address editor and favourites
  bool WriteFlag = false;
  bool CalendarFlag = true;

  // EditChartData around the modal run: fills the dialog from the chart, and writes it back.
  void Prepare(const ChartRecord& chart, const QFont& font, const std::string& caption, bool showDb,
               bool allowDbWrite, bool showAddress, bool showPersonFields);
  void TakeInto(ChartRecord& chart) const;
  bool PersonFieldsShown() const { return personFields_; }

  // The fields as a moment (into m, whose other fields stay) and as a chart file record.
  void FieldsToMoment(MomentRecord& m) const;
  ChartDbRecord FieldsToDbRecord() const;
  // A moment, name and address into the fields.
  void ShowChart(const MomentRecord& m, const std::string& name, const AddressBlock& address);
  // Checks every field as OK does; false, with a message that names the field (and the focus
  // on it), when one does not hold a valid value or the date does not exist.
  bool CheckFields();

  // ---- handlers of the dialog part
  void FormShow();
  void FormClose();
  void OKBtnClick();
  void SelectZoneItem();
  void SyncCalendar();
  void DayFromCalendar();
  void YearEditChange();
  void DayEditChange();
  void MonthEditChange();
  void YearEditExit();
  void ComboBox3Click();
  void Calendar1Change();
  void SpinButton1DownClick();
  void SpinButton1UpClick();
  void ComboBox1Click();
  void NowOnly1Click();
  void HereandNow1Click();
  void HereOnly1Click();
  void ButtonChooseTownClick();
  void BitBtn10Click();
  void SpeedButton1Click();
  void SpeedButton34Click();
  void BitBtn7Click();
  void BitBtn8Click();
  // The external atlas program's answer; only the parameter 1000 announces the answer file.
  void WMVurLink(int wParam);
  // The notes file of the current fields.
  std::string NotesFile() const;

  // ---- handlers of the chart-file panel
  void CheckBox1Click();
  void DriveComboBox1Change();
  void DirectoryOutline1Change();
  void FileListBox1Click();
  void ListBox1Click();
  void BitBtn1Click();   // export
  void BitBtn2Click();   // add
  void BitBtn3Click();   // new file
  void BitBtn11Click();  // delete
  void BitBtn9Click();   // chart bank
  void BitBtn6Click();   // search
  void Timer1Timer();
  void ClearRecordList();
  void FillRecordList(int index);
  // Moves the pointer onto the target in 61 steps, from the centre of `control` (or from where
  // the pointer is); the stop key ends it.
  void GlideCursorTo(QWidget* control, QWidget* target);
  // Shows the folder and chooses and loads the file in it (`report`: a file that does not read
  // is reported).
  void OpenChartFile(const std::string& folder, const std::string& file, bool report);

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BuildPanel();
  void FitEdits();
  // Takes an edit's entry as its value; false when the text holds no valid one.
  static bool TakeEntry(THEditMask* edit);
  static bool TakeEntry(TLongEditMask* edit);
  // Takes every edit's valid entry (before a command reads the fields).
  void TakeEntries();
  void LoadFile(bool report);
  void ShowTime(double hour);
  void ShowLatitude(double lat);
  void ShowLongitude(double lon);
  void ShowZone(double zone);
  // A date edit's number; false when its text holds none.
  static bool EditNumber(const QLineEdit* edit, std::int32_t& value);

  bool personFields_ = false;
  bool shown_ = false;
  bool closed_ = false;
  std::unique_ptr<VurAnswerChannel> vurChannel_;
  bool takingVurAnswer_ = false;
};

}  // namespace orva
