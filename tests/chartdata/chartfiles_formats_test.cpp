// Chart database files: hand-made fixtures of every kind, round trips, deletes and failed rewrites.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chartdata/chartdb.h"
#include "core/timescale.h"
#include "chartfiles_testing.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using filetest::ReadBytes;
using filetest::TempDir;
using filetest::WriteBytes;

// ---- fixture helpers: bytes laid out by offset, little-endian, independent of the code under test.

using Bytes = std::vector<unsigned char>;

// Stores the low byte first. Negative fields are cast by the callers and arrive in two's
// complement: -44 comes in as 65492 and is stored as D4 FF.
void PutU16(Bytes& b, std::size_t off, std::uint16_t v) {
  b[off] = static_cast<unsigned char>(v & 0xFF);
  b[off + 1] = static_cast<unsigned char>(v >> 8);
}
void PutU32(Bytes& b, std::size_t off, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}
// Copies the bit pattern into an integer and emits it by shifts, so the fixture bytes come out low
// byte first without relying on how the host lays out a double.
void PutDouble(Bytes& b, std::size_t off, double d) {
  std::uint64_t v = 0;
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) b[off + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}
// Overwrites in place and never grows the buffer, so off + s.size() must already lie inside it.
void PutBytes(Bytes& b, std::size_t off, const std::string& s) { std::memcpy(b.data() + off, s.data(), s.size()); }
// Length byte first, then the text without a terminator. The length has one byte, so a text may
// have at most 255 bytes, and bytes behind it keep what they held.
void PutShort(Bytes& b, std::size_t off, const std::string& s) {
  b[off] = static_cast<unsigned char>(s.size());
  PutBytes(b, off + 1, s);
}
// Goes through unsigned char because plain char may be signed and would smear its sign bits over
// the high byte. Bytes 0C FE give 0xFE0C, which the cast turns into -500.
std::int16_t GetI16(const std::string& b, std::size_t off) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(b[off]) | (static_cast<unsigned char>(b[off + 1]) << 8));
}
// Builds the value from the highest byte down in unsigned arithmetic and takes the sign only in
// the final cast, so negative values need no special case.
std::int32_t GetI32(const std::string& b, std::size_t off) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[off + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(v);
}

// Windows-1251 and code page 866 spellings of the fixture texts.
const std::string TestW = "\xD2\xE5\xF1\xF2";            // Тест
const std::string TestD = "\x92\xA5\xE1\xE2";            // Тест in 866
const std::string MoscowW = "\xCC\xEE\xF1\xEA\xE2\xE0";  // Москва

// Overload for fixtures built as byte vectors; the string it makes selects the imported version,
// so this does not call itself.
void WriteBytes(const fs::path& p, const Bytes& bytes) {
  WriteBytes(p, std::string(bytes.begin(), bytes.end()));
}

// The count is what RecordCount() said before any reading, while codes and records grow together,
// one pair per read. The two can differ: a ".ddd" whose last line has no line end counts 6 and
// reads 7.
struct ReadResult {
  long count = 0;
  std::vector<std::uint8_t> codes;
  std::vector<ChartDbRecord> records;
};

// Reads a file the way every chart list does.
ReadResult ReadAll(const fs::path& name) {
  ReadResult out;
  ChartDbFile f;
  EXPECT_TRUE(f.Open(name, ChartDbFileKind(name)));
  out.count = f.RecordCount();
  // A file that counts no records is never read, so codes and records stay empty for it.
  if (out.count != 0) {
    while (!f.Eof()) {
      // A fresh record for each read, so nothing left over from the previous one can pass for a
      // value of this one.
      ChartDbRecord r;
      // A line that fails to parse is kept too, with its nonzero code. The index in both lists
      // therefore stays the position in the file.
      out.codes.push_back(f.ReadRecord(r));
      out.records.push_back(r);
    }
  }
  f.Close();
  return out;
}

// The stored ".QVM" record of the fixture.
Bytes QvmFixture(const std::string& name, std::uint8_t status) {
  // One record is 369 bytes. The first 228 are what a ".WDD" record holds as well; behind them
  // come the first address line at 228 and the further lines at 299. The zero fill serves as the
  // padding of every text field.
  Bytes b(369, 0);
  PutU16(b, 0, 1990);
  PutU16(b, 2, 3);
  PutU16(b, 4, 5);
  PutDouble(b, 6, 14.30);
  PutDouble(b, 14, 3.0);
  PutShort(b, 22, MoscowW);
  // The place has 6 bytes at 23..28 behind its length at 22, so this mark lands on 29. A reader
  // that ignored the length would show it as a seventh character.
  b[22 + 1 + MoscowW.size()] = 0xFF;  // bytes behind a length are not significant
  PutDouble(b, 101, 55.45);
  PutDouble(b, 109, 37.35);
  PutDouble(b, 117, 150.0);
  PutShort(b, 125, name);
  // Byte 226 is read as Loaded and byte 227 as Status.
  b[226] = 1;
  b[227] = status;
  PutShort(b, 228, "Hello");
  // The further lines have no length byte; they begin directly at 299 and end where the zero
  // padding starts.
  PutBytes(b, 299, "tel 1\r");
  return b;
}

// Times, zones and coordinates carry minutes and seconds as decimal digits: 14.3 is 14:30 and
// 55.45 is 55°45'. Status keeps its default, so the writers do not drop the record as they drop
// one with status 6.
ChartDbRecord SampleRecord() {
  ChartDbRecord r;
  r.IYear = 1990;
  r.IMonth = 3;
  r.IDay = 5;
  r.DHNatal = 14.3;
  r.DGreen = 3.0;
  r.Place = "Москва";
  r.DLatitude = 55.45;
  r.DLongitude = 37.35;
  r.DHeight = 150.0;
  r.AstName = "Тест Один";
  r.Loaded = 1;
  r.Address.FirstLine = "ул. Ленина, 1";
  r.Address.MoreLines = "тел. 123\r";
  return r;
}

// Counterpart with a negative year, zone, latitude and longitude, so a lost sign shows. The
// address and Loaded stay at their defaults, and the zone -4.3 means 4 h 30 min west.
ChartDbRecord SouthWestRecord() {
  ChartDbRecord r;
  r.IYear = -500;
  r.IMonth = 7;
  r.IDay = 1;
  r.DHNatal = 6.0;
  r.DGreen = -4.3;
  r.Place = "Lima";
  r.DLatitude = -12.03;
  r.DLongitude = -77.0230;
  r.AstName = "Сёма";
  return r;
}

// ---- kinds

TEST(ChartDbKindTest, ExtensionChoosesTheKindWhateverItsCase) {
  // The last extension decides, so "a.qvm.bak" has no kind, and a name without a dot has none
  // either. For ".qvm" std::filesystem sees a bare file name with an empty extension, yet the kind
  // must still be found.
  struct Case {
    const char* name;
    ChartDbKind kind;
  } cases[] = {{"a.wdd", ChartDbKind::Wdd}, {"A.WDD", ChartDbKind::Wdd}, {"x/y.Tsj", ChartDbKind::Tsj},
               {"c.ddd", ChartDbKind::Ddd}, {"Favirite.qvm", ChartDbKind::Qvm}, {"a.wd", ChartDbKind::None},
               {"wdd", ChartDbKind::None},  {"a.qvm.bak", ChartDbKind::None},  {".qvm", ChartDbKind::Qvm}};
  for (const Case& c : cases) EXPECT_EQ(ChartDbFileKind(c.name), c.kind) << c.name;
}

// ---- hand-made fixtures

TEST(ChartDbFixtureTest, QvmRecordsReadFieldByField) {
  TempDir dir;
  Bytes file = QvmFixture(TestW, 0);
  // Status 6 marks a deleted record. Reading still returns it with code 0, and it is the writers
  // that leave it out.
  Bytes gone = QvmFixture("Gone", 6);
  file.insert(file.end(), gone.begin(), gone.end());
  file.insert(file.end(), 10, 0xAB);  // an incomplete record at the end is not read
  WriteBytes(dir / "a.qvm", file);

  // The file has 2 * 369 + 10 = 748 bytes; the count takes whole records only and the reading loop
  // must stop there as well.
  ReadResult got = ReadAll(dir / "a.qvm");
  ASSERT_EQ(got.count, 2);
  ASSERT_EQ(got.records.size(), 2u);
  EXPECT_EQ(got.codes, (std::vector<std::uint8_t>{0, 0}));
  const ChartDbRecord& r = got.records[0];
  EXPECT_EQ(r.IYear, 1990);
  EXPECT_EQ(r.IMonth, 3);
  EXPECT_EQ(r.IDay, 5);
  EXPECT_DOUBLE_EQ(r.DHNatal, 14.30);
  EXPECT_DOUBLE_EQ(r.DGreen, 3.0);
  EXPECT_EQ(r.Place, "Москва");
  EXPECT_DOUBLE_EQ(r.DLatitude, 55.45);
  EXPECT_DOUBLE_EQ(r.DLongitude, 37.35);
  EXPECT_DOUBLE_EQ(r.DHeight, 150.0);
  EXPECT_EQ(r.AstName, "Тест");
  EXPECT_EQ(r.Loaded, 1);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Address.FirstLine, "Hello");
  EXPECT_EQ(r.Address.MoreLines, "tel 1\r");
  EXPECT_EQ(got.records[1].AstName, "Gone");
  EXPECT_EQ(got.records[1].Status, 6);
}

TEST(ChartDbFixtureTest, ScrambledQvmRecordReadsPlain) {
  TempDir dir;
  // The stored form: bytes 0..227 XOR-ed with the running key, the marker before the further lines.
  Bytes stored = QvmFixture(TestW, 0);
  // The key depends on the byte's position alone, never on the data. Byte 0 is C6 ^ A7 = 61; then
  // the key becomes (167 * 13 + 53) & 0xFF = 0xB0 and byte 1 is 07 ^ B0 = B7.
  unsigned key = 0xA7;
  // Ends at 228, so the address part stays readable. The marker at 299 can thus be recognised
  // before anything is unscrambled.
  for (std::size_t i = 0; i < 228; ++i) {
    stored[i] = static_cast<unsigned char>(stored[i] ^ key);
    key = (key * 13 + 0x35) & 0xFF;
  }
  // Eight marker bytes now stand where the further lines began, and the text follows them. The
  // reader has to strip the marker, or it would show up in MoreLines.
  PutBytes(stored, 299, std::string("\x1b" "ORVSCR" "\x1b") + "tel 1\r");
  WriteBytes(dir / "s.qvm", stored);

  ReadResult got = ReadAll(dir / "s.qvm");
  ASSERT_EQ(got.records.size(), 1u);
  EXPECT_EQ(got.records[0].AstName, "Тест");
  EXPECT_EQ(got.records[0].IYear, 1990);
  EXPECT_EQ(got.records[0].Address.MoreLines, "tel 1\r");
  // Written back plain.
  ASSERT_TRUE(WriteChartDbFile(got.records, dir / "s.qvm"));
  // A plain year at offset 0 and the text directly at 299 show that both the scrambling and the
  // marker are gone after the rewrite.
  std::string back = ReadBytes(dir / "s.qvm");
  EXPECT_EQ(GetI16(back, 0), 1990);
  EXPECT_EQ(back.substr(299, 6), "tel 1\r");

  // Further lines that begin like the marker are never written so that they would read as one.
  ChartDbRecord marked = got.records[0];
  // Written unchanged, this text would make the next read unscramble 228 bytes that were never
  // scrambled.
  marked.Address.MoreLines = std::string("\x1b" "ORVSCR" "\x1b") + "tel\r";
  ASSERT_TRUE(WriteChartDbFile({marked}, dir / "m.qvm"));
  ReadResult again = ReadAll(dir / "m.qvm");
  ASSERT_EQ(again.records.size(), 1u);
  EXPECT_EQ(again.records[0].AstName, "Тест");
  // Replacing the first escape byte by a blank is enough to break the marker; the second one and
  // the rest of the text survive.
  EXPECT_EQ(again.records[0].Address.MoreLines, " ORVSCR\x1btel\r");
}

TEST(ChartDbFixtureTest, WddRecordsHaveNoAddress) {
  TempDir dir;
  Bytes full = QvmFixture(TestW, 0);
  // The first 228 bytes of a ".QVM" record are a complete ".WDD" record, so cutting the fixture
  // there is all that is needed.
  Bytes file(full.begin(), full.begin() + 228);
  Bytes second = QvmFixture("B", 0);
  PutU16(second, 0, static_cast<std::uint16_t>(-44));
  file.insert(file.end(), second.begin(), second.begin() + 228);
  WriteBytes(dir / "a.WDD", file);

  ReadResult got = ReadAll(dir / "a.WDD");
  ASSERT_EQ(got.count, 2);
  ASSERT_EQ(got.records.size(), 2u);
  EXPECT_EQ(got.records[0].AstName, "Тест");
  EXPECT_EQ(got.records[0].Place, "Москва");
  EXPECT_DOUBLE_EQ(got.records[0].DLatitude, 55.45);
  EXPECT_EQ(got.records[0].Loaded, 1);
  // The address must come back empty, not filled from the bytes of the record that follows.
  EXPECT_EQ(got.records[0].Address, AddressBlock{});
  EXPECT_EQ(got.records[1].IYear, -44);
}

TEST(ChartDbFixtureTest, TsjRecordsReadTheirHeader) {
  TempDir dir;
  // Nonzero filler instead of zeros, so a reader that looked at an ignored byte would meet a value
  // and not a harmless 0.
  Bytes file(2 * 227, 0x5A);  // bytes the reader ignores hold anything
  // Record 1: 25.12.1990 14:30:15, zone +3:30, 55°45'30" N, 37°35' E.
  file[0] = 12;
  file[1] = 25;
  PutU16(file, 2, 1990);
  // The time is stored as seconds since midnight: 50400 + 1800 + 15 = 52215, which reads back as
  // 14.3015.
  PutU32(file, 4, 14 * 3600 + 30 * 60 + 15);
  // The zone is in minutes with west positive, so 3 h 30 min east is -210. Reading has to turn the
  // sign round.
  PutU16(file, 8, static_cast<std::uint16_t>(-210));
  // Latitude in seconds of arc, north positive: 55 * 3600 + 45 * 60 + 30 = 200730.
  PutU32(file, 10, 200730);
  // Longitude is in seconds of arc too but counts west as positive, so 37°35' east is stored as
  // -135300.
  PutU32(file, 14, static_cast<std::uint32_t>(-(37 * 3600 + 35 * 60)));
  file[18] = 'K';
  // Four letters, a zero and 20 blanks fill the 25 bytes of the name. The name ends at the zero,
  // and the blanks behind it are no part of it.
  PutBytes(file, 19, TestW + std::string(1, '\0') + std::string(20, ' '));
  // Record 2: a name filling all 25 bytes, zone 1h west, south and east.
  std::size_t o = 227;
  file[o + 0] = 1;
  file[o + 1] = 2;
  PutU16(file, o + 2, static_cast<std::uint16_t>(-3));
  PutU32(file, o + 4, 0);
  PutU16(file, o + 8, 60);
  PutU32(file, o + 10, static_cast<std::uint32_t>(-200730));
  PutU32(file, o + 14, static_cast<std::uint32_t>(-3600));
  // No terminator fits here, so the reader must stop at the field width. The filler byte that
  // follows is 0x5A, the letter Z, and reading one byte too far would give a name ending in "YZ".
  PutBytes(file, o + 19, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  WriteBytes(dir / "a.tsj", file);

  ReadResult got = ReadAll(dir / "a.tsj");
  ASSERT_EQ(got.count, 2);
  ASSERT_EQ(got.records.size(), 2u);
  const ChartDbRecord& r = got.records[0];
  EXPECT_EQ(r.AstName, "Тест");
  EXPECT_EQ(r.IYear, 1990);
  EXPECT_EQ(r.IMonth, 12);
  EXPECT_EQ(r.IDay, 25);
  // The clock value is computed from whole seconds, so it is compared with a tolerance instead of
  // exactly.
  EXPECT_NEAR(r.DHNatal, 14.3015, 1e-12);
  EXPECT_NEAR(r.DGreen, 3.30, 1e-12);
  EXPECT_NEAR(r.DLatitude, 55.4530, 1e-12);
  EXPECT_NEAR(r.DLongitude, 37.35, 1e-12);
  EXPECT_EQ(r.Place, "");
  EXPECT_DOUBLE_EQ(r.DHeight, 0.0);
  const ChartDbRecord& s = got.records[1];
  EXPECT_EQ(s.AstName, "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(s.IYear, -3);
  EXPECT_NEAR(s.DGreen, -1.0, 1e-12);
  EXPECT_NEAR(s.DLatitude, -55.4530, 1e-12);
  EXPECT_NEAR(s.DLongitude, 1.0, 1e-12);
}

TEST(ChartDbFixtureTest, DddLinesReadInTheirVariousForms) {
  TempDir dir;
  // Seven lines, one form each. The position of a line here is its index in codes and records
  // below.
  std::string file = TestD + "_1 25.12.1990.14:3015(55.4530,37.3500)\r\n"  // the writer's own form
                     "\r\n"                                                 // empty line
                     "Bad 99.x.1990\r\n"                                    // does not parse
                     "Ivan 25.12.1990.14:30 (55.45N, 37.35E)\r\n"           // blanks and letters
                     "South 1.2.2000(-33.5500,18.2500) more words\r\n"      // no time, words behind
                     "Open 1.2.2000 (10.3N, 20.4E\r\n"                      // bracket not closed
                     "West 1.2.2000.0:0000 (10.3000S, 70.1500W)";           // no line end
  WriteBytes(dir / "a.ddd", file);

  ReadResult got = ReadAll(dir / "a.ddd");
  // Six and not seven: the last line has no line end, but the reading loop still delivers it.
  EXPECT_EQ(got.count, 6);
  // Code 2 stands for a line that gives no chart: the empty one, the unparsable date and the
  // unclosed bracket. Words behind a complete chart do no harm.
  ASSERT_EQ(got.codes, (std::vector<std::uint8_t>{0, 2, 2, 0, 0, 2, 0}));
  const ChartDbRecord& a = got.records[0];
  EXPECT_EQ(a.AstName, "Тест_1");
  EXPECT_EQ(a.IDay, 25);
  EXPECT_EQ(a.IMonth, 12);
  EXPECT_EQ(a.IYear, 1990);
  EXPECT_NEAR(a.DHNatal, 14.3015, 1e-9);
  EXPECT_NEAR(a.DLatitude, 55.4530, 1e-9);
  EXPECT_NEAR(a.DLongitude, 37.35, 1e-9);
  EXPECT_DOUBLE_EQ(a.DGreen, 0.0);
  EXPECT_NEAR(got.records[3].DHNatal, 14.30, 1e-9);
  EXPECT_NEAR(got.records[3].DLatitude, 55.45, 1e-9);
  EXPECT_NEAR(got.records[3].DLongitude, 37.35, 1e-9);
  // A line with a date but no time is read as 12:00.
  EXPECT_NEAR(got.records[4].DHNatal, 12.0, 1e-9);
  EXPECT_NEAR(got.records[4].DLatitude, -33.55, 1e-9);
  EXPECT_EQ(got.records[4].AstName, "South");
  // The letters S and W supply the minus sign that the writer's own form puts in front of the
  // number.
  EXPECT_NEAR(got.records[6].DLatitude, -10.30, 1e-9);
  EXPECT_NEAR(got.records[6].DLongitude, -70.15, 1e-9);
}

TEST(ChartDbFixtureTest, EmptyFilesHoldNoRecord) {
  TempDir dir;
  for (const char* name : {"e.qvm", "e.wdd", "e.tsj", "e.ddd"}) {
    WriteBytes(dir / name, std::string());
    ChartDbFile f;
    ASSERT_TRUE(f.Open(dir / name, ChartDbFileKind(name)));
    EXPECT_EQ(f.RecordCount(), 0) << name;
    // Eof() has to hold straight after opening, before any read, or a loop such as the one in
    // ReadAll would deliver a record that does not exist.
    EXPECT_TRUE(f.Eof()) << name;
  }
  ChartDbFile missing;
  EXPECT_FALSE(missing.Open(dir / "none.qvm", ChartDbKind::Qvm));
  // On Linux a folder can be opened read-only without an error, so a successful open alone does
  // not prove that there is a file to read.
  EXPECT_FALSE(missing.Open(dir.path(), ChartDbKind::Qvm));  // a folder is not a chart file
}

TEST(ChartDbFixtureTest, TextsEndAtTheirFirstZeroByte) {
  // Length bytes beyond the texts (255 for a field of 78 and of 100): the zero padding is no text,
  // and the next rewrite stores the texts as they read.
  TempDir dir;
  Bytes b = QvmFixture("Long", 0);
  // Clears the whole field, length byte included. The fixture left the old place and an 0xFF in
  // it, and these would otherwise follow the new one-letter text.
  std::fill(b.begin() + 22, b.begin() + 101, 0);
  PutShort(b, 22, "P");
  // The length now claims 255 bytes in a field of 78, which would run on through the coordinates
  // and into the name. The first zero byte has to end the text.
  b[22] = 255;
  b[125] = 255;
  WriteBytes(dir / "a.qvm", b);
  ReadResult got = ReadAll(dir / "a.qvm");
  ASSERT_EQ(got.records.size(), 1u);
  EXPECT_EQ(got.records[0].Place, "P");
  EXPECT_EQ(got.records[0].AstName, "Long");
  ASSERT_TRUE(AppendChartDbRecord(dir / "a.qvm", got.records[0]));
  const std::string back = ReadBytes(dir / "a.qvm");
  ASSERT_EQ(back.size(), 2u * 369);
  // Record 0 is the old one and record 369 the appended one. Both must carry true lengths, 1 and
  // 4, so appending also stores the existing texts anew.
  for (std::size_t at : {std::size_t{0}, std::size_t{369}}) {
    EXPECT_EQ(back.substr(at + 22, 2), "\x01P");
    EXPECT_EQ(back.substr(at + 125, 5), "\x04Long");
  }
}

TEST(ChartDbFixtureTest, AFileThatCannotBeOpenedSaysWhy) {
  TempDir dir;
  fs::create_directory(dir / "folder.qvm");
  // Opening a FIFO for reading normally waits until someone opens it for writing, so this case
  // would hang the test if the refusal came too late.
  ASSERT_EQ(::mkfifo((dir / "fifo.qvm").c_str(), 0600), 0);
  // The link names itself and resolves without end, which the system reports as too many levels of
  // links.
  fs::create_symlink("loop.qvm", dir / "loop.qvm");
  const struct Case {
    const char* name;
    const char* why;
  } cases[] = {{"none.qvm", "No such file or directory"},
               {"folder.qvm", "is a folder"},
               {"fifo.qvm", "is not a plain file"},
               {"loop.qvm", "Too many levels of symbolic links"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ChartDbEntry> entries;
    const FileResult read = ReadChartDbEntries(dir / c.name, entries);
    EXPECT_FALSE(read);
    EXPECT_NE(read.message.find(c.why), std::string::npos) << read.message;
    EXPECT_NE(read.message.find(c.name), std::string::npos) << read.message;
    // Appending must pass on the same reason as reading and also say that the file was left alone.
    const FileResult added = AppendChartDbRecord(dir / c.name, SampleRecord());
    EXPECT_NE(added.message.find(c.why), std::string::npos) << added.message;
    EXPECT_NE(added.message.find("nothing was added"), std::string::npos) << added.message;
  }
}

// ---- stored forms written

TEST(ChartDbWriteTest, TextsAreFoldedOrRefusedNamingTheFieldWithNothingWritten) {
  // What each kind keeps: the name everywhere (24 characters in ".TSJ", blanks as "_" in ".DDD"),
  // the place in ".QVM" and ".WDD", the address in ".QVM".
  const std::string kinds[] = {"qvm", "wdd", "tsj", "ddd"};
  // The limit of 24 characters applies after folding: "Ærøskøbing Þórshöfn Łódź" has exactly 24,
  // but Æ becomes "Ae" and Þ becomes "Th", so 26 remain and ".TSJ" keeps them up to "Lo". Refusal
  // depends on the code page: « exists in Windows-1251 but not in 866, so only ".DDD" refuses that
  // name.
  struct Case {
    std::string name, place, address, more;
    // What reads back for qvm, wdd, tsj, ddd: "name|place|address|more", or the field refused.
    std::string expected[4];
  } cases[] = {
      {"Zoë Müller", "Kraków", "Straße 1", "Tromsø\r",
       {"Zoe Muller|Krakow|Strasse 1|Tromso\r", "Zoe Muller|Krakow||", "Zoe Muller|||", "Zoe_Muller|||"}},
      {"Ærøskøbing Þórshöfn Łódź", "São Paulo", "", "",
       {"Aeroskobing Thorshofn Lodz|Sao Paulo||", "Aeroskobing Thorshofn Lodz|Sao Paulo||",
        "Aeroskobing Thorshofn Lo|||", "Aeroskobing_Thorshofn_Lodz|||"}},
      {"Ёлкин «Дом» №1", "Москва", "", "",
       {"Ёлкин «Дом» №1|Москва||", "Ёлкин «Дом» №1|Москва||", "Ёлкин «Дом» №1|||", "«Имя» U+00AB"}},
      {"ǂHoan", "", "", "", {"«Имя» U+01C2", "«Имя» U+01C2", "«Имя» U+01C2", "«Имя» U+01C2"}},
      {"Anna", "Αθήνα", "", "", {"«Место» U+0391", "«Место» U+0391", "Anna|||", "Anna|||"}},
      {"Anna", "", "Ул. 1", "\xE2\x98\x8E 123\r", {"«E-Mail» U+260E", "Anna|||", "Anna|||", "Anna|||"}},
      {std::string("A\0B", 3), "", "", "", {"«Имя» U+0000", "«Имя» U+0000", "«Имя» U+0000", "A_B|||"}},
      // A character the field cuts off is never refused.
      {std::string(24, 'x') + "ǂ", "", "", "",
       {"«Имя» U+01C2", "«Имя» U+01C2", std::string(24, 'x') + "|||", "«Имя» U+01C2"}},
  };
  for (const Case& c : cases) {
    for (std::size_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(c.name + " in ." + kinds[k]);
      TempDir dir;
      const fs::path file = dir / ("a." + kinds[k]);
      ChartDbRecord r = SampleRecord();
      r.AstName = c.name;
      r.Place = c.place;
      r.Address.FirstLine = c.address;
      r.Address.MoreLines = c.more;
      // Puts one good chart into the file first, so that a refused append has contents it could
      // damage.
      ASSERT_TRUE(WriteChartDbFile({SampleRecord()}, file));
      const std::string before = ReadBytes(file);
      const std::string& expected = c.expected[k];
      const FileResult added = AppendChartDbRecord(file, r);
      const FileResult written = WriteChartDbFile({r}, dir / ("b." + kinds[k]));
      // The sign « begins with the byte C2 in UTF-8, which marks the expected text as a refusal.
      // This holds as long as no readable expectation starts with such a character; "Ё", for one,
      // begins with D0.
      if (expected[0] == '\xC2') {  // «field» U+code: refused
        // The first blank separates the field from the code, so a field name in the table must not
        // contain one.
        const std::string field = expected.substr(0, expected.find(' '));
        const std::string code = expected.substr(expected.find(' ') + 1);
        for (const FileResult& result : {added, written}) {
          EXPECT_FALSE(result);
          EXPECT_EQ(result.message.find("Поле " + field), 0u) << result.message;
          EXPECT_NE(result.message.find(code), std::string::npos) << result.message;
        }
        // Asked of the append alone, whose file already exists; the other call would have created
        // its file.
        EXPECT_NE(added.message.find(file.string()), std::string::npos) << added.message;
        EXPECT_EQ(ReadBytes(file), before) << "nothing written";
        EXPECT_FALSE(fs::exists(dir / ("b." + kinds[k])));
        continue;
      }
      ASSERT_TRUE(added) << added.message;
      ASSERT_TRUE(written) << written.message;
      // The appended file holds two charts and the new one holds one. The chart under test is the
      // last in both, so back() serves for either.
      for (const fs::path& f : {file, dir / ("b." + kinds[k])}) {
        ReadResult got = ReadAll(f);
        ASSERT_FALSE(got.records.empty());
        const ChartDbRecord& back = got.records.back();
        EXPECT_EQ(back.AstName + "|" + back.Place + "|" + back.Address.FirstLine + "|" + back.Address.MoreLines,
                  expected);
      }
    }
  }
}

// ---- stored forms written

TEST(ChartDbWriteTest, QvmAndWddRoundTripAndDropDeletedRecords) {
  TempDir dir;
  ChartDbRecord deleted = SampleRecord();
  // A record marked deleted between two live ones: the writer must leave it out without disturbing
  // the order of the others.
  deleted.AstName = "Deleted";
  deleted.Status = 6;
  std::vector<ChartDbRecord> list = {SampleRecord(), deleted, SouthWestRecord()};
  for (const char* name : {"r.qvm", "r.wdd"}) {
    ASSERT_TRUE(WriteChartDbFile(list, dir / name)) << name;
    ReadResult got = ReadAll(dir / name);
    ASSERT_EQ(got.records.size(), 2u) << name;
    ChartDbRecord a = SampleRecord(), b = SouthWestRecord();
    // ".WDD" has no room for an address, so the expectation drops it. Everything else must be
    // equal field by field.
    if (std::string(name) == "r.wdd") a.Address = b.Address = AddressBlock{};
    EXPECT_EQ(got.records[0], a) << name;
    EXPECT_EQ(got.records[1], b) << name;
  }
  std::string qvm = ReadBytes(dir / "r.qvm");
  ASSERT_EQ(qvm.size(), 2u * 369);
  // The second record begins at 369, directly behind the first, so nothing was reserved for the
  // deleted one.
  EXPECT_EQ(GetI16(qvm, 369), -500);
  // Nine characters take nine bytes in Windows-1251, hence the length 9; the UTF-8 text in memory
  // is longer.
  EXPECT_EQ(qvm.substr(125, 1 + 9), std::string("\x09\xD2\xE5\xF1\xF2 \xCE\xE4\xE8\xED"));  // "Тест Один"
  EXPECT_EQ(ReadBytes(dir / "r.wdd").size(), 2u * 228);
}

TEST(ChartDbWriteTest, AppendingKeepsEveryChart) {
  TempDir dir;
  for (const char* name : {"a.qvm", "a.wdd", "a.ddd", "a.tsj"}) {
    ASSERT_TRUE(WriteChartDbFile({SampleRecord()}, dir / name));
    ReadResult first = ReadAll(dir / name);
    // What was read serves as the yardstick, not SampleRecord(), because ".ddd" and ".tsj" do not
    // keep every field. A second pass through the same kind must change nothing more.
    std::vector<ChartDbRecord> list = first.records;
    list.push_back(SouthWestRecord());
    ASSERT_TRUE(WriteChartDbFile(list, dir / name));
    ReadResult second = ReadAll(dir / name);
    ASSERT_EQ(second.records.size(), 2u) << name;
    EXPECT_EQ(second.records[0], first.records[0]) << name;
    // Holds for ".ddd" too, which converts the time: 6:00 at zone -4:30 is 10:30 Universal Time on
    // the same day.
    EXPECT_EQ(second.records[1].IMonth, 7) << name;
  }
}

TEST(ChartDbWriteTest, DddStoresUniversalTimeAndSignedCoordinates) {
  ChartDbRecord r;
  r.IYear = 2000;
  r.IMonth = 1;
  r.IDay = 1;
  r.DHNatal = 12.0;
  r.DGreen = 3.0;
  r.AstName = "Ann Lee  ";
  r.DLatitude = -33.55;
  r.DLongitude = 18.25;
  std::string line;
  FormatDddLine(r, line);
  // 12:00 at zone +3 is stored as 9:00, the hour unpadded and minutes and seconds run together.
  // The inner blank becomes "_" since a blank ends the name; blanks at the end are dropped.
  EXPECT_EQ(line, "Ann_Lee 1.1.2000.9:0000(-33.5500,18.2500)");

  ChartDbRecord back;
  ASSERT_TRUE(ParseDddLine(back, line));
  EXPECT_EQ(back.AstName, "Ann_Lee");
  EXPECT_NEAR(back.DHNatal, 9.0, 1e-9);
  EXPECT_DOUBLE_EQ(back.DGreen, 0.0);
  EXPECT_NEAR(back.DLatitude, -33.55, 1e-9);

  // Crossing midnight into the previous day, with seconds.
  r.DHNatal = 1.3015;
  // Zero for both coordinates is the case in which the writer leaves the bracket out.
  r.DLatitude = r.DLongitude = 0.0;
  FormatDddLine(r, line);
  // 1:30:15 less 3 hours is 22:30:15 of the day before, which here carries back through the month
  // into the previous year.
  EXPECT_EQ(line, "Ann_Lee 31.12.1999.22:3015");  // no bracket part at 0, 0
  ASSERT_TRUE(ParseDddLine(back, line));
  // The same record was filled with -33.55 by the parse above, so the parser itself must set the
  // coordinates to 0 when a line has no bracket.
  EXPECT_DOUBLE_EQ(back.DLatitude, 0.0);
  EXPECT_DOUBLE_EQ(back.DLongitude, 0.0);
}

TEST(ChartDbWriteTest, DddTimesAreWholeSecondsCarriedIntoMinutesHoursAndDays) {
  // Takes plain ints so that the cases read as dates, and narrows them to the 16-bit fields of the
  // record.
  auto line = [](const char* name, int y, int m, int d, double time, double zone) {
    ChartDbRecord r;
    r.AstName = name;
    r.IYear = static_cast<std::int16_t>(y);
    r.IMonth = static_cast<std::int16_t>(m);
    r.IDay = static_cast<std::int16_t>(d);
    r.DHNatal = time;
    r.DGreen = zone;
    r.DLatitude = 55.45;
    r.DLongitude = 37.35;
    std::string text;
    FormatDddLine(r, text);
    return text;
  };
  // 0.02 is two minutes past midnight. The fraction has no exact binary form, so cutting off
  // digits could leave 1 minute and 59 or 60 seconds; the line must say 0200.
  EXPECT_EQ(line("Sixty", 1990, 1, 1, 0.02, 3.0), "Sixty 31.12.1989.21:0200(55.4500,37.3500)");
  // The last second of the day must not be rounded up into midnight of the next.
  EXPECT_EQ(line("Late", 1999, 12, 31, 23.5959, 0.0), "Late 31.12.1999.23:5959(55.4500,37.3500)");
  // Exactly zero after the zone is taken off stays 0:0000 of the same day, not 24:00 of the day
  // before.
  EXPECT_EQ(line("Midnight", 2000, 1, 1, 3.0, 3.0), "Midnight 1.1.2000.0:0000(55.4500,37.3500)");
  // The year limits of the dialog move by the zone.
  EXPECT_EQ(line("Limit", -2500, 1, 1, 0.30, 3.0), "Limit 31.12.-2501.21:3000(55.4500,37.3500)");
  // A western zone pushes the time forward: 23:30 plus 3 hours is 2:30 on the first day of the
  // next year.
  EXPECT_EQ(line("Limit", 3500, 12, 31, 23.30, -3.0), "Limit 1.1.3501.2:3000(55.4500,37.3500)");

  // Every whole minute of June 1990 at +3 reads back as that minute.
  int wrong = 0;
  for (int day = 1; day <= 30; ++day)
    for (int minute = 0; minute < 24 * 60; ++minute) {
      // Integer division gives the hour and the remainder becomes the decimal digits: minute 871
      // is 14 + 31 / 100.0 = 14.31.
      const double time = minute / 60 + (minute % 60) / 100.0;
      const std::string text = line("M", 1990, 6, day, time, 3.0);
      ChartDbRecord back;
      ASSERT_TRUE(ParseDddLine(back, text)) << text;
      MomentRecord written, read;
      // The chart as entered, at zone +3, while the line reads back at zone 0. Only the instants
      // they denote can be compared, not the fields.
      written.IYear = 1990, written.IMonth = 6, written.IDay = day, written.DHNatal = time, written.DGreen = 3.0;
      DbRecordToMoment(back, read);
      // The difference in centuries is turned into seconds by 36525 days of 86400 seconds, so the
      // tolerance is a hundredth of a second.
      if (std::fabs(MomentToCenturies(read) - MomentToCenturies(written)) * 36525.0 * 86400.0 > 0.01) ++wrong;
      // Whole minutes have to end in "00" right before the bracket. This catches a stray second in
      // the text itself.
      if (text.find("00(") == std::string::npos) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(ChartDbWriteTest, DddNamesAndCoordinatesThatCouldNotBeReadBack) {
  // A blank or empty name gets a substitute, because the line needs a first word. Values that
  // round to zero lose their minus sign, yet the bracket stays for -0.00001 and -0.00002, as they
  // are not exactly 0. Control characters become "_" inside the name and vanish at its end.
  struct Case {
    std::string name;
    double lat, lon;
    std::string expected;
  } cases[] = {
      {"   ", 1.0, 2.0, "NonName 1.1.2000.12:0000(1.0000,2.0000)"},
      {"", 1.0, 2.0, "NonName 1.1.2000.12:0000(1.0000,2.0000)"},
      {"X", -0.0, 37.35, "X 1.1.2000.12:0000(0.0000,37.3500)"},
      {"X", -0.00001, -0.00002, "X 1.1.2000.12:0000(0.0000,0.0000)"},
      {"Тест", 1.0, 2.0, "Тест 1.1.2000.12:0000(1.0000,2.0000)"},
      {"A\rB\nC\tD\x01", 1.0, 2.0, "A_B_C_D 1.1.2000.12:0000(1.0000,2.0000)"},  // a line break would split the line
  };
  for (const Case& c : cases) {
    ChartDbRecord r;
    r.IYear = 2000;
    r.IMonth = 1;
    r.IDay = 1;
    r.DHNatal = 12.0;
    r.AstName = c.name;
    r.DLatitude = c.lat;
    r.DLongitude = c.lon;
    std::string line;
    FormatDddLine(r, line);
    EXPECT_EQ(line, c.expected) << "name '" << c.name << "'";
    ChartDbRecord back;
    // Whatever the name held, the line must parse again; otherwise the chart would turn into an
    // unreadable line on the next read.
    EXPECT_TRUE(ParseDddLine(back, line)) << line;
  }
}

TEST(ChartDbWriteTest, DddFileIsCodePage866WithLineEnds) {
  TempDir dir;
  ChartDbRecord r = SampleRecord();
  r.AstName = "Тест";
  // Zone 0 keeps the time at 14:30, so the expected line depends on encoding and line ends only.
  r.DGreen = 0.0;
  ASSERT_TRUE(WriteChartDbFile({r, r}, dir / "a.DDD"));
  std::string line = TestD + " 5.3.1990.14:3000(55.4500,37.3500)\r\n";
  EXPECT_EQ(ReadBytes(dir / "a.DDD"), line + line);
}

TEST(ChartDbWriteTest, TsjHeaderAndPositionsByOffset) {
  ChartDbRecord r = SampleRecord();
  r.AstName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters: 24 are kept
  r.DGreen = 3.30;
  r.DLatitude = 55.4530;
  r.DLongitude = -37.35;
  r.DHNatal = 14.3015;
  TsjRecord tsj{};
  TsjRecordHeader(r, tsj);
  std::string b(tsj.begin(), tsj.end());
  // The month comes before the day, the reverse of the order in a ".DDD" line.
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b[1], 5);
  EXPECT_EQ(GetI16(b, 2), 1990);
  EXPECT_EQ(GetI32(b, 4), 14 * 3600 + 30 * 60 + 15);
  EXPECT_EQ(GetI16(b, 8), -210);
  EXPECT_EQ(GetI32(b, 10), 200730);
  // West is positive in the file, so -37.35 in the record is stored as +135300.
  EXPECT_EQ(GetI32(b, 14), 37 * 3600 + 35 * 60);
  EXPECT_EQ(b[18], 'K');
  // The writer ends the name with a zero within the 25 bytes, hence 24 characters, although the
  // reader also accepts a field filled to its last byte.
  EXPECT_EQ(b.substr(19, 25), std::string("ABCDEFGHIJKLMNOPQRSTUVWX") + '\0');

  ChartDbRecord back;
  TsjRecordToDbRecord(tsj, back);
  EXPECT_EQ(back.AstName, "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_NEAR(back.DGreen, 3.30, 1e-12);
  EXPECT_NEAR(back.DLatitude, 55.4530, 1e-12);
  EXPECT_NEAR(back.DLongitude, -37.35, 1e-12);
  EXPECT_NEAR(back.DHNatal, 14.3015, 1e-12);

  // Values of a damaged record neither overflow nor pass for others.
  ChartDbRecord damaged = r;
  // Far beyond any 32-bit count of seconds; converting such a double to an integer directly is
  // undefined in C++, so the value has to be limited first.
  damaged.DHNatal = 1e300;
  damaged.DGreen = std::nan("");
  damaged.DLatitude = -1e12;
  damaged.DLongitude = 1e12;
  TsjRecord junk{};
  TsjRecordHeader(damaged, junk);
  std::string j(junk.begin(), junk.end());
  EXPECT_EQ(GetI32(j, 4), 2147483647);
  // Spelled as a subtraction because 2147483648 does not fit an int, so its negation would not be
  // an int constant.
  EXPECT_EQ(GetI32(j, 10), -2147483647 - 1);
  // The stored longitude is the negated one, and it ends one above the smallest value. Limits that
  // are symmetric around zero can be negated without overflow.
  EXPECT_EQ(GetI32(j, 14), -2147483647);
  damaged.DLatitude = 1e12;
  damaged.DLongitude = -1e12;  // stored negated: the far west end must not wrap to the east
  TsjRecordHeader(damaged, junk);
  j.assign(junk.begin(), junk.end());
  EXPECT_EQ(GetI32(j, 10), 2147483647);
  EXPECT_EQ(GetI32(j, 14), 2147483647);

  ChartRecord chart;
  for (int i = 0; i < PlanetCount; ++i) {
    // Each position differs by its index, so a value written to the wrong slot is noticed.
    chart.GeoLong[static_cast<std::size_t>(i)] = 10.5 + i;
    chart.GeoLat[static_cast<std::size_t>(i)] = -1.25;
    chart.DailyMotion[static_cast<std::size_t>(i)] = 1.0;
  }
  // A negative daily motion is what makes the stored longitude negative.
  chart.DailyMotion[4] = -0.3;  // Mars retrograde
  chart.GeoLong[9] = Undefined;
  chart.GeoLat[9] = Undefined;
  chart.GeoLong[30] = 359.99;
  // These entries go to places that do not follow the index, so each gets a value of its own to
  // show where it lands.
  chart.GeoLong[18] = 100.0;
  chart.GeoLong[27] = 10.0;
  chart.GeoLong[28] = 40.0;
  chart.GeoLong[29] = 70.0;
  chart.GeoLong[19] = 130.0;
  chart.GeoLong[20] = 160.0;
  FillTsjPositions(chart, tsj);
  b.assign(tsj.begin(), tsj.end());
  // Positions are stored in minutes of arc, two bytes each: 10.5 * 60 = 630.
  EXPECT_EQ(GetI16(b, 69), 630);        // Sun 10.5 degrees
  // Index 4 lies 8 bytes further on: 14.5 * 60 = 870, with the minus sign taken from the motion
  // and not from the longitude.
  EXPECT_EQ(GetI16(b, 69 + 8), -870);   // Mars 14.5 degrees, retrograde
  // Undefined must become 0; scaled like a longitude, it would leave a meaningless number in the
  // field.
  EXPECT_EQ(GetI16(b, 69 + 18), 0);     // Pluto not computed
  EXPECT_EQ(GetI16(b, 131), -75);       // latitude -1.25 degrees
  EXPECT_EQ(GetI16(b, 131 + 18), 0);
  // 359.99 * 60 = 21599.4 is stored as 21599 and does not reach the full circle of 21600.
  EXPECT_EQ(GetI16(b, 89), 21599);
  EXPECT_EQ(GetI16(b, 91), 6000);
  EXPECT_EQ(GetI16(b, 93), 600);
  // Bytes 123 to 130 take the entries 28, 29, 19 and 20 in this order: 40, 70, 130 and 160 degrees
  // times 60.
  EXPECT_EQ(GetI16(b, 123), 2400);
  EXPECT_EQ(GetI16(b, 125), 4200);
  EXPECT_EQ(GetI16(b, 127), 7800);
  EXPECT_EQ(GetI16(b, 129), 9600);
}

TEST(ChartDbWriteTest, ConvertsBetweenKinds) {
  TempDir dir;
  ChartDbRecord r = SampleRecord();
  ASSERT_TRUE(WriteChartDbFile({r}, dir / "a.qvm"));
  ASSERT_TRUE(WriteChartDbFile(ReadAll(dir / "a.qvm").records, dir / "b.wdd"));
  // This step loses the most: the name gets its "_", and the time moves to Universal Time with the
  // zone set to 0. The later kinds only pass that on.
  ASSERT_TRUE(WriteChartDbFile(ReadAll(dir / "b.wdd").records, dir / "c.ddd"));
  ASSERT_TRUE(WriteChartDbFile(ReadAll(dir / "c.ddd").records, dir / "e.tsj"));
  ASSERT_TRUE(WriteChartDbFile(ReadAll(dir / "e.tsj").records, dir / "d.qvm"));
  ReadResult got = ReadAll(dir / "d.qvm");
  ASSERT_EQ(got.records.size(), 1u);
  const ChartDbRecord& d = got.records[0];
  EXPECT_EQ(d.AstName, "Тест_Один");
  EXPECT_EQ(d.IYear, 1990);
  EXPECT_EQ(d.IMonth, 3);
  EXPECT_EQ(d.IDay, 5);
  // 14:30 at zone +3 became 11:30 in the ".ddd" step, and zone 0 kept it there through the two
  // writes after it.
  EXPECT_NEAR(d.DHNatal, 11.3, 1e-9);  // Universal Time
  EXPECT_DOUBLE_EQ(d.DGreen, 0.0);
  EXPECT_NEAR(d.DLatitude, 55.45, 1e-9);
  EXPECT_NEAR(d.DLongitude, 37.35, 1e-9);
}

TEST(ChartDbWriteTest, NameOfNoKindWritesNothing) {
  TempDir dir;
  FileResult r = WriteChartDbFile({SampleRecord()}, dir / "a.txt");
  EXPECT_FALSE(r);
  EXPECT_NE(r.message.find("a.txt"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "a.txt"));
}

// ---- delete

TEST(ChartDbDeleteTest, PositionsCountInFileOrder) {
  TempDir dir;
  std::vector<ChartDbRecord> list;
  for (int i = 0; i < 5; ++i) {
    ChartDbRecord r = SampleRecord();
    r.AstName = "N" + std::to_string(i);
    list.push_back(r);
  }
  for (const char* name : {"d.qvm", "d.wdd", "d.ddd", "d.tsj"}) {
    ASSERT_TRUE(WriteChartDbFile(list, dir / name));
    // Positions refer to the file as it was before the call, in any order, and those outside it
    // are ignored. Applied one after another in ascending order, 1 and then 3 would remove N1 and
    // N4 instead of N1 and N3.
    ASSERT_TRUE(DeleteChartDbRecords(dir / name, {3, 1, 99, -1}));
    ReadResult got = ReadAll(dir / name);
    ASSERT_EQ(got.records.size(), 3u) << name;
    EXPECT_EQ(got.records[0].AstName, "N0");
    EXPECT_EQ(got.records[1].AstName, "N2");
    EXPECT_EQ(got.records[2].AstName, "N4");
  }
}

TEST(ChartDbDeleteTest, EmptyListRewritesWithoutDeletedRecords) {
  TempDir dir;
  Bytes file = QvmFixture("Keep", 0);
  Bytes gone = QvmFixture("Gone", 6);
  file.insert(file.end(), gone.begin(), gone.end());
  WriteBytes(dir / "d.qvm", file);
  // Nothing is selected, but the file is rewritten all the same, and that drops the record with
  // status 6.
  ASSERT_TRUE(DeleteChartDbRecords(dir / "d.qvm", {}));
  ReadResult got = ReadAll(dir / "d.qvm");
  ASSERT_EQ(got.records.size(), 1u);
  EXPECT_EQ(got.records[0].AstName, "Keep");
}

TEST(ChartDbDeleteTest, UnreadableDddLinesAreWrittenBackUnchanged) {
  TempDir dir;
  const std::string bad = "Bad \xB0\xB1 99.x.1990 (garbage";
  std::string file = "A 1.1.2000.12:0000\r\n" + bad + "\r\n" + "B 2.2.2000.12:0000\r\n" + "\r\n" +
                     "C 3.3.2000.12:0000(1.0000,2.0000)\r\n";
  WriteBytes(dir / "d.ddd", file);
  ASSERT_TRUE(DeleteChartDbRecords(dir / "d.ddd", {2}));  // B, as the list showed it
  EXPECT_EQ(ReadBytes(dir / "d.ddd"),
            "A 1.1.2000.12:0000\r\n" + bad + "\r\n" + "\r\n" + "C 3.3.2000.12:0000(1.0000,2.0000)\r\n");
}

TEST(ChartDbDeleteTest, ListPositionsAndDeletePositionsAgree) {
  TempDir dir;
  WriteBytes(dir / "d.ddd", std::string("A 1.1.2000\r\nbroken\r\nB 2.2.2000\r\nC 3.3.2000\r\n"));
  std::vector<ChartDbEntry> entries;
  ASSERT_TRUE(ReadChartDbEntries(dir / "d.ddd", entries));
  ASSERT_EQ(entries.size(), 4u);
  // The broken line keeps its place in the list with ok false. Left out, it would shift every
  // later chart by one and a delete would hit the wrong one.
  EXPECT_FALSE(entries[1].ok);
  ASSERT_EQ(entries[3].record.AstName, "C");
  ASSERT_TRUE(DeleteChartDbRecords(dir / "d.ddd", {3}));
  ASSERT_TRUE(ReadChartDbEntries(dir / "d.ddd", entries));
  // The vector held four entries before this call, so reading replaces its contents instead of
  // adding to them.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].record.AstName, "B");
  EXPECT_FALSE(ReadChartDbEntries(dir / "none.ddd", entries));
  EXPECT_FALSE(ReadChartDbEntries(dir / "d.txt", entries));
}

TEST(ChartDbDeleteTest, IncompleteLastRecordStaysBehindTheRecords) {
  TempDir dir;
  Bytes file = QvmFixture("One", 0);
  Bytes two = QvmFixture("Two", 0);
  file.insert(file.end(), two.begin(), two.end());
  file.insert(file.end(), {1, 2, 3, 4, 5});
  WriteBytes(dir / "d.qvm", file);
  // The five odd bytes are no record and have no position. They move up with the records and stay
  // at the end.
  ASSERT_TRUE(DeleteChartDbRecords(dir / "d.qvm", {0}));
  std::string back = ReadBytes(dir / "d.qvm");
  ASSERT_EQ(back.size(), 369u + 5);
  EXPECT_EQ(back.substr(369), std::string("\x01\x02\x03\x04\x05"));
  EXPECT_EQ(ReadAll(dir / "d.qvm").records.at(0).AstName, "Two");
}

TEST(ChartDbDeleteTest, ReadErrorRefusesTheRewrite) {
  // Reading this file fails at its first byte: a delete must not take it for an empty file.
  TempDir dir;
  // On Linux this file opens normally, but a read at offset 0 fails because nothing is mapped at
  // address 0. That separates a read error from a file that could not be opened.
  fs::create_symlink("/proc/self/mem", dir / "mem.ddd");
  FileResult d = DeleteChartDbRecords(dir / "mem.ddd", {0});
  EXPECT_FALSE(d);
  EXPECT_NE(d.message.find("nothing was deleted"), std::string::npos) << d.message;
  std::vector<ChartDbEntry> entries;
  EXPECT_FALSE(ReadChartDbEntries(dir / "mem.ddd", entries));
  // The refused delete must not have put a new file in place of the link either.
  EXPECT_TRUE(fs::is_symlink(dir / "mem.ddd"));
}

TEST(ChartDbDeleteTest, MissingFileOrNoKindIsAnError) {
  TempDir dir;
  EXPECT_FALSE(DeleteChartDbRecords(dir / "none.qvm", {0}));
  WriteBytes(dir / "x.txt", std::string("abc"));
  EXPECT_FALSE(DeleteChartDbRecords(dir / "x.txt", {0}));
  // A name of no kind is refused before its contents are touched.
  EXPECT_EQ(ReadBytes(dir / "x.txt"), "abc");
}

TEST(ChartDbDeleteTest, EveryLineEndSeparatesLinesAndStaysTheFilesOwn) {
  // CR alone, LF alone and CR LF all end a line; a rewrite keeps the file's own.
  TempDir dir;
  ChartDbRecord added = SampleRecord();
  added.AstName = "New";
  // 14:30 at zone +3, as the sample has it, is written as 11:30 Universal Time.
  const std::string newLine = "New 5.3.1990.11:3000(55.4500,37.3500)";
  for (const std::string eol : {"\r", "\n", "\r\n"}) {
    SCOPED_TRACE(eol == "\r" ? "CR" : eol == "\n" ? "LF" : "CR LF");
    const std::string a = "A 1.1.2000.12:0000", b = "B 2.2.2001.12:0000";
    WriteBytes(dir / "e.ddd", a + eol + b + eol);
    std::vector<ChartDbEntry> entries;
    ASSERT_TRUE(ReadChartDbEntries(dir / "e.ddd", entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].record.AstName, "A");
    EXPECT_EQ(entries[1].record.AstName, "B");
    EXPECT_EQ(entries[1].record.IYear, 2001);

    ASSERT_TRUE(AppendChartDbRecord(dir / "e.ddd", added));
    // The new line must end like the lines already there; a fixed CR LF would mix the ends of a
    // file that uses CR or LF alone.
    EXPECT_EQ(ReadBytes(dir / "e.ddd"), a + eol + b + eol + newLine + eol);
    ASSERT_TRUE(DeleteChartDbRecords(dir / "e.ddd", {0}));
    EXPECT_EQ(ReadBytes(dir / "e.ddd"), b + eol + newLine + eol);
  }
  // A last line without an end gets the file's own before the new line follows it.
  WriteBytes(dir / "u.ddd", std::string("A 1.1.2000.12:0000\nB 2.2.2001.12:0000"));
  // Without the added end the new chart would run on from B's time and both would share one line.
  ASSERT_TRUE(AppendChartDbRecord(dir / "u.ddd", added));
  EXPECT_EQ(ReadBytes(dir / "u.ddd"), "A 1.1.2000.12:0000\nB 2.2.2001.12:0000\n" + newLine + "\n");
  // Mixed ends stay as they are; the new line takes the first.
  WriteBytes(dir / "m.ddd", std::string("A 1.1.2000\rB 2.2.2001\r\nC 3.3.2002\n"));
  ASSERT_TRUE(AppendChartDbRecord(dir / "m.ddd", added));
  // Three different ends are present; the first, a CR, decides for the new line while the others
  // stay as they were.
  EXPECT_EQ(ReadBytes(dir / "m.ddd"), "A 1.1.2000\rB 2.2.2001\r\nC 3.3.2002\n" + newLine + "\r");
}

TEST(ChartDbDeleteTest, DddLinesNobodyTouchedStayByteForByte) {
  // Lines the formatter would write differently: impossible or unusual dates, a time past 24 h,
  // words after the date, a line longer than 255 bytes, coordinates with letters.
  TempDir dir;
  // Each line but the last differs from what the formatter would produce. Reading it and writing
  // it out anew would show at once, so lines have to be carried over as raw bytes.
  const std::vector<std::string> kept = {
      "April 31.4.1990.12:0000",
      "Month70 70.12.1990.12:0000",
      "Year0 1.1.0.12:0000",
      "Late 1.1.2000.24:3000",
      "Ancient 15.3.-5000.12:0000",
      "Ivan 25.12.1990.14:30 (55.45N, 37.35E) born in Moscow",
      "Long 1.1.2000.12:0000 " + std::string(300, 'x'),
      TestD + " 1.1.2000.12:0000(55.4500,37.3500)",
  };
  std::string body;
  for (const std::string& line : kept) body += line + "\r\n";
  const std::string victim = "Victim 1.1.1999.12:0000\r\n";
  // The line to be deleted stands first, so all the kept ones change their place in the file but
  // not their bytes.
  WriteBytes(dir / "k.ddd", victim + body);
  ASSERT_TRUE(DeleteChartDbRecords(dir / "k.ddd", {0}));
  EXPECT_EQ(ReadBytes(dir / "k.ddd"), body);
  ChartDbRecord added = SampleRecord();
  added.AstName = "New";
  ASSERT_TRUE(AppendChartDbRecord(dir / "k.ddd", added));
  EXPECT_EQ(ReadBytes(dir / "k.ddd"), body + "New 5.3.1990.11:3000(55.4500,37.3500)\r\n");
}

// ---- append

TEST(ChartDbAppendTest, AddsBehindTheFileAsItIsKeepingUnreadableLines) {
  TempDir dir;
  const std::string bad = "Bad \xB0\xB1 99.x.1990 (garbage";
  const std::string before = "A 1.1.2000.12:0000\r\n" + bad + "\r\n";
  WriteBytes(dir / "a.ddd", before);
  ChartDbRecord r = SampleRecord();
  r.AstName = "Тест";
  ASSERT_TRUE(AppendChartDbRecord(dir / "a.ddd", r));
  // The stored bytes B0 B1 and the broken date come through unchanged, since the old lines are not
  // converted on the way.
  EXPECT_EQ(ReadBytes(dir / "a.ddd"), before + TestD + " 5.3.1990.11:3000(55.4500,37.3500)\r\n");

  WriteBytes(dir / "e.ddd", std::string());  // an empty file takes one line in Universal Time
  ASSERT_TRUE(AppendChartDbRecord(dir / "e.ddd", r));
  EXPECT_EQ(ReadBytes(dir / "e.ddd"), TestD + " 5.3.1990.11:3000(55.4500,37.3500)\r\n");

  // Appending needs an existing file and does not create one, so a mistyped name leaves nothing
  // behind.
  EXPECT_FALSE(AppendChartDbRecord(dir / "none.qvm", r));
  EXPECT_FALSE(fs::exists(dir / "none.qvm"));
  EXPECT_FALSE(AppendChartDbRecord(dir / "a.txt", r));
}

TEST(ChartDbAppendTest, QvmChartsStayAsStoredButForLoadedAndDeletedRecords) {
  TempDir dir;
  Bytes kept = QvmFixture("Keep", 0);
  // Clears Loaded in the stored record, so the 1 found after the append can only come from the
  // rewrite.
  kept[226] = 0;
  Bytes file = kept;
  Bytes gone = QvmFixture("Gone", 6);
  file.insert(file.end(), gone.begin(), gone.end());
  WriteBytes(dir / "a.qvm", file);
  ChartDbRecord r = SouthWestRecord();
  ASSERT_TRUE(AppendChartDbRecord(dir / "a.qvm", r));
  const std::string back = ReadBytes(dir / "a.qvm");
  // Two records and not three: the deleted one was dropped, and the new chart stands at 369 in its
  // place.
  ASSERT_EQ(back.size(), 2u * 369);
  EXPECT_EQ(back[226], 1);  // as the file panel's list holds it
  EXPECT_EQ(back.substr(125, 5), "\x04Keep");
  EXPECT_EQ(back.substr(228, 6), "\x05Hello");
  EXPECT_EQ(GetI16(back, 369), -500);
  // The new chart keeps its own Loaded of 0; only the record that was already stored is set to 1.
  EXPECT_EQ(back[369 + 226], 0);
}

// ---- failed rewrites

int hookCalls = 0;
// Returning false makes the rewrite fail at the point where the hook is called. The counter proves
// that each operation really got that far and was not refused earlier for another reason.
bool FailingHook(const fs::path&) {
  ++hookCalls;
  return false;
}

// Installs the failing hook for one scope. The destructor takes it out even when an ASSERT leaves
// the test early; left in place, it would make the writes of later tests fail.
struct HookGuard {
  HookGuard() {
    hookCalls = 0;
    SetRewriteFaultHook(&FailingHook);
  }
  ~HookGuard() { SetRewriteFaultHook(nullptr); }
};

TEST(ChartDbRewriteFailureTest, OldFileStaysByteForByte) {
  TempDir dir;
  std::vector<ChartDbRecord> list = {SampleRecord(), SouthWestRecord()};
  for (const char* name : {"f.qvm", "f.wdd", "f.ddd"}) {
    ASSERT_TRUE(WriteChartDbFile(list, dir / name));
    const std::string before = ReadBytes(dir / name);
    // Counted before the failures, so a half-made file left in the folder raises the number.
    const std::size_t files = dir.FileCount();
    // Comes after the setup write, which has to succeed, and ends with each round. The next round
    // can then write its own file and starts counting from 0.
    HookGuard guard;
    FileResult w = WriteChartDbFile({SouthWestRecord()}, dir / name);
    FileResult d = DeleteChartDbRecords(dir / name, {0});
    FileResult a = AppendChartDbRecord(dir / name, SampleRecord());
    // One call each for write, delete and append: all three go through the same rewrite step.
    EXPECT_EQ(hookCalls, 3) << name;
    EXPECT_FALSE(w) << name;
    EXPECT_FALSE(d) << name;
    EXPECT_FALSE(a) << name;
    EXPECT_NE(w.message.find("unchanged"), std::string::npos) << w.message;
    EXPECT_EQ(ReadBytes(dir / name), before) << name;
    EXPECT_EQ(dir.FileCount(), files) << "a new file was left beside " << name;
  }
  HookGuard guard;
  EXPECT_FALSE(WriteChartDbFile(list, dir / "new.qvm"));
  EXPECT_FALSE(fs::exists(dir / "new.qvm"));
}

TEST(ChartDbRewriteFailureTest, RewriteKeepsThePermissionsOfTheFile) {
  TempDir dir;
  ASSERT_TRUE(WriteChartDbFile({SampleRecord()}, dir / "p.qvm"));
  // Mode 0640 differs from what a new file gets under the usual umask of 022, so finding it again
  // shows that it was carried over.
  fs::permissions(dir / "p.qvm", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WriteChartDbFile({SampleRecord(), SampleRecord()}, dir / "p.qvm"));
  EXPECT_EQ(fs::status(dir / "p.qvm").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ChartDbRewriteFailureTest, ReadOnlyAndHardLinkedFilesAreRefusedNewFilesTakeTheUmask) {
  TempDir dir;
  ASSERT_TRUE(WriteChartDbFile({SampleRecord()}, dir / "ro.qvm"));
  // Replacing a file by renaming another over it needs write permission on the folder only, so a
  // read-only file is protected only if its own mode is checked.
  fs::permissions(dir / "ro.qvm", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_TRUE(WriteChartDbFile({SampleRecord()}, dir / "linked.ddd"));
  // Replacing one name of a hard-linked file would leave the other name with the old contents, two
  // files where there was one. Such a file is refused.
  fs::create_hard_link(dir / "linked.ddd", dir / "second-name.ddd");
  for (const char* name : {"ro.qvm", "linked.ddd"}) {
    const std::string before = ReadBytes(dir / name);
    FileResult w = WriteChartDbFile({SouthWestRecord()}, dir / name);
    FileResult d = DeleteChartDbRecords(dir / name, {0});
    FileResult a = AppendChartDbRecord(dir / name, SouthWestRecord());
    for (const FileResult* r : {&w, &d, &a}) {
      EXPECT_FALSE(*r) << name;
      EXPECT_NE(r->message.find(name), std::string::npos) << r->message;
    }
    EXPECT_EQ(ReadBytes(dir / name), before) << name;
  }
  EXPECT_EQ(ReadBytes(dir / "second-name.ddd"), ReadBytes(dir / "linked.ddd"));

  // The umask belongs to the whole process, so it is put back right after the write and before the
  // ASSERT, which could leave the test early. With 077 a new file ends up as 0600.
  const mode_t old = ::umask(077);
  FileResult made = WriteChartDbFile({SampleRecord()}, dir / "new.wdd");
  ::umask(old);
  ASSERT_TRUE(made);
  EXPECT_EQ(fs::status(dir / "new.wdd").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ChartDbRewriteFailureTest, LinkToAChartFileStaysALink) {
  TempDir dir;
  ASSERT_TRUE(WriteChartDbFile({SampleRecord()}, dir / "real.qvm"));
  fs::create_symlink(dir / "real.qvm", dir / "link.qvm");
  // Written through the link, the charts must arrive in the file behind it; replacing the link
  // itself would leave "real.qvm" with its single old chart.
  ASSERT_TRUE(WriteChartDbFile({SampleRecord(), SouthWestRecord()}, dir / "link.qvm"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.qvm"));
  EXPECT_EQ(ReadAll(dir / "real.qvm").records.size(), 2u);
}

// ---- converters and the working set

TEST(ChartDbConvertTest, MomentFieldsNarrowAndWiden) {
  MomentRecord m;
  m.IYear = 70000;
  m.IMonth = 2;
  m.IDay = 3;
  m.Place = std::string(90, 'p');
  ChartDbRecord r;
  r.AstName = "kept";
  MomentToDbRecord(r, m);
  // The year is cut to its low 16 bits: 70000 - 65536 = 4464. Other limits are cut as well, such
  // as the place at the 78 bytes of its stored field.
  EXPECT_EQ(r.IYear, static_cast<std::int16_t>(70000 & 0xFFFF));
  EXPECT_EQ(r.Place.size(), 78u);
  // The moment has no chart name to give, so the record's own must survive the conversion.
  EXPECT_EQ(r.AstName, "kept");
  r.IYear = -500;
  MomentRecord back;
  DbRecordToMoment(r, back);
  EXPECT_EQ(back.IYear, -500);
  EXPECT_EQ(back.IDay, 3);
}

TEST(OperatingBaseTest, MirrorsChartsZeroToTwo) {
  ChartSlotArray charts;
  for (int i = 0; i < 3; ++i) {
    charts[static_cast<std::size_t>(i)].AstName = "Chart" + std::to_string(i);
    charts[static_cast<std::size_t>(i)].Moment.IYear = 2000 + i;
  }
  // Longer than the 100 characters a record's name can hold, to show the cut when the chart is
  // copied.
  charts[1].AstName = std::string(150, 'n');
  charts[2].Address.FirstLine = "addr";
  CreateOperatingBase(charts);
  ASSERT_NE(OperatingBase, nullptr);
  ASSERT_EQ(OperatingBase->Count(), 3);
  ChartDbRecord r;
  OperatingBase->GetRecord(1, r);
  EXPECT_EQ(r.AstName.size(), 100u);
  EXPECT_EQ(r.IYear, 2001);
  EXPECT_EQ(r.Loaded, 0);

  r.Loaded = 1;
  r.Status = 3;
  // Loaded and Status exist in the record only, so they are set here to see whether the refresh
  // leaves them alone.
  OperatingBase->PutRecord(1, r);
  charts[1].AstName = "Renamed";
  charts[1].Moment.IYear = 1999;
  // Takes name and moment from the charts again, while the marks put into the record before must
  // remain.
  OperatingBase->RefreshFromCharts(charts);
  OperatingBase->GetRecord(1, r);
  EXPECT_EQ(r.AstName, "Renamed");
  EXPECT_EQ(r.IYear, 1999);
  EXPECT_EQ(r.Loaded, 1);
  EXPECT_EQ(r.Status, 3);
  OperatingBase->GetRecord(2, r);
  EXPECT_EQ(r.Address.FirstLine, "addr");
  // The working set is a global, so it is released here and does not reach other tests.
  OperatingBase.reset();
}

}  // namespace
}  // namespace orva
