#pragma once
// Support for the window tests: a QApplication, created once (on the offscreen platform that
// the test environment sets), and a way to answer the next modal dialog without a person.
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace orva {

inline QApplication& EnsureGuiApp() {
  static int argc = 1;
  static char name[] = "tests_gui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = qApp ? static_cast<QApplication*>(qApp) : new QApplication(argc, argv);
  return *app;
}

// An empty folder of the running test's own (temp/<prefix>_<pid>_<test>), made afresh.
inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      (prefix + "_" + std::to_string(::getpid()) + "_" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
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

// AnswerNextModal for a dialog that must be a T: the test fails when another one comes.
template <typename T>
void AnswerNextModalAs(std::function<void(T*)> act) {
  AnswerNextModal([act](QWidget* w) {
    auto* d = qobject_cast<T*>(w);
    ASSERT_NE(d, nullptr) << w->metaObject()->className();
    act(d);
  });
}

}  // namespace orva
