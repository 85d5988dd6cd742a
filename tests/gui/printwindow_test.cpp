// The main window's "Print" and "Diagram": the print preview with the history text, printed
// to a PDF printer, and the time diagram on the window's own lines.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QPrinter>
#include <QPushButton>
#include <QTextEdit>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/gui/platform.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "viewer/diagram_fixture.h"
#include "viewer/gui/mainwindow.h"
#include "viewer/gui/printwindow.h"
#include "viewer/gui/timediagram.h"
#include "viewer/historytext.h"
#include "viewer/timediagramlayout.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

// A line in orb all along without crossing the exact aspect: no events at all.
std::unique_ptr<TOrvaDDyn> LineWithoutEvents(const TScan* t) {
  DynLineParams p;
  p.technique = t;
  p.movingObject = 2;
  p.natalObject = 3;
  p.aspect = 3;
  p.orb = 1.0;
  LineBuilder b(p, 0.0, 1.0, testing::kSamples, 45.0);
  // Each sample lies 0.3 from exact, inside the orb of 1.0, so the line never enters or leaves the
  // orb. The sign never changes either, so there is no exact moment between two samples.
  for (int k = 0; k < testing::kSamples; ++k) b.AddDeviation(0.3);
  return b.Finish();
}

// The window is given two lines of different techniques over the period from 0.0 to 1.0 centuries,
// one with a span and one without events. Both commands are then tried on the ordinary case and
// the empty one together.
class PrintAndDiagramCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ResetSettings();
    ResetLineSettings();
    platform_.fontFamilies = {"OrvaFont", "DejaVu Sans"};
    scans_ = testing::ShippedTechniques();
    scans_->Items(0).Use = scans_->Items(1).Use = true;
    window_ = std::make_unique<TForm1>(*scans_, nullptr);
    CenturiesToMoment(window_->TMinMoment, 0.0);
    window_->TMinMoment.DGreen = 3.0;  // the dates of the texts are read in this zone
    // Copied after the zone is set, so both ends of the period start out with zone 3.0; only then
    // is the end moved to 1.0 centuries.
    window_->EndMoment = window_->TMinMoment;
    CenturiesToMoment(window_->EndMoment, 1.0);
    window_->Lines.push_back(testing::SpanLine(&scans_->Items(0), {{10, 20}}));
    window_->Lines.push_back(LineWithoutEvents(&scans_->Items(1)));
    // No event loop runs during set-up, so the timer's handler is called by hand. The tests then
    // begin by checking that the command buttons are enabled.
    window_->Timer1Timer();
  }

  FakePlatform platform_;
  ScopedPlatform scoped_{platform_};
  // The window is built on a reference to this list, and the lines take pointers to its items. The
  // list is therefore declared first, so that it is destroyed after the window.
  std::unique_ptr<TScanList> scans_;
  std::unique_ptr<TForm1> window_;
};

TEST_F(PrintAndDiagramCommandsTest, PrintShowsTheHistoryTextInThePreview) {
  ASSERT_TRUE(window_->BitBtn7->isEnabled());
  std::vector<std::string> expected;
  // The zone must equal the window's DGreen of 3.0, or the dates in the expected text would differ
  // from those in the preview. The five lines are a header with three lines below it, then the
  // second header.
  BuildHistoryText(window_->Lines, 3.0, expected);
  ASSERT_EQ(expected.size(), 1u + 3u + 1u) << "a line without events gives its header alone";
  bool shown = false;
  // The click on BitBtn7 does not return while the preview is open, so its handler is registered
  // first and closes it. The shown flag proves that the handler ran; without it the checks inside
  // could be skipped unnoticed.
  AnswerNextModal([&](QWidget* m) {
    auto* p = qobject_cast<TWOrvaS_Print*>(m);
    ASSERT_NE(p, nullptr);
    shown = true;
    EXPECT_EQ(p->windowTitle(), "Print");
    EXPECT_EQ(p->size(), QSize(612, 506));
    EXPECT_TRUE(p->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(p->font(), window_->font());
    EXPECT_EQ(p->BitBtn2->text(), "Close");
    const QStringList text = p->RichEdit1->toPlainText().split('\n');
    ASSERT_EQ(text.size(), static_cast<int>(expected.size()));
    for (int i = 0; i < text.size(); ++i) EXPECT_EQ(text[i].toStdString(), expected[static_cast<std::size_t>(i)]);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text[0].toStdString().rfind("******** ", 0), 0u);
    EXPECT_EQ(text[1].toStdString().rfind("BEGIN ", 0), 0u);
    p->BitBtn2->click();
  });
  window_->BitBtn7->click();
  EXPECT_TRUE(shown);
}

TEST_F(PrintAndDiagramCommandsTest, DiagramOpensModallyOnTheWindowsOwnLines) {
  ASSERT_TRUE(window_->BitBtn8->isEnabled());
  bool shown = false;
  AnswerNextModal([&](QWidget* m) {
    auto* d = qobject_cast<TWOrvaS_Diagr*>(m);
    ASSERT_NE(d, nullptr);
    shown = true;
    EXPECT_TRUE(d->isModal());
    EXPECT_EQ(d->font(), window_->font());
    EXPECT_DOUBLE_EQ(d->T1, MomentToCenturies(window_->TMinMoment));
    EXPECT_DOUBLE_EQ(d->T2, MomentToCenturies(window_->EndMoment));
    EXPECT_EQ(d->Lines, 7);
    d->BitBtn3->click();
  });
  window_->BitBtn8->click();
  EXPECT_TRUE(shown);
  // The rows were written into the window's lines, which stay.
  ASSERT_EQ(window_->Lines.size(), 2u);
  // The lines belong to different techniques. The second one's row is therefore where its
  // technique's band starts, not simply the row after the first line's.
  EXPECT_EQ(window_->Lines[0]->diagramRow, 0);
  EXPECT_EQ(window_->Lines[1]->diagramRow, DiagramBandStart(scans_->Items(1)));
}

TEST_F(PrintAndDiagramCommandsTest, ThePreviewPrintsToThePrinter) {
  const fs::path pdf = fs::temp_directory_path() / ("orva_print_" + std::to_string(::getpid()) + ".pdf");
  // A file left by an earlier run would satisfy the check below even if nothing were printed now.
  fs::remove(pdf);
  // The preview is not handed a printer, so the output file must be set on the shared one before
  // printing starts. The reference also lets the test read the document name afterwards.
  QPrinter& printer = ProgramPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  TWOrvaS_Print preview;
  preview.SetLines({"******** Sun p CON  Moon nat  (p=Transits) **********", "BEGIN ..."});
  EXPECT_TRUE(preview.BitBtn1Click());
  std::ifstream in(pdf, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // A PDF file starts with these four characters, so an empty or missing file fails here as well.
  EXPECT_EQ(bytes.str().rfind("%PDF", 0), 0u);
  EXPECT_EQ(printer.docName(), "Printing ...");
  EXPECT_TRUE(platform_.messages.empty());
  fs::remove(pdf);

  // Without a printer or an output file the user is told.
  printer.setOutputFileName(QString());
  EXPECT_FALSE(preview.BitBtn1Click());
  ASSERT_EQ(platform_.messages.size(), 1u);
  // QString::indexOf gives -1 when the word does not occur in the message.
  EXPECT_NE(platform_.messages[0].text.indexOf("printer"), -1);
}

}  // namespace
}  // namespace orva
