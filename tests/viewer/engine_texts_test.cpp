// Line and event texts and the history text of the print preview.

#include <gtest/gtest.h>

#include "core/glyphs.h"
#include "core/settings.h"
#include "core/timescale.h"
#include "viewer/historytext.h"
#include "viewer/lines.h"
#include "viewer/techniques.h"

namespace orva {
namespace {

// For a natal line a is the moving object and b the natal one; for a mutual line they are its two
// partners. Any other kind reads a alone, so callers pass -1 for b. The scan is kept as a plain
// pointer and must outlive the params.
DynLineParams Params(LineKind kind, int a, int b, int aspect, const TScan* scan) {
  DynLineParams p;
  p.technique = scan;
  p.kind = kind;
  p.aspect = aspect;
  if (kind == LineKind::lkNatal) {
    p.movingObject = a;
    p.natalObject = b;
  } else if (kind == LineKind::lkMutual) {
    p.objectA = a;
    p.objectB = b;
  } else {
    p.ingressObject = a;
  }
  return p;
}

TEST(EngineTexts, LineTextsTitlesAndGlyphs) {
  ResetSettings();
  TScan scan(1);
  scan.Params.Name = "Транзиты";
  struct Case {
    DynLineParams p;
    const char* text0;
    const char* title;
  };
  const Case cases[] = {
      {Params(LineKind::lkNatal, 4, 27, 3, &scan), "Марс p  90°  MC nat ", "Марс p  90°  MC nat"},
      {Params(LineKind::lkMutual, 0, 1, 1, &scan), "Солнце p    0°  Луна p", "Солнце p   0°  Луна p"},
      {Params(LineKind::lkIngress, 9, -1, 0, &scan), "Плутон->", "Плутон->INGRESS"},
  };
  const SettingsPtr s = CurrentSettings();
  for (const auto& c : cases) {
    std::string text;
    GetLineText(c.p, 0, text);
    EXPECT_EQ(c.text0, text);
    GetLineTitle(c.p, text);
    EXPECT_EQ(c.title, text);
  }
  std::string text;
  // In glyph form "=" follows a moving object but not a natal one, so the natal line has one and
  // the mutual line below has two. The gap after the aspect glyph also differs, one space against
  // two.
  GetLineText(cases[0].p, 1, text);
  EXPECT_EQ(GlyphChar(s->ObjectGlyphs[4]) + "= " + GlyphChar(s->AspectGlyphs[3]) + " " + GlyphChar(s->ObjectGlyphs[27]),
            text);
  GetLineText(cases[1].p, 1, text);
  EXPECT_EQ(GlyphChar(s->ObjectGlyphs[0]) + "= " + GlyphChar(s->AspectGlyphs[1]) + "  " + GlyphChar(s->ObjectGlyphs[1]) + "=",
            text);
  GetLineText(cases[2].p, 1, text);
  EXPECT_EQ(GlyphChar(s->ObjectGlyphs[9]) + "\uF0F7", text);
}

TEST(EngineTexts, EventTextsAndHistoryText) {
  ResetSettings();
  TScan scan(1);
  scan.Params.Name = "Транзиты";
  const double T = DateToCenturies(2026, 3, 5, 21.5);  // 21:30 UT
  // A natal line with BEGIN and END, an ingress line, and a line without events.
  LineList lines;
  {
    // Three samples over two days fall at T, T + 1 and T + 2 days. BEGIN is dated at the first
    // defined sample, 06.03 21:30 UT, and END at the undefined one after it, 07.03 21:30 UT.
    LineBuilder b(Params(LineKind::lkNatal, 4, 27, 3, &scan), T, T + 2 * OneDay, 3, 90);
    b.AddDeviation(Undefined);
    b.AddDeviation(0.5);
    b.AddDeviation(Undefined);
    lines.push_back(b.Finish());
  }
  {
    // The longitude passes 30 halfway between the two samples, so the ingress falls 12 hours after
    // T, at 06.03 09:30 UT.
    LineBuilder b(Params(LineKind::lkIngress, 0, -1, 0, &scan), T, T + OneDay, 2, 180);
    b.AddPosition(29.5);
    b.AddPosition(30.5);
    lines.push_back(b.Finish());
  }
  {
    // The deviation shrinks from 0.3 to 0.2 but never reaches zero, which leaves the line without
    // an event.
    LineBuilder b(Params(LineKind::lkNatal, 0, 0, 1, &scan), T, T + OneDay, 2, 180);
    b.AddDeviation(0.3);
    b.AddDeviation(0.2);
    lines.push_back(b.Finish());
  }
  ASSERT_TRUE(lines[0] && lines[1] && lines[2]);
  std::string text;
  // The last argument is hours added to UT: 21:30 plus 3 rolls over to 00:30 of the next day.
  GetEventText(lines[0]->Events()[0], 0, text, 3.0);
  EXPECT_EQ("BEGIN Марс p  90°  MC nat   07.03.2026  00:30", text);
  GetEventTextWithScan(lines[0]->Events()[1], 0, text, 0.0);
  EXPECT_EQ("END Марс p  90°  MC nat   07.03.2026  21:30   (p=Транзиты)", text);
  GetEventText(lines[1]->Events()[0], 0, text, 0.0);
  EXPECT_EQ("Солнце->Телец 06.03.2026  09:30", text);
  // The glyph form drops the date and ends with the sign entered; Телец, the second sign, has
  // index 2.
  GetEventText(lines[1]->Events()[0], 1, text, 0.0);
  EXPECT_EQ(GlyphChar(CurrentSettings()->ObjectGlyphs[0]) + "\uF0F7" + GlyphChar(CurrentSettings()->SignGlyphs[2]), text);

  std::vector<std::string> rows;
  // Each line gives a header made from its title and technique, then its events in order. The
  // third line still gets its header.
  BuildHistoryText(lines, 3.0, rows);
  const std::vector<std::string> want = {
      "******** Марс p  90°  MC nat  (p=Транзиты) **********",
      "BEGIN Марс p  90°  MC nat   07.03.2026  00:30",
      "END Марс p  90°  MC nat   08.03.2026  00:30",
      "******** Солнце->INGRESS  (p=Транзиты) **********",
      "Солнце->Телец 06.03.2026  12:30",
      "******** Солнце p   0°  Солнце nat  (p=Транзиты) **********",
  };
  EXPECT_EQ(want, rows);
  EXPECT_EQ(HistoryText(lines, 3.0).substr(0, want[0].size() + 1), want[0] + "\n");
}

}  // namespace
}  // namespace orva
