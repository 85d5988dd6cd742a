#pragma once
// The rows the technique dialogs are built from:
// - TTimerSpeedButton: a small button that can repeat its click while held and draw a focus mark;
// - TObjStatusButton: one object of the object mask dialog, with its glyph, its name and the
//   three state buttons "Used", "No Asp" and "No Use" (mask states 1, 9 and 0);
// - TRaswStatus: one technique of the technique list, with its use box, the buttons that open its
//   object mask, aspect set and orb table, and its eight option boxes.

#include <array>
#include <cstdint>
#include <functional>

#include <QString>
#include <QToolButton>
#include <QWidget>

class QCheckBox;
class QLabel;
class QTimer;

namespace orva {

class TTimerSpeedButton : public QToolButton {
  Q_OBJECT
 public:
  enum Flag : unsigned { FocusMark = 1, AutoRepeat = 2 };
  static constexpr int FirstRepeatMs = 400;
  static constexpr int RepeatMs = 100;

  explicit TTimerSpeedButton(QWidget* parent = nullptr);
  ~TTimerSpeedButton() override;

  unsigned Flags = 0;
  bool Has(Flag f) const { return (Flags & f) != 0; }
  void SetFlag(Flag f, bool on);

  // The repeat timer: made on the first press that repeats, running only while the button is held.
  QTimer* RepeatTimer() const { return repeatTimer_; }
  // One tick of it: from now on every 100 ms; clicks while the button is still held down.
  void RepeatTimerTick();

 signals:
  // The left mouse button went down on the button.
  void leftMouseDown();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QTimer* repeatTimer_ = nullptr;
};

// The font made smaller, when needed, until `text` fits into `width` pixels (at least
// `minPixels` high). Captions in fixed columns stay whole in any font.
QFont FontToFit(const QFont& font, const QString& text, int width, int minPixels = 7);

// Takes the keyboard focus for a row whose child was pressed: its focus control when that can
// take it, else the row itself.
void FocusAfterChildPress(QWidget* row, QWidget* focusControl);

class TObjStatusButton : public QWidget {
  Q_OBJECT
 public:
  static constexpr int GlyphColumn = 26;
  static constexpr int NameColumn = 93;
  static constexpr int MinimumWidth = 290;
  static constexpr int CaptionMax = 36;

  explicit TObjStatusButton(QWidget* owner = nullptr);

  TTimerSpeedButton* GlyphButton = nullptr;
  QLabel* NameLabel = nullptr;
  TTimerSpeedButton* UsedButton = nullptr;   // state 1
  TTimerSpeedButton* NoAspButton = nullptr;  // state 9
  TTimerSpeedButton* NoUseButton = nullptr;  // state 0

  // 1 "Used", 9 "No Asp", 0 "No Use"; any other value is kept and marks no button.
  std::uint8_t Status() const { return status_; }
  void SetStatus(std::uint8_t s);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);  // the first 36 characters

  // The window that takes the keyboard focus when a child is pressed (none: the row itself).
  QWidget* FocusControl = nullptr;
  // Kept for hosts; the row raises neither.
  std::function<void(QObject*)> OnUpClick, OnDownClick;

  TTimerSpeedButton* CurrentChild() const { return current_; }

  void UpdateButtons();
  void AdjustLayout(int w, int h);
  void ChildClick(TTimerSpeedButton* child);
  void ChildMouseDown(TTimerSpeedButton* child);
  void SetCurrentChild(TTimerSpeedButton* child);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TTimerSpeedButton* AddStateButton();
  std::uint8_t status_ = 1;
  QString caption_;
  TTimerSpeedButton* current_ = nullptr;
};

class TRaswStatus : public QWidget {
  Q_OBJECT
 public:
  static constexpr int NameColumn = 290;
  static constexpr int GlyphButtonWidth = 32;
  static constexpr int OptionBoxWidth = 45;
  static constexpr int MinimumWidth = 290;
  static constexpr int CaptionMax = 50;
  // Left edges of the option boxes beyond 386, in the order of OptionBoxes.
  static constexpr std::array<int, 8> OptionOffsets{12, 58, 104, 150, 196, 242, 286, 332};
  // The row is made as wide as its last option box reaches.
  static constexpr int CreatedWidth = 386 + 332 + OptionBoxWidth + 1;
  // Widens the name column (never below 290) so that the longest name of a list shows whole;
  // every other child moves right by as much, and the row grows with it.
  void SetNameWidth(int width);
  int NameWidth() const { return nameWidth_; }
  // The width that holds every child.
  int FullWidth() const { return CreatedWidth + nameWidth_ - NameColumn; }
  static constexpr int CreatedHeight = 20;
  // The option elements of Scan_Situation that the boxes show, in their order:
  // "p/n", "p/p", "Star", "Sign", house, change of direction, ingress degree, lunar ingress.
  static constexpr std::array<int, 8> OptionElements{1, 2, 4, 5, 6, 7, 8, 9};

  explicit TRaswStatus(QWidget* owner = nullptr);

  QCheckBox* UseBox = nullptr;
  TTimerSpeedButton* ObjButton = nullptr;
  TTimerSpeedButton* AspButton = nullptr;
  TTimerSpeedButton* OrbButton = nullptr;
  std::array<QCheckBox*, 8> OptionBoxes{};

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);  // the first 50 characters, also the use box's

  bool UseScanning() const;
  void SetUseScanning(bool on);
  bool Option(int box) const;  // box 0..7 of OptionBoxes
  void SetOption(int box, bool on);
  bool EnabledRadixPromissor() const;
  void SetEnabledRadixPromissor(bool on);

  // The list position (from 0) of the row's technique.
  int ScanNum = 1;
  QWidget* FocusControl = nullptr;
  // Raised with the row when its Objects, Aspects or Orbs button is clicked.
  std::function<void(TRaswStatus*)> OnObjClick, OnAspClick, OnOrbClick;

  // Caption, scan number and the visibility of the Objects and Aspects buttons and of the
  // "p/p", "Star", "Sign", house, change of direction, ingress degree, lunar ingress and "p/n"
  // boxes (the Orbs button is not part of it).
  void Setup(const QString& caption, int scanNum, bool objects, bool aspects, bool promisPromis,
             bool star, bool inSign, bool inHouse, bool changeDirection, bool ingressDegree,
             bool ingressLunar, bool promisRadix);

  QWidget* CurrentChild() const { return current_; }
  void AdjustLayout(int w, int h);
  void ChildClick(QWidget* child);
  void ChildMouseDown(QWidget* child);
  void SetCurrentChild(QWidget* child);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  TTimerSpeedButton* AddGlyphButton(const QString& caption);
  QCheckBox* AddOptionBox();
  QString caption_;
  QWidget* current_ = nullptr;
  int nameWidth_ = NameColumn;
};

}  // namespace orva
