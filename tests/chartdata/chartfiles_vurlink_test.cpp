// Notes file names and the external atlas program: arguments, start and answer file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "chartdata/vurlink.h"
#include "chartfiles_testing.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using filetest::TempDir;

// The lead byte tells how many bytes a letter takes, and each byte after it must have the form
// 10xxxxxx. A name cut in the middle of a letter fails, because its last lead byte asks for more
// bytes than are left.
bool ValidUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // Example: 0xD0, the lead byte of many Cyrillic letters, gives 0xD0 & 0xE0 = 0xC0 and so n =
    // 2. A continuation byte in the lead position gives 0, which must end the check, since i would
    // not advance.
    std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

TEST(NotesFileNameTest, EscapesTheCharactersAFileNameCannotHold) {
  EXPECT_EQ(EscapeFileName("A/B:C"), "A$RegSl$B$DblPt$C");
  // Nine characters become nine words between dollar signs. The dollar sign is itself replaced, so
  // one typed in a name does not pass for the start of an escape.
  EXPECT_EQ(EscapeFileName("\"#$%*/:?\\"), "$Rtyh$$Perc$$Dol$$Prc$$TTYY$$RegSl$$DblPt$$Qst$$BkSl$");
  EXPECT_EQ(EscapeFileName("Иван <1>|"), "Иван <1>|");
}

TEST(NotesFileNameTest, NameDateAndExtension) {
  EXPECT_EQ(NotesFileName("/opt/orva", "Тест", 1990, 3, 5), fs::path("/opt/orva/Тест@1990_3_5.NTS"));
  EXPECT_EQ(NotesFileName("/p", "A/B:C", -44, 12, 31).filename().string(), "A$RegSl$B$DblPt$C@-44_12_31.NTS");
  // A zero byte from a damaged chart file ends the name: the system would cut the path there and
  // open another file of the program folder.
  const std::string withZero("OrvaS.scn\0tail", 14);
  // The length 14 given above counts nine bytes of name, the zero byte and four bytes of tail.
  // Without it the string would end at the zero and the case would not be tested.
  const std::string made = NotesFileName("/p", withZero, 1990, 3, 5).string();
  EXPECT_EQ(made.find('\0'), std::string::npos);
  EXPECT_EQ(made, "/p/OrvaS.scn@1990_3_5.NTS");
}

TEST(NotesFileNameTest, LongNamesAreShortenedToFitTheSameWayEveryTime) {
  const std::string longCyrillic = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "Щ";  // 200 bytes
    return s;
  }();
  const std::string a = longCyrillic + "/конец-первый";
  const std::string b = longCyrillic + "/конец-второй";
  std::string na = NotesFileName("/p", a, 1990, 3, 5).filename().string();
  std::string nb = NotesFileName("/p", b, 1990, 3, 5).filename().string();
  // The limit of 255 counts bytes, not letters, and a Cyrillic letter takes two in UTF-8.
  EXPECT_LE(na.size(), 255u);
  EXPECT_LE(nb.size(), 255u);
  EXPECT_TRUE(ValidUtf8(na));
  // The names share their first 200 bytes and differ near the end, so a shortening that just
  // dropped the end could give both charts one file.
  EXPECT_NE(na, nb);  // two charts never share one notes file
  EXPECT_EQ(na, NotesFileName("/other", a, 1990, 3, 5).filename().string());
  EXPECT_NE(na.find("@1990_3_5.NTS"), std::string::npos);
  // Twenty bytes are ten whole letters, so the comparison does not itself split one.
  EXPECT_EQ(na.rfind(longCyrillic.substr(0, 20), 0), 0u);

  // A name that fits is left alone; the file can be created.
  TempDir dir;
  const fs::path made = NotesFileName(dir.path(), a, 1990, 3, 5);
  // The temporary stream creates the file and closes it at the end of the statement. A name too
  // long for the file system would leave nothing for the next check to find.
  std::ofstream(made) << "notes";
  EXPECT_TRUE(fs::exists(made));
  // 226 letters and the 13 bytes of "@1990_3_5.NTS" make 239 bytes, which must come back
  // unchanged.
  std::string shortName(240 - 14, 'x');
  EXPECT_EQ(NotesFileName("/p", shortName, 1990, 3, 5).filename().string(), shortName + "@1990_3_5.NTS");
}

// The answer file laid out by offset.
std::vector<std::uint8_t> Answer(const std::string& place1251, double zone, double lat, double lon) {
  // Byte 0 holds the length of the place, bytes 1 to 100 its text, and three doubles follow at
  // 101, 109 and 117, so the record ends at 117 + 8 = 125. The odd offsets are not aligned for
  // doubles, hence memcpy. The place must not exceed 100 bytes, or the zone would overwrite its
  // end.
  std::vector<std::uint8_t> b(125, 0);
  b[0] = static_cast<std::uint8_t>(place1251.size());
  std::memcpy(b.data() + 1, place1251.data(), place1251.size());
  std::memcpy(b.data() + 101, &zone, 8);
  std::memcpy(b.data() + 109, &lat, 8);
  std::memcpy(b.data() + 117, &lon, 8);
  return b;
}

TEST(VurLinkTest, AnswerFileReadsByOffset) {
  TempDir dir;
  std::vector<std::uint8_t> bytes = Answer("\xCC\xEE\xF1\xEA\xE2\xE0", 3.0, 55.45, -37.35);  // Москва
  // The stream is a temporary, so the bytes are flushed and the file closed before the read below.
  std::ofstream(dir / "VUR_Link.$$$", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  VurLinkRecord r;
  ASSERT_TRUE(ReadVurLinkFile(dir / "VUR_Link.$$$", r));
  EXPECT_EQ(r.Place, "Москва");
  EXPECT_DOUBLE_EQ(r.Zone, 3.0);
  EXPECT_DOUBLE_EQ(r.Latitude, 55.45);
  EXPECT_DOUBLE_EQ(r.Longitude, -37.35);
}

TEST(VurLinkTest, DamagedAnswersAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each record has a single bad field, so a refusal can be traced to one check: two zones, then
  // two latitudes, then two longitudes.
  std::vector<std::vector<std::uint8_t>> bad = {
      Answer("x", nan, 1, 1), Answer("x", 20, 1, 1),  Answer("x", 1, inf, 1),
      Answer("x", 1, 90.5, 1), Answer("x", 1, 1, -181), Answer("x", 1, 1, nan),
  };
  std::vector<std::uint8_t> longPlace = Answer("x", 1, 1, 1);
  // One more than the 100 bytes of the place field; believed, it would take the first byte of the
  // zone as text.
  longPlace[0] = 101;
  bad.push_back(longPlace);
  std::vector<std::uint8_t> shortFile = Answer("x", 1, 1, 1);
  shortFile.resize(124);
  bad.push_back(shortFile);
  // No place and no coordinates: 125 zero bytes, or a place of zero bytes or blanks.
  bad.push_back(std::vector<std::uint8_t>(125, 0));
  std::vector<std::uint8_t> zeroPlace = Answer("", 3, 0, 0);
  // The length promises five letters but the bytes are zeros, so the place is empty. A zone of 3
  // alone does not make an answer.
  zeroPlace[0] = 5;
  bad.push_back(zeroPlace);
  bad.push_back(Answer("   ", 0, 0, 0));
  for (std::size_t i = 0; i < bad.size(); ++i) {
    VurLinkRecord r;
    // A marker: a refused answer must leave the caller's record as it was.
    r.Place = "before";
    FileResult got = DecodeVurLinkRecord(bad[i], r);
    EXPECT_FALSE(got) << i;
    EXPECT_NE(got.message.find("VUR_Link.$$$"), std::string::npos) << got.message;
    EXPECT_EQ(r.Place, "before") << i;
  }
  VurLinkRecord r;
  // The limits -90 and 180 themselves are accepted. An empty place is no error while a coordinate
  // differs from zero, and the next line shows the reverse: 0, 0 is accepted when a place is
  // named.
  EXPECT_TRUE(DecodeVurLinkRecord(Answer("", -12.45, -90, 180), r));
  EXPECT_TRUE(DecodeVurLinkRecord(Answer("Null Island", 0, 0, 0), r));
  EXPECT_TRUE(DecodeVurLinkRecord(Answer("", 0, 0.01, 0), r));
  // The place ends at its first zero byte.
  std::vector<std::uint8_t> tail = Answer("Ufa", 5, 54.44, 55.58);
  // The length now covers "Ufa" and seven zero bytes after it.
  tail[0] = 10;
  ASSERT_TRUE(DecodeVurLinkRecord(tail, r));
  EXPECT_EQ(r.Place, "Ufa");
  EXPECT_FALSE(ReadVurLinkFile("/nonexistent/VUR_Link.$$$", r));
}

TEST(VurLinkTest, AnswerFileThatIsNoPlainFileIsNotWaitedFor) {
  filetest::TempDir dir;
  const auto fifo = dir / "VUR_Link.$$$";
  // No process opens this FIFO for writing, so an ordinary blocking open for reading would not
  // return.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  VurLinkRecord r;
  FileResult read = ReadVurLinkFile(fifo, r);  // would block for ever on the FIFO
  EXPECT_FALSE(read);
  EXPECT_NE(read.message.find("not a plain file"), std::string::npos) << read.message;
  std::filesystem::remove(fifo);
  // The old name has to be removed first, since a link cannot be created over it. The link leads
  // to a device that yields zeros without end, so reading up to the end of the file would not
  // finish.
  std::filesystem::create_symlink("/dev/zero", fifo);
  EXPECT_FALSE(ReadVurLinkFile(fifo, r));
}

TEST(VurLinkTest, AnswerFieldsTakeHemispheresFromTheSigns) {
  VurLinkRecord r;
  r.Place = "P";
  VurAnswerFields f = VurAnswerToFields(r);  // 0, 0 shows N and E
  EXPECT_TRUE(f.North);
  EXPECT_TRUE(f.East);
  EXPECT_TRUE(f.ZoneEast);
  r.Latitude = -33.55;
  r.Longitude = -70.4;
  r.Zone = -4.0;
  f = VurAnswerToFields(r);
  EXPECT_FALSE(f.North);
  EXPECT_FALSE(f.East);
  EXPECT_FALSE(f.ZoneEast);
  // The sign has moved into the flags, so the numbers are magnitudes: -33.55 becomes 33.55 with
  // North false.
  EXPECT_DOUBLE_EQ(f.Latitude, 33.55);
  EXPECT_DOUBLE_EQ(f.Longitude, 70.4);
  EXPECT_DOUBLE_EQ(f.Zone, 4.0);
  EXPECT_EQ(f.Place, "P");
}

TEST(VurPipeLinesTest, EachNumberOfAWriterOnceHoweverTheReadsCutTheBytes) {
  struct Case {
    std::string bytes;
    std::vector<std::int32_t> announced;
  };
  // The repeats show that all numbers of a writer are remembered, not just the last one: the 1000
  // after the 7 is dropped too. A line with two numbers or with 65 digits gives nothing, and 0x10
  // is read as 16.
  const Case cases[] = {
      {"1000\n", {1000}},
      {"1000", {1000}},  // the writer's close ends the last line
      {" 1000 \r\n7\n", {1000, 7}},
      {"1000\n1000\n1000\n7\n1000\n", {1000, 7}},  // one answer, one message
      {"x\n" + std::string(65, '1') + "\n" + std::string(64, ' ') + "\n1000\n", {1000}},
      {"12 34\n\n-5\n0x10\n", {-5, 16}},
      {std::string(125, '\0'), {}},
      {std::string(200, ' ') + "1000\n", {}},  // past 64 characters, the line is no message
  };
  for (const Case& c : cases) {
    // Pieces of one byte split every number, pieces of three split some, and the last size hands
    // over everything at once. The result must not depend on the cuts.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, c.bytes.size() + 1}) {
      VurPipeLines lines;
      std::vector<std::int32_t> got;
      for (std::size_t i = 0; i < c.bytes.size(); i += piece) {
        const auto part = lines.Take(std::string_view(c.bytes).substr(i, piece));
        got.insert(got.end(), part.begin(), part.end());
      }
      // End delivers a last line that had no line end, so it belongs to the expected numbers.
      const auto last = lines.End();
      got.insert(got.end(), last.begin(), last.end());
      EXPECT_EQ(got, c.announced) << c.bytes.substr(0, 40) << " in pieces of " << piece;
    }
  }
  // The next writer announces afresh.
  VurPipeLines lines;
  EXPECT_EQ(lines.Take("1000\n"), std::vector<std::int32_t>{1000});
  EXPECT_TRUE(lines.Take("1000\n").empty());
  EXPECT_TRUE(lines.End().empty());
  EXPECT_EQ(lines.Take("1000\n"), std::vector<std::int32_t>{1000});
}

TEST(VurPipeLinesTest, AWriterThatSendsMoreThanItsShareIsAFloodAndCountsNoMore) {
  // `yes 7` then a 1000: the 7 of the first kilobyte counts, nothing after it.
  std::string flood;
  while (flood.size() < VurPipeWriterMaxBytes) flood += "7\n";
  flood += "1000\n";
  VurPipeLines lines;
  // The repeated 7 is announced once, and a first read within the share is not yet a flood.
  EXPECT_EQ(lines.Take(std::string_view(flood).substr(0, VurPipeReadBytes)), std::vector<std::int32_t>{7});
  EXPECT_FALSE(lines.Flooded());
  EXPECT_TRUE(lines.Take(std::string_view(flood).substr(VurPipeReadBytes)).empty());
  EXPECT_TRUE(lines.Flooded());
  EXPECT_TRUE(lines.End().empty());
  EXPECT_FALSE(lines.Flooded());  // the next writer starts afresh
  // Zeros without a line end: no message, and a flood past the share.
  VurPipeLines zeros;
  // Exactly the permitted number of bytes is still no flood; the single byte after it is.
  EXPECT_TRUE(zeros.Take(std::string(VurPipeWriterMaxBytes, '\0')).empty());
  EXPECT_FALSE(zeros.Flooded());
  EXPECT_TRUE(zeros.Take(std::string(1, '\0')).empty());
  EXPECT_TRUE(zeros.Flooded());
}

TEST(VurLinkTest, ArgumentsAreDateCaptionAndDecimalDegrees) {
  // Angles come in as degrees.minutes and go out as decimal degrees: 55.45 is 55 + 45/60 = 55.75,
  // and -37.30 is -37.5.
  std::vector<std::string> args = VurArguments("/opt/orva", 5, 3, 1990, "TMin", 55.45, -37.30);
  EXPECT_EQ(args, (std::vector<std::string>{"/opt/orva/Vur.exe", "5", "3", "1990", "TMin", "55.7500", "-37.5000"}));
  args = VurArguments("/p", 1, 1, -44, "Карта 1", -0.30, 0.0);
  EXPECT_EQ(args[4], "Карта_1");
  // The sign must survive when the whole degrees are zero: -0.30 is minus 30 minutes.
  EXPECT_EQ(args[5], "-0.5000");
  EXPECT_EQ(args[6], "0.0000");
}

TEST(VurLinkTest, StartsTheProgramWithItsArgumentsAndNoShell) {
  TempDir dir;
  const fs::path out = dir / "args.txt";
  const fs::path program = dir / "Vur.exe";
  {
    std::ofstream script(program);
    // The script writes to a .tmp file and then renames it, so the loop below cannot find args.txt
    // half written.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << out.string() << ".tmp\"\nmv \""
           << out.string() << ".tmp\" \"" << out.string() << "\"\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  std::vector<std::string> args = VurArguments(dir.path(), 5, 3, 1990, "a;b$(touch pwned)'\"", 55.45, 37.35);
  ASSERT_TRUE(StartVurProgram(args));
  // The program may still be running when the start returns, so the test looks for its file up to
  // 200 times, 10 ms apart, about two seconds in all.
  for (int i = 0; i < 200 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "5\n3\n1990\na;b$(touch_pwned)'\"\n55.7500\n37.5833\n");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST(VurLinkTest, FailureToStartIsReported) {
  TempDir dir;
  FileResult missing = StartVurProgram(VurArguments(dir.path(), 1, 1, 2000, "x", 0, 0));
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.message.find("Vur.exe"), std::string::npos);
  // The file exists this time but lacks the execute permission, so the failure comes from running
  // it and not from finding it.
  std::ofstream(dir / "Vur.exe") << "not a program";  // not executable
  EXPECT_FALSE(StartVurProgram(VurArguments(dir.path(), 1, 1, 2000, "x", 0, 0)));
  EXPECT_FALSE(StartVurProgram({}));
}

}  // namespace
}  // namespace orva
