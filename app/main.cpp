#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString folder = QCoreApplication::applicationDirPath();
  if (!QFileInfo::exists(QDir(folder).filePath("OrvaS.scn"))) {
    QMessageBox::information(nullptr, QString(), "Can't find the file OrvaS.scn!");
    return 0;
  }
  return 0;
}
