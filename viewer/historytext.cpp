/*
 * Flattens a list of lines into text rows, one vector entry per row; the joined form runs the row
 * builder first and then concatenates, so both outputs hold the same rows in the same order.
 */
#include "viewer/historytext.h"

namespace orva {

void BuildHistoryText(const LineList& lines, double zoneHours, std::vector<std::string>& out) {
  out.clear();
  std::string text;
  for (const auto& line : lines) {
    GetLineTextWithScan(*line, text);
    out.push_back("******** " + text + " **********");
    for (const auto& e : line->Events()) {
      GetEventText(e, 0, text, zoneHours);
      out.push_back(text);
    }
  }
}

std::string HistoryText(const LineList& lines, double zoneHours) {
  std::vector<std::string> rows;
  BuildHistoryText(lines, zoneHours, rows);
  std::string all;
  for (const auto& r : rows) {
    all += r;
    all += '\n';
  }
  return all;
}

}  // namespace orva
