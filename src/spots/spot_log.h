#pragma once
// Spot logs: what receiving stations heard, as the automatic reporting networks and operators keep it. Three
// kinds of file are read, told apart by their first line:
//   - the WSPR archive's CSV: no header; spot id, Unix time, reporter, reporter's locator, SNR, frequency (MHz),
//     call, locator, power (dBm), drift, distance, azimuth, band, version, code;
//   - the WSPR web query's table: tab-separated with a header (Timestamp Call MHz SNR Drift Grid Pwr Reporter
//     RGrid km az Mode), fields padded with blanks, times "YYYY-MM-DD HH:MM" UTC;
//   - a CSV (comma, semicolon or tab) whose header names at least the time, the transmitter's locator, the
//     receiver's locator, the frequency and the SNR, by the names of the reporting networks' exports or their
//     obvious synonyms.
// The file is read as a stream, one line at a time with a bounded line length, so a log of any size reads in
// the same small memory; a log already in memory is read in place. A row that cannot be read is counted and the first
// few kept with their line numbers; it never stops the reading. A file that is not text, or whose first line names none
// of the columns, is refused.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hopwise::spots {

// A file that cannot be read as a spot log at all; what() is one line.
class SpotLogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class SpotLogFormat { kWsprArchive, kWsprQuery, kHeaderCsv };

// "WSPR archive CSV", "WSPR web query table", "CSV with a header".
[[nodiscard]] std::string_view SpotLogFormatText(SpotLogFormat format);

// One spot: a transmitter heard by a receiver.
struct Spot {
  std::int64_t unixTime = 0;       // seconds since 1970-01-01 00:00 UTC
  std::string transmitterCall;     // as the log writes it; may be empty
  std::string transmitterLocator;  // a Maidenhead locator of 2, 4, 6 or 8 characters, checked
  std::string receiverCall;
  std::string receiverLocator;
  float frequencyMhz = 0.0f;      // above 0
  float snrDb = 0.0f;             // as reported, in the reporter's bandwidth (2500 Hz for WSPR and FT8)
  std::optional<float> powerDbm;  // the transmitter's power where the log gives it
  std::string mode;               // lower case ("wspr", "ft8"); empty where the log does not say
};

// A row that was not read, with why.
struct BadRow {
  std::int64_t line = 0;  // 1 for the first line of the file
  std::string reason;
};

inline constexpr std::size_t kReportedBadRows = 5;
// Longer lines are no row of any of the formats: they are counted as bad and skipped to their end.
inline constexpr std::size_t kLongestLine = 4096;

struct SpotLogReading {
  SpotLogFormat format = SpotLogFormat::kHeaderCsv;
  std::int64_t lines = 0;  // every line of the file, the header and blank ones included
  std::int64_t spots = 0;  // rows read and handed on
  std::int64_t badRows = 0;
  std::vector<BadRow> firstBadRows;  // the first kReportedBadRows of them, in the order of the file
};

// Reads the log from `in`, calling `take` with every spot in the order of the file. `name` names the file in a
// refusal ("'log.bin' is not a text file"). Throws SpotLogError for an empty file, one that is not text (a NUL
// byte or another control character than tab, line ends and form feed in its first block), or a first line that
// is neither an archive row nor a header naming the needed columns (the message says which are missing). Blank
// lines and lines starting with "#" are passed over.
SpotLogReading ReadSpotLog(std::istream& in, std::string_view name, const std::function<void(const Spot&)>& take);
// The same for a log held in memory (a file sent to the web page): read in place, by the same rules.
SpotLogReading ReadSpotLog(std::string_view bytes, std::string_view name, const std::function<void(const Spot&)>& take);

// The fields of one line of a delimited file: split at `delimiter` outside double quotes, a quoted field's
// doubled quotes made one, blanks around every field trimmed.
[[nodiscard]] std::vector<std::string> SplitFields(std::string_view line, char delimiter);

// A civil UTC date and hour of a Unix time.
struct UtcHour {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
};
[[nodiscard]] UtcHour UtcHourOf(std::int64_t unixTime);

}  // namespace hopwise::spots
