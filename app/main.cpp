// OrvaS: the aspect history viewer.
#include <QApplication>

#include "core/settings.h"
#include "viewer/gui/programstart.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("OrvaS");
  // The program folder is the folder of the executable.
  auto program = orva::StartProgram(orva::ProgramFolder());
  if (!program) return 0;
  program->form1->show();
  return QApplication::exec();
}
