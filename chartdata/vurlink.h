#pragma once
// The notes file name of a chart and the link to the external atlas program "Vur.exe": its
// argument list, its start, and its answer file "VUR_Link.$$$".

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/atomicfile.h"

namespace orva {

inline constexpr const char* VurProgramName = "Vur.exe";
inline constexpr const char* VurLinkFileName = "VUR_Link.$$$";
inline constexpr std::size_t VurLinkRecordSize = 125;
inline constexpr std::size_t VurPlaceMaxLength = 100;
// Longest file name the file system takes, in bytes.
inline constexpr std::size_t FileNameMaxBytes = 255;

// Replaces the characters a file name cannot hold (" # $ % * / : ? \) by their escapes.
std::string EscapeFileName(std::string_view text);

// The notes file of a chart: the program folder, the escaped text name + "@" + year "_" month "_"
// day, and ".NTS". When that name would pass 255 bytes, the name part is cut and followed by "~"
// and eight hex digits of a hash of the whole name, so that it fits and stays the same every time.
// A zero byte in the chart name ends it.
std::filesystem::path NotesFileName(const std::filesystem::path& programFolder, std::string_view chartName,
                                    std::int32_t year, std::int32_t month, std::int32_t day);

// The answer of the external atlas program (125 bytes): place (length byte + 100, Windows-1251) at
// 0, zone (packed hours, east positive) at 101, latitude at 109, longitude at 117 (packed degrees,
// north and east positive).
struct VurLinkRecord {
  std::string Place;
  double Zone = 0.0;
  double Latitude = 0.0;
  double Longitude = 0.0;
};

// Reads the answer file. Refused, with a message, when it is shorter than 125 bytes, its place
// length passes 100, a value is not finite or out of range (zone beyond 15 hours, latitude beyond
// 90 degrees, longitude beyond 180), or it holds no place and no coordinates (a file of zeros).
// The place ends at its first zero byte.
FileResult ReadVurLinkFile(const std::filesystem::path& path, VurLinkRecord& record);
FileResult DecodeVurLinkRecord(const std::vector<std::uint8_t>& bytes, VurLinkRecord& record);

// The lines of one writer of the answer pipe (from its opening to its close), as they are read:
// a line that holds a number (blanks and a carriage return around it allowed) announces that
// number, "1000" the answer file. Each number is announced once per writer: one answer, one
// message. A line over 64 characters is dropped, and a writer that sends more than
// VurPipeWriterMaxBytes is a flood whose lines no longer count.
inline constexpr std::size_t VurPipeLineMaxLength = 64;
inline constexpr std::size_t VurPipeWriterMaxBytes = 1024;
// What the dialog reads of the pipe at a time.
inline constexpr std::size_t VurPipeReadBytes = 512;

class VurPipeLines {
 public:
  // Takes the bytes of one read; the numbers of the lines they end, in order.
  std::vector<std::int32_t> Take(std::string_view bytes);
  // The writer has closed: a last line without its line end counts. The next bytes are those of
  // another writer.
  std::vector<std::int32_t> End();
  // The writer has sent more than VurPipeWriterMaxBytes.
  bool Flooded() const { return bytes_ > VurPipeWriterMaxBytes; }

 private:
  void EndLine(std::vector<std::int32_t>& out);
  std::string line_;
  bool overlong_ = false;
  std::size_t bytes_ = 0;
  std::vector<std::int32_t> announced_;
};

// What the chart data dialog shows of an answer: magnitudes with their hemisphere flags, set for
// values of 0 and above (so 0, 0 shows "N" and "E").
struct VurAnswerFields {
  std::string Place;
  double Latitude = 0.0;
  bool North = true;
  double Longitude = 0.0;
  bool East = true;
  double Zone = 0.0;
  bool ZoneEast = true;
};
VurAnswerFields VurAnswerToFields(const VurLinkRecord& record);

// The program and its arguments: day, month, year, the caption (blanks as "_") and the decimal
// latitude and longitude with 4 decimals (south and west negative). Latitude and longitude are
// signed packed values.
std::vector<std::string> VurArguments(const std::filesystem::path& programFolder, std::int32_t day,
                                      std::int32_t month, std::int32_t year, std::string_view caption,
                                      double latitude, double longitude);

// Starts the program with that argument list (no shell) and does not wait for it. A program that
// cannot be started is reported.
FileResult StartVurProgram(const std::vector<std::string>& arguments);
// The same, with entries "NAME=value" added to (or replacing those of) the program's environment.
FileResult StartVurProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);

}  // namespace orva
