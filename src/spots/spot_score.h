#pragma once
// Spots set against the predictions. The spots of a log are grouped by heard path-hour: the transmitter's square,
// the receiver's square (the first four characters of their locators), the amateur band, the UTC date and hour
// and the mode. Each group keeps its spot count and the medians of its SNRs, frequencies and powers; it is
// predicted once, for its date and hour, exactly as the one-hour best-mode prediction of the library gives it
// between the centres of the two squares at the group's median frequency (to the kHz) with the log's power.
// Memory grows with the groups and the distinct values in them, not with the length of the log.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "hopwise/hopwise.h"
#include "spots/spot_log.h"

namespace hopwise::spots {

// The band (an index into api::AmateurBands()) whose amateur allocation holds the frequency; nothing outside them.
[[nodiscard]] std::optional<std::size_t> AmateurBandOf(float frequencyMhz);

// The distance classes of the summary, by the great-circle distance of the path.
inline constexpr std::size_t kDistanceClassCount = 4;
// "UNDER 1000 KM", "1000-2999 KM", "3000-7999 KM", "8000 KM OR MORE".
[[nodiscard]] std::string_view DistanceClassText(std::size_t distanceClass);
[[nodiscard]] std::size_t DistanceClassOf(float distanceKm);

// A power in dBm as kW (37 dBm is 5 W, 0.005 kW).
[[nodiscard]] float KwOfDbm(float powerDbm);

// Most path-hours a log is scored over; the spots of any further ones are counted, not scored.
inline constexpr std::size_t kMostPathHours = 1000000;

struct ScoringSettings {
  api::SolarActivity solar = api::SolarActivity::FromFlux(150.0f);
  // The station of a frequency: its antennas, and the power of spots whose log gives none.
  std::function<api::Station(float frequencyMhz)> stationFor = api::DefaultStation;
  int threadCount = api::kThreadsFromWork;
  // What the signal is read with: the log's mode of each group, else `mode` (for logs that name none); a group
  // whose mode the noise model knows, or any group when `requiredSnrDb` is given, gets its predicted SNR and
  // readable % days in the receiver's surroundings `noise`.
  std::optional<std::string> mode;
  std::optional<float> requiredSnrDb;
  api::NoiseEnvironment noise = api::NoiseEnvironment::kResidential;
};

// The noise model's name of a log's mode ("wspr" for "WSPR-2" or "wspr2", "ft8" for "FT8"); nothing for a mode
// it does not know.
[[nodiscard]] std::optional<std::string> OperatingModeOf(std::string_view logMode);

// One heard path-hour with its prediction.
struct ScoredGroup {
  std::string transmitterSquare;  // "IO91" (a 2-character locator stays a field)
  std::string receiverSquare;
  std::string transmitterCall;  // of its first spot in the log
  std::string receiverCall;
  api::Date date;
  int hourUtc = 0;
  std::size_t band = 0;           // into api::AmateurBands()
  std::string mode;               // the log's, lower case; may be empty
  float frequencyMhz = 0.0f;      // the median of the spots', to the kHz: the frequency predicted
  std::optional<float> powerDbm;  // the median of the spots' powers where the log gives them
  float powerKw = 0.0f;           // the power predicted with
  std::int64_t spots = 0;
  float observedSnrDb = 0.0f;  // the median of the spots' SNRs
  float distanceKm = 0.0f;
  api::PredictionRow predicted;          // the best mode of the hour
  bool open = false;                     // the prediction gives the hour more than 0 % days
  std::optional<float> predictedSnrDb;   // dB in 2500 Hz, read as the group's mode (none without a signal)
  std::optional<float> requiredSnrDb;    // the mode's requirement, dB in 2500 Hz
  std::optional<float> readablePercent;  // of the days of the month, 0..100
  std::optional<float> differenceDb;     // predicted less observed SNR
};

// Median and quartiles of a set of differences, dB.
struct Spread {
  std::int64_t count = 0;
  float medianDb = 0.0f;
  float lowerQuartileDb = 0.0f;
  float upperQuartileDb = 0.0f;
};

struct ClassScore {
  std::string name;  // "20M", "UNDER 1000 KM"
  std::int64_t pathHours = 0;
  std::int64_t open = 0;
  std::optional<Spread> difference;
};

struct ScoreSummary {
  std::int64_t pathHours = 0;
  std::int64_t open = 0;
  std::optional<Spread> difference;
  std::vector<ClassScore> byBand;      // the bands that were heard, in band order
  std::vector<ClassScore> byDistance;  // the distance classes that were heard, nearest first
};

struct SpotScore {
  SpotLogReading reading;
  std::int64_t spotsOutsideBands = 0;  // on no HF amateur band
  std::int64_t spotsInOneSquare = 0;   // both ends in the same square: no path
  std::int64_t spotsBeyondLimit = 0;   // in path-hours beyond kMostPathHours
  std::vector<ScoredGroup> groups;     // by date, hour, band, transmitter, receiver and mode
  ScoreSummary summary;
};

// The groups of spots as they are added; Score predicts them.
class SpotGroups {
 public:
  void Add(const Spot& spot);
  // Predicts every group (on settings.threadCount threads; the result does not depend on the count) and sums up.
  [[nodiscard]] SpotScore Score(const ScoringSettings& settings, const SpotLogReading& reading) const;

  // Values and how often each was seen, kept sorted: a median of many spots in the room of their distinct values.
  struct Counts {
    std::vector<std::pair<std::int32_t, std::int64_t>> values;
    std::int64_t total = 0;
    void Add(std::int32_t value);
    [[nodiscard]] double Median() const;
  };

 private:
  // day number since 1970, hour, band, transmitter square, receiver square, mode
  using Key = std::tuple<std::int64_t, int, std::size_t, std::string, std::string, std::string>;
  struct Group {
    Counts snrTenthsDb;
    Counts frequencyKhz;
    Counts powerTenthsDbm;
    std::string transmitterCall;
    std::string receiverCall;
  };
  std::map<Key, Group> groups_;
  std::int64_t outsideBands_ = 0;
  std::int64_t inOneSquare_ = 0;
  std::int64_t beyondLimit_ = 0;
};

// Reads a log (ReadSpotLog) and scores it. Throws SpotLogError as ReadSpotLog does.
[[nodiscard]] SpotScore ScoreSpotLog(std::istream& in, std::string_view name, const ScoringSettings& settings);
[[nodiscard]] SpotScore ScoreSpotLog(std::string_view bytes, std::string_view name, const ScoringSettings& settings);

}  // namespace hopwise::spots
