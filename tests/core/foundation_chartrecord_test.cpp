/*
 * Checks the packed byte layout of chart link records and address blocks, the limits a link record
 * must meet to be accepted, and the plain data rules of chart records and slots. The link tests
 * start from one hand-made record, patch bytes at fixed offsets and pass a view of the buffer to
 * the reader. Refusal shows as an empty optional, and the reason comes back through an optional
 * string. The expected bytes are spelled out here rather than taken from the writer, so a mistake
 * shared by reader and writer still shows. The chart slots are program-wide state, so their test
 * resets them before and after use.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "core/chartrecord.h"
#include "core/timescale.h"

using namespace orva;

namespace {

using Bytes = std::vector<unsigned char>;

// Stores the low byte first whatever the host's byte order. The cast to unsigned comes before the
// shifts so that negative years give their two's complement bytes: -2500 is 0xFFFFF63C and is
// stored as 3C F6 FF FF. There is no bounds check, so the buffer must already reach off + 4.
void PutInt32(Bytes& b, std::size_t off, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) b[off + k] = static_cast<unsigned char>(u >> (8 * k));
}

// Copies the bit pattern, not a converted number, so NaN and the infinities reach the record
// unchanged for the refusal tests.
void PutDouble(Bytes& b, std::size_t off, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int k = 0; k < 8; ++k) b[off + k] = static_cast<unsigned char>(u >> (8 * k));
}

// The length byte is written as given and is not derived from the text, so the caller keeps the
// two in step. The text must already be in code page 1251, one byte per character.
void PutString(Bytes& b, std::size_t off, unsigned char len, const std::string& cp1251) {
  b[off] = len;
  std::memcpy(b.data() + off + 1, cp1251.data(), cp1251.size());
}

// A link record laid out by hand, byte by byte: 25 Dec 1990 14:30, zone +3,
// "Москва" 55.45 N 37.35 E, height 150, name "Иван".
Bytes HandMadeLinkRecord() {
  // The fields are packed without gaps: the place takes its length byte at 28 and 78 characters up
  // to 106, so the latitude starts at the unaligned offset 107. A struct with ordinary alignment
  // could not be laid over these bytes.
  Bytes b(ChartLinkRecordSize, 0xEE);  // filler: bytes beyond a length are not significant
  PutInt32(b, 0, 1990);
  PutInt32(b, 4, 12);
  PutInt32(b, 8, 25);
  // Times and coordinates are packed decimals: 14.30 is 14 h 30 m, not 14.3 hours, and 55.45 below
  // is 55 degrees 45 minutes.
  PutDouble(b, 12, 14.30);
  PutDouble(b, 20, 3.0);
  PutString(b, 28, 6, "\xCC\xEE\xF1\xEA\xE2\xE0");
  PutDouble(b, 107, 55.45);
  PutDouble(b, 115, 37.35);
  PutDouble(b, 123, 150.0);
  PutString(b, 131, 4, "\xC8\xE2\xE0\xED");
  return b;
}

// The hand-made record with another date, time and place.
Bytes LinkRecordAt(std::int32_t year, std::int32_t month, std::int32_t day, double time, double zone = 3.0,
                   double lat = 55.45, double lon = 37.35) {
  // Place name, height and person's name stay those of the hand-made record, so the outcome
  // depends only on the arguments.
  Bytes b = HandMadeLinkRecord();
  PutInt32(b, 0, year);
  PutInt32(b, 4, month);
  PutInt32(b, 8, day);
  PutDouble(b, 12, time);
  PutDouble(b, 20, zone);
  PutDouble(b, 107, lat);
  PutDouble(b, 115, lon);
  return b;
}

// A view, not a copy: the buffer must outlive its use and hold at least k + 1 whole records.
std::span<const unsigned char, ChartLinkRecordSize> AsRecord(const Bytes& b, std::size_t k = 0) {
  return std::span<const unsigned char, ChartLinkRecordSize>(b.data() + k * ChartLinkRecordSize,
                                                             ChartLinkRecordSize);
}

// The process id keeps test programs running at the same time apart. Within one process the same
// name gives the same path, so the test removes what it creates.
std::filesystem::path TempFile(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("foundation_" + std::to_string(::getpid()) + "_" + name);
}

// Truncation matters when a test rewrites a file with fewer bytes, since the old tail would
// otherwise stay. The stream closes on return, so the data is written out before the reader opens
// the file.
void WriteFile(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace

TEST(FoundationLinkRecord, ReadsTheFieldsAtTheirOffsets) {
  const auto rec = ReadChartLinkRecord(AsRecord(HandMadeLinkRecord()));
  ASSERT_TRUE(rec.has_value());
  const MomentRecord& m = rec->Moment;
  EXPECT_EQ(m.IYear, 1990);
  EXPECT_EQ(m.IMonth, 12);
  EXPECT_EQ(m.IDay, 25);
  EXPECT_DOUBLE_EQ(m.DHNatal, 14.30);
  EXPECT_DOUBLE_EQ(m.DGreen, 3.0);
  // The record holds 6 single-byte characters, the expected literal 12 bytes of UTF-8, so this
  // also checks the conversion.
  EXPECT_EQ(m.Place, "Москва");
  EXPECT_DOUBLE_EQ(m.DLatitude, 55.45);
  EXPECT_DOUBLE_EQ(m.DLongitude, 37.35);
  EXPECT_DOUBLE_EQ(m.DHeight, 150.0);
  EXPECT_EQ(rec->AstName, "Иван");
}

TEST(FoundationLinkRecord, WriteGivesTheSameBytes) {
  const Bytes original = HandMadeLinkRecord();
  const auto rec = ReadChartLinkRecord(AsRecord(original));
  ASSERT_TRUE(rec.has_value());
  Bytes written(ChartLinkRecordSize, 0);
  WriteChartLinkRecord(*rec, std::span<unsigned char, ChartLinkRecordSize>(written.data(),
                                                                           ChartLinkRecordSize));
  // Equal up to the insignificant bytes after each string.
  for (std::size_t i = 0; i < ChartLinkRecordSize; ++i) {
    // The place text fills bytes 29 to 34, so its tail is 35 to 106. The name text fills 132 to
    // 135, and its tail runs from 136 to the end. The original has filler there, while the written
    // record must have zeros.
    const bool placeTail = i >= 28 + 1 + 6 && i < 107;
    const bool nameTail = i >= 131 + 1 + 4;
    if (placeTail || nameTail) {
      EXPECT_EQ(written[i], 0) << i;
    } else {
      EXPECT_EQ(written[i], original[i]) << i;
    }
  }
}

TEST(FoundationLinkRecord, FullLengthFieldsAndClampedLengthBytes) {
  ChartLinkRecord r;
  r.Moment.IYear = 2001;
  r.Moment.IMonth = 1;
  r.Moment.IDay = 1;
  // Limits count characters, not UTF-8 bytes: this place takes 79 bytes in memory but exactly 78
  // in the record.
  r.Moment.Place = std::string(77, 'p') + "ж";        // 78 characters
  // The Cyrillic letter is character 255, so it must survive whole while "tail" is dropped. A cut
  // at 255 bytes of UTF-8 would split it.
  r.AstName = std::string(254, 'n') + "Я" + "tail";    // cut at 255 characters
  Bytes b(ChartLinkRecordSize, 0);
  WriteChartLinkRecord(r, std::span<unsigned char, ChartLinkRecordSize>(b.data(), b.size()));
  EXPECT_EQ(b[28], 78);
  EXPECT_EQ(b[28 + 78], 0xE6);  // ж, the last byte of the place field
  EXPECT_EQ(b[131], 255);
  EXPECT_EQ(b[386], 0xDF);      // Я, the last byte of the record
  auto back = ReadChartLinkRecord(AsRecord(b));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Moment.Place, r.Moment.Place);
  EXPECT_EQ(back->AstName, std::string(254, 'n') + "Я");

  // A length byte above the field's maximum reads only the field.
  b[28] = 200;
  // Taken literally, a length of 200 would run from byte 29 through the coordinates and into the
  // name. The latitude check shows that the next field is still read at its own offset.
  back = ReadChartLinkRecord(AsRecord(b));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Moment.Place, r.Moment.Place);
  EXPECT_DOUBLE_EQ(back->Moment.DLatitude, 0.0);
}

TEST(FoundationLinkRecord, RefusesImpossibleMoments) {
  struct Case {
    const char* what;
    std::size_t offset;
    bool isDouble;
    double value;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"month 0", 4, false, 0},      {"month 13", 4, false, 13},    {"day 0", 8, false, 0},
      {"day 32", 8, false, 32},      {"day -1", 8, false, -1},      {"hour NaN", 12, true, nan},
      {"zone inf", 20, true, inf},   {"lat NaN", 107, true, nan},   {"long -inf", 115, true, -inf},
      {"height NaN", 123, true, nan},
  };
  // One field is spoiled in a record that is otherwise accepted, so a refusal can only come from
  // that field. The flag picks the writer because the widths differ: eight bytes written at the
  // month's offset would also overwrite the day.
  for (const auto& c : cases) {
    Bytes b = HandMadeLinkRecord();
    if (c.isDouble) PutDouble(b, c.offset, c.value);
    else PutInt32(b, c.offset, static_cast<std::int32_t>(c.value));
    EXPECT_FALSE(ReadChartLinkRecord(AsRecord(b)).has_value()) << c.what;
  }
  // The outermost months and days that are still accepted, 1 January and 31 December, guard
  // against limits set one too tight.
  for (int month : {1, 12}) {
    Bytes b = HandMadeLinkRecord();
    PutInt32(b, 4, month);
    PutInt32(b, 8, month == 1 ? 1 : 31);
    EXPECT_TRUE(ReadChartLinkRecord(AsRecord(b)).has_value()) << month;
  }
}

TEST(FoundationLinkRecord, TakesWhatAChartHoldsAsItReads) {
  // Year -2500..3500 of the calendar, a time of day, a zone up to 15 h, a latitude up to the pole
  // and a longitude up to 180 degrees, each as its packed value reads (10.75 is 11 h 15 m, 89.75
  // is 90 15' and lies beyond the pole).
  struct Case {
    std::int32_t year, month, day;
    double time, zone, lat, lon;
    bool taken;
  };
  // Minutes above 59 carry over before the limit is applied: longitude 179.75 is 180 degrees 15
  // minutes and is refused, while latitude 55.75 is 56 degrees 15 minutes and is taken. With no
  // year 0, leap years BC shift by one: -1 counts as 0 and is leap, -2 counts as -1 and is not.
  const Case cases[] = {
      {1990, 12, 25, 14.30, 3.0, 55.45, 37.35, true},
      {-2500, 1, 1, 0.0, -15.0, -90.0, -180.0, true},
      {3500, 12, 31, 23.5959, 15.0, 90.0, 180.0, true},  // the pole and the date line are places
      {-5000, 1, 1, 12.0, 0.0, 0.0, 0.0, false},
      {2000000000, 1, 1, 12.0, 0.0, 0.0, 0.0, false},
      {3501, 1, 1, 12.0, 0.0, 0.0, 0.0, false},
      {0, 1, 1, 12.0, 0.0, 0.0, 0.0, false},  // no year 0
      {2000, 2, 29, 12.0, 0.0, 0.0, 0.0, true},
      {1900, 2, 29, 12.0, 0.0, 0.0, 0.0, false},  // Gregorian: not a leap year
      {1500, 2, 29, 12.0, 0.0, 0.0, 0.0, true},   // Julian: a leap year
      {-1, 2, 29, 12.0, 0.0, 0.0, 0.0, true},     // 1 BC is a leap year
      {-2, 2, 29, 12.0, 0.0, 0.0, 0.0, false},
      {1990, 4, 31, 12.0, 0.0, 0.0, 0.0, false},
      {1582, 10, 4, 12.0, 0.0, 0.0, 0.0, true},
      {1582, 10, 5, 12.0, 0.0, 0.0, 0.0, false},  // the days the calendar reform left out
      {1582, 10, 14, 12.0, 0.0, 0.0, 0.0, false},
      {1582, 10, 15, 12.0, 0.0, 0.0, 0.0, true},
      {1990, 1, 1, 1e9, 0.0, 0.0, 0.0, false},
      {1990, 1, 1, -0.01, 0.0, 0.0, 0.0, false},
      {1990, 1, 1, 24.0001, 0.0, 0.0, 0.0, false},
      {1990, 1, 1, 23.75, 0.0, 0.0, 0.0, false},    // 24 h 15 m
      {1990, 1, 1, 10.75, 0.0, 0.0, 0.0, true},     // 11 h 15 m
      {1990, 1, 1, 12.3060, 0.0, 0.0, 0.0, true},   // seconds of 60
      {3500, 12, 31, 24.0, 0.0, 0.0, 0.0, false},   // its next day is past the last year
      {1990, 1, 1, 12.0, 1e6, 0.0, 0.0, false},
      {1990, 1, 1, 12.0, -15.0001, 0.0, 0.0, false},
      {1990, 1, 1, 12.0, 14.75, 0.0, 0.0, false},   // 15 h 15 m
      {1990, 1, 1, 12.0, 0.0, 95.0, 0.0, false},
      {1990, 1, 1, 12.0, 0.0, 89.75, 0.0, false},
      {1990, 1, 1, 12.0, 0.0, -89.5960, 0.0, true},  // 90 degrees as the dialog can enter it
      {1990, 1, 1, 12.0, 0.0, 55.75, 0.0, true},
      {1990, 1, 1, 12.0, 0.0, 1e300, 0.0, false},
      {1990, 1, 1, 12.0, 0.0, 0.0, -180.5, false},
      {1990, 1, 1, 12.0, 0.0, 0.0, 179.75, false},
  };
  for (const Case& c : cases) {
    const Bytes b = LinkRecordAt(c.year, c.month, c.day, c.time, c.zone, c.lat, c.lon);
    // Starts non-empty so that an accepted record has to clear it. Below, the message must be
    // empty exactly when the record is taken.
    std::string problem = "x";
    const auto rec = ReadChartLinkRecord(AsRecord(b), &problem);
    EXPECT_EQ(rec.has_value(), c.taken)
        << c.day << "." << c.month << "." << c.year << " " << c.time << " zone " << c.zone << " " << c.lat << " "
        << c.lon << ": " << problem;
    EXPECT_EQ(problem.empty(), c.taken) << problem;
    if (rec) {
      // The packed time comes back as written: 10.75 stays 10.75 and does not become 11.15. No
      // accepted row here reaches 24 h, which would change the time and the date.
      EXPECT_EQ(rec->Moment.DHNatal, c.time);
    }
  }
  // The message names what no chart holds.
  const Bytes b = LinkRecordAt(1990, 12, 25, 14.30, 3.0, 89.75);
  // The text is compared whole and quotes the packed value 89.75, so rewording the message means
  // changing this test too.
  std::string problem;
  EXPECT_FALSE(ReadChartLinkRecord(AsRecord(b), &problem).has_value());
  EXPECT_EQ(problem, "the latitude 89.75 lies beyond the pole");
}

TEST(FoundationLinkRecord, MidnightAtTheEndOfADayIsTheNextDay) {
  struct Case {
    std::int32_t year, month, day;
    double time;
    std::int32_t nextYear, nextMonth, nextDay;
  };
  // 24 h can be written three ways: 24.0, 23.60 as 23 h 60 m, and 23.5960 as 23 h 59 m 60 s. The
  // next day follows the calendar, so 4 October 1582 leads to the 15th and the last day of year -1
  // to 1 January of year 1.
  const Case cases[] = {
      {1990, 12, 31, 24.0, 1991, 1, 1},  {1990, 5, 10, 23.60, 1990, 5, 11}, {1990, 5, 10, 23.5960, 1990, 5, 11},
      {2000, 2, 28, 24.0, 2000, 2, 29},  {1900, 2, 28, 24.0, 1900, 3, 1},   {1582, 10, 4, 24.0, 1582, 10, 15},
      {-1, 12, 31, 24.0, 1, 1, 1},       {-2500, 1, 1, 24.0, -2500, 1, 2},
  };
  for (const Case& c : cases) {
    const Bytes b = LinkRecordAt(c.year, c.month, c.day, c.time);
    const auto rec = ReadChartLinkRecord(AsRecord(b));
    ASSERT_TRUE(rec.has_value()) << c.day << "." << c.month << "." << c.year;
    const MomentRecord& m = rec->Moment;
    EXPECT_EQ(m.IYear, c.nextYear);
    EXPECT_EQ(m.IMonth, c.nextMonth);
    EXPECT_EQ(m.IDay, c.nextDay);
    EXPECT_EQ(m.DHNatal, 0.0);
    // The same moment as the computation reads the time of 24 h.
    MomentRecord asWritten = m;
    asWritten.IYear = c.year;
    asWritten.IMonth = c.month;
    asWritten.IDay = c.day;
    asWritten.DHNatal = c.time;
    // Zone and place are the same in both moments, so only the way the date and time are written
    // differs. The tolerance of 1e-12 century is about 3 milliseconds.
    EXPECT_NEAR(MomentToCenturies(m), MomentToCenturies(asWritten), 1e-12);
  }
}

TEST(FoundationLinkFile, ThreeRecordsBadOnesRefusedShortFileIgnored) {
  Bytes file;
  for (int k = 0; k < 3; ++k) {
    Bytes r = HandMadeLinkRecord();
    PutInt32(r, 8, 10 + k);
    // Month 13 spoils only the middle record. Its neighbours must still be read, so a refused
    // record neither ends the reading nor shifts the next one.
    if (k == 1) PutInt32(r, 4, 13);
    file.insert(file.end(), r.begin(), r.end());
  }
  file.push_back(0x55);  // after the third record: not read
  const auto path = TempFile("OrvaInterLink.$$$");
  WriteFile(path, file);
  auto recs = ReadLinkFile(path);
  ASSERT_TRUE(recs.has_value());
  ASSERT_TRUE((*recs)[0].has_value());
  EXPECT_EQ((*recs)[0]->Moment.IDay, 10);
  EXPECT_FALSE((*recs)[1].has_value());
  ASSERT_TRUE((*recs)[2].has_value());
  EXPECT_EQ((*recs)[2]->Moment.IDay, 12);

  // One byte short of three records refuses the whole file, although the first two records are
  // complete.
  file.resize(3 * ChartLinkRecordSize - 1);
  WriteFile(path, file);
  EXPECT_FALSE(ReadLinkFile(path).has_value());
  WriteFile(path, Bytes());
  EXPECT_FALSE(ReadLinkFile(path).has_value());
  // The path has to be free from here on, both for the missing-file check and because mkfifo fails
  // on an existing name.
  std::filesystem::remove(path);
  std::string problem = "x";
  EXPECT_FALSE(ReadLinkFile(path, &problem).has_value());
  EXPECT_EQ(problem, "");  // a missing file is no problem

  // A FIFO in its place is not waited for, a device not read.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here. A
  // reader that opened it that way before checking its type would hang the test.
  EXPECT_FALSE(ReadLinkFile(path, &problem).has_value());
  EXPECT_NE(problem.find("not a plain file"), std::string::npos) << problem;
  std::filesystem::remove(path);
  // /dev/zero has no end, so reading until end of file would never finish. The remove below
  // deletes the link, not the device.
  std::filesystem::create_symlink("/dev/zero", path);
  EXPECT_FALSE(ReadLinkFile(path, &problem).has_value());
  std::filesystem::remove(path);
}

TEST(FoundationChartRecord, LinkRecordReplacesOnlyMomentAndName) {
  ChartRecord chart;
  // The fields set here take recognisable values so that a copy which touched more than the moment
  // and the name would be noticed.
  chart.T = 0.9;
  chart.Mask[0] = 1;
  chart.Address.FirstLine = "ул. Ленина";
  chart.Sex = 1;
  chart.Relation = 3;
  chart.GeoLong[0] = 123.0;
  const auto rec = ReadChartLinkRecord(AsRecord(HandMadeLinkRecord()));
  ASSERT_TRUE(rec.has_value());
  CopyLinkRecordToChart(chart, *rec);
  EXPECT_EQ(chart.Moment, rec->Moment);
  EXPECT_EQ(chart.AstName, "Иван");
  EXPECT_DOUBLE_EQ(chart.T, 0.9);
  EXPECT_EQ(chart.Mask[0], 1);
  EXPECT_EQ(chart.Address.FirstLine, "ул. Ленина");
  EXPECT_EQ(chart.Sex, 1);
  EXPECT_EQ(chart.Relation, 3);
  EXPECT_DOUBLE_EQ(chart.GeoLong[0], 123.0);
}

TEST(FoundationChartRecord, CoordinateKindsSelectTheirTables) {
  ChartRecord c;
  // Entry 3 of a table holds that table's own kind number, so t[3] tells which table the selector
  // returned.
  c.GeoLong[3] = 0;
  c.GeoLat[3] = 1;
  c.RVur[3] = 2;
  c.Decl[3] = 3;
  c.Helio[3] = 4;
  c.Sidereal[3] = 5;
  c.Draconic[3] = 6;
  for (int kind = 0; kind <= 6; ++kind) {
    // The cast asks for the read-only form. The write through kind 5 further down uses the form
    // that gives access to the record itself.
    const auto t = CoordinateTable(static_cast<const ChartRecord&>(c), kind);
    ASSERT_EQ(t.size(), (kind >= 1 && kind <= 3) ? 10u : 40u) << kind;
    EXPECT_DOUBLE_EQ(t[3], kind);
  }
  // A kind outside 0 to 6 gives an empty table, so callers must check the size before indexing.
  EXPECT_TRUE(CoordinateTable(c, 7).empty());
  EXPECT_TRUE(CoordinateTable(c, -1).empty());
  CoordinateTable(c, 5)[39] = 7.5;
  EXPECT_DOUBLE_EQ(c.Sidereal[39], 7.5);
  // A new record holds no computed value.
  const ChartRecord fresh;
  for (double v : fresh.DailyMotion) EXPECT_TRUE(IsUndefined(v));
  for (double v : fresh.GeoLongLater) EXPECT_TRUE(IsUndefined(v));
}

TEST(FoundationChartRecord, AddressBlockBytes) {
  AddressBlock a;
  a.FirstLine = std::string(69, 'a') + "щ";
  a.MoreLines = "Тел. 123\rE-mail: x@y\r";
  // The non-zero filler shows that the terminator checked below was put there by the writer.
  Bytes b(AddressBlockSize, 0xAA);
  WriteAddressBlock(a, std::span<unsigned char, AddressBlockSize>(b.data(), b.size()));
  EXPECT_EQ(b[0], 70);
  EXPECT_EQ(b[70], 0xF9);  // щ
  EXPECT_EQ(b[71], 0xD2);  // Т
  // The further lines start at byte 71 and hold 9 + 12 = 21 characters, counting both carriage
  // returns, so the zero lands at byte 92.
  EXPECT_EQ(b[71 + 21], 0);
  const auto back =
      ReadAddressBlock(std::span<const unsigned char, AddressBlockSize>(b.data(), b.size()));
  EXPECT_EQ(back, a);

  // Further lines are cut at 69 characters and stay zero-terminated; a block
  // without a terminator reads 69 characters.
  a.MoreLines = std::string(80, 'z');
  WriteAddressBlock(a, std::span<unsigned char, AddressBlockSize>(b.data(), b.size()));
  EXPECT_EQ(b[71 + 69], 0);
  // Overwrites the terminator. The reader must stop after 69 characters by itself and leave out
  // the 'q'.
  b[71 + 69] = 'q';
  EXPECT_EQ(ReadAddressBlock(std::span<const unsigned char, AddressBlockSize>(b.data(), b.size()))
                .MoreLines,
            std::string(69, 'z'));

  // The DOS code page of ".DDD" files.
  a.FirstLine = "Ёлка";
  a.MoreLines = "ё\r";
  // Reading and writing must name the same code page: byte 0xF0 is Ё here but the letter р in code
  // page 1251.
  WriteAddressBlock(a, std::span<unsigned char, AddressBlockSize>(b.data(), b.size()),
                    CodePage::Dos866);
  EXPECT_EQ(b[1], 0xF0);
  EXPECT_EQ(b[71], 0xF1);
  EXPECT_EQ(ReadAddressBlock(std::span<const unsigned char, AddressBlockSize>(b.data(), b.size()),
                             CodePage::Dos866),
            a);
}

TEST(FoundationChartSlots, SixProgramWideRecordsThatATestCanReset) {
  // Another test in the same program may have left values in the slots, so the test cannot rely on
  // a fresh state.
  ResetChartSlots();
  EXPECT_EQ(ChartSlots().size(), 6u);
  ChartSlot(0).AstName = "NonName1";
  ChartSlot(0).GeoLong[0] = 10.0;
  ChartSlots()[2] = ChartSlot(0);  // a whole-record copy
  // Renaming the copy must leave slot 0 as it was, which shows that the two records share no text.
  ChartSlots()[2].AstName = "Transit";
  EXPECT_EQ(ChartSlot(0).AstName, "NonName1");
  EXPECT_DOUBLE_EQ(ChartSlot(2).GeoLong[0], 10.0);
  // Both ways of access must reach the same object, otherwise a change made through one would be
  // lost to the other.
  EXPECT_EQ(&ChartSlot(5), &ChartSlots()[5]);
  ResetChartSlots();
  EXPECT_TRUE(ChartSlot(0).AstName.empty());
  EXPECT_TRUE(IsUndefined(ChartSlot(2).GeoLong[0]));
}
