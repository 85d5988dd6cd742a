#pragma once
// The whole program's start: the viewer's start-up and windows, with the working set of
// charts 0..2 that the chart data side keeps.

#include <memory>
#include <string>

#include "viewer/gui/programstart.h"

class QString;

namespace orva {

// Qt's Russian texts for its own windows (the message boxes' buttons, the file and print
// dialogs), "qtbase_ru" from `folder`. False when they cannot be read; nothing changes then (on
// a first call, Qt's windows stay English).
bool LoadQtTranslations(const QString& folder);

// Speaks Russian in Qt's windows as well (LoadQtTranslations on Qt's translations folder), then
// starts the program.
std::unique_ptr<OrvaProgram> StartOrvaS(const std::string& programFolder);

}  // namespace orva
