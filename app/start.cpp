// The whole program's start: the viewer's start-up and windows with the chart data side's working set.
#include "app/start.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "chartdata/chartdb.h"
#include "chartdata/gui/chartfileprogress.h"
#include "core/swehook.h"
#include "viewer/gui/progresspicture.h"

namespace orva {

bool LoadQtTranslations(const QString& folder) {
  static QPointer<QTranslator> installed;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_ru"), folder) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  delete installed;  // an earlier start's
  installed = translator;
  return true;
}

std::unique_ptr<OrvaProgram> StartOrvaS(const std::string& programFolder) {
  LoadQtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  // Swiss Ephemeris, when its runtime is installed; the program's own series otherwise.
  BindExternalEphemeris();
  auto program = StartProgram(programFolder, [] { CreateOperatingBase(); });
  // A pass over the chart bank, and a long one over a chart file, shows the bank's progress gauge
  // of the start-up.
  if (program) {
    SetChartFileProgressWindow({[] {
                                  if (ProgressPicture) ProgressPicture->show();
                                },
                                [](int percent) {
                                  if (ProgressPicture) ProgressPicture->SetProgress(percent);
                                },
                                [] {
                                  if (ProgressPicture) ProgressPicture->hide();
                                }});
  }
  return program;
}

}  // namespace orva
