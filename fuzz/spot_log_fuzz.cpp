// Fuzz target: the spot-log reader on any bytes held in memory. Properties: no crash, hang or sanitizer report;
// a refusal is one line; every spot handed on has a time in the models' years, a locator the library takes at
// both ends, a frequency above 0 and at most 1000 MHz and a finite SNR and power; the counts add up and the bad
// rows kept are the first ones, in the order of the file.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hopwise/hopwise.h"
#include "hopwise/operator_units.h"
#include "spots/spot_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Read in place, as the web server reads a log sent to it: a read past the end of the bytes is a report.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const hopwise::spots::SpotLogReading reading = hopwise::spots::ReadSpotLog(bytes, "log", [](const auto& spot) {
      const hopwise::spots::UtcHour hour = hopwise::spots::UtcHourOf(spot.unixTime);
      if (hour.year < hopwise::api::kEarliestYear || hour.year > hopwise::api::kLatestYear) std::abort();
      (void)hopwise::api::PlaceOfLocator(spot.transmitterLocator);
      (void)hopwise::api::PlaceOfLocator(spot.receiverLocator);
      if (!(spot.frequencyMhz > 0.0f && spot.frequencyMhz <= hopwise::api::kHighestFrequencyMhz)) std::abort();
      if (!std::isfinite(spot.snrDb)) std::abort();
      if (spot.powerDbm && !std::isfinite(*spot.powerDbm)) std::abort();
    });
    if (reading.spots + reading.badRows > reading.lines) std::abort();
    if (reading.firstBadRows.size() > hopwise::spots::kReportedBadRows) std::abort();
    for (std::size_t i = 1; i < reading.firstBadRows.size(); ++i) {
      if (reading.firstBadRows[i].line <= reading.firstBadRows[i - 1].line) std::abort();
    }
  } catch (const hopwise::spots::SpotLogError& error) {
    if (std::string(error.what()).find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
