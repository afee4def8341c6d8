#pragma once
// The bounds and defaults of the library's inputs and the amateur bands it charts: the figures the models check
// and the front ends show, each written here once. Included by hopwise.h and by the models beneath the library;
// nothing here needs more than the language.
#include <array>
#include <cstddef>
#include <string_view>

namespace hopwise::api {

// Places: latitude -90..90, longitude -180..180 west positive (both ends of the longitude range name the same
// meridian). Anything else, NaN included, is no place on the Earth.
inline constexpr float kMostLatitudeDeg = 90.0f;
inline constexpr float kMostLongitudeDeg = 180.0f;

// Dates: a day of the Gregorian calendar in these years (the sun-time and ionosphere models are fitted from 1950).
inline constexpr int kEarliestYear = 1950;
inline constexpr int kLatestYear = 9999;

// Solar activity. The F2 model is fitted over the sunspot numbers of observed solar cycles; far beyond the most
// its figures run out of single precision. The least flux is that of no sunspots: a smaller one would give a
// negative sunspot number. A person types a sunspot number of 0 or more (a flux below the least still gives a
// negative one, which the models take as it is).
inline constexpr float kLeastTypedSunspotNumber = 0.0f;
inline constexpr float kMostSunspotNumber = 1000.0f;
inline constexpr float kLeastFluxSfu = 63.7f;
inline constexpr float kDefaultFluxSfu = 150.0f;  // the solar activity when none is given

// The zone method needs a path at least this long.
inline constexpr float kZoneMethodShortestKm = 8000.0f;

// A prediction window: its start within -24..23 UTC (a negative time is the day before), its end at most 24,
// its step at least 36 seconds and at most a day in size (a negative step runs the window backwards). When none
// is given the window ends at 23 UTC and steps by an hour.
inline constexpr float kEarliestStartHourUtc = -24.0f;
inline constexpr float kLatestStartHourUtc = 23.0f;
inline constexpr float kLatestEndHourUtc = 24.0f;
inline constexpr float kSmallestStepHours = 0.01f;
inline constexpr float kLongestStepHours = 24.0f;
inline constexpr float kDefaultEndHourUtc = 23.0f;
inline constexpr float kDefaultStepHours = 1.0f;
// The latest time of the day.
inline constexpr float kLatestTimeUtc = 24.0f;

// The whole UTC hours of a day are 0..kLastHourUtc.
inline constexpr int kLastHourUtc = 23;
[[nodiscard]] constexpr bool IsWholeHourUtc(int hour) { return hour >= 0 && hour <= kLastHourUtc; }

inline constexpr float kMostListedHops = 1000.0f;  // hop count of the per-hop listing
inline constexpr float kHighestFrequencyMhz = 1000.0f;
inline constexpr float kMostElevationDeg = 90.0f;  // elevation angles of the options, 0..90

// The station figures that make sense: an antenna stands at ground level or above it, its gain lies within
// -30..+40 dBd, and a transmitter gives at most 10,000 kW. Beyond them every figure of the budget is nonsense.
inline constexpr float kLowestAntennaHeightM = 0.0f;
inline constexpr float kLowestAntennaGainDbd = -30.0f;
inline constexpr float kHighestAntennaGainDbd = 40.0f;
inline constexpr float kMostPowerKw = 10000.0f;

// The station a frequency implies when none is given (the station dialogue offers the same): above
// kVerticalDefaultsUpToMhz horizontal antennas kDefaultHorizontalHeightM above ground with
// kDefaultHorizontalTxGainDbd at the transmitter and kDefaultHorizontalRxGainDbd at the receiver, else vertical
// ones at ground level with 0 dBd; kDefaultPowerKw.
inline constexpr float kVerticalDefaultsUpToMhz = 7.3f;
inline constexpr float kDefaultHorizontalHeightM = 20.0f;
inline constexpr float kDefaultHorizontalTxGainDbd = 8.0f;
inline constexpr float kDefaultHorizontalRxGainDbd = 6.0f;
inline constexpr float kDefaultPowerKw = 1.0f;
// An isotropic receiving antenna counts this fixed gain (dB) instead of a gain of its own.
inline constexpr float kIsotropicReceiveGainDb = 6.0f;

// A required SNR lies within -50..60 dB, in the reference bandwidth of 2500 Hz that SNRs are given in.
inline constexpr float kLowestRequiredSnrDb = -50.0f;
inline constexpr float kHighestRequiredSnrDb = 60.0f;
inline constexpr float kReferenceBandwidthHz = 2500.0f;

// A thread count that leaves the count to the work: no thread beyond the caller's for a few milliseconds of work,
// about one per two milliseconds beyond, never more than the pieces of work or the machine's threads.
inline constexpr int kThreadsFromWork = 0;
// Most threads any computation runs on, whatever count is asked for.
inline constexpr int kMostThreads = 64;

// An HF amateur band and the frequency that stands for it.
struct AmateurBand {
  std::string_view name;  // "160M" .. "10M"
  float frequencyMhz = 0.0f;
};

inline constexpr std::size_t kBandCount = 10;
inline constexpr std::array<AmateurBand, kBandCount> kAmateurBands{{{"160M", 1.85f},
                                                                    {"80M", 3.6f},
                                                                    {"60M", 5.35f},
                                                                    {"40M", 7.1f},
                                                                    {"30M", 10.12f},
                                                                    {"20M", 14.2f},
                                                                    {"17M", 18.1f},
                                                                    {"15M", 21.2f},
                                                                    {"12M", 24.94f},
                                                                    {"10M", 28.5f}}};

}  // namespace hopwise::api
