// The viewer's start: the window-less start-up, then the windows that live for the whole run.
#include "viewer/gui/programstart.h"

#include "core/gui/highlatitudedialog.h"
#include "core/gui/platform.h"
#include "core/houses.h"
#include "core/settings.h"
#include "viewer/gui/elementsetdialog.h"
#include "viewer/startup.h"

namespace orva {

OrvaProgram::OrvaProgram() = default;

OrvaProgram::~OrvaProgram() {
  form1.reset();  // stops a running calculation first
  SetHighLatitudeChooser(nullptr);  // no window left to ask in
  if (ObjSetDialog == objSet.get()) ObjSetDialog = nullptr;
  objSet.reset();
  if (ProgressPicture == picture.get()) ProgressPicture = nullptr;
  picture.reset();
  progressLink.reset();
  if (TT_Progr == progress.get()) TT_Progr = nullptr;
  progress.reset();
}

std::unique_ptr<OrvaProgram> StartProgram(const std::string& programFolder,
                                          const std::function<void()>& afterStartup) {
  if (!programFolder.empty()) SetProgramFolder(programFolder);
  auto program = std::make_unique<OrvaProgram>();
  std::string message;
  StartupNotes notes;
  if (!RunStartup(programFolder, program->scans, message, CurrentLocalClock(), &notes)) {
    ShowMessage(nullptr, QString::fromStdString(message), QString());
    return nullptr;
  }
  if (afterStartup) afterStartup();
  SetHighLatitudeChooser(AskHighLatitudeHouseSystem);
  // In the order of the original start: the main window, the element set dialog, then the
  // two progress windows.
  program->progressLink = std::make_unique<ProgressWindowLink>();
  program->form1 = std::make_unique<TForm1>(program->scans, program->progressLink.get());
  program->objSet = std::make_unique<TDD_ObjSet>();
  program->picture = std::make_unique<TProgressPicture>();
  program->progress = std::make_unique<TTT_Progr>();
  program->progressLink->SetWindow(program->progress.get());
  TT_Progr = program->progress.get();
  ProgressPicture = program->picture.get();
  ObjSetDialog = program->objSet.get();
  // A chart of the companion program that no chart can hold was left at its defaults: say why.
  if (!notes.linkRecords.empty())
    ShowMessage(nullptr,
                QString::fromStdString("Charts of the link file were left at their defaults:\n" +
                                       notes.linkRecords).replace(QStringLiteral("; "), QStringLiteral("\n")),
                QString());
  return program;
}

}  // namespace orva
