#pragma once
// Support for the window tests: a QApplication, created once (on the offscreen platform that
// the test environment sets), and a way to answer the next modal dialog without a person.
#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace orva {

inline QApplication& EnsureGuiApp() {
  static int argc = 1;
  static char name[] = "tests_gui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = qApp ? static_cast<QApplication*>(qApp) : new QApplication(argc, argv);
  return *app;
}

// Calls answer with the next modal widget once it shows (polling every 10 ms, for up to
// 5 s); answer must close it.
inline void AnswerNextModal(std::function<void(QWidget*)> answer) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, answer] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible()) {
      timer->stop();
      timer->deleteLater();
      answer(w);
    } else if (++*tries > 500) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

}  // namespace orva
