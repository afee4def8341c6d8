/*
 * Turns a log of spots into a comparison of the signals heard with the signals predicted.
 * ReadSpotLog hands each spot to SpotGroups::Add, which drops those it cannot place and gathers
 * the rest by day, hour, band, pair of squares and mode, keeping counts of values instead of the
 * spots. Score then takes the medians of each group, runs one prediction per group on several
 * threads, and sums up the results by band and distance. All spots have to be added before Score
 * is called, since it works from the groups as they stand.
 */
#include "spots/spot_score.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

#include "hopwise/operator_units.h"
#include "setup/work_threads.h"

namespace hopwise::spots {
namespace {

// The HF amateur allocations, the widest of the three regions, in the order of api::AmateurBands().
struct Allocation {
  float lowMhz;
  float highMhz;
};
// The index of an entry travels as the band of a group, sizes the tallies in SummaryOf and picks
// the name from api::AmateurBands(), so a change of order here would put results under the wrong
// band.
constexpr std::array<Allocation, api::kBandCount> kAllocations{{
    {1.8f, 2.0f},
    {3.5f, 4.0f},
    {5.06f, 5.45f},
    {7.0f, 7.3f},
    {10.1f, 10.15f},
    {14.0f, 14.35f},
    {18.068f, 18.168f},
    {21.0f, 21.45f},
    {24.89f, 24.99f},
    {28.0f, 29.7f},
}};

// Each edge is the first distance of the next class, and there is one edge fewer than there are
// texts; the two arrays have to change together.
constexpr std::array<float, kDistanceClassCount - 1> kDistanceClassEdgesKm{1000.0f, 3000.0f, 8000.0f};
constexpr std::array<std::string_view, kDistanceClassCount> kDistanceClassTexts{"UNDER 1000 KM", "1000-2999 KM",
                                                                                "3000-7999 KM", "8000 KM OR MORE"};

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr float kTenths = 10.0f;
constexpr float kKhzPerMhz = 1000.0f;
// Groups a thread takes at a time; neighbours in the order of the work share their path.
constexpr std::size_t kGroupsPerChunk = 32;
// About what one group's prediction costs (a one-hour ray-tracing run), for the thread count.
constexpr double kGroupCostUs = 60.0;

// Whole tenths make equal readings compare equal, so they can be counted together: -12.34 becomes
// -123.
std::int32_t Tenths(float value) { return static_cast<std::int32_t>(std::lround(value * kTenths)); }

// A locator of 6 or 8 characters is cut to its first 4; one of 2 characters stays as it is.
std::string SquareOf(const std::string& locator) { return locator.substr(0, std::min<std::size_t>(4, locator.size())); }

// Median and quartiles by linear interpolation between the sorted values.
std::optional<Spread> SpreadOf(std::vector<float> values) {
  // With no values, size() - 1 below would wrap round to a huge position.
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const auto at = [&](double fraction) {
    // For the values 1, 2, 3, 4 and the fraction 0.25 the position is 0.75, so the result is 1 *
    // 0.25 + 2 * 0.75 = 1.75.
    const double position = fraction * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    // At the last value there is no neighbour above, so it stands in for its own neighbour; a
    // single value gives itself for all three figures.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double share = position - static_cast<double>(below);
    return static_cast<float>(static_cast<double>(values[below]) * (1.0 - share) +
                              static_cast<double>(values[above]) * share);
  };
  return Spread{static_cast<std::int64_t>(values.size()), at(0.5), at(0.25), at(0.75)};
}

// A group without a difference still counts as a path hour, so the count inside the spread can be
// smaller than pathHours.
ClassScore ClassScoreOf(std::string name, const std::vector<const ScoredGroup*>& groups) {
  ClassScore score;
  score.name = std::move(name);
  std::vector<float> differences;
  for (const ScoredGroup* group : groups) {
    ++score.pathHours;
    if (group->open) ++score.open;
    if (group->differenceDb) differences.push_back(*group->differenceDb);
  }
  score.difference = SpreadOf(std::move(differences));
  return score;
}

// The tallies hold pointers into `groups`, which must not change while they are in use. Each group
// is counted three times: in the whole, in its band and in its distance class. Bands and classes
// without groups get no entry.
ScoreSummary SummaryOf(const std::vector<ScoredGroup>& groups) {
  ScoreSummary summary;
  std::vector<const ScoredGroup*> all;
  std::array<std::vector<const ScoredGroup*>, api::kBandCount> byBand;
  std::array<std::vector<const ScoredGroup*>, kDistanceClassCount> byDistance;
  for (const ScoredGroup& group : groups) {
    all.push_back(&group);
    byBand[group.band].push_back(&group);
    byDistance[DistanceClassOf(group.distanceKm)].push_back(&group);
  }
  const ClassScore whole = ClassScoreOf("ALL", all);
  summary.pathHours = whole.pathHours;
  summary.open = whole.open;
  summary.difference = whole.difference;
  for (std::size_t band = 0; band < api::kBandCount; ++band) {
    if (!byBand[band].empty()) {
      summary.byBand.push_back(ClassScoreOf(std::string(api::AmateurBands()[band].name), byBand[band]));
    }
  }
  for (std::size_t c = 0; c < kDistanceClassCount; ++c) {
    if (!byDistance[c].empty())
      summary.byDistance.push_back(ClassScoreOf(std::string(kDistanceClassTexts[c]), byDistance[c]));
  }
  return summary;
}

}  // namespace

std::optional<std::string> OperatingModeOf(std::string_view logMode) {
  // The leading letters and digits, in lower case: "WSPR-2" is "wspr", "FT8" "ft8".
  std::string name;
  for (const char c : logMode) {
    // std::isalnum and std::tolower are undefined for negative values, which a plain char may hold
    // for bytes outside ASCII.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) == 0) break;
    name += static_cast<char>(std::tolower(u));
  }
  // Digits directly after the name survive the loop, so "wspr15" is brought back to "wspr" here.
  if (name.rfind("wspr", 0) == 0) name = "wspr";
  if (name == "usb" || name == "lsb") name = "ssb";
  if (!api::OperatingModeNamed(name)) return std::nullopt;
  return name;
}

// Both ends belong to the band: 14.0 and 14.35 each give index 5, while 14.36 gives none.
std::optional<std::size_t> AmateurBandOf(float frequencyMhz) {
  for (std::size_t band = 0; band < kAllocations.size(); ++band) {
    if (frequencyMhz >= kAllocations[band].lowMhz && frequencyMhz <= kAllocations[band].highMhz) return band;
  }
  return std::nullopt;
}

std::string_view DistanceClassText(std::size_t distanceClass) {
  return kDistanceClassTexts.at(std::min(distanceClass, kDistanceClassCount - 1));
}

// A distance on an edge goes to the class above: 3000 passes the edges 1000 and 3000 and stops at
// class 2. The negated comparison puts a NaN in the last class.
std::size_t DistanceClassOf(float distanceKm) {
  std::size_t c = 0;
  while (c < kDistanceClassEdgesKm.size() && !(distanceKm < kDistanceClassEdgesKm[c])) ++c;
  return c;
}

// 60 dBm is 1 kW, so 37 dBm gives 10^-2.3, about 0.005 kW.
float KwOfDbm(float powerDbm) { return std::pow(10.0f, (powerDbm - 60.0f) / 10.0f); }

// Keeps pairs of value and count sorted by value, so memory grows with the number of different
// values and not with the spots. Median relies on this order and on `total` being the sum of the
// counts.
void SpotGroups::Counts::Add(std::int32_t value) {
  const auto at = std::lower_bound(values.begin(), values.end(), value,
                                   [](const auto& entry, std::int32_t v) { return entry.first < v; });
  if (at != values.end() && at->first == value) {
    ++at->second;
  } else {
    values.insert(at, {value, 1});
  }
  ++total;
}

double SpotGroups::Counts::Median() const {
  if (total == 0) return 0.0;
  // The values at positions (total - 1) / 2 and total / 2 of the sorted list, averaged.
  const std::int64_t lowPosition = (total - 1) / 2;
  // With -205 and -190 counted twice each, the positions are 1 and 2: the low value is -205, the
  // high one -190, and the median -197.5. With an odd total both positions are the same. The low
  // one is never the later, so `low` is set before it is read.
  const std::int64_t highPosition = total / 2;
  std::int64_t seen = 0;
  std::optional<std::int32_t> low;
  for (const auto& [value, count] : values) {
    seen += count;
    if (!low && seen > lowPosition) low = value;
    if (seen > highPosition) return (static_cast<double>(*low) + static_cast<double>(value)) / 2.0;
  }
  return static_cast<double>(values.back().first);
}

// A spot lands in one place at most: the band is tested first, then the squares, then the limit on
// groups, and each refusal has its own counter.
void SpotGroups::Add(const Spot& spot) {
  const auto band = AmateurBandOf(spot.frequencyMhz);
  if (!band) {
    ++outsideBands_;
    return;
  }
  std::string tx = SquareOf(spot.transmitterLocator);
  std::string rx = SquareOf(spot.receiverLocator);
  if (tx == rx) {
    ++inOneSquare_;
    return;
  }
  // Integer division cuts towards zero, so times before 1970 are shifted first: second -1 gives
  // day -1, where a plain division would give day 0.
  const std::int64_t day = (spot.unixTime >= 0 ? spot.unixTime : spot.unixTime - (kSecondsPerDay - 1)) / kSecondsPerDay;
  const int hour = UtcHourOf(spot.unixTime).hour;
  Key key{day, hour, *band, std::move(tx), std::move(rx), spot.mode};
  auto found = groups_.find(key);
  if (found == groups_.end()) {
    // The limit stops new groups; spots of a group that already exists are still added after it is
    // reached.
    if (groups_.size() >= kMostPathHours) {
      ++beyondLimit_;
      return;
    }
    // `key` is moved from here and must not be used afterwards. The calls kept are those of the
    // first spot of the group.
    found = groups_.emplace(std::move(key), Group{}).first;
    found->second.transmitterCall = spot.transmitterCall;
    found->second.receiverCall = spot.receiverCall;
  }
  Group& group = found->second;
  group.snrTenthsDb.Add(Tenths(spot.snrDb));
  group.frequencyKhz.Add(static_cast<std::int32_t>(std::lround(spot.frequencyMhz * kKhzPerMhz)));
  if (spot.powerDbm) group.powerTenthsDbm.Add(Tenths(*spot.powerDbm));
}

SpotScore SpotGroups::Score(const ScoringSettings& settings, const SpotLogReading& reading) const {
  SpotScore score;
  score.reading = reading;
  score.spotsOutsideBands = outsideBands_;
  score.spotsInOneSquare = inOneSquare_;
  score.spotsBeyondLimit = beyondLimit_;
  score.groups.reserve(groups_.size());
  for (const auto& [key, group] : groups_) {
    ScoredGroup g;
    const auto& [day, hour, band, tx, rx, mode] = key;
    const UtcHour civil = UtcHourOf(day * kSecondsPerDay);
    g.date = api::Date{civil.year, civil.month, civil.day};
    g.hourUtc = hour;
    g.band = band;
    g.transmitterSquare = tx;
    g.receiverSquare = rx;
    g.mode = mode;
    g.transmitterCall = group.transmitterCall;
    g.receiverCall = group.receiverCall;
    // Add records one SNR for every spot it accepts, so this total is the number of spots.
    g.spots = group.snrTenthsDb.total;
    g.observedSnrDb = static_cast<float>(group.snrTenthsDb.Median() / static_cast<double>(kTenths));
    // A median between two kHz is taken at the lower one, so the frequency stays a whole kHz.
    g.frequencyMhz = static_cast<float>(std::floor(group.frequencyKhz.Median())) / kKhzPerMhz;
    if (group.powerTenthsDbm.total > 0) {
      g.powerDbm = static_cast<float>(group.powerTenthsDbm.Median() / static_cast<double>(kTenths));
    }
    score.groups.push_back(std::move(g));
  }

  // The work in the order of the paths, so that the groups a thread takes together mostly share their path.
  std::vector<std::size_t> order(score.groups.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The index as last item settles ties, so groups of one path and day keep their earlier order.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const ScoredGroup& x = score.groups[a];
    const ScoredGroup& y = score.groups[b];
    return std::tie(x.transmitterSquare, x.receiverSquare, x.date.year, x.date.month, x.date.day, a) <
           std::tie(y.transmitterSquare, y.receiverSquare, y.date.year, y.date.month, y.date.day, b);
  });
  // Rounded up, so that 33 groups make 2 chunks, the second with a single group.
  const std::size_t chunks = (order.size() + kGroupsPerChunk - 1) / kGroupsPerChunk;
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  // A vector<bool> would pack neighbours into shared bytes, and threads writing to different
  // groups could then disturb each other.
  std::vector<char> noPath(score.groups.size(), 0);  // written by index, one thread per group
  auto work = [&]() {
    try {
      // Each thread keeps its own path, and keeps it from one chunk to the next.
      std::optional<api::Path> path;
      for (std::size_t chunk = next++; chunk < chunks; chunk = next++) {
        for (std::size_t k = chunk * kGroupsPerChunk; k < std::min(order.size(), (chunk + 1) * kGroupsPerChunk); ++k) {
          ScoredGroup& g = score.groups[order[k]];
          const api::PathFigures* figures = path ? &path->Figures() : nullptr;
          // A path serves every hour, band and mode between the same squares on the same date; a
          // change in any of these three sets up a new one.
          if (figures == nullptr || figures->transmitter.name != g.transmitterSquare ||
              figures->receiver.name != g.receiverSquare || figures->date.year != g.date.year ||
              figures->date.month != g.date.month || figures->date.day != g.date.day) {
            api::PathRequest request;
            request.transmitter = api::PlaceOfLocator(g.transmitterSquare);
            // The name has to be the square itself, as the comparison above recognises a path by
            // it.
            request.transmitter.name = g.transmitterSquare;
            request.receiver = api::PlaceOfLocator(g.receiverSquare);
            request.receiver.name = g.receiverSquare;
            request.date = g.date;
            request.solar = settings.solar;
            try {
              path = api::SetUpPath(request);
            } catch (const api::InvalidInput& error) {
              // Two squares of different names at one place (a field and a square centred on the same point):
              // there is no path between them. Anything else is the caller's (the solar figure, say).
              if (error.Field() != "rx") throw;
              // The next group starts without a path and sets up its own; if it has the same
              // squares, it is marked in the same way.
              path.reset();
              noPath[order[k]] = 1;
              continue;
            }
          }
          api::PredictionRequest request = api::DefaultPredictionRequest(g.frequencyMhz);
          // Called from the working threads, so stationFor has to bear several calls at once.
          request.station = settings.stationFor(g.frequencyMhz);
          request.station.frequencyMhz = g.frequencyMhz;
          // A power from the log replaces that of the configured station, and powerKw below
          // records whichever was used.
          if (g.powerDbm) request.station.powerKw = KwOfDbm(*g.powerDbm);
          g.powerKw = request.station.powerKw;
          request.startHourUtc = static_cast<float>(g.hourUtc);
          request.endHourUtc = static_cast<float>(g.hourUtc);
          // The mode in the settings stands in when the log gives none. A logged mode that is not
          // known is not replaced by it.
          const auto mode = OperatingModeOf(g.mode.empty() ? settings.mode.value_or("") : g.mode);
          if (mode || settings.requiredSnrDb) {
            request.readability = api::ReadabilityRequest{mode.value_or(""), settings.requiredSnrDb, settings.noise};
          }
          const api::Prediction prediction = api::Predict(*path, request);
          g.distanceKm = path->Figures().distanceKm;
          if (!prediction.rows.empty()) g.predicted = prediction.rows.front();
          g.open = g.predicted.showsValues && g.predicted.daysPercent > 0;
          if (const auto& readability = g.predicted.readability) {
            g.requiredSnrDb = readability->requiredSnrDb;
            g.readablePercent = readability->readablePercent;
            // Without a predicted signal the difference stays empty and the group is left out of
            // the spreads. A positive difference means more was predicted than heard: -15 against
            // -20.5 gives 5.5 dB.
            if (readability->hasSignal) {
              g.predictedSnrDb = readability->snrDb;
              g.differenceDb = readability->snrDb - g.observedSnrDb;
            }
          }
        }
      }
    } catch (...) {
      // The first failure is kept for rethrowing after the run. Moving the counter to the end
      // keeps the other threads from taking further chunks, though they finish the one in hand.
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
      next = chunks;
    }
  };
  RunOnThreads(ThreadsForWork(chunks, static_cast<double>(kGroupsPerChunk) * kGroupCostUs, settings.threadCount,
                              std::thread::hardware_concurrency()),
               work);
  if (failure) std::rethrow_exception(failure);
  // Groups between two places that are one are left out like the spots within one square.
  std::vector<ScoredGroup> kept;
  kept.reserve(score.groups.size());
  for (std::size_t i = 0; i < score.groups.size(); ++i) {
    // The marks go by position in score.groups, so that vector must keep its order until this loop
    // is done.
    if (noPath[i] != 0) {
      score.spotsInOneSquare += score.groups[i].spots;
    } else {
      kept.push_back(std::move(score.groups[i]));
    }
  }
  score.groups = std::move(kept);
  // Summed up after the groups without a path are gone, so they do not count as path hours.
  score.summary = SummaryOf(score.groups);
  return score;
}

SpotScore ScoreSpotLog(std::istream& in, std::string_view name, const ScoringSettings& settings) {
  SpotGroups groups;
  // A refused log throws from here, before any prediction is run.
  const SpotLogReading reading = ReadSpotLog(in, name, [&](const Spot& spot) { groups.Add(spot); });
  return groups.Score(settings, reading);
}

SpotScore ScoreSpotLog(std::string_view bytes, std::string_view name, const ScoringSettings& settings) {
  SpotGroups groups;
  const SpotLogReading reading = ReadSpotLog(bytes, name, [&](const Spot& spot) { groups.Add(spot); });
  return groups.Score(settings, reading);
}

}  // namespace hopwise::spots
