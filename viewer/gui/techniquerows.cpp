// The rows of the technique dialogs: the repeating speed button, the object state row and the
// technique row.
#include "viewer/gui/techniquerows.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>

#include "core/glyphs.h"
#include "core/gui/canvas.h"

namespace orva {

namespace {

// Symbol fonts keep their glyphs in the private range from U+F000, so a code is moved there: '['
// (0x5B) becomes U+F05B. The tail is appended as plain Latin text.
QString SymbolText(std::initializer_list<unsigned> codes, const char* tail = "") {
  QString s;
  for (unsigned c : codes) s += QChar(static_cast<char16_t>(0xF000 + c));
  return s + QString::fromLatin1(tail);
}

// Without a size the font keeps its default one; setPointSize does not accept 0.
QFont SymbolFont(int pointSize = 0) {
  QFont f(QString::fromUtf8(SymbolFontName));
  if (pointSize > 0) f.setPointSize(pointSize);
  return f;
}

// Sets both text roles, since buttons draw with ButtonText and check boxes with WindowText. The
// palette is changed as a copy and set back, which keeps its other colours.
void SetTextColour(QWidget* w, Colour c) {
  QPalette p = w->palette();
  p.setColor(QPalette::ButtonText, ToQColor(c));
  p.setColor(QPalette::WindowText, ToQColor(c));
  w->setPalette(p);
}

// Reports a left-button press on a check box to its row.
class PressFilter : public QObject {
 public:
  // The parent given is the box itself, so the filter is deleted together with it.
  PressFilter(QObject* parent, std::function<void(QWidget*)> onPress)
      : QObject(parent), onPress_(std::move(onPress)) {}
  // Answers false so that the box still receives the press and toggles; the filter only listens.
  // The cast of the event holds because its type is tested first.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
      onPress_(static_cast<QWidget*>(o));
    return false;
  }

 private:
  std::function<void(QWidget*)> onPress_;
};

}  // namespace

// -------------------------------------------------------------- speed button ---

TTimerSpeedButton::TTimerSpeedButton(QWidget* parent) : QToolButton(parent) {
  // Speed buttons never hold the keyboard focus: their row does.
  setFocusPolicy(Qt::NoFocus);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
}

// The timer is created without a parent, so it must be deleted here. It is null when the button
// never repeated.
TTimerSpeedButton::~TTimerSpeedButton() { delete repeatTimer_; }

// Repaints only when the flag really changes, as paintEvent draws the focus mark from it.
void TTimerSpeedButton::SetFlag(Flag f, bool on) {
  const unsigned before = Flags;
  Flags = on ? (Flags | f) : (Flags & ~static_cast<unsigned>(f));
  if (before != Flags) update();
}

// The base class goes first, because it sets the down state that isDown() reports. leftMouseDown
// comes before the repeat starts, so the row has already moved its current child when the first
// repeated click arrives.
void TTimerSpeedButton::mousePressEvent(QMouseEvent* e) {
  QToolButton::mousePressEvent(e);
  if (e->button() == Qt::LeftButton) emit leftMouseDown();
  if (Has(AutoRepeat) && isDown()) {
    if (!repeatTimer_) {
      repeatTimer_ = new QTimer;
      connect(repeatTimer_, &QTimer::timeout, this, &TTimerSpeedButton::RepeatTimerTick);
    }
    // Set at every press, because the last hold left the timer at the shorter-lived RepeatMs
    // setting.
    repeatTimer_->setInterval(FirstRepeatMs);
    repeatTimer_->start();
  }
}

// The first tick ends the initial delay and switches to the repeat rate. When the pointer slides
// off the button the timer runs on without clicking, so the repeat resumes once it returns.
void TTimerSpeedButton::RepeatTimerTick() {
  if (!repeatTimer_) return;
  repeatTimer_->setInterval(RepeatMs);
  // Only while the pointer still holds the button down.
  if (!isDown()) return;
  // A handler that throws would otherwise be called again at the next tick; the timer is stopped
  // before the exception travels on.
  try {
    emit clicked(isChecked());
  } catch (...) {
    repeatTimer_->stop();
    throw;
  }
}

// The base class emits the final click of the hold, so a long press gives its repeats and then one
// more. The timer is stopped after it.
void TTimerSpeedButton::mouseReleaseEvent(QMouseEvent* e) {
  QToolButton::mouseReleaseEvent(e);  // the normal click
  if (repeatTimer_) repeatTimer_->stop();
}

// The button takes no keyboard focus itself, so the rectangle is painted by flag, over the normal
// button, 3 pixels inside its edge and shifted by one while pressed.
void TTimerSpeedButton::paintEvent(QPaintEvent* e) {
  QToolButton::paintEvent(e);
  if (!Has(FocusMark)) return;
  QPainter p(this);
  QStyleOptionFocusRect o;
  o.initFrom(this);
  o.rect = rect().adjusted(3, 3, -3, -3);
  if (isDown()) o.rect.translate(1, 1);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
}

// Shrinks the font one pixel at a time until the text fits. For width 60, a text 70 wide at 14
// pixels, 65 at 13 and 60 at 12 ends at 12. It stops at minPixels even if the text is still too
// wide, and a text that fits returns the font unchanged, point size included.
QFont FontToFit(const QFont& font, const QString& text, int width, int minPixels) {
  QFont f = font;
  // Read through QFontInfo because QFont::pixelSize() is -1 for a font given in points.
  int pixels = QFontInfo(f).pixelSize();
  while (QFontMetrics(f).horizontalAdvance(text) > width && pixels > minPixels) {
    f.setPixelSize(--pixels);
  }
  return f;
}

// Brings the focus to the given control, or to the row when there is none or it cannot take focus.
// The test asks for the TabFocus bit: StrongFocus has it, NoFocus does not. If neither can take
// it, the focus stays where it is.
void FocusAfterChildPress(QWidget* row, QWidget* focusControl) {
  auto canTake = [](QWidget* w) {
    return w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus);
  };
  if (focusControl && canTake(focusControl)) {
    if (!focusControl->hasFocus()) focusControl->setFocus(Qt::MouseFocusReason);
  } else if (canTake(row) && !row->hasFocus()) {
    row->setFocus(Qt::MouseFocusReason);
  }
}

// ------------------------------------------------------------- object row ---

TObjStatusButton::TObjStatusButton(QWidget* owner) : QWidget(owner) {
  setAutoFillBackground(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setMinimumWidth(MinimumWidth);
  setFocusPolicy(Qt::StrongFocus);
  // The glyph button is made like the state buttons, but ChildClick has no branch for it: a click
  // makes it the current child and leaves the status alone.
  GlyphButton = AddStateButton();
  GlyphButton->setFont(SymbolFont());
  NameLabel = new QLabel(this);
  UsedButton = AddStateButton();
  NoAspButton = AddStateButton();
  NoUseButton = AddStateButton();
  // Only remembered here; the mark is drawn once the row gets the focus.
  current_ = UsedButton;
  UpdateButtons();
  resize(MinimumWidth, 16);
  // Called directly, because a widget that is not yet visible gets its resize event only when it
  // is shown.
  AdjustLayout(width(), height());
}

// Holding a button down repeats its click, which merely sets the same status again. The two
// signals split the work: the press moves current child and focus, the click changes the status.
TTimerSpeedButton* TObjStatusButton::AddStateButton() {
  auto* b = new TTimerSpeedButton(this);
  b->SetFlag(TTimerSpeedButton::AutoRepeat, true);
  connect(b, &QAbstractButton::clicked, this, [this, b] { ChildClick(b); });
  connect(b, &TTimerSpeedButton::leftMouseDown, this, [this, b] { ChildMouseDown(b); });
  return b;
}

// Any value is stored, but only 1, 9 and 0 have a button; with another value none is marked.
void TObjStatusButton::SetStatus(std::uint8_t s) {
  status_ = s;
  UpdateButtons();
}

void TObjStatusButton::SetCaption(const QString& caption) {
  caption_ = caption.left(CaptionMax);
  UpdateButtons();
}

// First puts the three buttons back to plain text, then marks the one for the status. Resetting
// the text keeps the "+" from piling up: status 9 shows "+No Asp" however often this runs.
void TObjStatusButton::UpdateButtons() {
  const std::array<std::pair<TTimerSpeedButton*, const char*>, 3> states{
      {{UsedButton, "Used"}, {NoAspButton, "No Asp"}, {NoUseButton, "No Use"}}};
  for (const auto& [button, text] : states) {
    button->setText(QString::fromLatin1(text));
    QFont f = button->font();
    f.setItalic(false);
    button->setFont(f);
    SetTextColour(button, 0);
  }
  NameLabel->setText(caption_);
  // Fitted from the row's own font each time, so a short name after a long one gets its full size
  // back.
  NameLabel->setFont(FontToFit(font(), caption_, NameColumn - 2));
  TTimerSpeedButton* marked = status_ == 1 ? UsedButton
                              : status_ == 9 ? NoAspButton
                              : status_ == 0 ? NoUseButton
                                             : nullptr;
  if (marked) {
    QFont f = marked->font();
    f.setItalic(true);
    marked->setFont(f);
    SetTextColour(marked, 0x0000FF);
    marked->setText("+" + marked->text());
  }
}

// Divides the width left of the glyph and name columns among three equal buttons, with a pixel
// between them. If 153 pixels remain, a = (153 - 3) / 3 = 50 and the buttons start at 0, 51 and
// 102 from left. A remainder of the division stays empty at the right.
void TObjStatusButton::AdjustLayout(int w, int h) {
  if (!UsedButton) return;
  w = std::max(w, MinimumWidth);
  const int a = (w - NameColumn - GlyphColumn - 3) / 3;
  const int left = GlyphColumn + NameColumn;
  UsedButton->setGeometry(left, 0, a, h);
  NoAspButton->setGeometry(left + a + 1, 0, a, h);
  NoUseButton->setGeometry(left + 2 * a + 2, 0, a, h);
  NameLabel->setGeometry(GlyphColumn, 0, NameColumn - 2, h);
  NameLabel->setText(caption_);
  GlyphButton->setGeometry(0, 0, GlyphColumn - 1, h);
  QFont f = GlyphButton->font();
  // The glyph grows with the row; the lower limit is there because a pixel size must be above 0.
  f.setPixelSize(std::max(1, h - 1));
  GlyphButton->setFont(f);
  // A host that shows a glyph sets it again after a new layout.
  GlyphButton->setText("*");
}

void TObjStatusButton::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  AdjustLayout(width(), height());
  UpdateButtons();
}

// The numbers must match those UpdateButtons tests when it chooses the marked button.
void TObjStatusButton::ChildClick(TTimerSpeedButton* child) {
  if (child == UsedButton) SetStatus(1);
  else if (child == NoAspButton) SetStatus(9);
  else if (child == NoUseButton) SetStatus(0);
}

// Moves the focus mark: it is taken from the old child before current_ changes, or it would stay
// on that button. Without the focus only current_ changes, and focusInEvent sets the mark later.
void TObjStatusButton::SetCurrentChild(TTimerSpeedButton* child) {
  if (!(focusPolicy() & Qt::TabFocus) || !isEnabled() || child == current_) return;
  if (current_) current_->SetFlag(TTimerSpeedButton::FocusMark, false);
  current_ = child;
  if (hasFocus()) current_->SetFlag(TTimerSpeedButton::FocusMark, true);
}

// The child is made current first, so that a focus gained in the next step marks the new child and
// not the previous one.
void TObjStatusButton::ChildMouseDown(TTimerSpeedButton* child) {
  SetCurrentChild(child);
  FocusAfterChildPress(this, FocusControl);
}

void TObjStatusButton::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  if (current_) current_->SetFlag(TTimerSpeedButton::FocusMark, true);
}

void TObjStatusButton::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  if (current_) current_->SetFlag(TTimerSpeedButton::FocusMark, false);
}

// Space clicks the current child, Up chooses Used and Down chooses No Asp. Other keys go to the
// base class, and the early return leaves the decision to accept them there.
void TObjStatusButton::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Space:
      if (current_) current_->click();
      break;
    case Qt::Key_Up:
      SetCurrentChild(UsedButton);
      UsedButton->click();
      break;
    case Qt::Key_Down:
      SetCurrentChild(NoAspButton);
      NoAspButton->click();
      break;
    default:
      QWidget::keyPressEvent(e);
      return;
  }
  e->accept();
}

// ---------------------------------------------------------- technique row ---

TRaswStatus::TRaswStatus(QWidget* owner) : QWidget(owner) {
  setAutoFillBackground(true);
  setMinimumWidth(MinimumWidth);
  setFocusPolicy(Qt::StrongFocus);
  // Children are created before the resize at the end, because the layout places all of them.
  UseBox = AddOptionBox();
  // The row's buttons open dialogs: one click each, no repeat while held.
  ObjButton = AddGlyphButton(SymbolText({'[', '_'}, "..."));
  SetTextColour(ObjButton, 0x0000FF);
  AspButton = AddGlyphButton(SymbolText({0xC9, 0xCF}, "..."));
  SetTextColour(AspButton, 0xFF0000);
  OrbButton = AddGlyphButton("Orb");
  QFont orbFont("Arial");
  orbFont.setBold(true);
  OrbButton->setFont(orbFont);
  SetTextColour(OrbButton, 0);
  // The order of the boxes is a contract: Setup's list of visible boxes and OptionElements use the
  // same indices, so moving one means moving it in all three.
  for (auto& box : OptionBoxes) box = AddOptionBox();
  OptionBoxes[0]->setText("p/n");
  OptionBoxes[1]->setText("p/p");
  OptionBoxes[2]->setText("Star");
  QFont star("Arial");
  star.setPointSize(8);
  OptionBoxes[2]->setFont(star);
  OptionBoxes[3]->setText("Sign");
  QFont sign("Arial");
  sign.setPointSize(9);
  OptionBoxes[3]->setFont(sign);
  OptionBoxes[4]->setText(SymbolText({0xF7, 0x84}, ".."));
  OptionBoxes[4]->setFont(SymbolFont(11));
  OptionBoxes[5]->setText(SymbolText({'#'}));
  OptionBoxes[5]->setFont(SymbolFont(14));
  OptionBoxes[6]->setText(SymbolText({0xF7, 0xB0}, ".."));
  OptionBoxes[6]->setFont(SymbolFont(11));
  OptionBoxes[7]->setText(SymbolText({0xF7, 0x4C}, ".."));
  OptionBoxes[7]->setFont(SymbolFont(11));
  current_ = OptionBoxes[0];
  resize(CreatedWidth, CreatedHeight);
  AdjustLayout(width(), height());
}

// Every button starts in the symbol font; the orb button, with its plain text, is given another
// one afterwards.
TTimerSpeedButton* TRaswStatus::AddGlyphButton(const QString& caption) {
  auto* b = new TTimerSpeedButton(this);
  b->setFont(SymbolFont());
  b->setText(caption);
  connect(b, &QAbstractButton::clicked, this, [this, b] { ChildClick(b); });
  connect(b, &TTimerSpeedButton::leftMouseDown, this, [this, b] { ChildMouseDown(b); });
  return b;
}

// A check box has no leftMouseDown signal, so a filter reports the press. The box takes no focus
// itself, as the row holds it for its children.
QCheckBox* TRaswStatus::AddOptionBox() {
  auto* box = new QCheckBox(this);
  box->setFocusPolicy(Qt::NoFocus);
  box->installEventFilter(new PressFilter(box, [this](QWidget* w) { ChildMouseDown(w); }));
  return box;
}

// The tool tip repeats the name for when the column is too narrow to show it whole.
void TRaswStatus::SetCaption(const QString& caption) {
  caption_ = caption.left(CaptionMax);
  UseBox->setText(caption_);
  UseBox->setToolTip(caption_);
}

bool TRaswStatus::UseScanning() const { return UseBox->isChecked(); }
void TRaswStatus::SetUseScanning(bool on) { UseBox->setChecked(on); }
// at() throws std::out_of_range for a box number outside the array.
bool TRaswStatus::Option(int box) const { return OptionBoxes.at(static_cast<std::size_t>(box))->isChecked(); }
void TRaswStatus::SetOption(int box, bool on) { OptionBoxes.at(static_cast<std::size_t>(box))->setChecked(on); }
bool TRaswStatus::EnabledRadixPromissor() const { return OptionBoxes[0]->isEnabled(); }
void TRaswStatus::SetEnabledRadixPromissor(bool on) { OptionBoxes[0]->setEnabled(on); }

// Sets caption, visibility and index, but no check marks. A hidden box keeps its state and still
// answers through Option.
void TRaswStatus::Setup(const QString& caption, int scanNum, bool objects, bool aspects,
                        bool promisPromis, bool star, bool inSign, bool inHouse,
                        bool changeDirection, bool ingressDegree, bool ingressLunar,
                        bool promisRadix) {
  SetCaption(caption);
  ObjButton->setVisible(objects);
  AspButton->setVisible(aspects);
  // Follows the order of OptionBoxes and not that of the parameters: promisRadix comes last above
  // but belongs to box 0.
  const std::array<bool, 8> shown{promisRadix, promisPromis,   star,          inSign,
                                  inHouse,     changeDirection, ingressDegree, ingressLunar};
  for (std::size_t i = 0; i < OptionBoxes.size(); ++i) OptionBoxes[i]->setVisible(shown[i]);
  ScanNum = scanNum;
}

// The name column never gets narrower than NameColumn. The layout is called directly since a row
// that is not yet visible has its resize event put off.
void TRaswStatus::SetNameWidth(int width) {
  nameWidth_ = std::max(NameColumn, width);
  resize(FullWidth(), height());
  AdjustLayout(width, height());
}

// Ignores the width it is given: positions depend on the name width alone. Whatever exceeds
// NameColumn moves the rest to the right, so 40 extra pixels put the Objects button at 331 instead
// of 291 and the first box's origin at 426 instead of 386.
void TRaswStatus::AdjustLayout(int, int h) {
  if (!OrbButton) return;
  const int shift = nameWidth_ - NameColumn;
  UseBox->setGeometry(0, 0, nameWidth_, h);
  const int buttonHeight = std::max(1, h - 2);
  ObjButton->setGeometry(shift + 291, 1, GlyphButtonWidth, buttonHeight);
  AspButton->setGeometry(shift + 324, 1, GlyphButtonWidth, buttonHeight);
  OrbButton->setGeometry(shift + 357, 1, GlyphButtonWidth, buttonHeight);
  // The glyph captions stay whole in their narrow buttons.
  for (TTimerSpeedButton* b : {ObjButton, AspButton, OrbButton}) {
    QFont f = b->font();
    // Starts again from the row height in every pass, so the captions can grow back when the row
    // gets taller.
    f.setPixelSize(std::max(1, buttonHeight - 4));
    b->setFont(FontToFit(f, b->text(), GlyphButtonWidth - 6));
  }
  // The tick square and its gap take part of the box, so only the remaining width is open to the
  // text.
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                        style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 2;
  for (std::size_t i = 0; i < OptionBoxes.size(); ++i) {
    QCheckBox* box = OptionBoxes[i];
    box->setGeometry(shift + 386 + OptionOffsets[i], 0, OptionBoxWidth, h);
    // Starts from the box's present font, so a shrunken size is kept. The box width is fixed, and
    // later passes therefore have nothing more to take off, with 12 pixels as the lower limit.
    box->setFont(FontToFit(box->font(), box->text(), OptionBoxWidth - indicator, 12));
  }
}

void TRaswStatus::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  AdjustLayout(width(), height());
}

// A handler may be left unset, and calling an empty std::function throws, so it is tested first.
// The row passes itself, which lets one handler serve many rows.
void TRaswStatus::ChildClick(QWidget* child) {
  if (child == ObjButton && OnObjClick) OnObjClick(this);
  else if (child == AspButton && OnAspClick) OnAspClick(this);
  else if (child == OrbButton && OnOrbClick) OnOrbClick(this);
}

// Unlike the object row, this one sets no focus mark on its buttons; it records the child and asks
// for a repaint.
void TRaswStatus::SetCurrentChild(QWidget* child) {
  if (!(focusPolicy() & Qt::TabFocus) || !isEnabled() || child == current_) return;
  current_ = child;
  if (hasFocus()) update();
}

// Same order as in the object row: the child becomes current before the focus moves, so
// focusInEvent repaints the right one.
void TRaswStatus::ChildMouseDown(QWidget* child) {
  SetCurrentChild(child);
  FocusAfterChildPress(this, FocusControl);
}

void TRaswStatus::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  if (current_) current_->update();
}

void TRaswStatus::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  if (current_) current_->update();
}

}  // namespace orva
