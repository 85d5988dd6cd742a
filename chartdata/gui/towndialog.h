#pragma once
// The town atlas dialog: a town by country, region and name, with its coordinates and the zone
// in force on the chart's date, and the world map with the town marked.

#include <QDialog>
#include <QImage>
#include <string>
#include <vector>

#include "chartdata/atlasfiles.h"
#include "chartdata/townlines.h"
#include "core/types.h"

class QCheckBox;
class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace orva {

class TFlickerFreePaintBox;

class TDD_Towns : public QDialog {
  Q_OBJECT
 public:
  explicit TDD_Towns(QWidget* parent = nullptr);

  // Left: countries and their regions; right: towns and the map; bottom: the zone check box, the
  // status panel, the index rebuild, OK and Cancel.
  QGroupBox* GroupBox1;   // "Страны"
  QLineEdit* Edit2;       // country search
  QToolButton* SpeedButton1;
  QListWidget* ListBox2;  // countries
  QLineEdit* Edit3;       // region search
  QToolButton* SpeedButton3;
  QListWidget* ListBox3;  // regions
  QProgressBar* Animate1;
  QGroupBox* GroupBox2;   // "Города"
  QLineEdit* Edit1;       // town search
  QToolButton* SpeedButton2;
  QListWidget* ListBox1;  // towns
  QGroupBox* GroupBox3;   // the map, "Atlas"
  TFlickerFreePaintBox* PaintBox1;
  QCheckBox* CheckBox1;   // "Читаем часовой пояс"
  QLabel* Panel2;         // status panel
  QPushButton* BitBtn1;   // index rebuild
  QPushButton* BitBtn2;   // OK
  QPushButton* BitBtn4;   // Cancel
  QTimer* Timer1;

  // The open atlas (empty when it could not be opened: see OpenError).
  const std::string& OpenError() const { return openError_; }
  bool MapLoaded() const { return !map_.isNull(); }

  // Reads the index into the country list; false, with the message, when it cannot be read.
  bool LoadAtlasIndex(std::string& error);
  // Selects the remembered country, region and town (the town without its click).
  void Preselect();

  void ListBox2Click();  // country
  void ListBox3Click();  // region
  void ListBox1Click();  // town
  void Edit2Change();
  void Edit3Change();
  void Edit1Change();
  void SpeedButton1Click();
  void SpeedButton3Click();
  void SpeedButton2Click();
  void BitBtn2Click();  // OK
  void BitBtn1Click();  // index rebuild
  void Timer1Timer();
  void FitMapToPanel();

  // The marker on the map (packed degrees; Undefined for none).
  double MarkerLatitude() const { return markerLat_; }
  double MarkerLongitude() const { return markerLon_; }
  const std::vector<std::string>& TownLines() const { return townLines_; }

  // The results of OK.
  std::string ResultName;
  double ResultLatitude = Undefined;
  double ResultLongitude = Undefined;
  double ResultZone = Undefined;
  double ChartDateT = 0.0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SelectSilently(QListWidget* list, int row);
  // The town line selected, parsed for the chart's date (nothing defined when none is).
  TownLineInfo SelectedTown() const;
  // Selects (without its click) the first item from the top, or after the current one, whose
  // text begins with the edit's text; false when none does.
  bool SearchList(QListWidget* list, const std::vector<std::string>& keys, const QLineEdit* edit, bool next);
  void ClearStatusAndMarker();
  void PaintBox1Paint(QPainter& painter, const QRect& box);

  TMultiFile towns_;
  std::string openError_;
  std::vector<TCountry> countries_;
  std::vector<std::string> countryKeys_, regionKeys_, townKeys_;
  std::vector<std::string> townLines_, zoneLines_;
  QImage map_;
  double markerLat_ = Undefined;
  double markerLon_ = Undefined;
};

// True when the dialog closed with OK: then `name` is the town's name as the chart files
// (Windows-1251) hold it, its letters with marks folded (FitToCodePage), at most maxLen
// characters; latitude and longitude its packed values (Undefined when the line has none) and
// zone its packed zone when "Read Time Zone" was enabled and checked, else Undefined.
// defaultName is not used. On Cancel nothing is written. An atlas that cannot be opened is
// reported and gives false.
bool ChooseTown(const QFont& font, const std::string& defaultName, std::string& name,
                int maxLen, double& latitude, double& longitude, double& zone,
                double chartDateT);

}  // namespace orva
