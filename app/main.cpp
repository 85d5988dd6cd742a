// OrvaS: the aspect history viewer.
#include <QApplication>

#include "app/start.h"
#include "core/settings.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("OrvaS");
  // The program folder is the folder of the executable.
  auto program = orva::StartOrvaS(orva::ProgramFolder());
  if (!program) return 0;
  program->form1->show();
  return QApplication::exec();
}
