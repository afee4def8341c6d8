/*
 * Reads a log of radio spots and hands each valid row to a callback as a Spot. ReadSpotLog takes
 * lines from a LineReader, tells the format from the first line that holds anything, and splits
 * the rows into fields. Archive rows and rows under a header both end up as RowFields, which
 * SpotOf checks and converts, so the same limits hold for either. A bad row is counted with its
 * reason and reading goes on; a log whose format cannot be told throws SpotLogError.
 */
#include "spots/spot_log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <streambuf>

#include "hopwise/hopwise.h"
#include "hopwise/operator_units.h"

namespace hopwise::spots {
namespace {

// The reader holds one block of this size at a time, and the text check at the start of a log sees
// no more than the first one.
constexpr std::size_t kReadBlockBytes = 64 * 1024;
constexpr int kFirstYear = api::kEarliestYear;
constexpr int kLastYear = api::kLatestYear;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kSecondsPerHour = 3600;
// Reported SNRs are a few tens of dB either side of 0; anything beyond this is a damaged field.
constexpr float kMostSnrMagnitudeDb = 100.0f;
// Powers in dBm: a milliwatt down to 1e-5 mW, up to the program's largest power (10,000 kW is 100 dBm).
constexpr float kLowestPowerDbm = -50.0f;
constexpr float kHighestPowerDbm = 100.0f;
constexpr float kKhzPerMhz = 1000.0f;
constexpr float kHzPerMhz = 1.0e6f;
// Fields of an archive row up to the power (the later ones are not needed).
constexpr std::size_t kArchiveFieldsNeeded = 9;

// What a column of a header holds.
enum class Role { kTime, kTxLocator, kRxLocator, kFrequency, kSnr, kPower, kMode, kTxCall, kRxCall, kCount };
// kCount sizes the column table, so it has to stay the last enumerator.
constexpr std::size_t kRoleCount = static_cast<std::size_t>(Role::kCount);
constexpr std::array<Role, 5> kNeededRoles{Role::kTime, Role::kTxLocator, Role::kRxLocator, Role::kFrequency,
                                           Role::kSnr};

// These words complete the message that lists the columns a header lacks.
constexpr std::string_view RoleText(Role role) {
  switch (role) {
    case Role::kTime:
      return "time";
    case Role::kTxLocator:
      return "transmitter locator";
    case Role::kRxLocator:
      return "receiver locator";
    case Role::kFrequency:
      return "frequency";
    case Role::kSnr:
      return "SNR";
    case Role::kPower:
      return "power";
    case Role::kMode:
      return "mode";
    case Role::kTxCall:
      return "transmitter call";
    case Role::kRxCall:
      return "receiver call";
    case Role::kCount:
      break;
  }
  return "";
}

// Header names, lower case with everything but letters and digits left out ("senderLocator" is "senderlocator",
// "RGrid" "rgrid", "tx_grid" "txgrid").
struct RoleName {
  std::string_view name;
  Role role;
};
// The lookup compares for equality with what Normalised returns, so an entry with a capital, a
// blank or an underscore could not match.
constexpr std::array kRoleNames{
    RoleName{"time", Role::kTime},
    RoleName{"timestamp", Role::kTime},
    RoleName{"date", Role::kTime},
    RoleName{"datetime", Role::kTime},
    RoleName{"utc", Role::kTime},
    RoleName{"timeutc", Role::kTime},
    RoleName{"unixtime", Role::kTime},
    RoleName{"epoch", Role::kTime},
    RoleName{"flowstartseconds", Role::kTime},
    RoleName{"txlocator", Role::kTxLocator},
    RoleName{"txgrid", Role::kTxLocator},
    RoleName{"txloc", Role::kTxLocator},
    RoleName{"grid", Role::kTxLocator},
    RoleName{"locator", Role::kTxLocator},
    RoleName{"senderlocator", Role::kTxLocator},
    RoleName{"sendergrid", Role::kTxLocator},
    RoleName{"transmitterlocator", Role::kTxLocator},
    RoleName{"transmittergrid", Role::kTxLocator},
    RoleName{"rxlocator", Role::kRxLocator},
    RoleName{"rxgrid", Role::kRxLocator},
    RoleName{"rxloc", Role::kRxLocator},
    RoleName{"rgrid", Role::kRxLocator},
    RoleName{"receiverlocator", Role::kRxLocator},
    RoleName{"receivergrid", Role::kRxLocator},
    RoleName{"reporterlocator", Role::kRxLocator},
    RoleName{"reportergrid", Role::kRxLocator},
    RoleName{"frequency", Role::kFrequency},
    RoleName{"freq", Role::kFrequency},
    RoleName{"mhz", Role::kFrequency},
    RoleName{"frequencymhz", Role::kFrequency},
    RoleName{"freqmhz", Role::kFrequency},
    RoleName{"khz", Role::kFrequency},
    RoleName{"frequencykhz", Role::kFrequency},
    RoleName{"freqkhz", Role::kFrequency},
    RoleName{"hz", Role::kFrequency},
    RoleName{"frequencyhz", Role::kFrequency},
    RoleName{"freqhz", Role::kFrequency},
    RoleName{"snr", Role::kSnr},
    RoleName{"snrdb", Role::kSnr},
    RoleName{"db", Role::kSnr},
    RoleName{"power", Role::kPower},
    RoleName{"pwr", Role::kPower},
    RoleName{"powerdbm", Role::kPower},
    RoleName{"dbm", Role::kPower},
    RoleName{"txpower", Role::kPower},
    RoleName{"txpwr", Role::kPower},
    RoleName{"mode", Role::kMode},
    RoleName{"txmode", Role::kMode},
    RoleName{"call", Role::kTxCall},
    RoleName{"callsign", Role::kTxCall},
    RoleName{"txcall", Role::kTxCall},
    RoleName{"sendercallsign", Role::kTxCall},
    RoleName{"sendercall", Role::kTxCall},
    RoleName{"transmitter", Role::kTxCall},
    RoleName{"transmittercall", Role::kTxCall},
    RoleName{"reporter", Role::kRxCall},
    RoleName{"rxcall", Role::kRxCall},
    RoleName{"receivercallsign", Role::kRxCall},
    RoleName{"receivercall", Role::kRxCall},
    RoleName{"receiver", Role::kRxCall},
    RoleName{"spotter", Role::kRxCall},
};

// kFromValue means that the column's name told no unit and the size of each value decides.
enum class FrequencyUnit { kFromValue, kMhz, kKhz, kHz };

// The cast to unsigned char comes first because std::isalnum and std::tolower are undefined for
// negative values, which a plain char above 127 can be.
std::string Normalised(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0) out += static_cast<char>(std::tolower(u));
  }
  return out;
}

// The result is a view into the caller's characters, so it lives no longer than they do.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number with an optional sign ("+3", "-12", "14.0971"); nothing for anything else or a value that is
// not finite.
std::optional<float> Number(std::string_view text) {
  text = Trimmed(text);
  // std::from_chars takes a minus sign but no plus, so a leading plus is dropped before the call.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up, which refuses "14.0MHz" although a number starts it.
  // std::from_chars also reads "inf" and "nan", hence the test for a finite value.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> WholeNumber(std::string_view text) {
  text = Trimmed(text);
  std::int64_t value = 0;
  // A value too large for 64 bits comes back as an error, so it gives nothing rather than a
  // wrapped number.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Days since 1 January 1970 in the Gregorian calendar. Years are counted from March, which puts
// the leap day at the end, and are grouped in eras of 400 years, or 146097 days. For 1970-01-01
// the year becomes 1969, era 4, year of era 369 and day of year 306; the day of era is 135080, and
// 584388 + 135080 - 719468 gives 0.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The month has to be 1 to 12, as it indexes the table. 2000 is a leap year by the rule of 400,
// while 1900 is not.
int DaysInMonth(int year, int month) {
  constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Two or four digits at `at` of `text` as a number, or -1.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
  // A range past the end gives -1 like a wrong character does, so callers may ask for digits
  // before they know the length of the text.
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// A time as the logs write it: Unix seconds, or "YYYY-MM-DD HH:MM" with optional ":SS", a "T" for the blank and
// a trailing "Z" or " UTC". Refuses (with a reason) anything else and times outside the years the models take.
std::optional<std::int64_t> TimeOf(std::string_view text, std::string& reason) {
  text = Trimmed(text);
  std::int64_t seconds = 0;
  // A minus before digits also counts as Unix seconds, so a time before 1970 is judged by the year
  // limits and not by the shape of a date.
  if (AllDigits(text) || (text.size() > 1 && text.front() == '-' && AllDigits(text.substr(1)))) {
    // All digits does not mean that the value fits: a run too long for 64 bits still fails here.
    const auto value = WholeNumber(text);
    if (!value) {
      reason = "time '" + std::string(text) + "' is not a time";
      return std::nullopt;
    }
    seconds = *value;
  } else {
    // The blank before "UTC" is trimmed as well, so that "2024-05-01 12:30 UTC" shrinks to the 16
    // characters that the shape test expects.
    if (text.ends_with("UTC")) text = Trimmed(text.substr(0, text.size() - 3));
    if (text.ends_with('Z')) text.remove_suffix(1);
    const int year = Digits(text, 0, 4);
    const int month = Digits(text, 5, 2);
    const int day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2);
    const int minute = Digits(text, 14, 2);
    int second = 0;
    // The length is tested first, so the characters indexed after it exist. 16 characters are a
    // time without seconds.
    bool shape = text.size() >= 16 && text[4] == '-' && text[7] == '-' && (text[10] == ' ' || text[10] == 'T') &&
                 text[13] == ':';
    if (shape && text.size() > 16) {
      second = Digits(text, 17, 2);
      // With seconds the text has exactly 19 characters, so fractions of a second or an offset
      // after them are refused.
      shape = text.size() == 19 && text[16] == ':' && second >= 0;
    }
    // The month is checked ahead of DaysInMonth, which would otherwise index outside its table. A
    // leap second written as 60 is refused.
    if (!shape || year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second > 59 || day > DaysInMonth(year, month)) {
      reason = "time '" + std::string(text) + "' is not a time (YYYY-MM-DD HH:MM UTC or Unix seconds)";
      return std::nullopt;
    }
    seconds = DaysFromCivil(year, month, day) * kSecondsPerDay + hour * kSecondsPerHour + minute * 60 + second;
  }
  const std::int64_t earliest = DaysFromCivil(kFirstYear, 1, 1) * kSecondsPerDay;
  // The upper bound is the first second of the year after the last one and is itself excluded, so
  // all of 31 December of the last year is accepted.
  const std::int64_t latest = DaysFromCivil(kLastYear + 1, 1, 1) * kSecondsPerDay;
  if (seconds < earliest || seconds >= latest) {
    reason = "time '" + std::string(text) + "' is outside the years " + std::to_string(kFirstYear) + ".." +
             std::to_string(kLastYear);
    return std::nullopt;
  }
  return seconds;
}

// A locator checked and written the usual way: field and square letters in capitals, subsquare letters small.
std::optional<std::string> LocatorOf(std::string_view text, std::string_view which, std::string& reason) {
  text = Trimmed(text);
  if (text.empty()) {
    reason = "no " + std::string(which) + " locator";
    return std::nullopt;
  }
  // The place itself is not needed; the call serves as the check, and the reason it throws becomes
  // the reason for the bad row.
  try {
    (void)api::PlaceOfLocator(text);
  } catch (const api::InvalidInput& error) {
    reason = std::string(which) + " " + error.Reason();
    return std::nullopt;
  }
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto u = static_cast<unsigned char>(out[i]);
    // Positions 0 and 1 become capitals, 4 and 5 small, and the others stay: "io91WM" becomes
    // "IO91wm". Spots of one place then carry the same text however the log wrote it.
    out[i] = static_cast<char>(i < 2 ? std::toupper(u) : i >= 4 && i < 6 ? std::tolower(u) : u);
  }
  return out;
}

// An empty mode stays empty, because AllDigits is false for empty text.
std::string ModeOf(std::string_view text) {
  std::string mode(Trimmed(text));
  for (char& c : mode) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The WSPR web query gives the length of the transmission in minutes ("2", "15") in its Mode column.
  if (AllDigits(mode)) return "wspr";
  return mode;
}

// The fields of one row whatever the format, read into a spot; false with the reason when it is no spot.
struct RowFields {
  // These are views, so the split fields they point into have to stay alive until SpotOf returns.
  std::string_view time, txLocator, rxLocator, frequency, snr, power, mode, txCall, rxCall;
};

// The checks run in a fixed order and stop at the first fault, so a row reports one reason even if
// several fields are bad. Apart from the power, the spot is written only after the last check; on
// false it may still hold values of an earlier row and is not to be used.
bool SpotOf(const RowFields& row, FrequencyUnit unit, Spot& spot, std::string& reason) {
  const auto time = TimeOf(row.time, reason);
  if (!time) return false;
  const auto tx = LocatorOf(row.txLocator, "transmitter", reason);
  if (!tx) return false;
  const auto rx = LocatorOf(row.rxLocator, "receiver", reason);
  if (!rx) return false;
  auto frequency = Number(row.frequency);
  if (!frequency) {
    reason = "frequency '" + std::string(Trimmed(row.frequency)) + "' is not a number";
    return false;
  }
  // Each case leaves the value in MHz: 14097.1 from a kHz column becomes 14.0971. Without a unit,
  // 14097100 is divided by a million, 14097.1 by a thousand, and 14.0971 stays as it is.
  switch (unit) {
    case FrequencyUnit::kMhz:
      break;
    case FrequencyUnit::kKhz:
      *frequency /= kKhzPerMhz;
      break;
    case FrequencyUnit::kHz:
      *frequency /= kHzPerMhz;
      break;
    case FrequencyUnit::kFromValue:
      // No unit in the column's name: an HF frequency in MHz is below a thousand, in kHz below a million.
      if (*frequency >= kHzPerMhz) {
        *frequency /= kHzPerMhz;
      } else if (*frequency >= kKhzPerMhz) {
        *frequency /= kKhzPerMhz;
      }
      break;
  }
  // Zero and negative values are refused, while the highest frequency itself is accepted. The test
  // follows the conversion, so it is made in MHz for any unit.
  if (!(*frequency > 0.0f && *frequency <= api::kHighestFrequencyMhz)) {
    reason = "frequency '" + std::string(Trimmed(row.frequency)) + "' is out of range";
    return false;
  }
  const auto snr = Number(row.snr);
  if (!snr || std::fabs(*snr) > kMostSnrMagnitudeDb) {
    reason = "SNR '" + std::string(Trimmed(row.snr)) + "' is not an SNR in dB";
    return false;
  }
  // The caller uses one Spot for all rows, so without this reset a row with no power would keep
  // the power of the row before.
  spot.powerDbm.reset();
  // A blank power is allowed and leaves the value unset, but one that is present and unreadable or
  // out of range refuses the whole row.
  if (!Trimmed(row.power).empty()) {
    const auto power = Number(row.power);
    if (!power || *power < kLowestPowerDbm || *power > kHighestPowerDbm) {
      reason = "power '" + std::string(Trimmed(row.power)) + "' is not a power in dBm";
      return false;
    }
    spot.powerDbm = *power;
  }
  spot.unixTime = *time;
  spot.transmitterLocator = *tx;
  spot.receiverLocator = *rx;
  spot.transmitterCall = std::string(Trimmed(row.txCall));
  spot.receiverCall = std::string(Trimmed(row.rxCall));
  spot.frequencyMhz = *frequency;
  spot.snrDb = *snr;
  spot.mode = ModeOf(row.mode);
  return true;
}

// The columns a header names: the index of each role's column, or nothing.
struct HeaderColumns {
  char delimiter = ',';
  // Indexed by the value of the role; an empty entry means that the header has no such column.
  std::array<std::optional<std::size_t>, kRoleCount> column{};
  FrequencyUnit unit = FrequencyUnit::kFromValue;
  // Counts roles and not columns: a second column for the same role adds nothing.
  std::size_t found = 0;  // roles named
  bool wsprQuery = false;

  [[nodiscard]] bool Has(Role role) const { return column[static_cast<std::size_t>(role)].has_value(); }
};

HeaderColumns HeaderOf(std::string_view line, char delimiter) {
  HeaderColumns header;
  header.delimiter = delimiter;
  const std::vector<std::string> names = SplitFields(line, delimiter);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name = Normalised(names[i]);
    for (const RoleName& known : kRoleNames) {
      if (known.name != name) continue;
      auto& slot = header.column[static_cast<std::size_t>(known.role)];
      if (slot) break;  // the first column of a role counts
      slot = i;
      ++header.found;
      if (known.role == Role::kFrequency) {
        // The order of these tests matters, since "freqmhz" and "freqkhz" also end in "hz" and
        // would be taken as Hz if that were asked first. Only the column that fills the frequency
        // role gets here, so a later frequency column cannot change the unit.
        header.unit = name.ends_with("mhz")   ? FrequencyUnit::kMhz
                      : name.ends_with("khz") ? FrequencyUnit::kKhz
                      : name.ends_with("hz")  ? FrequencyUnit::kHz
                                              : FrequencyUnit::kFromValue;
      }
      break;
    }
  }
  // The web query table is recognised by two signs together: tabs between the fields and a column
  // that normalises to "rgrid". A comma-separated log with that column stays an ordinary CSV.
  header.wsprQuery = delimiter == '\t' && std::any_of(names.begin(), names.end(),
                                                      [](const std::string& n) { return Normalised(n) == "rgrid"; });
  return header;
}

// The archive has no header, so its first row has to be recognised as data: at least nine fields,
// the first two of them all digits. The names in a header fail the digit test.
bool IsArchiveRow(std::string_view line) {
  const std::vector<std::string> fields = SplitFields(line, ',');
  return fields.size() >= kArchiveFieldsNeeded && AllDigits(fields[0]) && AllDigits(fields[1]);
}

// Lines of a stream, each at most kLongestLine characters; a longer one is reported as such and skipped.
class LineReader {
 public:
  // The reader keeps a reference, so the stream has to outlive it.
  explicit LineReader(std::istream& in) : in_(in) {}

  // The first block of the stream, for telling text from anything else.
  std::string_view Peek() {
    // Nothing is consumed, so the first Next still starts at the same byte. The view points into
    // the block and is invalid once the block is filled again.
    Fill();
    return std::string_view(block_).substr(at_);
  }

  // The next line without its end; false at the end of the stream. `tooLong` is set for a line that was cut.
  bool Next(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    bool any = false;
    for (;;) {
      // At the end of the stream the answer depends on whether this call took anything: a last
      // line without a newline is still delivered, and a final newline adds no empty line after
      // it.
      if (at_ >= block_.size() && !Fill()) return any;
      any = true;
      const std::size_t end = block_.find('\n', at_);
      // Without a newline in the block, the rest of it is taken and the loop goes on with the next
      // block, so a line may span several.
      const std::size_t stop = end == std::string::npos ? block_.size() : end;
      const std::size_t room = kLongestLine - std::min(kLongestLine, line.size());
      if (stop - at_ > room) tooLong = true;
      // Characters beyond the limit are passed over but not stored. The memory for a line stays
      // bounded, and the next call still begins at the start of the following line.
      line.append(block_, at_, std::min(stop - at_, room));
      at_ = stop;
      if (end != std::string::npos) {
        ++at_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
    }
  }

 private:
  bool Fill() {
    // Unread bytes are kept, which lets Peek and Next both call this without losing any.
    if (at_ < block_.size()) return true;
    block_.resize(kReadBlockBytes);
    in_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
    // The block shrinks to what was really read, so a short last read leaves no stale bytes, and a
    // read of nothing gives the empty block that means the end.
    block_.resize(static_cast<std::size_t>(in_.gcount()));
    at_ = 0;
    return !block_.empty();
  }

  std::istream& in_;
  std::string block_;
  std::size_t at_ = 0;
};

// Bytes in memory as a stream to read, in place: nothing is copied but the blocks the line reader takes.
class MemoryBuffer : public std::streambuf {
 public:
  explicit MemoryBuffer(std::string_view bytes) {
    // The stream only reads: the get area may point at bytes it must not change.
    char* begin = const_cast<char*>(bytes.data());
    // The get area covers all the bytes and underflow is not overridden, so the stream ends after
    // the last one. The bytes have to outlive the buffer.
    setg(begin, begin, begin + bytes.size());
  }
};

// Control characters other than tab, line ends and form feed mark the block as binary. Bytes from
// 0x80 up pass, so UTF-8 names are accepted, while the zero bytes of UTF-16 text are not.
bool LooksLikeText(std::string_view block) {
  return std::none_of(block.begin(), block.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f';
  });
}

// Blank lines and lines that begin with "#" are neither spots nor bad rows, though ReadSpotLog
// still counts them as lines so that reported line numbers match the log.
bool Skipped(std::string_view line) {
  line = Trimmed(line);
  return line.empty() || line.front() == '#';
}

}  // namespace

std::string_view SpotLogFormatText(SpotLogFormat format) {
  switch (format) {
    case SpotLogFormat::kWsprArchive:
      return "WSPR archive CSV";
    case SpotLogFormat::kWsprQuery:
      return "WSPR web query table";
    case SpotLogFormat::kHeaderCsv:
      return "CSV with a header";
  }
  return "";
}

// Splits one line by the quoting rules of CSV; a doubled quote inside quotes stands for one. The
// line a,"b ""c"", d" ,e gives three fields: a, then b "c", d with its comma kept, then e. An
// empty line gives one empty field, and a quote left open takes the rest of the line.
std::vector<std::string> SplitFields(std::string_view line, char delimiter) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  bool wasQuoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && Trimmed(field).empty() && !wasQuoted) {
      // Blanks before an opening quote are dropped here, and those after the closing quote are
      // left out further down, so only the quoted text remains.
      field.clear();
      quoted = wasQuoted = true;
    } else if (c == delimiter) {
      // A quoted field keeps its inner blanks and an unquoted one is trimmed. The delimiter is
      // tested before blanks after a quote are dropped, so a tab still separates fields in a
      // tab-separated log.
      fields.emplace_back(wasQuoted ? std::string_view(field) : Trimmed(field));
      field.clear();
      wasQuoted = false;
    } else if (!(wasQuoted && (c == ' ' || c == '\t'))) {
      field += c;
    }
  }
  fields.emplace_back(wasQuoted ? std::string_view(field) : Trimmed(field));
  return fields;
}

// The reverse of DaysFromCivil, with the hour added. For -1 the day is -1 and the second of the
// day 86399; the March-based year then has day 305 and month index 9, which gives 31 December
// 1969, hour 23.
UtcHour UtcHourOf(std::int64_t unixTime) {
  // Integer division rounds towards zero, so times before 1970 are shifted first to round down;
  // the second of the day then stays within 0 to 86399.
  const std::int64_t days = (unixTime >= 0 ? unixTime : unixTime - (kSecondsPerDay - 1)) / kSecondsPerDay;
  const std::int64_t secondOfDay = unixTime - days * kSecondsPerDay;
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  // Month index 0 is March, so 10 and 11 are January and February, which belong to the next
  // calendar year.
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return UtcHour{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
                 static_cast<int>(secondOfDay / kSecondsPerHour)};
}

// The callback runs on the caller's thread, in the order of the rows, before the next line is
// read. Spots already handed over are not taken back if later rows turn out bad.
SpotLogReading ReadSpotLog(std::istream& in, std::string_view name, const std::function<void(const Spot&)>& take) {
  LineReader lines(in);
  const std::string quotedName = "'" + std::string(name) + "'";
  const std::string_view first = lines.Peek();
  if (first.empty()) throw SpotLogError(quotedName + " is empty");
  if (!LooksLikeText(first)) throw SpotLogError(quotedName + " is not a text file");

  SpotLogReading reading;
  std::string line;
  bool tooLong = false;
  const auto bad = [&](const std::string& reason) {
    // Every bad row is counted, but only the first few are kept with their reason, so a damaged
    // log cannot grow the report without limit. The line number starts at 1, because lines are
    // counted before they are examined.
    ++reading.badRows;
    if (reading.firstBadRows.size() < kReportedBadRows) reading.firstBadRows.push_back({reading.lines, reason});
  };

  // The first line that holds anything tells the format.
  bool haveFirst = false;
  while (lines.Next(line, tooLong)) {
    ++reading.lines;
    if (!Skipped(line)) {
      haveFirst = true;
      break;
    }
  }
  if (!haveFirst) throw SpotLogError(quotedName + " holds no spots and no header");
  // A first line that was cut may have lost column names or fields, so the format is not judged
  // from it.
  if (tooLong) throw SpotLogError(quotedName + " has none of the expected columns (its first line is too long)");
  // The UTF-8 byte order mark has to go before the format test: with it in front, the first field
  // of an archive row would not be all digits and the row would be taken for a header.
  if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);

  // One Spot and one reason serve all rows. The callback gets a reference to this object, so it
  // has to copy what it wants to keep.
  Spot spot;
  std::string reason;
  if (IsArchiveRow(line)) {
    reading.format = SpotLogFormat::kWsprArchive;
    const auto archiveRow = [&](std::string_view text) {
      const std::vector<std::string> f = SplitFields(text, ',');
      if (f.size() < kArchiveFieldsNeeded) {
        bad("has " + std::to_string(f.size()) + (f.size() == 1 ? " field" : " fields") + ", an archive row at least " +
            std::to_string(kArchiveFieldsNeeded));
        return;
      }
      // spot id, time, reporter, reporter's locator, SNR, MHz, call, locator, dBm, ...
      const RowFields row{f[1], f[7], f[3], f[5], f[4], f[8], "wspr", f[6], f[2]};
      if (SpotOf(row, FrequencyUnit::kMhz, spot, reason)) {
        ++reading.spots;
        take(spot);
      } else {
        bad(reason);
      }
    };
    // In an archive the line that told the format is itself a spot, so it is processed before the
    // loop goes on.
    archiveRow(line);
    while (lines.Next(line, tooLong)) {
      ++reading.lines;
      if (tooLong) {
        bad("is longer than " + std::to_string(kLongestLine) + " characters");
      } else if (!Skipped(line)) {
        archiveRow(line);
      }
    }
    return reading;
  }

  // A header: the delimiter that names the most of the columns.
  HeaderColumns header = HeaderOf(line, ',');
  // The comma result stands unless another delimiter names strictly more roles, so a tie keeps the
  // comma. A tab-separated header split at commas is one long field that matches no known name and
  // finds 0.
  for (const char delimiter : {'\t', ';'}) {
    HeaderColumns other = HeaderOf(line, delimiter);
    if (other.found > header.found) header = other;
  }
  std::string missing;
  for (const Role role : kNeededRoles) {
    if (!header.Has(role)) missing += std::string(missing.empty() ? "" : ", ") + std::string(RoleText(role));
  }
  // With no role found the log is probably not a spot log, and the message explains what is
  // expected; with some found, the next test names just the missing ones.
  if (header.found == 0) {
    throw SpotLogError(quotedName +
                       " has none of the expected columns (a WSPR archive row, or a header naming the time, the "
                       "transmitter and receiver locators, the frequency and the SNR)");
  }
  if (!missing.empty()) throw SpotLogError(quotedName + " has no column of the " + missing);
  reading.format = header.wsprQuery ? SpotLogFormat::kWsprQuery : SpotLogFormat::kHeaderCsv;
  std::size_t needed = 0;
  // The columns may be dereferenced because a missing one has thrown above. With the needed roles
  // at indexes 0, 3, 5, 2 and 4, a row has to have 6 fields; optional columns do not count, so a
  // row may stop before them.
  for (const Role role : kNeededRoles) needed = std::max(needed, *header.column[static_cast<std::size_t>(role)] + 1);
  const auto field = [&](const std::vector<std::string>& f, Role role) -> std::string_view {
    const auto& column = header.column[static_cast<std::size_t>(role)];
    // An absent column and a row too short for it both read as empty text, which SpotOf accepts
    // for the power, the mode and the calls.
    return column && *column < f.size() ? std::string_view(f[*column]) : std::string_view();
  };
  while (lines.Next(line, tooLong)) {
    ++reading.lines;
    // Length is tested before Skipped, so an overlong comment line counts as a bad row too.
    if (tooLong) {
      bad("is longer than " + std::to_string(kLongestLine) + " characters");
      continue;
    }
    if (Skipped(line)) continue;
    const std::vector<std::string> f = SplitFields(line, header.delimiter);
    if (f.size() < needed) {
      bad("has " + std::to_string(f.size()) + (f.size() == 1 ? " field" : " fields") + ", the header's columns need " +
          std::to_string(needed));
      continue;
    }
    const RowFields row{field(f, Role::kTime),      field(f, Role::kTxLocator), field(f, Role::kRxLocator),
                        field(f, Role::kFrequency), field(f, Role::kSnr),       field(f, Role::kPower),
                        field(f, Role::kMode),      field(f, Role::kTxCall),    field(f, Role::kRxCall)};
    if (SpotOf(row, header.unit, spot, reason)) {
      ++reading.spots;
      take(spot);
    } else {
      bad(reason);
    }
  }
  return reading;
}

SpotLogReading ReadSpotLog(std::string_view bytes, std::string_view name,
                           const std::function<void(const Spot&)>& take) {
  // The buffer is declared before the stream that uses it, so it is destroyed after it.
  MemoryBuffer buffer(bytes);
  std::istream in(&buffer);
  return ReadSpotLog(in, name, take);
}

}  // namespace hopwise::spots
