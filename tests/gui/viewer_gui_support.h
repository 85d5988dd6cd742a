#pragma once
// A QApplication for the window tests (offscreen platform), created once.
#include <QApplication>

namespace orva {

inline QApplication& EnsureGuiApp() {
  // The window tests never need a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "tests_gui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = qApp ? static_cast<QApplication*>(qApp) : new QApplication(argc, argv);
  return *app;
}

}  // namespace orva
