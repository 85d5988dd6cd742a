// The main window's "Print" and "Diagram": the print preview with the history text, printed
// to a PDF printer, and the time diagram on the window's own lines.
#include <filesystem>
#include <functional>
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
#include "viewer/gui/pictureexport.h"
#include "viewer/gui/printwindow.h"
#include "viewer/gui/timediagram.h"
#include "viewer/historytext.h"
#include "viewer/timediagramlayout.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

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
    // Modal over the main window, staying on top of it, and the active window.
    EXPECT_TRUE(d->isModal());
    EXPECT_EQ(d->parentWidget(), window_.get());
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(QApplication::activeModalWidget(), d);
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
  EXPECT_EQ(window_->Lines[0]->diagramRow, 0);
  EXPECT_EQ(window_->Lines[1]->diagramRow, DiagramBandStart(scans_->Items(1)));
}

// What the printer setup chooses: a PDF file (kept, when it exists, as the setup agreed to).
std::function<bool(QPrinter&)> ChoosePdf(const fs::path& file) {
  return [file](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(file.string()));
    return true;
  };
}

TEST_F(PrintAndDiagramCommandsTest, ThePreviewPrintsToThePrinterAndSaysWhereItWent) {
  const fs::path dir = FreshTestFolder("orva_print");
  const fs::path pdf = dir / "history.pdf";
  QPrinter& printer = ProgramPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  TWOrvaS_Print preview;
  preview.SetLines({"******** Sun p CON  Moon nat  (p=Transits) **********", "BEGIN ..."});
  EXPECT_TRUE(preview.BitBtn1Click());
  EXPECT_EQ(ReadFile(pdf).rfind("%PDF", 0), 0u);
  EXPECT_EQ(printer.docName(), "Printing ...");
  EXPECT_EQ(platform_.printerSetups, 0);
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_EQ(platform_.messages[0].text, "Printed to " + QString::fromStdString(pdf.string()) + ".");
  EXPECT_EQ(platform_.messages[0].icon, MessageIcon::Information);
  printer.setOutputFileName(QString());
  fs::remove_all(dir);
}

TEST_F(PrintAndDiagramCommandsTest, WithoutAPrinterThePrintWindowOpensThePrinterSetup) {
  const fs::path dir = FreshTestFolder("orva_print");
  QPrinter& printer = ProgramPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString());  // no printer installed: no file either
  TWOrvaS_Print preview;
  preview.SetLines({"******** Sun p CON  Moon nat  (p=Transits) **********"});

  // The setup cancelled: nothing printed, nothing to say.
  EXPECT_FALSE(preview.BitBtn1Click());
  EXPECT_EQ(platform_.printerSetups, 1);
  EXPECT_TRUE(platform_.messages.empty());

  // A file chosen in it: the text goes there at once.
  platform_.printerSetupAnswers.push_back(ChoosePdf(dir / "chosen.pdf"));
  EXPECT_TRUE(preview.BitBtn1Click());
  EXPECT_EQ(platform_.printerSetups, 2);
  EXPECT_EQ(ReadFile(dir / "chosen.pdf").rfind("%PDF", 0), 0u);
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_TRUE(platform_.messages[0].text.startsWith("Printed to "));

  // Confirmed without a choice: the user is told.
  printer.setOutputFileName(QString());
  platform_.messages.clear();
  platform_.printerSetupAnswers.push_back([](QPrinter&) { return true; });
  EXPECT_FALSE(preview.BitBtn1Click());
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_EQ(platform_.messages[0].text,
            "No printer is chosen. Choose a printer or a PDF file in the printer setup.");
  fs::remove_all(dir);
}

TEST_F(PrintAndDiagramCommandsTest, TheSharedPdfFileIsReplacedOnlyWhenTheUserAgrees) {
  const fs::path dir = FreshTestFolder("orva_print");
  const fs::path pdf = dir / "print.pdf";
  QPrinter& printer = ProgramPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString());
  TWOrvaS_Print preview;
  preview.SetLines({"******** Sun p CON  Moon nat  (p=Transits) **********"});
  platform_.printerSetupAnswers.push_back(ChoosePdf(pdf));
  ASSERT_TRUE(preview.BitBtn1Click());
  const std::string history = ReadFile(pdf);
  ASSERT_EQ(history.rfind("%PDF", 0), 0u);
  const auto diagram = [](Canvas& c, const QRect& r) { c.FillRect(r); };
  const QString question = QString::fromStdString(pdf.string()) + " already exists.\nDo you want to replace it?";

  struct Step {
    const char* what;
    std::vector<MessageResult> answers;
    std::function<bool(QPrinter&)> setup;  // what the setup does, when it opens
    bool printed;
    int questions;
  };
  const std::vector<Step> steps = {
      {"no, and the setup cancelled: the history stays", {MessageResult::No}, nullptr, false, 1},
      {"yes: the diagram replaces it", {MessageResult::Yes}, nullptr, true, 1},
      {"no, and the same file again in the setup, which asked itself", {MessageResult::No}, ChoosePdf(pdf), true, 1},
      {"no, and another file", {MessageResult::No}, ChoosePdf(dir / "other.pdf"), true, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    platform_.messages.clear();
    platform_.answers.assign(step.answers.begin(), step.answers.end());
    platform_.printerSetupAnswers.clear();
    platform_.printerSetupAnswers.push_back(step.setup);
    EXPECT_EQ(PrintPicture(nullptr, false, diagram), step.printed);
    int questions = 0;
    for (const auto& m : platform_.messages) questions += m.text == question;
    EXPECT_EQ(questions, step.questions);
    EXPECT_EQ(platform_.messages.back().text.startsWith("Printed to "), step.printed);
  }
  EXPECT_NE(ReadFile(pdf), history) << "replaced by the diagram";
  EXPECT_EQ(ReadFile(dir / "other.pdf").rfind("%PDF", 0), 0u);
  printer.setOutputFileName(QString());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orva
