// The time diagram's arithmetic: rows per band with their balancing, the row of every line,
// the time under the pointer and the events near a marker.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "viewer/timediagramlayout.h"
#include "viewer/timetexts.h"
#include "diagram_fixture.h"

namespace orva {
namespace {

using testing::SampleT;
using testing::ShippedTechniques;
using testing::SpanLine;

// Adds `count` lines of technique t, each with one span of two visible events (weight 3).
void AddLines(LineList& lines, const TScan& t, int count) {
  for (int i = 0; i < count; ++i) lines.push_back(SpanLine(&t, {{10 + i % 50, 20 + i % 50}}));
}
// A line that is in orb all along: no visible event (weight 1).
void AddQuietLine(LineList& lines, const TScan& t) { lines.push_back(SpanLine(&t, {{0, testing::kSamples}})); }

TEST(DiagramLayoutTest, RowsPerBandAddUpToTheTotal) {
  struct Case {
    const char* what;
    int requested;
    std::vector<int> heavy;        // lines of weight 3 per used technique
    std::vector<int> quiet;        // lines of weight 1 per used technique
    int lines;
    std::vector<int> rows;
  };
  const std::vector<Case> cases = {
      {"one technique takes every row", 7, {3}, {0}, 7, {7}},
      {"more techniques than rows: one row each", 2, {1, 1, 1}, {0, 0, 0}, 3, {1, 1, 1}},
      {"a share below 1 still gets a row; the largest band gives one back", 5, {6, 0, 0}, {0, 1, 1}, 5, {3, 1, 1}},
      {"a missing row goes to the largest band, the last among equals", 7, {1, 1}, {0, 0}, 7, {3, 4}},
      // 40 x 3 against 20 x 1 for 50 rows: shares 42 + 20 ones make 62, twelve rows too many.
      {"twenty light bands: balanced until the rows add up", 50,
       {40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
       50, {30, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto scans = ShippedTechniques();
    LineList lines;
    for (std::size_t i = 0; i < c.heavy.size(); ++i) {
      TScan& t = scans->Items(static_cast<int>(i));
      t.Use = true;
      AddLines(lines, t, c.heavy[i]);
      for (int q = 0; q < c.quiet[i]; ++q) AddQuietLine(lines, t);
    }
    EXPECT_EQ(LayoutDiagramRows(*scans, lines, c.requested), c.lines);
    int start = 0;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const TScan& t = scans->Items(static_cast<int>(i));
      EXPECT_EQ(DiagramBandRows(t), c.rows[i]) << "band " << i;
      EXPECT_EQ(DiagramBandStart(t), start) << "band " << i;
      start += DiagramBandRows(t);
    }
    for (const auto& line : lines) {
      const TScan& t = *line->params.technique;
      EXPECT_GE(line->diagramRow, DiagramBandStart(t));
      EXPECT_LT(line->diagramRow, DiagramBandStart(t) + DiagramBandRows(t));
    }
  }
}

TEST(DiagramLayoutTest, ShareIsKeptWhileNoLineWeighs) {
  auto scans = ShippedTechniques();
  TScan& a = scans->Items(0);
  TScan& b = scans->Items(1);
  a.Use = b.Use = true;
  LineList lines;
  AddLines(lines, a, 3);  // 9
  AddQuietLine(lines, b);  // 1
  LayoutDiagramRows(*scans, lines, 10);
  EXPECT_DOUBLE_EQ(DiagramBandShare(a), 9.0);
  EXPECT_DOUBLE_EQ(DiagramBandShare(b), 1.0);
  LineList none;
  EXPECT_EQ(LayoutDiagramRows(*scans, none, 10), 10);
  EXPECT_EQ(DiagramBandRows(a), 9);
  EXPECT_EQ(DiagramBandRows(b), 1);
}

TEST(DiagramLayoutTest, EachLineTakesTheRowWhereItsEventsLieFarthestFromTheOthers) {
  auto scans = ShippedTechniques();
  TScan& t = scans->Items(0);
  TScan& unused = scans->Items(1);
  t.Use = true;
  LineList lines;
  lines.push_back(SpanLine(&t, {{10, 20}}));             // 0: the first empty row
  lines.push_back(SpanLine(&t, {{60, 70}}));             // 1: far from row 0, but row 1 is empty
  lines.push_back(SpanLine(&t, {{10, 20}}));             // 2: row 2 is still empty
  lines.push_back(SpanLine(&t, {{20, 30}}));             // 3: gaps 0, 0.3, 0: row 1
  lines.push_back(SpanLine(&t, {{10, 20}}));             // 4: no positive gap: the first row
  lines.push_back(SpanLine(&t, {{0, testing::kSamples}}));  // 5: nothing visible: the first row
  lines.push_back(SpanLine(&t, {{90, 95}}));             // 6: gaps 0.7, 0.2, 0.7: the first of equals
  lines.push_back(SpanLine(&unused, {{40, 50}}));        // 7: its technique is not in use
  lines[3]->diagramRow = 2;  // what an earlier layout left does not count
  lines[5]->diagramRow = 1;
  EXPECT_EQ(LayoutDiagramRows(*scans, lines, 3), 3);
  std::vector<int> rows;
  for (const auto& l : lines) rows.push_back(l->diagramRow);
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 1, 0, 0, 0, -1}));

  // The same layout every time, whatever was laid out in between.
  LayoutDiagramRows(*scans, lines, 1);
  for (const auto& l : lines) EXPECT_LE(l->diagramRow, 0);
  LayoutDiagramRows(*scans, lines, 3);
  std::vector<int> again;
  for (const auto& l : lines) again.push_back(l->diagramRow);
  EXPECT_EQ(again, rows);
}

TEST(DiagramLayoutTest, ManyLinesArePlacedByTheGapsToEachLineOfARow) {
  // Lines of three techniques with events scattered over the span, some of them at the same
  // samples; replayed line by line, each takes the row that RowGap to the lines placed before
  // it chooses.
  auto scans = ShippedTechniques();
  for (int i = 0; i < 3; ++i) scans->Items(i).Use = true;
  LineList lines;
  unsigned seed = 7;
  const auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  for (int k = 0; k < 120; ++k) {
    std::vector<std::pair<int, int>> spans;
    for (int from = 1 + next(8); from < testing::kSamples - 3; from += 3 + next(30)) {
      const int to = std::min(testing::kSamples - 1, from + 1 + next(6));
      spans.emplace_back(from, to);
      from = to;
    }
    lines.push_back(SpanLine(&scans->Items(next(3)), spans));
  }
  ASSERT_EQ(LayoutDiagramRows(*scans, lines, 12), 12);
  std::vector<int> rows;
  for (const auto& l : lines) rows.push_back(l->diagramRow);
  for (auto& l : lines) l->diagramRow = -1;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const TScan& t = *lines[k]->params.technique;
    int chosen = -1, best = -1;
    double bestGap = 0.0;
    for (int r = DiagramBandStart(t); r < DiagramBandStart(t) + DiagramBandRows(t); ++r) {
      const std::optional<double> gap = RowGap(lines, r, *lines[k]);
      if (!gap) {
        chosen = r;
        break;
      }
      if (*gap > bestGap) {
        bestGap = *gap;
        best = r;
      }
    }
    if (chosen < 0) chosen = best >= 0 ? best : DiagramBandStart(t);
    ASSERT_EQ(rows[k], chosen) << "line " << k;
    lines[k]->diagramRow = chosen;
  }
}

TEST(DiagramLayoutTest, RowGapOverVisibleEventsOfTheOtherLinesOfARow) {
  auto scans = ShippedTechniques();
  const TScan& t = scans->Items(0);
  LineList lines;
  lines.push_back(SpanLine(&t, {{10, 20}}));
  lines.push_back(SpanLine(&t, {{50, 64}, {80, 90}}));
  lines.push_back(SpanLine(&t, {{0, testing::kSamples}}));  // a culmination only
  lines[0]->diagramRow = 0;
  lines[1]->diagramRow = 1;
  lines[2]->diagramRow = 1;
  const auto probe = SpanLine(&t, {{30, 70}});
  EXPECT_FALSE(RowGap(lines, 2, *probe)) << "an empty row";
  EXPECT_NEAR(*RowGap(lines, 0, *probe), SampleT(30) - SampleT(20), 1e-12);
  EXPECT_NEAR(*RowGap(lines, 1, *probe), SampleT(70) - SampleT(64), 1e-12);
  EXPECT_FALSE(RowGap(lines, 1, *lines[2])) << "no visible event of its own";
  EXPECT_FALSE(RowGap(lines, 1, *lines[1])) << "not against itself; its neighbour shows nothing";
  EXPECT_NEAR(*RowGap(lines, 0, *lines[1]), SampleT(50) - SampleT(20), 1e-12);
}

TEST(DiagramPointerTest, TimesAlongTheRowsAndThreePixelsOfTime) {
  EXPECT_DOUBLE_EQ(DiagramPointerTime(1.0, 2.0, 150, 100, 300), 1.25);
  EXPECT_DOUBLE_EQ(DiagramPointerTime(1.0, 2.0, 100, 100, 100), 1.0) << "no extent";
  EXPECT_DOUBLE_EQ(DiagramPixelTime(1.0, 2.0, 300, 3), 0.01);
  EXPECT_DOUBLE_EQ(DiagramPixelTime(1.0, 2.0, 0, 3), 3.0) << "no extent counts as one pixel";
  EXPECT_DOUBLE_EQ(DiagramPixelTime(2.0, 1.0, 300, 3), 0.01);
}

TEST(DiagramPointerTest, EventsNearTheMarkerOfEveryKindInListOrder) {
  ResetSettings();
  auto scans = ShippedTechniques();
  const TScan& t = scans->Items(0);
  LineList lines;
  lines.push_back(SpanLine(&t, {{10, 20}}));  // BEGIN 0.10, CULMINATION 0.1475, END 0.20
  lines.push_back(SpanLine(&t, {{15, 30}}));  // BEGIN 0.15, CULMINATION 0.2225, END 0.30
  const auto near = EventsNearMarker(lines, 0.15, 0.003, 0.0);
  ASSERT_EQ(near.size(), 2u);
  EXPECT_EQ(near[0].rfind("CULMINATION ", 0), 0u) << near[0];
  EXPECT_EQ(near[1].rfind("BEGIN ", 0), 0u) << near[1];
  std::string text;
  GetEventTextWithScan(lines[1]->Events()[0], 0, text, 3.0);
  EXPECT_EQ(EventsNearMarker(lines, 0.15, 0.0, 3.0), std::vector<std::string>{text})
      << "the window includes its ends; texts in the zone given";
  EXPECT_TRUE(EventsNearMarker(lines, 0.5, 0.01, 0.0).empty());
}

}  // namespace
}  // namespace orva
