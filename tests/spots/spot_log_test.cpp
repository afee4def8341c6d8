// Reading spot logs: the same three spots and two unreadable rows written in each format the reader knows, the
// refusals of what is no spot log, and the field splitter.
#include "spots/spot_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using hopwise::spots::ReadSpotLog;
using hopwise::spots::Spot;
using hopwise::spots::SpotLogError;
using hopwise::spots::SpotLogFormat;

// HOPWISE_SOURCE_DIR comes from the build as a macro, so the fixtures are found whatever folder
// the test is started from.
const std::filesystem::path kFixtures = std::filesystem::path(HOPWISE_SOURCE_DIR) / "tests/spots/fixtures";

// The reader hands out spots one by one through a callback and returns only the format, counts and
// bad rows; this pairs both halves so that a test can check them together.
struct Read {
  hopwise::spots::SpotLogReading reading;
  std::vector<Spot> spots;
};

// The callback copies each spot, so the spots outlast the stream. A SpotLogError passes through to
// the caller. The name is quoted in refusals, and the default is the 'log' that the refusal cases
// expect.
Read ReadText(const std::string& text, const std::string& name = "log") {
  std::istringstream in(text);
  Read read;
  read.reading = ReadSpotLog(in, name, [&](const Spot& spot) { read.spots.push_back(spot); });
  return read;
}

// Binary mode keeps the line ends as they are in the fixture, so the reader sees the file's own
// bytes on every platform.
Read ReadFixture(const std::string& name) {
  std::ifstream in(kFixtures / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return ReadText(text.str(), name);
}

struct FixtureCase {
  const char* file;
  SpotLogFormat format;
  float firstFrequencyMhz;  // as the log gives it, in its own unit, read as MHz
  float lastFrequencyMhz;
  bool hasPower;
  const char* mode;
  std::int64_t firstBadLine, secondBadLine;
  const char* secondBadReason;  // part of it
};

// Every fixture holds, in its own way: a 6-character pair at 12:00 UTC, a 4-character pair with an SNR of +3
// at 12:02, a spot without a receiver locator, a row that cannot be read, and a 40 m spot at 13:00.
TEST(SpotLog, EveryFormatReadsTheSameSpotsAndCountsTheBadRows) {
  const FixtureCase cases[] = {
      {"wspr_archive.csv", SpotLogFormat::kWsprArchive, 14.09705f, 7.0401f, true, "wspr", 3, 4, "has 1 field,"},
      {"wspr_query.tsv", SpotLogFormat::kWsprQuery, 14.09705f, 7.0401f, true, "wspr", 4, 5, "time '2024-05-01 12:6'"},
      {"psk_export.csv", SpotLogFormat::kHeaderCsv, 14.074f, 7.074f, false, "ft8", 4, 5, "has 7 fields,"},
      {"hand_log.csv", SpotLogFormat::kHeaderCsv, 14.09705f, 7.0401f, false, "wspr", 5, 6, "SNR 'loud'"},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.file);
    const Read read = ReadFixture(c.file);
    EXPECT_EQ(read.reading.format, c.format);
    // ASSERT rather than EXPECT, since the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(read.spots.size(), 3u);
    EXPECT_EQ(read.reading.spots, 3);
    EXPECT_EQ(read.reading.badRows, 2);
    ASSERT_EQ(read.reading.firstBadRows.size(), 2u);
    EXPECT_EQ(read.reading.firstBadRows[0].line, c.firstBadLine);
    EXPECT_EQ(read.reading.firstBadRows[0].reason, "no receiver locator");
    EXPECT_EQ(read.reading.firstBadRows[1].line, c.secondBadLine);
    // Only a part of the reason is compared, because the full text also depends on the row; the
    // whole reason is printed if the part is absent.
    EXPECT_NE(read.reading.firstBadRows[1].reason.find(c.secondBadReason), std::string::npos)
        << read.reading.firstBadRows[1].reason;

    const Spot& first = read.spots[0];
    EXPECT_EQ(first.unixTime, 1714564800);  // 2024-05-01 12:00 UTC
    EXPECT_EQ(first.transmitterLocator, "IO91wm");
    EXPECT_EQ(first.receiverLocator, "JO62qm");
    EXPECT_FLOAT_EQ(first.frequencyMhz, c.firstFrequencyMhz);
    EXPECT_EQ(first.snrDb, -12.0f);
    EXPECT_EQ(first.powerDbm.has_value(), c.hasPower);
    if (c.hasPower) {
      EXPECT_EQ(*first.powerDbm, 37.0f);
    }
    EXPECT_EQ(first.mode, c.mode);

    const Spot& plus = read.spots[1];
    EXPECT_EQ(plus.snrDb, 3.0f);
    EXPECT_EQ(plus.transmitterLocator, "IO91");  // "io91" in the hand log, written the usual way
    EXPECT_EQ(plus.receiverLocator, "FN31");
    // 3600 seconds after the first spot: 13:00 UTC.
    EXPECT_EQ(read.spots[2].unixTime, 1714568400);
    EXPECT_FLOAT_EQ(read.spots[2].frequencyMhz, c.lastFrequencyMhz);
  }
}

TEST(SpotLog, ReportsOnlyTheFirstBadRowsButCountsThemAll) {
  std::string text = "time,txgrid,rxgrid,freq,snr\n";
  // XX99 has the shape of a locator, but the first pair of letters runs only from A to R, so each
  // of these 20 rows is bad.
  for (int i = 0; i < 20; ++i) text += "2024-05-01 12:00,IO91,XX99,14.097,-3\n";
  text += "2024-05-01 12:00,IO91,FN31,14.097,-3\n";
  text += std::string(hopwise::spots::kLongestLine + 10, 'x') + "\n";
  const Read read = ReadText(text);
  EXPECT_EQ(read.reading.spots, 1);
  EXPECT_EQ(read.reading.badRows, 21);
  EXPECT_EQ(read.reading.lines, 23);
  // The list of reasons stops at its cap while badRows goes on counting.
  ASSERT_EQ(read.reading.firstBadRows.size(), hopwise::spots::kReportedBadRows);
  EXPECT_EQ(read.reading.firstBadRows[0].line, 2);
  EXPECT_NE(read.reading.firstBadRows[0].reason.find("receiver 'XX99' is not a locator"), std::string::npos)
      << read.reading.firstBadRows[0].reason;
}

TEST(SpotLog, RefusesWhatIsNoSpotLogWithOneLine) {
  const struct {
    // A std::string and not a char pointer, since one case holds NUL bytes and needs its explicit
    // length of 12.
    std::string text;
    const char* message;
  } cases[] = {
      {"", "'log' is empty"},
      {std::string("PK\x03\x04\0\0binary", 12), "'log' is not a text file"},
      {"name,age\nalice,3\n", "'log' has none of the expected columns"},
      {"time,txgrid,rxgrid,freq\n2024-05-01 12:00,IO91,FN31,14.097\n", "'log' has no column of the SNR"},
      {"when;grid;snr\n", "'log' has no column of the time, receiver locator, frequency"},
      {"\n# nothing but a comment\n", "'log' holds no spots and no header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      (void)ReadText(c.text);
      ADD_FAILURE() << "not refused";
    } catch (const SpotLogError& error) {
      const std::string message = error.what();
      // rfind from position 0 can match only at the start, so the message must begin with the
      // expected words and may go on after them.
      EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos);
    }
  }
}

// The first row is one minute before 1950, 2023 has no 29 February, and -700000000 as Unix seconds
// falls in 1947. The leap day of 2024 is the one row kept.
TEST(SpotLog, TimesOutsideTheModelsYearsAndWrongDatesAreBadRows) {
  const Read read = ReadText(
      "time,txgrid,rxgrid,freq,snr\n"
      "1949-12-31 23:59,IO91,FN31,14.097,-3\n"
      "2023-02-29 12:00,IO91,FN31,14.097,-3\n"
      "-700000000,IO91,FN31,14.097,-3\n"
      "2024-02-29 23:59:59,IO91,FN31,14.097,-3\n");
  EXPECT_EQ(read.reading.badRows, 3);
  ASSERT_EQ(read.spots.size(), 1u);
  // The last second of the hour must stay in hour 23 of the 29th; rounding up would move it to 1
  // March.
  const auto hour = hopwise::spots::UtcHourOf(read.spots[0].unixTime);
  EXPECT_EQ(hour.year, 2024);
  EXPECT_EQ(hour.month, 2);
  EXPECT_EQ(hour.day, 29);
  EXPECT_EQ(hour.hour, 23);
}

TEST(SpotLog, FieldsAreSplitOutsideQuotesAndTrimmed) {
  using hopwise::spots::SplitFields;
  // The closing comma yields an empty last field, a doubled quote inside quotes becomes one, and
  // the comma in "b, c" does not split.
  EXPECT_EQ(SplitFields(" a , \"b, c\" ,\"say \"\"hi\"\"\",", ','),
            (std::vector<std::string>{"a", "b, c", "say \"hi\"", ""}));
  // With a tab as separator, trimming must not swallow tabs: the last one still opens an empty
  // field, and the space inside the time stays.
  EXPECT_EQ(SplitFields(" 2024-05-01 12:00 \t  -3 \t", '\t'), (std::vector<std::string>{"2024-05-01 12:00", "-3", ""}));
  // Blanks within quotes belong to the value and survive the trimming.
  EXPECT_EQ(SplitFields("\"  padded  \"", ','), (std::vector<std::string>{"  padded  "}));
}

// A log held in memory (sent to the web page) is read in place by the same reader: the same spots, counts and bad
// rows, or the same refusal, as from a stream; also where a line crosses the reader's blocks or the last line has
// no end.
TEST(SpotLog, ALogInMemoryReadsAsTheSameLogFromAStream) {
  std::vector<std::pair<std::string, std::string>> logs;
  for (const char* fixture : {"wspr_archive.csv", "wspr_query.tsv", "psk_export.csv", "hand_log.csv"}) {
    std::ifstream in(kFixtures / fixture, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    logs.emplace_back(fixture, text.str());
  }
  const std::string row = "2024-05-01 12:00,IO91,FN31,14.097,-3\n";
  // The header takes 28 bytes and a row 37, so the loop stops after 1771 rows at 65555 bytes. The
  // last of them starts at 65518 and so straddles the 64 KiB mark at 65536. A change to the row's
  // length can move it off that mark.
  std::string crossing = "time,txgrid,rxgrid,freq,snr\n";
  while (crossing.size() < 64 * 1024 - 10) crossing += row;
  logs.emplace_back("a row across the reader's blocks", crossing + row + row);
  logs.emplace_back("no end to the last line",
                    "time,txgrid,rxgrid,freq,snr\r\n" + row + "2024-05-01 13:00,IO91,JO62,7.04,-8");
  logs.emplace_back("not text", std::string("time\0\1", 6));
  logs.emplace_back("empty", "");
  for (const auto& [what, text] : logs) {
    SCOPED_TRACE(what);
    Read stream;
    // Stays empty when the log is accepted, so comparing the two refusals also catches a log that
    // only one of the readers refuses.
    std::string streamRefusal;
    try {
      stream = ReadText(text);
    } catch (const SpotLogError& error) {
      streamRefusal = error.what();
    }
    Read memory;
    std::string memoryRefusal;
    try {
      // The name must be the same "log" that ReadText uses by default, or the refusal texts would
      // differ.
      memory.reading =
          ReadSpotLog(std::string_view(text), "log", [&](const Spot& spot) { memory.spots.push_back(spot); });
    } catch (const SpotLogError& error) {
      memoryRefusal = error.what();
    }
    EXPECT_EQ(memoryRefusal, streamRefusal);
    EXPECT_EQ(memory.reading.lines, stream.reading.lines);
    EXPECT_EQ(memory.reading.badRows, stream.reading.badRows);
    // Equal sizes must hold before the loop, which indexes both lists by the length of one.
    ASSERT_EQ(memory.reading.firstBadRows.size(), stream.reading.firstBadRows.size());
    for (std::size_t i = 0; i < memory.reading.firstBadRows.size(); ++i) {
      EXPECT_EQ(memory.reading.firstBadRows[i].line, stream.reading.firstBadRows[i].line);
      EXPECT_EQ(memory.reading.firstBadRows[i].reason, stream.reading.firstBadRows[i].reason);
    }
    ASSERT_EQ(memory.spots.size(), stream.spots.size());
    for (std::size_t i = 0; i < memory.spots.size(); ++i) {
      EXPECT_EQ(memory.spots[i].unixTime, stream.spots[i].unixTime);
      EXPECT_EQ(memory.spots[i].receiverLocator, stream.spots[i].receiverLocator);
      // Exact equality, not a tolerance: the same characters must give the same float by either
      // route.
      EXPECT_EQ(memory.spots[i].frequencyMhz, stream.spots[i].frequencyMhz);
      EXPECT_EQ(memory.spots[i].snrDb, stream.spots[i].snrDb);
    }
  }
}

}  // namespace
