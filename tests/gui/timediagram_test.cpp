// The time diagram window: its controls, the drawing of rows, bands and marker in both styles,
// the pointer read-out and the events near a click, and the picture going to a BMP file, the
// clipboard and a PDF printer.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include "canvas_recording.h"
#include "core/conv.h"
#include "core/gui/platform.h"
#include "core/gui/sexagesimaledits.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "viewer/gui/pictureexport.h"
#include "viewer/gui/printwindow.h"
#include "viewer/gui/timediagram.h"
#include "viewer/diagram_fixture.h"
#include "viewer/timediagramlayout.h"
#include "viewer/timetexts.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using testing::SpanLine;

constexpr Colour kFirstBand = ColourOf(255, 226, 220);
constexpr Colour kSecondBand = ColourOf(212, 226, 212);

MomentRecord MomentAt(double T) {
  MomentRecord m;
  CenturiesToMoment(m, T);
  return m;
}

// Two techniques in use, "Транзиты" with three lines and "Втор. прогрессии" with one, over
// T = 0 .. 1; three rows requested give them two rows and one.
class DiagramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ResetSettings();
    ResetLineSettings();
    ResetPictureSettings();
    dir_ = FreshTestFolder("orva_diagram");
    scans_ = testing::ShippedTechniques();
    first_ = &scans_->Items(0);
    second_ = &scans_->Items(1);
    first_->Use = second_->Use = true;
    lines_.push_back(SpanLine(first_, {{10, 20}, {60, 70}}));
    lines_.push_back(SpanLine(first_, {{10, 20}}));
    lines_.push_back(SpanLine(first_, {{30, 40}}));
    lines_.push_back(SpanLine(second_, {{50, 90}}));
  }
  void TearDown() override {
    ResetPictureSettings();
    fs::remove_all(dir_);
  }
  std::unique_ptr<TWOrvaS_Diagr> Window() {
    auto w = std::make_unique<TWOrvaS_Diagr>(*scans_, lines_, MomentAt(0.0), MomentAt(1.0));
    w->SpinEdit1->setValue(3);
    w->LayoutDiagramRows();
    return w;
  }

  fs::path dir_;
  FakePlatform platform_;
  ScopedPlatform scoped_{platform_};
  std::unique_ptr<TScanList> scans_;
  TScan* first_ = nullptr;
  TScan* second_ = nullptr;
  LineList lines_;
};

TEST_F(DiagramTest, OpensWithItsControlsInRussian) {
  CurrentLineSettings().diagramFontSize = 11;
  CurrentLineSettings().diagramFontBold = true;
  TWOrvaS_Diagr w(*scans_, lines_, MomentAt(0.0), MomentAt(1.0));
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Диаграмма Дравник"));
  EXPECT_EQ(w.size(), QSize(736, 590));
  EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(w.BitBtn3->text(), QString::fromUtf8("Закрыть"));
  EXPECT_EQ(w.Label1->text(), QString::fromUtf8("Количество линий"));
  EXPECT_EQ(w.Label3->text(), QString::fromUtf8("Стиль"));
  EXPECT_EQ(w.Label2->text(), QString::fromUtf8("Шрифт"));
  EXPECT_EQ(w.StaticText1->text(), "....");
  EXPECT_EQ(w.GroupBox1->title(), "Phenomens");
  ASSERT_EQ(w.ComboBox1->count(), 2);
  EXPECT_EQ(w.ComboBox1->itemText(0), QString::fromUtf8("Вертикальный"));
  EXPECT_EQ(w.ComboBox1->itemText(1), QString::fromUtf8("Горизонтальный"));
  EXPECT_EQ(w.ComboBox1->currentIndex(), 0);
  EXPECT_EQ(w.SpinEdit1->value(), 7);
  EXPECT_EQ(w.SpinEdit1->minimum(), 1);
  EXPECT_EQ(w.SpinEdit1->maximum(), 50);
  EXPECT_EQ(w.SpinEdit2->value(), 11);
  EXPECT_EQ(w.SpinEdit2->minimum(), 3);
  EXPECT_EQ(w.SpinEdit2->maximum(), 27);
  EXPECT_EQ(w.SpeedButton1->text(), "B");
  EXPECT_TRUE(w.SpeedButton1->isChecked());
  EXPECT_TRUE(IsUndefined(w.MarkerTime));
  EXPECT_NEAR(w.T1, 0.0, 1e-9);
  EXPECT_NEAR(w.T2, 1.0, 1e-9);
  for (const char* name : {"BitBtn1", "BitBtn2", "PaintBox1", "Splitter1", "ListBox1", "SpinEdit1",
                           "SpinEdit2", "SpeedButton1", "ComboBox1", "StaticText1"})
    EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name;

  // Showing lays the rows out; the glyph size and weight are the program's settings.
  w.show();
  EXPECT_EQ(w.Lines, 7);
  EXPECT_GE(lines_[0]->diagramRow, 0);
  w.SpinEdit2->setValue(14);
  EXPECT_EQ(CurrentLineSettings().diagramFontSize, 14);
  w.SpeedButton1->click();
  EXPECT_FALSE(CurrentLineSettings().diagramFontBold);
  w.SpinEdit1->setValue(2);
  EXPECT_EQ(w.Lines, 2) << "the rows are laid out again";
  EXPECT_EQ(DiagramBandRows(*first_), 1);
}

// The rows area a drawing of that size keeps, from a recording canvas.
struct Drawn {
  RecordingCanvas canvas;
  Rect rows;
};

Drawn DrawOn(TWOrvaS_Diagr& w, int style, QSize size = {600, 400}) {
  Drawn d;
  w.DrawDiagram(d.canvas, QRect(QPoint(0, 0), size), true, style);
  d.rows = w.RowsArea;
  return d;
}

TEST_F(DiagramTest, VerticalRowsBandsAndTheMarkerAtItsMoment) {
  auto w = Window();
  ASSERT_EQ(w->Lines, 3);
  w->MarkerTime = 0.25;
  const Drawn d = DrawOn(*w, 0);
  const int h = 13 + 2;  // Arial 10 points at 96 dpi, and 2
  EXPECT_EQ(d.rows, (Rect{115, h, 600, 400})) << "20 % .. 100 %, below the header strip";

  // The axis line, then a line along the left edge of every row: three rows with gaps of a
  // tenth of a row.
  std::vector<int> edges;
  for (const auto& l : d.canvas.lines)
    if (l.pen.colour == 0 && l.pen.width == 1 && l.x0 == l.x1 && l.y0 == d.rows.Top && l.y1 == d.rows.Bottom)
      edges.push_back(l.x0);
  const Rect row1 = GridCellRect(d.rows, 3, 1, 0.1, 0, 1, 1), row2 = GridCellRect(d.rows, 3, 1, 0.1, 0, 2, 1),
             row3 = GridCellRect(d.rows, 3, 1, 0.1, 0, 3, 1);
  EXPECT_EQ(edges, (std::vector<int>{d.rows.Left, row1.Left, row2.Left, row3.Left}));

  // Two bands in the header strip, coloured in turn, outlined in silver, labelled.
  ASSERT_EQ(d.canvas.polygons.size(), 2u);
  EXPECT_EQ(d.canvas.polygons[0].brush, kFirstBand);
  EXPECT_EQ(d.canvas.polygons[1].brush, kSecondBand);
  EXPECT_EQ(d.canvas.polygons[0].points[0], QPoint(row1.Left, 0));
  EXPECT_EQ(d.canvas.polygons[1].points[2], QPoint(row3.Right - 1, h - 1));
  std::string names;
  for (const auto& t : d.canvas.texts) names += t.text + "|";
  EXPECT_NE(names.find("Транзиты|"), std::string::npos) << names;
  EXPECT_NE(names.find("Втор. прогрессии|"), std::string::npos) << names;

  // The marker: a red line across axis and rows at a quarter of the span.
  ASSERT_FALSE(d.canvas.lines.empty());
  const auto& marker = d.canvas.lines.back();
  EXPECT_EQ(marker.pen.colour, ColourOf(255, 0, 0));
  EXPECT_EQ(marker.y0, marker.y1);
  EXPECT_NEAR(marker.y0, d.rows.Top + 0.25 * (d.rows.Bottom - d.rows.Top), 1.0);
  EXPECT_EQ(marker.x0, 0);
  EXPECT_EQ(marker.x1, 600);
}

TEST_F(DiagramTest, HorizontalRowsRunUpFromTheAxisWithTheMarkerAcross) {
  auto w = Window();
  w->MarkerTime = 0.75;
  const Drawn d = DrawOn(*w, 1);
  const int h = 15;
  EXPECT_EQ(d.rows, (Rect{0 + h, 0, 600, 319}));
  // The axis line, then the bottom edge of every row: row 0 is the lowest.
  std::vector<int> edges;
  for (const auto& l : d.canvas.lines)
    if (l.pen.colour == 0 && l.y0 == l.y1 && l.x0 == d.rows.Left && l.x1 == d.rows.Right) edges.push_back(l.y0);
  ASSERT_EQ(edges.size(), 4u);
  EXPECT_EQ(edges[0], d.rows.Bottom);
  EXPECT_GT(edges[1], edges[2]);
  EXPECT_GT(edges[2], edges[3]);
  // Band names read upward in the header strip.
  bool rotatedName = false;
  for (const auto& t : d.canvas.texts)
    if (t.text == "Транзиты") rotatedName = t.font.escapement == 900 && t.x == 1;
  EXPECT_TRUE(rotatedName);
  const auto& marker = d.canvas.lines.back();
  EXPECT_EQ(marker.pen.colour, ColourOf(255, 0, 0));
  EXPECT_EQ(marker.x0, marker.x1);
  EXPECT_NEAR(marker.x0, d.rows.Left + 0.75 * (d.rows.Right - d.rows.Left), 1.0);
  EXPECT_EQ(marker.y0, d.rows.Top);
  EXPECT_EQ(marker.y1, 400);

  // Any other style draws nothing, and a drawing for export keeps no area.
  w->RowsArea = Rect{};
  RecordingCanvas other;
  w->DrawDiagram(other, QRect(0, 0, 600, 400), false, 2);
  EXPECT_EQ(other.Calls(), 0u);
  w->DrawDiagram(other, QRect(0, 0, 600, 400), false, 0);
  EXPECT_EQ(w->RowsArea, Rect{});
}

TEST_F(DiagramTest, ABandNameLongerThanItsBandStaysWholeInTheHeaderStrip) {
  // Three rows for "Транзиты" and one for "Втор. прогрессии", whose name is longer than its row
  // in a low window: it stays within the strip, reading upward from inside it.
  auto w = Window();
  w->SpinEdit1->setValue(4);
  w->LayoutDiagramRows();
  const Drawn d = DrawOn(*w, 1, {600, 160});
  bool found = false;
  for (const auto& t : d.canvas.texts) {
    if (t.text != "Транзиты" && t.text != "Втор. прогрессии") continue;
    const int length = static_cast<int>(QString::fromStdString(t.text).size()) * t.font.height / 2;
    EXPECT_LE(t.y, d.rows.Bottom) << t.text;
    EXPECT_GE(t.y - length, d.rows.Top) << t.text;
    found = found || t.text == "Втор. прогрессии";
  }
  EXPECT_TRUE(found);
}

TEST_F(DiagramTest, MoreRowsThanTheTechniqueListOnceHeld) {
  // 120 techniques in use, one line each: 120 rows, each with its rectangle.
  std::string file;
  for (int i = 0; i < 120; ++i)
    file += "[T" + std::to_string(i) + "]\nName=T" + std::to_string(i) +
            "\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=1\nAdditionalI=0\nTransitCoordFrom=1\n"
            "CuspFromObj=-1\nUse=1\n";
  const fs::path path = dir_ / "many.scn";
  std::ofstream(path) << file;
  TScanList many;
  ASSERT_TRUE(many.LoadFromFile(path.string()));
  ASSERT_EQ(many.Count(), 120);
  LineList lines;
  for (int i = 0; i < 120; ++i) lines.push_back(SpanLine(&many.Items(i), {{40, 60}}));
  TWOrvaS_Diagr w(many, lines, MomentAt(0.0), MomentAt(1.0));
  w.LayoutDiagramRows();
  ASSERT_EQ(w.Lines, 120);
  EXPECT_EQ(lines.back()->diagramRow, 119);
  RecordingCanvas c;
  w.DrawDiagram(c, QRect(0, 0, 2400, 300), true, 0);
  EXPECT_EQ(c.polygons.size(), 120u);
  // The last line's BEGIN mark lies in the last row.
  const Rect last = GridCellRect(w.RowsArea, 120, 1, 0.1, 0, 120, 1);
  bool markInLastRow = false;
  for (const auto& l : c.lines)
    if (l.pen.colour == 0x808000 && l.x0 >= last.Left - 2 && l.x1 <= last.Right) markInLastRow = true;
  EXPECT_TRUE(markInLastRow);
}

TEST_F(DiagramTest, PointerReadOutClickMarkerAndTheEventsNearIt) {
  auto w = Window();
  w->PaintBox1->resize(600, 400);
  ASSERT_FALSE(w->PaintBox1->RenderPicture().isNull());
  const Rect rows = w->RowsArea;
  const int span = rows.Bottom - rows.Top;

  // A click before any move marks the moment under the release point.
  const int y = rows.Top + span / 10;
  w->PaintBox1MouseUp(300, y);
  const double expected = w->T1 + (w->T2 - w->T1) * (y - rows.Top) / span;
  EXPECT_NEAR(w->MarkerTime, expected, 1e-12);
  std::vector<std::string> listed;
  for (int i = 0; i < w->ListBox1->count(); ++i) listed.push_back(w->ListBox1->item(i)->text().toStdString());
  EXPECT_EQ(listed, EventsNearMarker(lines_, w->MarkerTime, (w->T2 - w->T1) * 3 / span, 0.0));
  ASSERT_EQ(listed.size(), 2u) << "the BEGIN of both lines at 0.10";

  // Moving inside the rows shows the moment under the pointer; outside changes nothing.
  w->PaintBox1MouseMove(10, rows.Top + span / 2);
  std::string text;
  FormatLocalDateTime(1, true, text, w->PointerTime, 0.0);
  EXPECT_EQ(w->StaticText1->text().toStdString(), text);
  EXPECT_NEAR(w->PointerTime, 0.5, 0.01);
  w->PaintBox1MouseMove(10, rows.Bottom + 5);
  EXPECT_EQ(w->StaticText1->text().toStdString(), text);

  // The style changes only the drawing.
  w->ComboBox1->setCurrentIndex(1);
  EXPECT_NEAR(w->MarkerTime, expected, 1e-12);
  EXPECT_EQ(w->ListBox1->count(), 2);

  // Through the paint box's own events, in the horizontal style: x runs along time.
  ASSERT_FALSE(w->PaintBox1->RenderPicture().isNull());
  const Rect across = w->RowsArea;
  const QPointF at(across.Left + (across.Right - across.Left) / 2.0, 50);
  QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w->PaintBox1, &move);
  QCoreApplication::sendEvent(w->PaintBox1, &release);
  EXPECT_NEAR(w->MarkerTime, 0.5, 0.01);

  // A release beyond the rows marks their end; rows without extent give the start.
  w->PaintBox1MouseUp(across.Right + 40, 50);
  EXPECT_DOUBLE_EQ(w->MarkerTime, w->T2);
  w->RowsArea = Rect{10, 50, 10, 90};
  w->PaintBox1MouseMove(10, 60);
  w->PaintBox1MouseUp(10, 60);
  EXPECT_DOUBLE_EQ(w->MarkerTime, w->T1);
}

// Answers the export dialog with a size and a target.
void AnswerExport(int width, int height, PictureTarget target) {
  AnswerNextModal([=](QWidget* m) {
    auto* d = qobject_cast<TDD_Picture*>(m);
    ASSERT_NE(d, nullptr);
    d->LongEditMask1->setText(QString::number(width));
    d->LongEditMask2->setText(QString::number(height));
    QRadioButton* buttons[] = {d->RadioButton1, d->RadioButton2, d->RadioButton3};
    buttons[target]->setChecked(true);
    d->BitBtn1->click();
  });
}

QRgb Rgb(Colour c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

TEST_F(DiagramTest, ThePictureGoesToABmpFileOnWhiteAndToTheClipboard) {
  CurrentPictureSettings().PictureFolder = dir_.string() + "/";
  auto w = Window();
  w->MarkerTime = 0.5;
  AnswerExport(400, 300, ptFile);
  w->BitBtn1Click();
  const fs::path file = dir_ / "Picture.BMP";
  ASSERT_TRUE(fs::exists(file)) << "the default name in the picture folder, with the upper-case extension";
  std::ifstream in(file, std::ios::binary);
  char magic[2] = {};
  in.read(magic, 2);
  EXPECT_EQ(std::string(magic, 2), "BM");
  QImage bmp(QString::fromStdString(file.string()));
  ASSERT_EQ(bmp.size(), QSize(400, 300));

  // The same geometry as a drawing of that size.
  const Drawn d = DrawOn(*w, 0, {400, 300});
  const Rect first = GridCellRect(d.rows, 3, 1, 0.1, 0, 1, 1);
  const Rect third = GridCellRect(d.rows, 3, 1, 0.1, 0, 3, 1);
  const int stripY = 1;  // between the band's outline and its label
  EXPECT_EQ(bmp.pixel(first.Left + 5, stripY), Rgb(kFirstBand)) << "the first band";
  EXPECT_EQ(bmp.pixel(third.Right - 5, stripY), Rgb(kSecondBand)) << "the second band";
  const int quarterY = ScaleToRange(d.rows.Top, d.rows.Bottom, w->T1, w->T2, 0.25);
  EXPECT_EQ(bmp.pixel(first.Left, quarterY), qRgb(0, 0, 0)) << "the first row's edge";
  const int markerY = ScaleToRange(d.rows.Top, d.rows.Bottom, w->T1, w->T2, 0.5);
  EXPECT_EQ(bmp.pixel(d.rows.Right - 3, markerY), qRgb(255, 0, 0)) << "the marker";
  for (const QPoint p : {QPoint(2, 298), QPoint(first.Left + 2, d.rows.Bottom - 2), QPoint(398, d.rows.Bottom - 2)})
    EXPECT_EQ(bmp.pixel(p), qRgb(255, 255, 255)) << "white where nothing is drawn: " << p.x() << "," << p.y();
  EXPECT_EQ(CurrentPictureSettings().PictureWidth, 400);
  EXPECT_EQ(CurrentPictureSettings().PictureSizeHistory.front(), std::make_pair(400, 300));

  AnswerExport(400, 300, ptClipboard);
  w->BitBtn1Click();
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), QSize(400, 300));
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), bmp.convertToFormat(QImage::Format_RGB32));
  EXPECT_TRUE(platform_.messages.empty());
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(DiagramTest, ThePrinterGetsOnePageInTheOrientationOfTheStyle) {
  QPrinter& printer = ProgramPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageOrientation(QPageLayout::Portrait);
  auto w = Window();
  w->ComboBox1->setCurrentIndex(1);
  for (const char* name : {"landscape.pdf", "none"}) {
    const bool withFile = std::string(name) != "none";
    printer.setOutputFileName(withFile ? QString::fromStdString((dir_ / name).string()) : QString());
    AnswerExport(400, 300, ptPrinter);
    w->BitBtn1Click();
    if (!withFile) break;
    const std::string pdf = ReadAll(dir_ / name);
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos) << "one page";
    // Landscape A4: wider than high.
    const auto box = pdf.find("/MediaBox [0 0 ");
    ASSERT_NE(box, std::string::npos);
    std::istringstream sizes(pdf.substr(box + 15, 40));
    double width = 0, height = 0;
    sizes >> width >> height;
    EXPECT_GT(width, height);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait) << "given back";
    ASSERT_EQ(platform_.messages.size(), 1u);
    EXPECT_TRUE(platform_.messages[0].text.startsWith("Printed to ")) << "where it went";
  }
  EXPECT_EQ(platform_.printerSetups, 1) << "a printer without an output file: the setup, cancelled";
  EXPECT_EQ(platform_.messages.size(), 1u);
  printer.setOutputFileName(QString());
}

}  // namespace
}  // namespace orva
