#pragma once
// The program's start: the window-less start-up of the program folder, then the windows that
// live for the whole run (the main window, the element set dialog and the two progress
// windows).

#include <functional>
#include <memory>
#include <string>

#include "viewer/gui/progresswindow.h"
#include "viewer/gui/mainwindow.h"
#include "viewer/gui/progresspicture.h"
#include "viewer/techniques.h"

namespace orva {

class TDD_ObjSet;

struct OrvaProgram {
  OrvaProgram();
  ~OrvaProgram();  // the windows go first, then the technique list
  OrvaProgram(const OrvaProgram&) = delete;
  OrvaProgram& operator=(const OrvaProgram&) = delete;

  TScanList scans;
  std::unique_ptr<TTT_Progr> progress;
  std::unique_ptr<ProgressWindowLink> progressLink;
  std::unique_ptr<TProgressPicture> picture;
  std::unique_ptr<TDD_ObjSet> objSet;
  std::unique_ptr<TForm1> form1;
};

// Runs the start-up on the program folder (ending in a separator) and creates the windows.
// Without the techniques file (or when it cannot be read) the start-up's message is shown
// (empty caption, OK) and the result is null: nothing else is read and no window is created.
// `afterStartup` runs once the charts are set up, before the windows are created (the chart
// data side builds its working set there).
std::unique_ptr<OrvaProgram> StartProgram(const std::string& programFolder,
                                          const std::function<void()>& afterStartup = {});

}  // namespace orva
