#pragma once
// How the external atlas program tells the chart data dialog that its answer file is ready.
//
// The dialog opens a channel: a named pipe in a private folder (mode 0700) of its own. The
// program is started with the pipe's name in the environment variable ORVA_VUR_ANSWER; once it
// has written "VUR_Link.$$$" into the program folder it writes the line "1000" into the pipe
// (for example `echo 1000 > "$ORVA_VUR_ANSWER"`). A line that holds a number reaches the dialog
// as that number, once per opening of the pipe (VurPipeLines); the dialog takes the answer file
// only for 1000. The window thread reads at most VurPipeReadBytes at a time and not at all while
// the dialog handles a message (a message box runs an event loop of its own); a writer that
// sends more than VurPipeWriterMaxBytes through one opening is cut off (it finds the pipe
// broken) and the pipe opens again a moment later. The channel lives as long as its dialog and
// removes its folder when it goes.

#include <cstdint>
#include <string>
#include <vector>

#include <QObject>

#include "chartdata/vurlink.h"

class QSocketNotifier;

namespace orva {

inline constexpr const char* VurAnswerEnvironment = "ORVA_VUR_ANSWER";
inline constexpr int VurAnswerReady = 1000;

class VurAnswerChannel : public QObject {
  Q_OBJECT
 public:
  explicit VurAnswerChannel(QObject* parent = nullptr);
  ~VurAnswerChannel() override;
  VurAnswerChannel(const VurAnswerChannel&) = delete;
  VurAnswerChannel& operator=(const VurAnswerChannel&) = delete;

  bool IsOpen() const { return error_.empty(); }
  // Why the channel could not be opened (or opened again).
  const std::string& Error() const { return error_; }
  // The pipe's name, and the environment entry that hands it to the program.
  const std::string& Path() const { return path_; }
  std::string EnvironmentEntry() const { return std::string(VurAnswerEnvironment) + "=" + path_; }

 signals:
  void message(int wParam);

 private:
  bool OpenReader();
  void CloseReader();
  void ReopenReader();
  void ReadAvailable();
  // Hands the numbers to the dialog, with the pipe unread meanwhile.
  void Announce(const std::vector<std::int32_t>& numbers);

  std::string folder_;
  std::string path_;
  std::string error_;
  VurPipeLines lines_;
  int readFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace orva
