// Qt's own windows in Russian once the program has started: the buttons of the closing question,
// the file dialog and the print dialog; translations that cannot be read are passed over.
#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/start.h"
#include "chartdata/chartdb.h"
#include "core/gui/platform.h"
#include "core/settings.h"
#include "viewer_gui_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;

// Runs the real start-up on a throwaway program folder and reads the captions of Qt's own dialogs
// afterwards. Start puts a fake platform in place just for the start-up; the first test then opens
// real dialogs through QtPlatform and answers each from a timer inside its modal loop. The second
// test calls LoadQtTranslations directly and needs no started program.
class QtTranslationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ResetSettings();
    folder_ = FreshTestFolder("orva_qtru");
    // StartOrvaS gives no program when this file is absent from its folder.
    fs::copy_file(fs::path(ORVA_DATA_DIR) / "OrvaS.scn", folder_ / "OrvaS.scn");
  }
  void TearDown() override {
    program_.reset();
    OperatingBase.reset();
    SetProgramFolder("");
    ResetSettings();
    fs::remove_all(folder_);
  }
  void Start() {
    FakePlatform quiet;  // the start-up's font check asks nobody
    quiet.fontFamilies = {"OrvaFont"};
    // Destroyed before quiet, as locals go in reverse order, so the fake is out of use before it
    // dies.
    ScopedPlatform scoped(quiet);
    program_ = StartOrvaS(folder_.string() + "/");
    ASSERT_NE(program_, nullptr);
  }

  fs::path folder_;
  std::unique_ptr<OrvaProgram> program_;
};

TEST_F(QtTranslationsTest, QtsOwnWindowsSpeakRussianAfterTheStart) {
  // Checked first, so that a missing package is reported as such and not as wrong captions.
  ASSERT_TRUE(fs::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString() + "/qtbase_ru.qm"))
      << "Debian's qt6-translations-l10n is not installed";
  Start();
  QtPlatform qt;

  // "Сохранить установки?" on closing.
  AnswerNextModalAs<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->button(QMessageBox::Yes)->text().toStdString(), "&Да");
    EXPECT_EQ(box->button(QMessageBox::No)->text().toStdString(), "&Нет");
    box->button(QMessageBox::No)->click();
  });
  // ShowMessage blocks until the box closes, so the answer has to be scheduled before this call.
  EXPECT_EQ(qt.ShowMessage(program_->form1.get(), QString::fromUtf8("Сохранить установки?"), QString(),
                           MessageButtons::YesNo, MessageIcon::None),
            MessageResult::No);

  // A profile's open dialog.
  AnswerNextModalAs<QFileDialog>([](QFileDialog* d) {
    // An object name inside Qt's own widget dialog; a native file dialog has no such child.
    auto* name = d->findChild<QLabel*>("fileNameLabel");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), "&Имя файла:");
    auto* buttons = d->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().toStdString(), "Отмена");
    // Ends the modal loop without a choice, hence the empty name expected below.
    d->reject();
  });
  FileDialogRequest request;
  request.folder = QString::fromStdString(folder_.string());
  request.filter = "Techniques Profile (*.als)";
  EXPECT_TRUE(qt.OpenFileName(program_->form1.get(), request).isEmpty());

  // The printer setup.
  QPrinter printer;
  QPrintDialog print(&printer, program_->form1.get());
  EXPECT_EQ(print.windowTitle().toStdString(), "Печать");
}

TEST_F(QtTranslationsTest, MissingOrDamagedTranslationsAreSkippedAndChangeNothing) {
  EnsureGuiApp();
  ASSERT_TRUE(LoadQtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
  const QString yes = QString::fromUtf8("&Да");
  // The baseline: unless Russian is in use here, the comparison after each failed load would prove
  // nothing.
  ASSERT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
  const fs::path damaged = folder_ / "damaged";
  fs::create_directories(damaged);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load.
  std::ofstream(damaged / "qtbase_ru.qm") << "not a catalogue";
  for (const fs::path& folder : {folder_ / "none", damaged}) {
    SCOPED_TRACE(folder.string());
    EXPECT_FALSE(LoadQtTranslations(QString::fromStdString(folder.string())));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes) << "the ones in use stay";
  }
}

}  // namespace
}  // namespace orva
