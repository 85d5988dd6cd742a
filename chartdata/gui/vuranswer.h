#pragma once
// How the external atlas program tells the chart data dialog that its answer file is ready.
//
// The dialog opens a channel: a named pipe in a private folder (mode 0700) of its own. The
// program is started with the pipe's name in the environment variable ORVA_VUR_ANSWER; once it
// has written "VUR_Link.$$$" into the program folder it writes the line "1000" into the pipe
// (for example `echo 1000 > "$ORVA_VUR_ANSWER"`). Every line that holds a number reaches the
// dialog as that number; the dialog takes the answer file only for 1000. The channel lives as
// long as its dialog and removes its folder when it goes.

#include <string>

#include <QObject>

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

  bool IsOpen() const { return readFd_ >= 0; }
  // Why the channel could not be opened.
  const std::string& Error() const { return error_; }
  // The pipe's name, and the environment entry that hands it to the program.
  const std::string& Path() const { return path_; }
  std::string EnvironmentEntry() const { return std::string(VurAnswerEnvironment) + "=" + path_; }

 signals:
  void message(int wParam);

 private:
  bool OpenReader();
  void CloseReader();
  void ReadAvailable();
  void TakeLine(const std::string& line);

  std::string folder_;
  std::string path_;
  std::string error_;
  std::string pending_;
  int readFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace orva
